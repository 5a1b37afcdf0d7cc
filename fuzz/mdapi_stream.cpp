// The quote front's stream as a market-data interface reads it: any bytes,
// cut into arrivals at positions taken from the input, split into frames and
// dispatched to a callbacks object that reads every byte of every record.
// The first byte picks the family; the link is dropped at the first frame the
// front cannot send, as the reading thread does.
#include <atomic>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "MdFamilies.h"
#include "MdInterface.h"

namespace {

template <class Record>
void Read(const Record* record) {
  fuzzsupport::ReadAll(record, record == nullptr ? 0 : sizeof *record);
}

template <class Base, class Family>
class ReadingSpi : public Base {
 public:
  void OnRspUserLogin(typename Family::LoginAnswer* login, typename Family::RspInfo* error, int, bool) override {
    Read(login);
    Read(error);
  }
  void OnRspSubMarketData(typename Family::Instrument* instrument, typename Family::RspInfo* error, int,
                          bool) override {
    Read(instrument);
    Read(error);
  }
  void OnRspUnSubMarketData(typename Family::Instrument* instrument, typename Family::RspInfo* error, int,
                            bool) override {
    Read(instrument);
    Read(error);
  }
  void OnRspError(typename Family::RspInfo* error, int, bool) override { Read(error); }
  void OnRtnDepthMarketData(typename Family::Depth* quote) override { Read(quote); }
};

template <class Family, class Base>
MdConnection::Receiver& Interface() {
  // Never started, so no thread; kept for the whole run.
  static ReadingSpi<Base, Family> spi;
  static auto* api = [] {
    auto* made = new MdInterface<Family>();
    made->RegisterSpi(&spi);
    return made;
  }();
  return *api;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool kv = (data[0] & 1) != 0;
  MdConnection::Receiver& receiver =
      kv ? Interface<KvFamily, CKelvoMdSpi>() : Interface<CtpFamily, CThostMdSpi>();
  const uint8_t family = kv ? KvFamily::Id : CtpFamily::Id;
  const std::atomic<bool> stop{false};
  std::string input;
  for (const std::string& piece : fuzzsupport::Arrivals(data + 1, size - 1)) {
    input += piece;
    if (MdConnection::TakeFrames(input, family, receiver, stop) != 0) break;
    FUZZ_REQUIRE(input.size() < sizeof(MdFrameHeader) + MdWire::MaxBody);
  }
  return 0;
}
