// The plan loading end to end: the engine's queries go out through the
// session's wrapper and the real client library to the scripted risk server
// on loopback, whose answers and pushes come back through the wrapper into
// the engine's queue, which the test runs on its own thread.
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "CTradeCacheCenter.h"
#include "DataManagerTestSupport.h"
#include "DemoBook.h"
#include "KVMoniterClient.h"
#include "MonitorApi.h"
#include "MonitorTimings.h"
#include "PublicData.h"
#include "ScriptedRiskServer.h"
#include "SessionObjects.h"
#include "VirtualAccountManager.h"
#include "VirtualAccountRisk.h"
#include "VirtualRiskPlanManager.h"
#include "WndMessageIds.h"

namespace {

constexpr uint32_t kQryBands = 0x4001B;
constexpr uint32_t kQryPlan = 0x4001E;
constexpr uint32_t kQryPool = 0x4001F;

constexpr char kBook[] =
    "user risk01 secret\n"
    "band InvestorID=A AccountType=0 IsToAll=2 Low=0 High=1 RiskPlanId=7 DayType=0\n"
    "band InvestorID=A AccountType=0 IsToAll=2 Low=1 High=2 RiskPlanId=9 DayType=0\n"
    "band InvestorID=A AccountType=0 IsToAll=2 Low=0 High=2 RiskPlanId=11 DayType=1\n"
    "band InvestorID=B AccountType=0 IsToAll=2 Low=0 High=1 RiskPlanId=7 DayType=0\n"
    "band InvestorID=B AccountType=0 IsToAll=2 Low=0.3 High=0.3 RiskPlanId=-2 DayType=0\n"
    "plan RiskPlanId=7 RiskPlanName=p7 RiskRuleType=1 RiskObjID=1 InstrumentID=3 RiskObjType=3 ValTyp=1\n"
    "plan RiskPlanId=7 RiskPlanName=p7 RiskRuleType=1 RiskObjID=2 InstrumentID=5 RiskObjType=3 ValTyp=1\n"
    "plan RiskPlanId=9 RiskPlanName=p9 RiskRuleType=1 RiskObjID=1 InstrumentID=rb2410 RiskObjType=1 ValTyp=1\n"
    "plan RiskPlanId=11 RiskPlanName=p11 RiskRuleType=1 RiskObjID=1 InstrumentID=rb2410 RiskObjType=1 ValTyp=1\n"
    "pool PoolId=3 PoolName=steel Instrument=rb IsProduct=1\n";

class DataManagerPlanServerTest : public DataManagerTest {
 protected:
  void SetUp() override {
    DataManagerTest::SetUp();
    riskpeer::DemoBook book;
    std::string error;
    ASSERT_TRUE(book.Parse(kBook, &error)) << error;
    book.Serve(m_server);
    ASSERT_TRUE(m_server.Start());
    SetAllWindowsReady();
    // The wrapper posts to windows through the cache centre.
    m_center = std::make_unique<CTradeCacheCenter>();
    m_center->Start(m_log.get());
    SetAppCacheCenter(m_center.get());
    m_dm.reset();
    m_api = std::make_unique<MonitorApi>(m_log.get(), "127.0.0.1", m_server.Port());
    m_api->SetClientFactory([] {
      MonitorTimings timings;
      timings.idleMs = 2000;
      timings.replyMs = 1000;
      timings.retryMs = 100;
      return new KVMoniterClient(timings);
    });
    m_dm = std::make_unique<DataManager>();
    m_dm->Init(m_api.get(), m_log.get(), &m_publicData, m_instruments.get());
    m_dm->GetSharedData()->ServerTime = PublicData::ParseTimeOfDay("10:00:00");
    m_dm->SetQueryObserver([this](char kind, int32_t id, const char*, int) { m_sent.push_back({kind, id}); });
    m_dm->SetVirPlanWndToQueue(m_view.Handle());
    RunQueued();
    m_api->RegisterWnd(m_login.Handle(), SlotLoginDlg);
    m_api->Connect();
    ASSERT_TRUE(m_server.WaitForConnections(1, 10000));
    LogIn(1);
  }
  void TearDown() override {
    m_dm.reset();
    m_api.reset();
    m_server.Stop();
    SetAppCacheCenter(nullptr);
    m_center.reset();
    DataManagerTest::TearDown();
  }

  // Logs in as the login dialog does once the connection is announced.
  void LogIn(size_t connection) {
    ASSERT_TRUE(RunUntil([&] { return Count(m_login, UM_FrontConnected) >= connection; }));
    ReqUserLoginField login{};
    std::strcpy(login.UserID, "risk01");
    std::strcpy(login.Password, "secret");
    ASSERT_EQ(m_api->ReqUserLogin(&login, m_api->GetRequestID()), 0);
    ASSERT_TRUE(RunUntil([&] { return Count(m_login, UM_RspUserLoginSuccess) >= connection && m_api->IsLoggedIn(); }));
  }
  static size_t Count(const RecordingWindow& window, uint32_t id) {
    size_t n = 0;
    for (const WndMessage& m : window.received) n += m.message == id ? 1 : 0;
    return n;
  }
  // Runs the engine's messages and delivers the windows' until done() holds;
  // each wait is on the queue, which wakes when a message is queued.
  template <class Done>
  bool RunUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (std::unique_ptr<AdmMsg> message = m_dm->WaitQueued(50)) m_dm->Dispatch(*message);
      WndSystem::Queue().Pump();
    }
    return true;
  }
  void Money(const char* account, double netValue = 0.5) {
    VirtualAccountRisk& risk = m_dm->EnsureRiskState(account);
    risk.NetValue = netValue;
    m_dm->QueryAccountNet2Plan(risk);
  }
  // The ids of the requests of that message id the server received, in order.
  std::vector<int32_t> ServerIds(uint32_t messageId) {
    std::vector<int32_t> ids;
    for (const riskpeer::Frame& frame : m_server.Received()) {
      if (frame.header.messageId != messageId) continue;
      EXPECT_EQ(frame.body.size(), messageId == kQryBands ? 76u : 68u);
      int32_t id = 0;
      std::memcpy(&id, frame.body.data(), sizeof id);
      ids.push_back(id);
    }
    return ids;
  }
  size_t Posted(uint32_t id) const { return Count(m_view, id); }
  bool Loaded() { return !m_dm->IsInitialPlanLoad(); }
  size_t Sent(char what) const {
    size_t n = 0;
    for (const auto& [kind, id] : m_sent) n += kind == what ? 1 : 0;
    return n;
  }

  riskpeer::ScriptedRiskServer m_server;
  std::unique_ptr<CTradeCacheCenter> m_center;
  std::unique_ptr<MonitorApi> m_api;
  RecordingWindow m_login;
  RecordingWindow m_view;
  std::vector<std::pair<char, int32_t>> m_sent;
};

TEST_F(DataManagerPlanServerTest, StartUpLoadsBandsPlansAndPoolsThroughTheSession) {
  Money("A");
  Money("B");
  ASSERT_TRUE(RunUntil([&] { return Loaded() && m_dm->GetPlanStore()->GetRequestedPools().empty(); }));
  EXPECT_EQ(ServerIds(kQryPlan), (std::vector<int32_t>{-2, 7, 9, 11}));
  EXPECT_EQ(ServerIds(kQryPool), (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(Posted(UM_VirRiskPlanUpdated), 2u);
  EXPECT_EQ(m_dm->FindRiskState("A")->CurPlanId, 7);
  EXPECT_NE(m_dm->GetPlanStore()->GetPoolManager()->GetPool(3), nullptr);
}

TEST_F(DataManagerPlanServerTest, AHeldBandAnswerHoldsTheLoadUntilReleased) {
  m_server.HoldAnswers(kQryBands, [](const riskpeer::Frame& request) { return request.body.rfind("B", 0) == 0; });
  Money("A");
  Money("B");
  ASSERT_TRUE(RunUntil([&] { return m_dm->FindRiskState("A")->BandsAnswered && m_server.HeldCount() == 1; }));
  EXPECT_EQ(Sent('P'), 0u);
  EXPECT_EQ(m_server.ReleaseHeld(), 1u);
  ASSERT_TRUE(RunUntil([&] { return Loaded(); }));
}

TEST_F(DataManagerPlanServerTest, PushedChangesReloadAndTellThePlanView) {
  Money("A");
  Money("B");
  ASSERT_TRUE(RunUntil([&] { return Loaded(); }));
  m_view.received.clear();

  ASSERT_TRUE(m_server.PushRiskPlanUpdate(9, "p9"));
  ASSERT_TRUE(RunUntil([&] { return Posted(UM_VirRiskPlanUpdated) == 1; }));
  EXPECT_EQ(Posted(UM_DeleteRiskPlanItems), 1u);
  EXPECT_NE(m_dm->GetPlanStore()->GetRiskPlan(9), nullptr);

  ASSERT_TRUE(m_server.PushNetValue2RiskPlanUpdate("B"));
  ASSERT_TRUE(RunUntil([&] { return Posted(UM_VirNet2PlanUpdated) == 1; }));
  EXPECT_EQ(Posted(UM_DeleteRiskPlanItems), 2u);
  EXPECT_EQ(ServerIds(kQryBands).size(), 3u);
  EXPECT_EQ(Sent('P'), 5u) << "B's bands name only known plans";
}

TEST_F(DataManagerPlanServerTest, AReconnectionDuringThePlanLoadAsksAgainWhatNeverEnded) {
  // The last plan query's answer is lost with the connection.
  m_server.HoldAnswers(kQryPlan, [](const riskpeer::Frame& request) {
    int32_t id = 0;
    std::memcpy(&id, request.body.data(), sizeof id);
    return id == 11;
  });
  AddOperationAccount("A", {{"rb2410", '0', 100, 1}});
  Money("A");
  Money("B");
  // The pool queries go out after plan 11's query, so once their answers
  // are in, every answer before the held one has been taken.
  ASSERT_TRUE(RunUntil([&] {
    return m_server.HeldCount() == 1 && Sent('O') == 2 && m_dm->GetPlanStore()->GetRequestedPools().empty();
  }));
  ASSERT_TRUE(m_dm->IsInitialPlanLoad());

  m_server.CloseClients();
  ASSERT_TRUE(m_server.WaitForAccepted(2, 10000));
  EXPECT_EQ(m_server.ReleaseHeld(), 0u);  // dropped with the connection; ends the hold
  LogIn(2);
  // What the main frame queues on the new login.
  m_dm->ReqCuurrTm(static_cast<long>(PublicData::ParseTimeOfDay("10:30:00")));
  m_dm->ReqSetTradingDay(20261221);
  m_dm->RspLoginToQueu();
  ASSERT_TRUE(RunUntil([&] { return Loaded(); }));
  EXPECT_EQ(m_dm->GetSharedData()->TradingDay, 20261221);
  EXPECT_TRUE(m_dm->GetVirAccounts()->GetVirtualAccount("A")->positions.empty());
  EXPECT_EQ(ServerIds(kQryPlan), (std::vector<int32_t>{-2, 7, 9, 11, 11}));
  EXPECT_EQ(Posted(UM_VirRiskPlanUpdated), 2u);
  EXPECT_NE(m_dm->GetPlanStore()->GetRiskPlan(11), nullptr);
  EXPECT_EQ(m_dm->FindRiskState("A")->BandsRequested, 1);
}

}  // namespace
