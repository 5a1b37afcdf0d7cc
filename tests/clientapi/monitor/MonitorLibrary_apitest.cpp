// The shared library as the terminal uses it: the factory, the callbacks
// through the virtual tables, start-up and clean-up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "KVMonitorClientApi.h"
#include "KVMonitorClientLibrary.h"
#include "Kelvo_Base.h"
#include "ScriptedRiskServer.h"

namespace {

// Keeps only counters. They are atomic so that the test thread can poll them while callbacks raise
// them.
class Callbacks : public CKVMonitorClientSpi {
 public:
  void OnFrontConnected() override { ++connected; }
  void OnRtnInvestorPosition(InvestorPositionField* position) override {
    // Counts only a position whose Volume is the 12 the test sends, so the record's contents must
    // survive the trip, not just its message id.
    if (position->Volume == 12) ++positions;
  }
  std::atomic<int> connected{0};
  std::atomic<int> positions{0};
};

// Polls every 10 ms at most 500 times, about 5 seconds, and judges by a last read, so a count
// arriving during the final sleep still passes.
bool Eventually(const std::atomic<int>& value, int target) {
  for (int k = 0; k < 500 && value.load() < target; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return value.load() >= target;
}

TEST(MonitorLibrary, FactoryObjectConnectsAndDeliversThroughTheCallbacks) {
  kvbase_init();
  KVMonitorClientStartup();
  KVMonitorClientStartup();  // a second start-up changes nothing
  riskpeer::ScriptedRiskServer server;
  ASSERT_TRUE(server.Start());
  Callbacks callbacks;
  CKVMonitorClientApi* api = CKVMonitorClientApi::CreateKVMonitorClientApi();
  ASSERT_NE(api, nullptr);
  api->RegisterSpi(&callbacks);
  api->Connect("127.0.0.1", server.Port());
  ASSERT_TRUE(Eventually(callbacks.connected, 1));
  // The client's callback does not prove that the server has the connection on its side, and the
  // push below needs one to go to.
  ASSERT_TRUE(server.WaitForConnections(1, 5000));
  InvestorPositionField position{};
  position.Volume = 12;
  ASSERT_TRUE(server.Send(0x40040003, riskpeer::Bytes(position)));
  EXPECT_TRUE(Eventually(callbacks.positions, 1));
  QryUserField user{};
  EXPECT_EQ(api->ReqQryAccountStatus(&user, 5), 0);
  EXPECT_TRUE(server.WaitFor(0x40014, 1, 5000));
  api->Release();
  KVMonitorClientCleanup();
  KVMonitorClientCleanup();
  kvbase_fini();
}

}  // namespace
