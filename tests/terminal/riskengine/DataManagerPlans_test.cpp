// The engine's plan loading: band, plan and pool answers driving the next
// queries, the completion messages to the plan view, pushed changes, the plan
// view's two forms and the login after a reconnection. Messages are queued
// through the producers and run on the test's thread; the queries the engine
// sends are seen through its query observer.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DataManagerTestSupport.h"
#include "PoolManager.h"
#include "PublicData.h"
#include "RiskPlanItem.h"
#include "VirRiskPlanRowSet.h"
#include "VirtualAccountManager.h"
#include "VirtualAccountRisk.h"
#include "VirtualRiskPlanManager.h"
#include "WndMessageIds.h"

namespace {

// One query as the engine's observer reported it. Kind 'B' asks for an account's bands, 'P' for a
// plan and 'O' for a pool; the id is the plan or pool id, and stays 0 for band queries.
struct SentQuery {
  char kind;
  int32_t id;
  std::string account;
  int requestId;
};

// Plays the server's side of the plan loading. Band, Line and Rule only queue a row, while
// BandEnd, PlanEnd and Pool also run the queue, so rows take effect together with the end that
// follows them. Rule and PlanEnd look up a request id already recorded, so the query must have
// gone out before they are called.
class DataManagerPlansTest : public DataManagerTest {
 protected:
  void SetUp() override {
    DataManagerTest::SetUp();
    // Ten in the morning puts day records in force and leaves night records out, which the
    // expected current plans depend on.
    m_dm->GetSharedData()->ServerTime = PublicData::ParseTimeOfDay("10:00:00");
    m_dm->SetQueryObserver([this](char kind, int32_t id, const char* account, int requestId) {
      m_sent.push_back({kind, id, account ? account : "", requestId});
    });
    m_dm->SetVirPlanWndToQueue(m_view.Handle());
    RunQueued();
  }

  // Calls the engine directly, not through the queue, so the account's band query is outstanding
  // before any answer is queued. The default 0.5 falls inside a band of 0 to 1.
  VirtualAccountRisk& Money(const char* account, double netValue = 0.5) {
    VirtualAccountRisk& risk = m_dm->EnsureRiskState(account);
    risk.NetValue = netValue;
    m_dm->QueryAccountNet2Plan(risk);
    return risk;
  }
  // Day type 0 is a day row and 1 a night row. The row waits in the queue until BandEnd or
  // RunQueued.
  void Band(const char* account, double low, double high, int planId, int dayType = 0, double dis = 1.0) {
    m_dm->RspNet2PlanToQueue(BandRow('0', account, 0, 2, low, high, planId, dayType, dis));
  }
  // A line is a band whose low and high are equal, with a negative plan id: -2 for the warning
  // line, -3 for the forced close line.
  void Line(const char* account, int planId, double level, int dayType = 0) {
    Band(account, level, level, planId, dayType);
  }
  void BandEnd(const char* account) {
    m_dm->RspNet2PlanFinToQueue(BandRow('0', account, 0, 2, 0, 0, 0, 0));
    RunQueued();
  }
  // The request id of the latest query of that kind and id; 0 when none.
  int RequestOf(char kind, int32_t id) const {
    // Searched from the back because a plan can be asked for more than once, and a plain Rule or
    // PlanEnd should answer the newest query.
    for (auto it = m_sent.rbegin(); it != m_sent.rend(); ++it)
      if (it->kind == kind && it->id == id) return it->requestId;
    return 0;
  }
  std::vector<int32_t> Sent(char kind) const {
    std::vector<int32_t> ids;
    for (const SentQuery& q : m_sent)
      if (q.kind == kind) ids.push_back(q.id);
    return ids;
  }
  // One rule of the plan, scoped to a pool when pool is not 0.
  void Rule(int planId, int pool = 0, int requestId = -1) {
    // A pool rule carries the pool id both as a number and as text, with 3 where an instrument
    // rule has 1.
    RiskPlanField r = pool != 0 ? PlanRecord(planId, "方案", 1, pool, std::to_string(pool).c_str(), 3, 10, 20)
                                : PlanRecord(planId, "方案", 1, 1, "rb2410", 1, 10, 20);
    // A negative id means "answer the latest query"; tests pass an explicit id to answer an older
    // or foreign one.
    m_dm->RspPlanToQueue(r, requestId < 0 ? RequestOf('P', planId) : requestId);
  }
  void PlanEnd(int planId, int requestId = -1) {
    m_dm->RspPlanFin(PlanRecord(planId, "方案", 0, 0, "", 0, 0, 0), requestId < 0 ? RequestOf('P', planId) : requestId);
    RunQueued();
  }
  void Pool(int poolId, bool end) {
    PoolInfoField pool{};
    pool.PoolId = poolId;
    CopyText(pool.PoolName, "板块");
    CopyText(pool.Instrument, "rb2410");
    if (end) {
      m_dm->RspPoolFin(pool);
    } else {
      m_dm->RspPoolToQueue(pool);
    }
    RunQueued();
  }
  size_t Posted(uint32_t id) const {
    return static_cast<size_t>(std::count_if(m_view.received.begin(), m_view.received.end(),
                                             [id](const WndMessage& m) { return m.message == id; }));
  }
  VirtualRiskPlanManager& Store() { return *m_dm->GetPlanStore(); }
  // Accounts A and B with the bands: A names plans 7 and 9, B plan 7 and a warning line.
  void StartTwoAccounts() {
    // Both band queries must be out before the first end. Otherwise A's end could complete the
    // band stage alone, and plans would be asked for without B's.
    Money("A");
    Money("B");
    Band("A", 0, 1, 7);
    Band("A", 1, 2, 9);
    BandEnd("A");
    Band("B", 0, 1, 7);
    Line("B", -2, 0.3);
    BandEnd("B");
  }
  void AnswerInitialPlans() {
    // The warning line's id -2 is queried like a plan, but is answered with an end and no rules.
    for (int32_t plan : {-2, 7, 9}) {
      if (plan > 0) Rule(plan);
      PlanEnd(plan);
    }
  }

  RecordingWindow m_view;
  std::vector<SentQuery> m_sent;
};

TEST_F(DataManagerPlansTest, StartUpAsksBandsThenPlansThenPoolsAndFinishesOnce) {
  StartTwoAccounts();
  EXPECT_EQ(Sent('B'), (std::vector<int32_t>{0, 0}));
  // Plan 7 is named by both accounts but asked for once, and the line id is queried along with the
  // real plans.
  EXPECT_EQ(Sent('P'), (std::vector<int32_t>{-2, 7, 9}));
  EXPECT_TRUE(m_dm->IsInitialPlanLoad());

  Rule(7, 3);
  Rule(7, 5);
  PlanEnd(7);
  // Pools are asked for at the end of the plan that names them, while plans -2 and 9 are still
  // outstanding.
  EXPECT_EQ(Sent('O'), (std::vector<int32_t>{3, 5}));
  PlanEnd(-2);
  EXPECT_TRUE(m_dm->IsInitialPlanLoad());
  EXPECT_EQ(Posted(UM_VirRiskPlanUpdated), 0u);
  Rule(9);
  PlanEnd(9);
  // The last plan end finishes the load although neither pool has been answered.
  EXPECT_FALSE(m_dm->IsInitialPlanLoad());
  EXPECT_EQ(Posted(UM_VirRiskPlanUpdated), 2u);  // one per account with a record in force
  // Net value 0.5 selects A's band 0 to 1 with plan 7, not the band 1 to 2 with plan 9.
  EXPECT_EQ(m_dm->FindRiskState("A")->CurPlanId, 7);
  EXPECT_EQ(m_dm->FindRiskState("B")->CurPlanId, 7);

  // Pool rows fill the registry; the end takes the id off the requested list.
  Pool(3, false);
  Pool(3, true);
  EXPECT_NE(Store().GetPoolManager()->GetPool(3), nullptr);
  EXPECT_EQ(Store().GetRequestedPools(), (std::vector<int32_t>{5}));
}

// With no band rows there are no plans to ask for, so the last band end itself closes the load.
TEST_F(DataManagerPlansTest, NoBandsEndsTheLoadWithoutPosting) {
  Money("A");
  Money("B");
  BandEnd("A");
  EXPECT_TRUE(m_dm->IsInitialPlanLoad());
  BandEnd("B");
  EXPECT_FALSE(m_dm->IsInitialPlanLoad());
  EXPECT_TRUE(Sent('P').empty());
  EXPECT_EQ(m_view.Count(), 0u);
}

TEST_F(DataManagerPlansTest, OnlySentBandQueriesHoldTheLoadBack) {
  // This account has a risk state but never sent a band query, so the load must not wait for its
  // answer.
  m_dm->EnsureRiskState("NOMONEY");
  Money("A");
  Money("B");
  Band("A", 0, 2, 7);
  BandEnd("A");
  EXPECT_TRUE(Sent('P').empty()) << "B's answer is still held";
  Band("B", 0, 2, 7);
  BandEnd("B");
  EXPECT_EQ(Sent('P'), (std::vector<int32_t>{7}));
  Rule(7);
  PlanEnd(7);
  EXPECT_FALSE(m_dm->IsInitialPlanLoad());

  // A late account: only its missing plan is asked for, and its end gives 1186.
  Money("LATE", 1.5);
  // Net value 1.5 lies in the second band, so plan 11 becomes current; plan 7 is already stored
  // and is not asked for again.
  Band("LATE", 0, 1, 7);
  Band("LATE", 1, 2, 11);
  BandEnd("LATE");
  EXPECT_EQ(Sent('P'), (std::vector<int32_t>{7, 11}));
  EXPECT_EQ(m_dm->FindRiskState("LATE")->BandsAnswered, 1);
  // The bands are answered, but the message is held back until missing plan 11 has ended.
  EXPECT_EQ(Posted(UM_VirNet2PlanUpdated), 0u);
  Rule(11);
  PlanEnd(11);
  EXPECT_EQ(Posted(UM_VirNet2PlanUpdated), 1u);
  EXPECT_EQ(m_dm->FindRiskState("LATE")->CurPlanId, 11);
}

// Two queries for plan 9 are outstanding at once, so an end has to be matched by its request id;
// matching by plan id would let the pushed query's end finish the initial load.
TEST_F(DataManagerPlansTest, EachEndCompletesItsOwnQuery) {
  StartTwoAccounts();
  // A change of plan 9 pushed during the initial load, answered first.
  RiskPlanUpdateField update{};
  update.ID = 9;
  m_dm->RtnPlanUpdateToQueue(update);
  RunQueued();
  ASSERT_EQ(Sent('P'), (std::vector<int32_t>{-2, 7, 9, 9}));
  ASSERT_EQ(Posted(UM_DeleteRiskPlanItems), 1u);
  EXPECT_EQ(m_view.Record<RiskPlanItem>(0)->m_RiskPlanId, 9);
  Rule(9);
  PlanEnd(9);  // the pushed query's end
  EXPECT_EQ(Posted(UM_VirRiskPlanUpdated), 1u);
  EXPECT_TRUE(m_dm->IsInitialPlanLoad());

  // Searched from the front to get the first query for plan 9; RequestOf would return the pushed
  // one.
  const int initialNine = std::find_if(m_sent.begin(), m_sent.end(), [](const SentQuery& q) {
                            return q.kind == 'P' && q.id == 9;
                          })->requestId;
  PlanEnd(-2);
  Rule(7);
  PlanEnd(7);
  PlanEnd(9, initialNine);
  EXPECT_FALSE(m_dm->IsInitialPlanLoad());
  // One message from the pushed change plus one for each of the two accounts when the load
  // finishes.
  EXPECT_EQ(Posted(UM_VirRiskPlanUpdated), 3u);
  PlanEnd(9, initialNine);  // a repeated end completes nothing again
  EXPECT_EQ(Posted(UM_VirRiskPlanUpdated), 3u);
}

TEST_F(DataManagerPlansTest, PushedBandChangeAsksMissingPlansOfEveryRecord) {
  StartTwoAccounts();
  AnswerInitialPlans();
  // Drops the messages of the initial load so that they do not count in the cases below.
  m_view.received.clear();

  struct Case {
    const char* what;
    std::vector<int> dayPlans, nightPlans;
    std::vector<int32_t> asked;
  };
  // Plans 7 and 9 are in the store from the initial load, so only 21 and 22 can be missing.
  const std::vector<Case> cases = {
      {"known plans only", {7, 9}, {}, {}},
      {"missing day and night plans", {7, 21}, {22}, {21, 22}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_sent.clear();
    m_view.received.clear();
    QryNetValue2RiskPlanField push{};
    CopyText(push.InvestorID, "A");
    push.AccountType = 1;
    m_dm->RtnNet2PlanUpdateToQueue(push);
    RunQueued();
    ASSERT_EQ(Posted(UM_DeleteRiskPlanItems), 1u);
    EXPECT_STREQ(m_view.Record<RiskPlanItem>(0)->m_GroupName, "A");
    // The records go when the push is handled, before the new answer arrives.
    EXPECT_EQ(Store().GetAccountApplyInfo("A", "10:00:00"), nullptr) << "the old records are gone";
    EXPECT_EQ(Sent('B'), (std::vector<int32_t>{0}));
    double low = 0;
    // Day plans get adjoining bands one unit wide: for {7, 21}, plan 7 covers 0 to 1 and plan 21
    // covers 1 to 2.
    for (int plan : c.dayPlans) Band("A", low, low + 1, plan), low += 1;
    // A night record is not in force at ten o'clock, yet its plan must still be asked for.
    for (int plan : c.nightPlans) Band("A", 0, 5, plan, 1);
    BandEnd("A");
    EXPECT_EQ(Sent('P'), c.asked);
    // Checked before each answer: with 21 and 22 missing, the end of 21 alone must not release the
    // message.
    for (int32_t plan : c.asked) {
      EXPECT_EQ(Posted(UM_VirNet2PlanUpdated), 0u);
      Rule(plan);
      PlanEnd(plan);
    }
    EXPECT_EQ(Posted(UM_VirNet2PlanUpdated), 1u);
    EXPECT_EQ(Posted(UM_VirRiskPlanUpdated), 0u);
  }
}

TEST_F(DataManagerPlansTest, OddInput) {
  StartTwoAccounts();
  // Rows and an end under a request id the engine did not send: the group view's.
  Rule(7, 0, 9999);
  PlanEnd(7, 9999);
  // The engine's own query for plan 7 is outstanding here, so it is the foreign request id that
  // keeps the rows out.
  EXPECT_EQ(Store().GetRiskPlan(7), nullptr);
  EXPECT_TRUE(Sent('O').empty());

  // A band row of an unknown day type is dropped.
  Band("C", 0, 1, 7, 3);
  RunQueued();
  for (PlanDayType list : {PlanDayType::Day, PlanDayType::Night, PlanDayType::Dated}) {
    for (const auto& record : Store().GetList(list)) EXPECT_STRNE(record->AccountID, "C");
  }

  // Pool 3 known, pool 5 already asked for twice: no pool query; its end
  // removes every occurrence.
  Pool(3, false);
  // The list is returned by reference, so the test can plant a duplicate directly.
  Store().GetRequestedPools() = {5, 5};
  Rule(7, 3);
  Rule(7, 5);
  PlanEnd(7);
  EXPECT_TRUE(Sent('O').empty());
  Pool(5, true);
  EXPECT_TRUE(Store().GetRequestedPools().empty());
}

class DataManagerPlanViewTest : public DataManagerPlansTest {
 protected:
  // The example account: lines 0.8 and 0.6, a band 0.8 to 2.0 with plan 12 and divisor dis.
  void LoadExample(const char* account, double netValue, double dis = 2.5) {
    Money(account, netValue);
    Band(account, 0.8, 2.0, 12, 0, dis);  // the record takes its divisor from its first row
    // Lines carry the default divisor 1.0. Queued ahead of the band, they would give the record
    // 1.0 instead of dis.
    Line(account, -2, 0.8);
    Line(account, -3, 0.6);
    BandEnd(account);
  }
  void LoadPlan12() {
    // Sent returns a copy, so the loop is unaffected when the end of plan 12 adds a pool query to
    // m_sent.
    for (int32_t plan : Sent('P')) {
      if (plan == 12) {
        Rule(12);
        Rule(12, 3);
      }
      PlanEnd(plan);
    }
  }
  VirRiskPlanRowSet* Ask(bool values) {
    // Cleared first so that a count of 1 means this request alone was answered. A null result
    // stands for no message or for more than one.
    m_view.received.clear();
    values ? m_dm->WndQryValueToQueue(m_view.Handle()) : m_dm->WndQryPlanToQueue(m_view.Handle());
    RunQueued();
    return m_view.Count() == 1 ? m_view.Record<VirRiskPlanRowSet>(0) : nullptr;
  }
};

TEST_F(DataManagerPlanViewTest, PlanFormHasTheLinesThenThePlansRows) {
  LoadExample("A", 1.0);
  LoadPlan12();
  VirRiskPlanRowSet* rows = Ask(false);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(m_view.received[0].message, static_cast<uint32_t>(UM_VirRiskPlanRows));
  const VirRiskPlanRowList& list = *rows->RowLists.at("A");
  EXPECT_EQ(list.PlanId, 12);
  // Two lines plus the two rules of plan 12, one for the instrument and one for pool 3.
  ASSERT_EQ(list.Rows.size(), 4u);
  EXPECT_STREQ(list.Rows[0]->m_RiskPlanName, "预警线:[0.8000]");
  EXPECT_EQ(list.Rows[0]->m_RiskPlanId, -2);
  EXPECT_STREQ(list.Rows[1]->m_RiskPlanName, "强平线:[0.6000]");
  EXPECT_EQ(list.Rows[1]->m_RiskPlanId, -3);
  for (size_t i = 2; i < 4; ++i) {
    EXPECT_EQ(list.Rows[i]->m_RiskPlanId, 12);
    EXPECT_DOUBLE_EQ(list.Rows[i]->m_DiscountRate, 2.5) << "the divisor of the account's record";
  }
}

// The lines stand at 0.8 and 0.6, and a level of 2 means the net value is below the line. 0.7 is
// under the first only, giving 2 and 1. -0.9 is under both; taken without its sign it would pass
// both and give 1 and 1.
TEST_F(DataManagerPlanViewTest, ValueFormRatesLinesBySignedNetValue) {
  LoadExample("A", 0.7);
  LoadPlan12();
  struct Case {
    double netValue;
    int warning, forceClose;
  };
  for (const Case& c : {Case{0.7, 2, 1}, Case{-0.9, 2, 2}, Case{1.0, 1, 1}}) {
    SCOPED_TRACE(c.netValue);
    // Set on the state directly, with no new band query, so the rating has to use the net value at
    // the time of asking.
    m_dm->FindRiskState("A")->NetValue = c.netValue;
    VirRiskPlanRowSet* rows = Ask(true);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(m_view.received[0].message, static_cast<uint32_t>(UM_VirRiskValueRows));
    const VirRiskPlanRowList& list = *rows->RowLists.at("A");
    // The value form lists the lines alone, without the plan's rules and with empty names. They
    // come even at 0.7 and -0.9, which lie outside the band 0.8 to 2.0.
    ASSERT_EQ(list.Rows.size(), 2u);
    EXPECT_EQ(list.Rows[0]->m_RiskLevel, c.warning);
    EXPECT_EQ(list.Rows[1]->m_RiskLevel, c.forceClose);
    EXPECT_DOUBLE_EQ(list.Rows[0]->m_CurrentValue, c.netValue);
    EXPECT_STREQ(list.Rows[0]->m_RiskPlanName, "");
  }
}

TEST_F(DataManagerPlanViewTest, ValueFormHoldsEveryAccountsValues) {
  Money("A", 1.0);
  Money("B", 1.0);
  Band("A", 0.8, 2.0, 12);
  BandEnd("A");
  Band("B", 0.8, 2.0, 12);
  BandEnd("B");
  LoadPlan12();
  // The values are put into each state by hand. Both accounts share plan 12, so the account id is
  // what tells the two entries apart.
  for (const char* id : {"A", "B"})
    m_dm->FindRiskState(id)->RuleValues.push_back(std::make_unique<VirtualRuleValue>(id, 12, 1, 1, "rb2410"));
  VirRiskPlanRowSet* rows = Ask(true);
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->Values.size(), 2u);
  EXPECT_EQ(std::string(rows->Values[0]->accountId.c_str()), "A");
  EXPECT_EQ(std::string(rows->Values[1]->accountId.c_str()), "B");
}

TEST_F(DataManagerPlanViewTest, NothingInForceNothingPosted) {
  Money("A");
  // The default net value 0.5 lies inside this band, so the level is not what keeps the record
  // out.
  Band("A", 0, 2, 12, 1);  // a night record at ten in the morning
  BandEnd("A");
  EXPECT_EQ(Ask(false), nullptr);
  EXPECT_EQ(Ask(true), nullptr);
  EXPECT_EQ(m_view.Count(), 0u);
}

TEST_F(DataManagerPlansTest, ReloginClearsPositionsAndAsksAgainWhatNeverEnded) {
  AddOperationAccount("A", {{"rb2410", '0', 100, 1}});
  AddFundAccount("F", {{"rb2410", '0', 100, 1}});
  Money("A");
  Money("B");
  Money("HELD");
  Band("A", 0, 2, 7);
  BandEnd("A");
  Band("B", 0, 2, 9);
  BandEnd("B");
  Band("HELD", 0, 2, 9);  // its end never comes
  RunQueued();
  // A and B are complete, but HELD's missing end keeps back the plan queries of all three.
  EXPECT_TRUE(Sent('P').empty());

  m_dm->ReqCuurrTm(static_cast<long>(PublicData::ParseTimeOfDay("11:30:00")));
  m_dm->ReqSetTradingDay(20261221);
  m_dm->RspLoginToQueu();
  RunQueued();
  EXPECT_EQ(m_dm->GetSharedData()->ServerTime, PublicData::ParseTimeOfDay("11:30:00"));
  EXPECT_EQ(m_dm->GetSharedData()->TradingDay, 20261221);
  EXPECT_TRUE(m_dm->GetVirAccounts()->GetVirtualAccount("A")->positions.empty());
  EXPECT_EQ(m_dm->GetRealAccounts()->FindRealAccount("F")->GetPositionCount(), 0);
  // A band query that never ended is marked as not sent, so it can go out again; A's ended one
  // keeps its mark.
  EXPECT_EQ(m_dm->FindRiskState("HELD")->BandsRequested, 0);
  EXPECT_EQ(m_dm->FindRiskState("A")->BandsRequested, 1);
  // HELD's partial record is dropped, while the records of completed answers survive the login.
  EXPECT_EQ(Store().GetAccountApplyInfo("HELD", "11:30:00"), nullptr);
  EXPECT_NE(Store().GetAccountApplyInfo("A", "11:30:00"), nullptr);

  // HELD asks again with its next money; the load goes on. Then, with a band
  // change of B outstanding and plan 9 half received, the connection drops again.
  Money("HELD");
  Band("HELD", 0, 2, 9);
  BandEnd("HELD");
  // HELD's end was the last one missing. A and B were not asked again, and plan 9, named by two
  // accounts, is queried once.
  ASSERT_EQ(Sent('P'), (std::vector<int32_t>{7, 9}));
  QryNetValue2RiskPlanField push{};
  CopyText(push.InvestorID, "B");
  m_dm->RtnNet2PlanUpdateToQueue(push);
  Band("B", 0, 2, 9);  // a first row of the answer that is then lost
  RunQueued();
  Rule(7, 4);
  PlanEnd(7);
  ASSERT_EQ(Sent('O'), (std::vector<int32_t>{4}));
  // Kept before the login, because afterwards RequestOf finds the repeated query's id.
  const int lostNine = RequestOf('P', 9);
  // Only queued, with no end, so that plan 9 is partly received when the login behind it in the
  // queue is handled.
  Rule(9);
  const size_t bandQueries = Sent('B').size();
  m_dm->RspLoginToQueu();
  RunQueued();
  // Plan 7 had ended and is not repeated; plan 9 and pool 4 had not, and are asked for again.
  EXPECT_EQ(Sent('P'), (std::vector<int32_t>{7, 9, 9}));
  EXPECT_EQ(Sent('O'), (std::vector<int32_t>{4, 4}));
  // Unlike HELD after the first login, B is asked for again by the login itself, without waiting
  // for new money.
  EXPECT_EQ(Sent('B').size(), bandQueries + 1) << "B's band change is asked again";
  EXPECT_EQ(Store().GetAccountApplyInfo("B", "11:30:00"), nullptr);
  EXPECT_EQ(Store().GetRiskPlan(9), nullptr) << "the partly received plan is dropped";
  PlanEnd(9, lostNine);
  EXPECT_TRUE(m_dm->IsInitialPlanLoad()) << "the old id is no longer taken";
  Rule(9);
  PlanEnd(9);
  EXPECT_FALSE(m_dm->IsInitialPlanLoad());
  EXPECT_NE(Store().GetRiskPlan(7), nullptr);
  Band("B", 0, 2, 9);
  BandEnd("B");
  // Plan 9 is already stored, so B's band end completes the pushed change at once.
  EXPECT_EQ(Posted(UM_VirNet2PlanUpdated), 1u);
  EXPECT_EQ(m_dm->FindRiskState("B")->CurPlanId, 9);
}

}  // namespace
