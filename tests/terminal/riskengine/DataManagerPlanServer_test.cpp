// The plan loading end to end: the engine's queries go out through the
// session's wrapper and the real client library to the scripted risk server
// on loopback, whose answers and pushes come back through the wrapper into
// the engine's queue, which the test runs on its own thread. Money reaches
// the engine as the answer to the wrapper's money query, as it does after the
// start-up chain; the windows the wrapper posts to acknowledge each message,
// as the program's do.
#include <atomic>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "CTradeCacheCenter.h"
#include "DataManagerTestSupport.h"
#include "DemoBook.h"
#include "FastMonitorClient.h"
#include "KVMoniterClient.h"
#include "KVMonitorQueryRecords.h"
#include "MonitorApi.h"
#include "MonitorTimings.h"
#include "PositionFilter.h"
#include "PositionList.h"
#include "PositionSummary.h"
#include "PoolManager.h"
#include "PublicData.h"
#include "RiskPlan.h"
#include "RiskPlanItem.h"
#include "ScriptedRiskServer.h"
#include "SessionObjects.h"
#include "VirRiskPlanRowSet.h"
#include "VirtualAccountManager.h"
#include "VirtualAccountRisk.h"
#include "VirtualNetValue2RiskPlan.h"
#include "VirtualRiskPlanManager.h"
#include "VirtualRuleValue.h"
#include "WndMessageIds.h"

namespace {

constexpr uint32_t kQryBands = 0x4001B;
constexpr uint32_t kQryPlan = 0x4001E;
constexpr uint32_t kQryPool = 0x4001F;

// A names plans 7 and 9 by day and 11 by night (and 17 in a row of an unknown
// day type, which is dropped); B names plan 7 and a warning line; C, whose
// money comes late, names plan 13. Plan 7 names pools 3 and 5, plan 9 pool 3
// again; plan 21 is only the group view's. X and Y have no bands. B's
// records divide by 2.5.
constexpr char kCommon[] =
    "user risk01 secret\n"
    "money AccountID=A PreBalance=1000 Balance=1000\n"
    "money AccountID=B PreBalance=1000 Balance=1000\n"
    "money AccountID=C PreBalance=1000 Balance=1000\n"
    "money AccountID=X PreBalance=1000 Balance=1000\n"
    "money AccountID=Y PreBalance=1000 Balance=1000\n"
    "band InvestorID=B AccountType=0 IsToAll=2 Low=0 High=1 RiskPlanId=7 DayType=0 Dis=2.5\n"
    "band InvestorID=B AccountType=0 IsToAll=2 Low=0.3 High=0.3 RiskPlanId=-2 DayType=0 Dis=2.5\n"
    "band InvestorID=C AccountType=0 IsToAll=2 Low=0 High=2 RiskPlanId=13 DayType=0\n"
    "plan RiskPlanId=7 RiskPlanName=p7 RiskRuleType=1 RiskObjID=1 InstrumentID=3 RiskObjType=3 ValTyp=1 "
    "WarningAmount=50 ForceCloseAmount=80\n"
    "plan RiskPlanId=7 RiskPlanName=p7 RiskRuleType=1 RiskObjID=2 InstrumentID=5 RiskObjType=3 ValTyp=1\n"
    "plan RiskPlanId=9 RiskPlanName=p9 RiskRuleType=1 RiskObjID=1 InstrumentID=rb2410 RiskObjType=1 ValTyp=1\n"
    "plan RiskPlanId=9 RiskPlanName=p9 RiskRuleType=1 RiskObjID=2 InstrumentID=3 RiskObjType=3 ValTyp=1\n"
    "plan RiskPlanId=11 RiskPlanName=p11 RiskRuleType=1 RiskObjID=1 InstrumentID=rb2410 RiskObjType=1 ValTyp=1\n"
    "plan RiskPlanId=13 RiskPlanName=p13 RiskRuleType=1 RiskObjID=1 InstrumentID=rb2410 RiskObjType=1 ValTyp=1\n"
    "plan RiskPlanId=15 RiskPlanName=p15 RiskRuleType=1 RiskObjID=1 InstrumentID=rb2410 RiskObjType=1 ValTyp=1\n"
    "plan RiskPlanId=17 RiskPlanName=p17 RiskRuleType=1 RiskObjID=1 InstrumentID=rb2410 RiskObjType=1 ValTyp=1\n"
    "plan RiskPlanId=21 RiskPlanName=p21 RiskRuleType=1 RiskObjID=1 InstrumentID=rb2410 RiskObjType=1 ValTyp=1\n"
    "pool PoolId=3 PoolName=steel Instrument=rb IsProduct=1\n";
constexpr char kBandsOfA[] =
    "band InvestorID=A AccountType=0 IsToAll=2 Low=0 High=1 RiskPlanId=7 DayType=0 Dis=1\n"
    "band InvestorID=A AccountType=0 IsToAll=2 Low=1 High=2 RiskPlanId=9 DayType=0 Dis=1\n"
    "band InvestorID=A AccountType=0 IsToAll=2 Low=0 High=2 RiskPlanId=11 DayType=1 Dis=1\n"
    "band InvestorID=A AccountType=0 IsToAll=2 Low=0 High=2 RiskPlanId=17 DayType=3 Dis=1\n";
// A's bands after a change: plan 13 by day beside the known 7, 15 by night.
constexpr char kChangedBandsOfA[] =
    "band InvestorID=A AccountType=0 IsToAll=2 Low=0 High=1 RiskPlanId=13 DayType=0 Dis=1\n"
    "band InvestorID=A AccountType=0 IsToAll=2 Low=1 High=2 RiskPlanId=7 DayType=0 Dis=1\n"
    "band InvestorID=A AccountType=0 IsToAll=2 Low=0 High=2 RiskPlanId=15 DayType=1 Dis=1\n";

int32_t IdAtStart(const riskpeer::Frame& request) {
  int32_t id = 0;
  std::memcpy(&id, request.body.data(), std::min(request.body.size(), sizeof id));
  return id;
}

// Holds back the first answer to a query of that id only.
riskpeer::ScriptedRiskServer::HoldTest FirstQueryOf(int32_t id) {
  auto seen = std::make_shared<std::atomic<int>>(0);
  return [seen, id](const riskpeer::Frame& request) { return IdAtStart(request) == id && seen->fetch_add(1) == 0; };
}

// A registered window that acknowledges each message to the cache centre, as
// the program's windows do, so the next one comes at once.
class AckingWindow : public RecordingWindow {
 public:
  explicit AckingWindow(const std::unique_ptr<CTradeCacheCenter>& center) : m_center(center) {}
  void OnWndMessage(WndMessage& message) override {
    if (m_center) m_center->SetNeedSend(message.message);
    RecordingWindow::OnWndMessage(message);
  }

 private:
  const std::unique_ptr<CTradeCacheCenter>& m_center;
};

class DataManagerPlanServerTest : public DataManagerTest {
 protected:
  void SetUp() override {
    DataManagerTest::SetUp();
    Serve(kBandsOfA);
    ASSERT_TRUE(m_server.Start());
    SetAllWindowsReady();
    // The wrapper posts to windows through the cache centre.
    m_center = std::make_unique<CTradeCacheCenter>();
    m_center->Start(m_log.get());
    SetAppCacheCenter(m_center.get());
    m_dm.reset();
    m_api = std::make_unique<MonitorApi>(m_log.get(), "127.0.0.1", m_server.Port());
    m_api->SetClientFactory(MakeFastMonitorClient);
    m_dm = std::make_unique<DataManager>();
    m_dm->Init(m_api.get(), m_log.get(), &m_publicData, m_instruments.get());
    m_dm->GetSharedData()->ServerTime = PublicData::ParseTimeOfDay("10:00:00");
    m_dm->SetQueryObserver(
        [this](char kind, int32_t id, const char* account, int) { m_sent.push_back({kind, id, account}); });
    m_dm->SetVirPlanWndToQueue(m_view.Handle());
    RunQueued();
    m_api->RegisterWnd(m_login.Handle(), SlotLoginDlg);
    m_api->RegisterWnd(m_frame.Handle(), SlotMainFrame);
    m_api->RegisterWnd(m_operationView.Handle(), SlotVirtualAccountView);
    m_api->RegisterWnd(m_fundView.Handle(), SlotRealAccountView);
    m_api->RegisterWnd(m_groupView.Handle(), SlotRealGroupView);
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

  // The book with these bands of A; it replaces the server's answers.
  void Serve(const char* bandsOfA) {
    riskpeer::DemoBook book;
    std::string error;
    ASSERT_TRUE(book.Parse(std::string(kCommon) + bandsOfA, &error)) << error;
    book.Serve(m_server);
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
  // The accounts' money answers, asked for through the wrapper all at once
  // (as the start-up chain's money answers come together, ahead of any band
  // answer); done once the engine has sent the band query each money leads to.
  // The accounts are added first: adding one runs the engine's queue, which
  // could take an earlier account's money answer and queue its band query
  // ahead of the next money query.
  void Money(std::initializer_list<const char*> accounts) {
    std::vector<size_t> before;
    for (const char* account : accounts) {
      if (m_dm->GetVirAccounts()->GetVirtualAccount(account) == nullptr) AddOperationAccount(account);
      before.push_back(SentFor('B', account));
    }
    for (const char* account : accounts) {
      QryInvestorField query{};
      CopyText(query.InvestorID, account);
      ASSERT_EQ(m_api->ReqQryInvestorMoney(&query, m_api->GetRequestID()), 0);
    }
    size_t k = 0;
    for (const char* account : accounts) {
      const size_t sent = before[k++];
      ASSERT_TRUE(RunUntil([&] { return SentFor('B', account) > sent; })) << account;
    }
  }
  // The ids of the requests of that message id the server received, in order.
  std::vector<int32_t> ServerIds(uint32_t messageId) {
    std::vector<int32_t> ids;
    for (const riskpeer::Frame& frame : m_server.Received()) {
      if (frame.header.messageId != messageId) continue;
      EXPECT_EQ(frame.body.size(), messageId == kQryBands ? 76u : 68u);
      ids.push_back(IdAtStart(frame));
    }
    return ids;
  }
  size_t Posted(uint32_t id) const { return Count(m_view, id); }
  bool Loaded() { return !m_dm->IsInitialPlanLoad(); }
  size_t Sent(char what) const {
    size_t n = 0;
    for (const SentQuery& query : m_sent) n += query.kind == what ? 1 : 0;
    return n;
  }
  size_t SentFor(char what, const std::string& account) const {
    size_t n = 0;
    for (const SentQuery& query : m_sent) n += query.kind == what && query.account == account ? 1 : 0;
    return n;
  }
  // The value the account's risk state keeps for that rule of the plan; null when none.
  const VirtualRuleValue* RuleValue(const char* account, int32_t planId, int32_t objectId) {
    for (const auto& value : m_dm->FindRiskState(account)->GetRuleValues())
      if (value->planId == planId && value->objectId == objectId) return value.get();
    return nullptr;
  }
  // The rules of one type of a plan in the store; 0 without the plan.
  size_t Rules(int32_t planId, int32_t ruleType = 1) {
    const RiskPlan* plan = m_dm->GetPlanStore()->GetRiskPlan(planId);
    return plan != nullptr ? plan->GetRuleList(ruleType)->size() : 0;
  }
  // The plan ids of the account's bands in a list, in order.
  std::vector<int32_t> Bands(const char* account, PlanDayType list) {
    std::vector<int32_t> plans;
    for (const auto& record : m_dm->GetPlanStore()->GetList(list)) {
      if (std::strcmp(record->AccountID, account) != 0) continue;
      for (const NetValueBand& band : record->Bands) plans.push_back(band.RiskPlanId);
    }
    return plans;
  }
  // The records of the plan view's 1141s, in order.
  std::vector<const RiskPlanItem*> Deletions() {
    std::vector<const RiskPlanItem*> items;
    for (size_t k = 0; k < m_view.received.size(); ++k)
      if (m_view.received[k].message == UM_DeleteRiskPlanItems) items.push_back(m_view.Record<RiskPlanItem>(k));
    return items;
  }

  struct SentQuery {
    char kind;
    int32_t id;
    std::string account;
  };
  riskpeer::ScriptedRiskServer m_server;
  std::unique_ptr<CTradeCacheCenter> m_center;
  std::unique_ptr<MonitorApi> m_api;
  AckingWindow m_login{m_center};
  AckingWindow m_frame{m_center};
  AckingWindow m_operationView{m_center};
  AckingWindow m_fundView{m_center};
  AckingWindow m_groupView{m_center};
  RecordingWindow m_view;  // the plan view: the engine posts to it straight
  std::vector<SentQuery> m_sent;
};

TEST_F(DataManagerPlanServerTest, StartUpLoadsBandsPlansAndPoolsThroughTheSession) {
  AddOperationAccount("A", {{"rb2410", '0', 100, 60}});
  AddOperationAccount("NOMONEY");
  m_server.HoldAnswers(kQryPool, [](const riskpeer::Frame& request) { return IdAtStart(request) == 3; });
  Money({"A", "B"});
  ASSERT_TRUE(RunUntil([&] {
    return Loaded() && m_server.HeldCount() == 1 && m_dm->GetPlanStore()->GetRequestedPools().size() == 1;
  }));
  // The row of day type 3 is dropped, so plan 17 is never asked; plan 9's
  // pool 3 was already asked for.
  EXPECT_EQ(ServerIds(kQryPlan), (std::vector<int32_t>{-2, 7, 9, 11}));
  EXPECT_EQ(ServerIds(kQryPool), (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(Sent('O'), 2u);
  EXPECT_EQ(Posted(UM_VirRiskPlanUpdated), 2u);
  EXPECT_EQ(m_dm->FindRiskState("A")->CurPlanId, 7);
  EXPECT_EQ(m_dm->FindRiskState("B")->CurPlanId, 7);
  EXPECT_EQ(m_dm->FindRiskState("NOMONEY")->BandsRequested, 0);
  // Pool 3 is not known yet: its rule sees no lots.
  ASSERT_NE(RuleValue("A", 7, 1), nullptr);
  EXPECT_EQ(RuleValue("A", 7, 1)->value, 0);

  // Pool 3's end re-runs the position rules: A's 60 lots of rb are over
  // plan 7's warning of 50 on that pool.
  EXPECT_EQ(m_server.ReleaseHeld(), 1u);
  ASSERT_TRUE(RunUntil([&] { return m_dm->GetPlanStore()->GetRequestedPools().empty(); }));
  EXPECT_NE(m_dm->GetPlanStore()->GetPoolManager()->GetPool(3), nullptr);
  const VirtualRuleValue* value = RuleValue("A", 7, 1);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->value, 60);
  EXPECT_EQ(value->level, 2);
}

TEST_F(DataManagerPlanServerTest, NoBandsEndTheLoadWithoutPosting) {
  Money({"X", "Y"});
  ASSERT_TRUE(RunUntil([&] { return Loaded(); }));
  EXPECT_EQ(Sent('P'), 0u);
  EXPECT_TRUE(ServerIds(kQryPlan).empty());
  EXPECT_EQ(m_view.Count(), 0u);
}

TEST_F(DataManagerPlanServerTest, AHeldBandAnswerHoldsTheLoadUntilReleasedAndALateAccountLoadsItsOwn) {
  AddOperationAccount("NOMONEY");
  m_server.HoldAnswers(kQryBands, [](const riskpeer::Frame& request) { return request.body.rfind("B", 0) == 0; });
  Money({"A", "B"});
  ASSERT_TRUE(RunUntil([&] { return m_dm->FindRiskState("A")->BandsAnswered && m_server.HeldCount() == 1; }));
  EXPECT_EQ(Sent('P'), 0u);
  EXPECT_TRUE(m_dm->IsInitialPlanLoad());
  EXPECT_EQ(m_server.ReleaseHeld(), 1u);
  ASSERT_TRUE(RunUntil([&] { return Loaded(); }));
  EXPECT_EQ(Posted(UM_VirRiskPlanUpdated), 2u);

  // C's money comes after the load: its bands load its plan, then 1186.
  Money({"C"});
  ASSERT_TRUE(RunUntil([&] { return Posted(UM_VirNet2PlanUpdated) == 1; }));
  EXPECT_EQ(ServerIds(kQryPlan), (std::vector<int32_t>{-2, 7, 9, 11, 13}));
  EXPECT_NE(m_dm->GetPlanStore()->GetRiskPlan(13), nullptr);
  EXPECT_EQ(m_dm->FindRiskState("C")->BandsAnswered, 1);
  EXPECT_EQ(m_dm->FindRiskState("C")->CurPlanId, 13);
  EXPECT_EQ(Posted(UM_VirRiskPlanUpdated), 2u);
}

TEST_F(DataManagerPlanServerTest, APlanChangePushedDuringTheLoadAndAnsweredFirstCompletesOnlyItself) {
  // The initial query of plan 9 is answered only after the pushed one.
  m_server.HoldAnswers(kQryPlan, FirstQueryOf(9));
  Money({"A", "B"});
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }));
  ASSERT_TRUE(m_server.PushRiskPlanUpdate(9, "p9"));
  ASSERT_TRUE(RunUntil([&] { return Posted(UM_VirRiskPlanUpdated) == 1; }));
  EXPECT_EQ(ServerIds(kQryPlan), (std::vector<int32_t>{-2, 7, 9, 11, 9}));
  EXPECT_TRUE(m_dm->IsInitialPlanLoad()) << "the pushed plan's end is not the initial query's";
  EXPECT_NE(m_dm->GetPlanStore()->GetRiskPlan(9), nullptr);

  EXPECT_EQ(m_server.ReleaseHeld(), 1u);
  ASSERT_TRUE(RunUntil([&] { return Loaded(); }));
  EXPECT_EQ(Posted(UM_VirRiskPlanUpdated), 3u) << "the pushed plan's one, then one per account";
  EXPECT_EQ(m_dm->FindRiskState("A")->CurPlanId, 7);
  EXPECT_EQ(Rules(9), 2u) << "the later answer replaces the plan";
}

TEST_F(DataManagerPlanServerTest, ABandChangePushedDuringTheLoadAndAnsweredFirstLeavesOneCopyOfTheBands) {
  // A's initial band query is answered only after the pushed one.
  auto firstOfA = std::make_shared<std::atomic<int>>(0);
  m_server.HoldAnswers(kQryBands, [firstOfA](const riskpeer::Frame& request) {
    return request.body.rfind("A", 0) == 0 && firstOfA->fetch_add(1) == 0;
  });
  Money({"A", "B"});
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }));
  ASSERT_TRUE(m_server.PushNetValue2RiskPlanUpdate("A"));
  ASSERT_TRUE(RunUntil([&] { return Loaded() && m_dm->GetPlanStore()->GetRequestedPools().empty(); }));
  ASSERT_EQ(Bands("A", PlanDayType::Day), (std::vector<int32_t>{7, 9}));

  EXPECT_EQ(m_server.ReleaseHeld(), 1u);
  ASSERT_TRUE(RunUntil([&] { return Posted(UM_VirNet2PlanUpdated) == 1; }));
  EXPECT_EQ(Bands("A", PlanDayType::Day), (std::vector<int32_t>{7, 9}));
  EXPECT_EQ(Bands("A", PlanDayType::Night), (std::vector<int32_t>{11}));
  EXPECT_EQ(m_dm->FindRiskState("A")->CurPlanId, 7);
}

TEST_F(DataManagerPlanServerTest, TwoPushedChangesBeforeTheFirstAnswerLeaveOneCopyOfTheRulesAndTheBands) {
  Money({"A", "B"});
  ASSERT_TRUE(RunUntil([&] { return Loaded() && m_dm->GetPlanStore()->GetRequestedPools().empty(); }));
  ASSERT_EQ(Rules(9), 2u);
  ASSERT_EQ(Bands("B", PlanDayType::Day), (std::vector<int32_t>{7, -2}));
  m_view.received.clear();

  // Both queries of each change reach the server before any answer comes back.
  m_server.HoldAnswers(kQryPlan, [](const riskpeer::Frame& request) { return IdAtStart(request) == 9; });
  m_server.HoldAnswers(kQryBands, [](const riskpeer::Frame& request) { return request.body.rfind("B", 0) == 0; });
  for (int push = 0; push < 2; ++push) {
    ASSERT_TRUE(m_server.PushRiskPlanUpdate(9, "p9"));
    ASSERT_TRUE(m_server.PushNetValue2RiskPlanUpdate("B"));
  }
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 4; }));
  EXPECT_EQ(m_dm->GetPlanStore()->GetRiskPlan(9), nullptr);
  EXPECT_TRUE(Bands("B", PlanDayType::Day).empty());

  EXPECT_EQ(m_server.ReleaseHeld(), 4u);
  ASSERT_TRUE(RunUntil([&] { return Posted(UM_VirRiskPlanUpdated) == 2 && Posted(UM_VirNet2PlanUpdated) == 2; }));
  EXPECT_EQ(Rules(9), 2u);
  EXPECT_EQ(Bands("B", PlanDayType::Day), (std::vector<int32_t>{7, -2}));
  EXPECT_EQ(m_dm->FindRiskState("B")->CurPlanId, 7);
}

TEST_F(DataManagerPlanServerTest, PushedChangesReloadAndTellThePlanView) {
  Money({"A", "B"});
  ASSERT_TRUE(RunUntil([&] { return Loaded() && m_dm->GetPlanStore()->GetRequestedPools().empty(); }));
  m_view.received.clear();

  // The group view's own plan query goes first: its answers, under an id
  // the engine did not send, reach the group view and are ignored by the
  // engine, which takes the pushed plan's answers after them.
  RiskPlanUpdateField groupQuery{};
  groupQuery.ID = 21;
  ASSERT_EQ(m_api->ReqQryRiskPlan(&groupQuery, m_api->GetRequestID()), 0);
  ASSERT_TRUE(m_server.PushRiskPlanUpdate(9, "p9"));
  ASSERT_TRUE(RunUntil([&] { return Posted(UM_VirRiskPlanUpdated) == 1; }));
  ASSERT_EQ(Deletions().size(), 1u);
  EXPECT_EQ(Deletions()[0]->m_RiskPlanId, 9);
  EXPECT_NE(m_dm->GetPlanStore()->GetRiskPlan(9), nullptr);
  EXPECT_EQ(m_dm->GetPlanStore()->GetRiskPlan(21), nullptr);
  EXPECT_TRUE(RunUntil([&] {
    for (size_t k = 0; k < m_groupView.received.size(); ++k) {
      const RiskPlanField* rule = m_groupView.Record<RiskPlanField>(k);
      if (m_groupView.received[k].message == UM_RspQryRiskPlan && rule != nullptr && rule->RiskPlanId == 21) return true;
    }
    return false;
  })) << "the group view has its answer";
  EXPECT_EQ(Sent('O'), 2u) << "plan 9's pool 3 is known";

  // B's bands name only known plans: 1186 at the band end, no plan query.
  const size_t planQueries = Sent('P');
  ASSERT_TRUE(m_server.PushNetValue2RiskPlanUpdate("B"));
  ASSERT_TRUE(RunUntil([&] { return Posted(UM_VirNet2PlanUpdated) == 1; }));
  ASSERT_EQ(Deletions().size(), 2u);
  EXPECT_STREQ(Deletions()[1]->m_GroupName, "B");
  EXPECT_EQ(SentFor('B', "B"), 2u);
  EXPECT_EQ(Sent('P'), planQueries);

  // A's new bands name plan 13 by day and 15 by night: both are asked for,
  // and 1186 comes after the last of them.
  Serve(kChangedBandsOfA);
  ASSERT_TRUE(m_server.PushNetValue2RiskPlanUpdate("A"));
  ASSERT_TRUE(RunUntil([&] { return Posted(UM_VirNet2PlanUpdated) == 2; }));
  ASSERT_EQ(Deletions().size(), 3u);
  EXPECT_STREQ(Deletions()[2]->m_GroupName, "A");
  const std::vector<int32_t> plans = ServerIds(kQryPlan);
  ASSERT_GE(plans.size(), 2u);
  EXPECT_EQ(std::vector<int32_t>(plans.end() - 2, plans.end()), (std::vector<int32_t>{13, 15}));
  EXPECT_NE(m_dm->GetPlanStore()->GetRiskPlan(13), nullptr);
  EXPECT_NE(m_dm->GetPlanStore()->GetRiskPlan(15), nullptr);
  EXPECT_EQ(m_dm->FindRiskState("A")->CurPlanId, 13);
}

TEST_F(DataManagerPlanServerTest, ThePlanViewsFormsShowWhatTheLoadBrought) {
  AddOperationAccount("A", {{"rb2410", '0', 100, 60}});
  Money({"A", "B"});
  ASSERT_TRUE(RunUntil([&] { return Loaded() && m_dm->GetPlanStore()->GetRequestedPools().empty(); }));
  auto ask = [&](bool values) -> VirRiskPlanRowSet* {
    m_view.received.clear();
    values ? m_dm->WndQryValueToQueue(m_view.Handle()) : m_dm->WndQryPlanToQueue(m_view.Handle());
    if (!RunUntil([&] { return m_view.Count() == 1; })) return nullptr;
    EXPECT_EQ(m_view.received[0].message, static_cast<uint32_t>(values ? UM_VirRiskValueRows : UM_VirRiskPlanRows));
    return m_view.Record<VirRiskPlanRowSet>(0);
  };

  // B's warning line, then plan 7's two rules with the divisor of B's record.
  VirRiskPlanRowSet* plans = ask(false);
  ASSERT_NE(plans, nullptr);
  const VirRiskPlanRowList& ofB = *plans->RowLists.at("B");
  EXPECT_EQ(ofB.PlanId, 7);
  ASSERT_EQ(ofB.Rows.size(), 3u);
  EXPECT_STREQ(ofB.Rows[0]->m_RiskPlanName, "预警线:[0.3000]");
  EXPECT_EQ(ofB.Rows[0]->m_RiskPlanId, -2);
  EXPECT_EQ(ofB.Rows[1]->m_RiskPlanId, 7);
  EXPECT_DOUBLE_EQ(ofB.Rows[1]->m_DiscountRate, 2.5);
  EXPECT_EQ(plans->RowLists.at("A")->Rows.size(), 2u);

  // B's net value of 0 is below its line; the values are both accounts',
  // A's pool rule with its 60 lots among them.
  VirRiskPlanRowSet* values = ask(true);
  ASSERT_NE(values, nullptr);
  const VirRiskPlanRowList& linesOfB = *values->RowLists.at("B");
  ASSERT_EQ(linesOfB.Rows.size(), 1u);
  EXPECT_EQ(linesOfB.Rows[0]->m_RiskLevel, 2);
  bool sawA = false;
  bool sawB = false;
  for (const auto& value : values->Values) {
    const std::string account = value->accountId.c_str();
    sawB = sawB || account == "B";
    sawA = sawA || (account == "A" && value->planId == 7 && value->objectId == 1 && value->value == 60);
  }
  EXPECT_TRUE(sawA);
  EXPECT_TRUE(sawB);
}

TEST_F(DataManagerPlanServerTest, AReconnectionDuringThePlanLoadAsksAgainWhatNeverEnded) {
  // Plan 11's answer, and the band answer of C, whose money comes during the
  // plan load, are lost with the connection.
  m_server.HoldAnswers(kQryPlan, [](const riskpeer::Frame& request) { return IdAtStart(request) == 11; });
  m_server.HoldAnswers(kQryBands, [](const riskpeer::Frame& request) { return request.body.rfind("C", 0) == 0; });
  PositionFilter everything;
  everything.account = "A";
  m_dm->SetSelectPosFilterToQueue(everything);
  AddOperationAccount("A");
  InvestorPositionField held{};
  CopyText(held.InvestorID, "A");
  CopyText(held.InstrumentID, "rb2410");
  CopyText(held.ProductID, "rb");
  held.HedgeFlag = '1';
  held.Direction = '0';
  held.Volume = 2;
  held.price = held.priceByVol = 3000;
  m_dm->RspQryposToQueue({held});
  m_dm->RspQryPosFinToQueue();
  RunQueued();
  ASSERT_FALSE(m_dm->GetPositionsByInstrument().empty());
  ASSERT_GT(m_dm->GetPositionList().GetCount(), 0);
  Money({"A", "B"});
  // The pool queries go out after plan 11's query, so once their answers
  // are in, every answer before the held one has been taken.
  ASSERT_TRUE(RunUntil([&] {
    return m_server.HeldCount() == 1 && Sent('O') == 2 && m_dm->GetPlanStore()->GetRequestedPools().empty();
  }));
  Money({"C"});
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 2; }));
  ASSERT_TRUE(m_dm->IsInitialPlanLoad());

  m_server.CloseClients();
  ASSERT_TRUE(RunUntil([&] { return Count(m_frame, UM_FrontDisconnected) == 1; }));
  ASSERT_TRUE(m_server.WaitForAccepted(2, 10000));
  EXPECT_EQ(m_server.ReleaseHeld(), 0u);  // dropped with the connection; ends the holds
  LogIn(2);
  // What the main frame queues on the new login.
  m_dm->ReqCuurrTm(static_cast<long>(PublicData::ParseTimeOfDay("10:30:00")));
  m_dm->ReqSetTradingDay(20261221);
  m_dm->RspLoginToQueu();
  ASSERT_TRUE(RunUntil([&] { return Loaded(); }));
  EXPECT_EQ(m_dm->GetSharedData()->ServerTime, PublicData::ParseTimeOfDay("10:30:00"));
  EXPECT_EQ(m_dm->GetSharedData()->TradingDay, 20261221);
  EXPECT_TRUE(m_dm->GetVirAccounts()->GetVirtualAccount("A")->positions.empty());
  EXPECT_TRUE(m_dm->GetPositionsByInstrument().empty());
  EXPECT_TRUE(m_dm->GetPositionsByUnderlying().empty());
  EXPECT_EQ(m_dm->GetPositionList().GetCount(), 0);
  EXPECT_TRUE(m_dm->GetInstrumentSummary()->GetInstrumentMap().empty());
  // Plans and risk states stay; only C's bands never ended.
  EXPECT_NE(m_dm->GetPlanStore()->GetRiskPlan(7), nullptr);
  EXPECT_NE(m_dm->GetPlanStore()->GetRiskPlan(9), nullptr);
  EXPECT_NE(m_dm->GetPlanStore()->GetRiskPlan(11), nullptr);
  EXPECT_EQ(m_dm->FindRiskState("A")->BandsRequested, 1);
  EXPECT_EQ(m_dm->FindRiskState("B")->BandsRequested, 1);
  EXPECT_EQ(m_dm->FindRiskState("C")->BandsRequested, 0);
  EXPECT_EQ(ServerIds(kQryPlan), (std::vector<int32_t>{-2, 7, 9, 11, 11}));
  EXPECT_EQ(Posted(UM_VirRiskPlanUpdated), 2u);
  EXPECT_EQ(m_dm->FindRiskState("A")->CurPlanId, 7);

  // C asks again with its next money and loads as a late account.
  Money({"C"});
  ASSERT_TRUE(RunUntil([&] { return Posted(UM_VirNet2PlanUpdated) == 1; }));
  EXPECT_EQ(SentFor('B', "C"), 2u);
  EXPECT_EQ(m_dm->FindRiskState("C")->CurPlanId, 13);
}

TEST_F(DataManagerPlanServerTest, ABandQueryWaitingAcrossANewLoginAndTheOneAskedAgainLeaveOneCopyOfTheBands) {
  Money({"A", "B"});
  ASSERT_TRUE(RunUntil([&] { return Loaded() && m_dm->GetPlanStore()->GetRequestedPools().empty(); }));
  AddOperationAccount("C");
  // C's band answers are kept back until the engine has taken the new login.
  m_server.HoldAnswers(kQryBands, [](const riskpeer::Frame& request) { return request.body.rfind("C", 0) == 0; });
  m_server.CloseClients();
  ASSERT_TRUE(RunUntil([&] { return Count(m_frame, UM_FrontDisconnected) == 1; }));

  // C's money reaches the engine while the link is down: its band query
  // waits in the wrapper's queue and goes out after the next login.
  InvestorMoneyField money{};
  CopyText(money.AccountID, "C");
  money.PreBalance = money.Balance = 1000;
  m_dm->SendRspQryMon(money);
  ASSERT_TRUE(RunUntil([&] { return SentFor('B', "C") == 1; }));
  ASSERT_TRUE(m_server.WaitForAccepted(2, 10000));
  LogIn(2);
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }));
  // What the main frame queues on the new login: C's bands never ended, so
  // its next money asks again.
  m_dm->ReqCuurrTm(static_cast<long>(PublicData::ParseTimeOfDay("10:00:00")));
  m_dm->ReqSetTradingDay(20261221);
  m_dm->RspLoginToQueu();
  ASSERT_TRUE(RunUntil([&] { return m_dm->FindRiskState("C")->BandsRequested == 0; }));
  Money({"C"});
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 2; }));

  EXPECT_EQ(m_server.ReleaseHeld(), 2u);
  ASSERT_TRUE(RunUntil([&] { return Posted(UM_VirNet2PlanUpdated) == 1; }));
  EXPECT_EQ(Bands("C", PlanDayType::Day), (std::vector<int32_t>{13}));
  EXPECT_EQ(Rules(13), 1u);
  EXPECT_EQ(m_dm->FindRiskState("C")->CurPlanId, 13);
}

}  // namespace
