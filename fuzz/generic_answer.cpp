// The answer to the generic JSON request as the risk-monitor wrapper takes it
// from the client library: any text, parsed, and a delivery-volume answer
// handed to the main frame's window as a map, which the receiver reads whole.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "Kelvo_Log.h"
#include "MonitorApi.h"
#include "MonitorWndSlot.h"
#include "WndMessage.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace {

class MainFrameWindow : public WndReceiver {
 public:
  void OnWndMessage(WndMessage& message) override {
    auto volumes = message.record.Take<std::map<std::string, int32_t>>();
    if (!volumes) return;
    for (const auto& [product, volume] : *volumes) {
      fuzzsupport::ReadAll(product.data(), product.size());
      fuzzsupport::ReadAll(&volume, sizeof volume);
    }
  }
};

struct Wrapper {
  Wrapper() : registration(&window) {
    log.Init("fuzz", 1);
    log.SetMainDir(fuzzsupport::LogFolder().c_str());
    api = std::make_unique<MonitorApi>(&log, "127.0.0.1", 1);
    api->RegisterWnd(registration.GetHandle(), SlotMainFrame);
  }
  Kelvo_Log log;
  MainFrameWindow window;
  WndRegistration registration;
  std::unique_ptr<MonitorApi> api;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Wrapper* wrapper = new Wrapper;
  // The library hands over a C string.
  const std::string text(reinterpret_cast<const char*>(data), size);
  wrapper->api->OnRspRequest(text.c_str(), 3);
  WndSystem::Queue().Pump();
  fuzzsupport::KeepLogFolderSmall();
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Installation();
  return 0;
}
