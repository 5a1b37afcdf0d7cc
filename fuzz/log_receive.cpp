// The log-upload connection's receive path: framing, heartbeats and the
// login and logout answers, fed the input in the pieces it names.
#include <cstdint>

#include "CKelvoLogClientSpi.h"
#include "EngineFeed.h"
#include "FuzzSupport.h"
#include "KVLogClient.h"
#include "LogTcpHandler.h"

namespace {

// Touches each record through ReadAll over its full size, so a record handed over shorter than its
// type shows up as a bad read.
class ReadingLogSpi final : public CKelvoLogClientSpi {
 public:
  void OnRspUserLogin(const LogRspUserLoginField* login, const RspInfoField* info, int, bool) override {
    fuzzsupport::ReadAll(login, sizeof *login);
    fuzzsupport::ReadAll(info, sizeof *info);
  }
  void OnRspUserLogout(const LogUserLogoutField* logout, const RspInfoField* info, int, bool) override {
    fuzzsupport::ReadAll(logout, sizeof *logout);
    fuzzsupport::ReadAll(info, sizeof *info);
  }
  void OnRspError(const RspInfoField* info, int, bool) override { fuzzsupport::ReadAll(info, sizeof *info); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadingLogSpi spi;
  // Declared after the spi, so the client is destroyed first and never holds a pointer to a dead
  // callbacks object.
  KVLogClient client;
  client.RegisterSpi(&spi);
  LogTcpHandler& handler = client.Connection();
  // No real socket exists; the handler is told of a connection by hand before the first bytes
  // arrive.
  handler.OnConnectOk(nullptr, 1);
  framingtest::EngineFeed feed(handler);
  for (const std::string& piece : fuzzsupport::Arrivals(data, size)) {
    // Once a piece is refused, the remaining pieces are not delivered.
    if (!feed.Arrive(piece)) break;
  }
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Installation();
  return 0;
}
