// The views' registrations and what the data manager posts to them, also
// through the two seams its account stores call.
#include <functional>

#include "AccountRiskEvent.h"
#include "DataManagerTestSupport.h"
#include "PositionList.h"
#include "ProductPosUpdate.h"
#include "VirAccMoneyRecord.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

namespace {

// Stands a RecordingWindow in for each view, makes the data manager post, and compares the
// messages and records that arrive. A registration is itself a queued message, so RunQueued has to
// run before a post can find its window; the post then waits in the window queue until Pump
// delivers it. Received messages pile up in a window, so tests that reuse one clear it, look at
// the last message or compare with an earlier count.
class DataManagerViewsTest : public DataManagerTest {
 protected:
  // Returns with the registrations already in force, because it runs the queue itself. The plan
  // view is not among them; only the registration test sets that window.
  void RegisterAll() {
    m_dm->SetAccInfoWndToQueue(m_accInfo.Handle());
    m_dm->SetVirAccWndToQueue(m_virAcc.Handle());
    m_dm->SetTotalWndToQueue(m_total.Handle());
    m_dm->SetVirPosWndToQueue(m_virPos.Handle());
    m_dm->SetRealPosWndToQueue(m_realPos.Handle());
    m_dm->SetRiskWndToQueue(m_risk.Handle());
    m_dm->SetMkWndToQueue(m_market.Handle());
    RunQueued();
  }
  // Dereferences the lookup unchecked, so the id must have been added with AddOperationAccount
  // first.
  VirtualAccount& Account(const char* id) { return *m_dm->GetVirAccounts()->GetVirtualAccount(id); }

 public:  // the seam table names them
  // A TEST_F body is a class derived from this fixture, and C++ does not let it form
  // &DataManagerViewsTest::m_total from a protected member, so these have to be public.
  RecordingWindow m_accInfo, m_virAcc, m_total, m_virPos, m_realPos, m_risk, m_market;
};

// One kind of view: how its window is registered, and a call that posts exactly one message to
// that window and nowhere else. The test depends on that one-to-one match when it counts.
struct RegistrationCase {
  const char* what;
  std::function<void(DataManager&, WndHandle)> registerWindow;
  std::function<void(DataManager&)> notify;
};

// Notifies three times per view: with the first window registered, with the second, and with none.
// Each window must end with one message, so a replaced window hears nothing more and a cleared
// registration reaches neither.
TEST_F(DataManagerViewsTest, ARegistrationReplacesTheWindowAndZeroClearsIt) {
  auto position = Position("V01", {"rb2410", '0', 100, 1});
  VirtualAccount account(nullptr, nullptr);
  const std::vector<RegistrationCase> cases = {
      {"plan view", [](DataManager& d, WndHandle w) { d.SetVirPlanWndToQueue(w); },
       [](DataManager& d) { PostWndMessage(d.GetVirPlanWnd(), UM_VirNet2PlanUpdated, 0, 0); }},
      {"account view", [](DataManager& d, WndHandle w) { d.SetAccInfoWndToQueue(w); },
       [&](DataManager& d) { d.PostShownPositionChanged(*position); }},
      {"operation view", [](DataManager& d, WndHandle w) { d.SetVirAccWndToQueue(w); },
       [](DataManager& d) { d.PostVirPositionsFinished(); }},
      {"selection view", [](DataManager& d, WndHandle w) { d.SetTotalWndToQueue(w); },
       [](DataManager& d) { d.PostPositionAppended(); }},
      {"operation summary", [](DataManager& d, WndHandle w) { d.SetVirPosWndToQueue(w); },
       [](DataManager& d) { d.PostVirPosChanged(1); }},
      {"fund summary", [](DataManager& d, WndHandle w) { d.SetRealPosWndToQueue(w); },
       [](DataManager& d) { d.PostTotalRealPosMessage(UM_RealPosProductRefresh); }},
      {"risk view", [](DataManager& d, WndHandle w) { d.SetRiskWndToQueue(w); },
       [](DataManager& d) { d.PostRiskCancel(6, "rb2410", nullptr); }},
      {"market view", [](DataManager& d, WndHandle w) { d.SetMkWndToQueue(w); },
       [](DataManager& d) { d.PostMarketInstrument("rb2410"); }},
  };
  for (const RegistrationCase& c : cases) {
    SCOPED_TRACE(c.what);
    // New windows for each case, so both counts start at zero.
    RecordingWindow first, second;
    c.registerWindow(*m_dm, first.Handle());
    RunQueued();
    c.notify(*m_dm);
    c.registerWindow(*m_dm, second.Handle());
    RunQueued();
    c.notify(*m_dm);
    c.registerWindow(*m_dm, 0);
    RunQueued();
    c.notify(*m_dm);
    // One Pump at the end is enough: a post is bound to the handle registered when it was made, so
    // the first window still gets its message although it has been replaced since.
    WndSystem::Queue().Pump();
    EXPECT_EQ(first.Count(), 1u);
    EXPECT_EQ(second.Count(), 1u);
  }
  // The other seven cases notify through the data manager's own methods, which must skip a window
  // of 0 without logging a failure.
  EXPECT_EQ(LogCount("Msg fail"), 1);  // only the plan view's own post to window 0
  EXPECT_EQ(LogCount("<app>[     Adm][          ][   SetVirWnd] - 0x00000000"), 1);
}

// Covers a window destroyed without clearing its registration, so that the data manager still
// holds its handle.
TEST_F(DataManagerViewsTest, APostToAGoneWindowFailsIsLoggedAndFreesItsRecord) {
  auto gone = std::make_unique<RecordingWindow>();
  m_dm->SetAccInfoWndToQueue(gone->Handle());
  RunQueued();
  // From here the registered handle is nonzero but names no window, which a test for 0 cannot
  // detect.
  gone.reset();
  auto position = Position("V01", {"rb2410", '0', 100, 1});
  m_dm->PostShownPositionChanged(*position);
  m_dm->PostShownPositionRemoved(*position);
  // No Pump is needed, since the failure is logged when the post is made. The log gives the
  // message id in hex: 0x417 is 1047 for the change, 0x42e is 1070 for the removal.
  EXPECT_EQ(LogCount("<error> Msg fail [0x00000417]"), 1);  // 1047
  EXPECT_EQ(LogCount("<error> Msg fail [0x0000042e]"), 1);  // 1070
}

// The ratio is the absolute difference of the long and short margins over the equity: |500 - 300|
// / 10000 = 0.02, the same with the sides swapped, and 0 when they balance. With an equity of zero
// or nearly zero it is fixed at 1.0, where dividing 200 by 0.000001 would give 200,000,000.
TEST_F(DataManagerViewsTest, MoneyRecordCarriesTheOneSideMarginRatio) {
  struct Case {
    double longMargin, shortMargin, equity, ratio;
  };
  RegisterAll();
  int n = 0;
  for (const Case& c : std::vector<Case>{{500, 300, 10000, 0.02},
                                         {300, 500, 10000, 0.02},
                                         {400, 400, 10000, 0},
                                         {500, 300, 0, 1.0},
                                         {500, 300, 0.000001, 1.0}}) {
    // An account of its own for each case, M0 to M4, so no margins carry over from the case
    // before.
    const std::string id = "M" + std::to_string(n++);
    SCOPED_TRACE(id);
    // The two sides are in different instruments, so the difference has to be taken over the whole
    // account and not per instrument.
    AddOperationAccount(id.c_str(), {{"rb2410", '0', c.longMargin, 1, 2000}, {"cu2410", '1', c.shortMargin, 1, 500}},
                        c.equity);
    VirtualAccount& account = Account(id.c_str());
    // Set by hand so that the record's NetOpenValue can be traced to this field.
    account.netPositionCost = 1500;
    m_dm->PostVirAccMoney(account);
    WndSystem::Queue().Pump();
    ASSERT_FALSE(m_virAcc.received.empty());
    // The window keeps the earlier cases' messages, so only the last one belongs to this case.
    EXPECT_EQ(m_virAcc.received.back().message, UM_VirAccMoney);
    auto* record = m_virAcc.Record<VirAccMoneyRecord>(m_virAcc.received.size() - 1);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->AccountID, id.c_str());
    EXPECT_DOUBLE_EQ(record->NetOpenValue, 1500);
    EXPECT_NEAR(record->MarginRatio, c.ratio, 1e-12);
  }
}

// Types '0' and '1' raise a risk for the accounts short or long in the instrument, '3' and '4'
// cancel kinds 6 and 7, and '2' posts nothing. The operation view hears only of raised risks,
// while the risk view hears of both.
TEST_F(DataManagerViewsTest, MarketRisksAreReplayedToTheHoldersOfTheRightSide) {
  struct Case {
    char type;
    int kind;       // 0: nothing
    bool raised;    // 1066 to the holders, else one 1068 without an account
    std::vector<std::string> holders;
  };
  const std::vector<Case> cases = {{'0', 6, true, {"S1", "S2"}},
                                   {'1', 7, true, {"L1"}},
                                   {'3', 6, false, {}},
                                   {'4', 7, false, {}},
                                   {'2', 0, false, {}}};
  // Direction '1' is short and '0' long. S2's long cu2410 and all of N1 are there to be passed
  // over: a holding counts only if both the instrument and the side match.
  AddOperationAccount("S1", {{"rb2410", '1', 100, 1}});
  AddOperationAccount("S2", {{"rb2410", '1', 100, 2}, {"cu2410", '0', 100, 1}});
  AddOperationAccount("L1", {{"rb2410", '0', 100, 1}});
  AddOperationAccount("N1", {{"cu2410", '1', 100, 1}});
  // Runs every case with neither view registered, with each one alone and with both, to show that
  // a missing view does not keep the other from being told.
  for (int registered = 0; registered < 4; ++registered) {  // bit 0 operation view, bit 1 risk view
    RecordingWindow virAcc, risk;
    // Passing 0 also drops the handle left from the previous round, whose windows no longer exist.
    m_dm->SetVirAccWndToQueue((registered & 1) ? virAcc.Handle() : 0);
    m_dm->SetRiskWndToQueue((registered & 2) ? risk.Handle() : 0);
    RunQueued();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(1, c.type) + " registered " + std::to_string(registered));
      virAcc.received.clear();
      risk.received.clear();
      // Called directly and not queued, so only the window queue has to be pumped.
      m_dm->ReplayMarketRisks({{"rb2410", c.type}});
      WndSystem::Queue().Pump();
      const size_t toVirAcc = (registered & 1) && c.raised ? c.holders.size() : 0;
      // With the risk view registered, type '0' gives 2 messages, one per short holder; '3' gives
      // a single cancellation whatever the number of holders; '2' gives 0.
      const size_t toRisk = !(registered & 2) || c.kind == 0 ? 0 : c.raised ? c.holders.size() : 1;
      // These two have to stop the test on a mismatch, because the loops below index the received
      // messages by the expected counts.
      ASSERT_EQ(virAcc.received.size(), toVirAcc);
      ASSERT_EQ(risk.received.size(), toRisk);
      for (size_t i = 0; i < toVirAcc; ++i) {
        EXPECT_EQ(virAcc.received[i].message, UM_RiskHappen);
        // The operation view's record is the bare account id, in the order the accounts are listed
        // in the case.
        EXPECT_STREQ(virAcc.Record<char[]>(i), c.holders[i].c_str());
      }
      for (size_t i = 0; i < toRisk; ++i) {
        EXPECT_EQ(risk.received[i].message, c.raised ? UM_RiskHappen : UM_RiskCancel);
        AccountRiskEvent* event = risk.Record<AccountRiskEvent>(i);
        ASSERT_NE(event, nullptr);
        // A replayed market risk carries no account pointer; the account is known only by the id
        // in AccountID, which is empty for a cancellation.
        EXPECT_EQ(event->Account, nullptr);
        EXPECT_EQ(event->Kind, c.kind);
        EXPECT_EQ(event->AccountType, 2);
        EXPECT_STREQ(event->InstrumentID, "rb2410");
        EXPECT_STREQ(event->AccountID, c.raised ? c.holders[i].c_str() : "");
      }
    }
  }
}

// The option id has 12 characters, twice as many as rb2410, so a field or copy sized for a futures
// id would cut it short.
TEST_F(DataManagerViewsTest, AnEventKeepsAWholeInstrumentId) {
  RegisterAll();
  AddOperationAccount("V01");
  m_dm->PostRiskHappen(3, "m2409-C-3000", Account("V01"));
  WndSystem::Queue().Pump();
  ASSERT_EQ(m_risk.Count(), 1u);
  EXPECT_STREQ(m_risk.Record<AccountRiskEvent>(0)->InstrumentID, "m2409-C-3000");
}

// One call through a seam and the single message it must produce. The call gets both interfaces
// and uses the one its row is about.
struct SeamCase {
  const char* what;
  std::function<void(DataManagerServices&, VirtualPositionEvents&, const PositionInfo&, const VirtualAccount&)> call;
  // A pointer to member, so the table names a window without an object; the loop binds it to the
  // running fixture with this->*.
  RecordingWindow DataManagerViewsTest::*window;
  uint32_t message;
  intptr_t lParam;
  std::function<bool(WndMessage&)> record;  // whether the record is the expected one
};

// The margin of 120 is that of the position the test passes in, which ties the record to that
// position.
bool HoldsCopy(WndMessage& m) {
  auto* copy = m.record.Get<PositionInfo>();
  return copy && std::string(copy->InstrumentID) == "rb2410" && copy->Margin == 120;
}
// For messages that say everything by their id and lParam.
bool HoldsNothing(WndMessage& m) { return !m.record.HasRecord(); }

// An operation that posts to two windows has two rows, one for each: RaiseAccountAlert is called
// once for the operation view's account id and once for the risk view's event.
TEST_F(DataManagerViewsTest, EverySeamOperationPostsItsMessageToItsWindow) {
  using T = DataManagerViewsTest;
  const std::vector<SeamCase> cases = {
      {"shown position changed",
       [](auto&, auto& v, auto& p, auto&) { v.PostShownPositionChanged(p); }, &T::m_accInfo, UM_PositionChanged, 0,
       HoldsCopy},
      {"shown position removed",
       [](auto&, auto& v, auto& p, auto&) { v.PostShownPositionRemoved(p); }, &T::m_accInfo, UM_PositionRemoved, 0,
       HoldsCopy},
      {"fund position removed", [](auto& s, auto&, auto& p, auto&) { s.PostPositionAdded(p, 1); }, &T::m_total,
       UM_PositionRemoved, 1, HoldsCopy},
      {"operation position removed", [](auto&, auto& v, auto& p, auto&) { v.PostPositionAdded(p, 0); }, &T::m_total,
       UM_PositionRemoved, 0, HoldsCopy},
      {"fund position joined", [](auto& s, auto&, auto&, auto&) { s.PostPositionsCleared(); }, &T::m_total,
       UM_PosSelPositionJoined, 0, HoldsNothing},
      {"operation position joined", [](auto&, auto& v, auto&, auto&) { v.PostPositionsCleared(); }, &T::m_total,
       UM_PosSelPositionJoined, 0, HoldsNothing},
      {"fund position changed", [](auto& s, auto&, auto& p, auto&) { s.PostPositionChanged(p); }, &T::m_total,
       UM_PositionChanged, 0, HoldsNothing},
      {"operation positions changed", [](auto&, auto& v, auto&, auto&) { v.PostVirPosChanged(2); }, &T::m_virPos,
       UM_PositionChanged, 2, HoldsNothing},
      {"query finished", [](auto&, auto& v, auto&, auto&) { v.PostVirPosQueryFinished(); }, &T::m_virAcc,
       UM_RspQryRealPositionsFinish, 0, HoldsNothing},
      {"money", [](auto&, auto& v, auto&, auto& a) { v.PostVirAccMoney(a); }, &T::m_virAcc, UM_VirAccMoney, 0,
       [](WndMessage& m) { return m.record.Holds<VirAccMoneyRecord>(); }},
      {"alert raised to the operation view", [](auto&, auto& v, auto&, auto& a) { v.RaiseAccountAlert(12, "", a); },
       &T::m_virAcc, UM_RiskHappen, 0, [](WndMessage& m) { return std::string(m.record.Get<char[]>()) == "V01"; }},
      {"alert raised to the risk view", [](auto&, auto& v, auto&, auto& a) { v.RaiseAccountAlert(12, "", a); },
       &T::m_risk, UM_RiskHappen, 0,
       [](WndMessage& m) {
         auto* e = m.record.Get<AccountRiskEvent>();
         return e && e->Kind == 12 && std::string(e->AccountID) == "V01";
       }},
      {"alert cleared", [](auto&, auto& v, auto&, auto& a) { v.ClearAccountAlert(9, "rb", a); }, &T::m_risk,
       UM_RiskCancel, 0,
       [](WndMessage& m) {
         auto* e = m.record.Get<AccountRiskEvent>();
         return e && e->Kind == 9 && std::string(e->InstrumentID) == "rb" && std::string(e->AccountID) == "V01";
       }},
      {"fund summary row",
       [](auto& s, auto&, auto&, auto&) {
         // The row is passed as a reference to the unique_ptr. A successful post takes it over,
         // which leaves the caller's pointer null.
         auto row = std::make_unique<ProductPosUpdate>();
         EXPECT_TRUE(s.PostTotalRealPosRow(UM_RealPosProductAdd, row));
         EXPECT_EQ(row, nullptr);
       },
       &T::m_realPos, UM_RealPosProductAdd, 0, [](WndMessage& m) { return m.record.Holds<ProductPosUpdate>(); }},
      {"fund summary message", [](auto& s, auto&, auto&, auto&) { s.PostTotalRealPosMessage(UM_RealPosProductRefresh); },
       &T::m_realPos, UM_RealPosProductRefresh, 0, HoldsNothing},
      {"operation summary row",
       [](auto&, auto& v, auto&, auto&) {
         auto row = std::make_unique<ProductPosUpdate>();
         EXPECT_TRUE(v.PostTotalVirPosRow(UM_VirPosProductAdd, row));
       },
       &T::m_virPos, UM_VirPosProductAdd, 0, [](WndMessage& m) { return m.record.Holds<ProductPosUpdate>(); }},
      {"operation summary message",
       [](auto&, auto& v, auto&, auto&) { v.PostTotalVirPosMessage(UM_VirPosProductRefresh); }, &T::m_virPos,
       UM_VirPosProductRefresh, 0, HoldsNothing},
  };
  RegisterAll();
  AddOperationAccount("V01");
  auto position = Position("V01", {"rb2410", '0', 120, 2});
  // Both references are to the same data manager, seen through the interface each account store
  // uses.
  DataManagerServices& services = *m_dm;
  VirtualPositionEvents& events = *m_dm;
  for (const SeamCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingWindow& window = this->*c.window;
    // Taken anew for each case because several rows share a window. Exactly one more message must
    // follow, so a duplicate post fails as well as a lost one.
    const size_t before = window.Count();
    c.call(services, events, *position, Account("V01"));
    WndSystem::Queue().Pump();
    ASSERT_EQ(window.Count(), before + 1);
    WndMessage& got = window.received.back();
    EXPECT_EQ(got.message, c.message);
    EXPECT_EQ(got.lParam, c.lParam);
    EXPECT_TRUE(c.record(got));
  }
  // A limit-price check has no market risk held back to replay.
  const size_t risks = m_risk.Count();
  events.CheckLimitPriceAlerts();
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_risk.Count(), risks);
}

// A refused post returns false and leaves the row with the caller, who can keep it or try again.
// That is why the same row can be offered to the second seam after the first has turned it down.
TEST_F(DataManagerViewsTest, RowsStayWithTheCallerWhileTheirWindowIsNotRegistered) {
  DataManagerServices& services = *m_dm;
  VirtualPositionEvents& events = *m_dm;
  EXPECT_FALSE(services.IsTotalRealPosWindowRegistered());
  EXPECT_FALSE(events.IsTotalVirPosWindowRegistered());
  auto row = std::make_unique<ProductPosUpdate>();
  EXPECT_FALSE(services.PostTotalRealPosRow(UM_RealPosProductAdd, row));
  EXPECT_NE(row, nullptr);
  EXPECT_FALSE(events.PostTotalVirPosRow(UM_VirPosProductAdd, row));
  EXPECT_NE(row, nullptr);
  EXPECT_FALSE(services.PostTotalRealPosMessage(UM_RealPosProductRefresh));
  RegisterAll();
  EXPECT_TRUE(services.IsTotalRealPosWindowRegistered());
  EXPECT_TRUE(events.IsTotalVirPosWindowRegistered());
}

TEST_F(DataManagerViewsTest, TheSeamsReadTheEngineOwnState) {
  DataManagerServices& services = *m_dm;
  VirtualPositionEvents& events = *m_dm;
  // Compared by address: both seams must hand out the one list, not equal copies.
  EXPECT_EQ(&services.GetPositionList(), &events.GetPositionList());
  EXPECT_EQ(events.GetInstrumentSummary(), m_dm->GetInstrumentSummary());
  EXPECT_NE(events.GetInstrumentSummary(), nullptr);
  // No quote has been fed in, so even a held-looking id gives null; a null id must give null too.
  EXPECT_EQ(services.GetMarketInfo("rb2410"), nullptr);
  EXPECT_EQ(events.GetMarketInfo(nullptr), nullptr);
  // Both changes are only queued here, and the getters below see them after RunQueued. The first
  // argument, 85, is the one read back as the volume notice percentage.
  m_dm->SetGlConfigToQueue(85, 95);
  m_dm->ChangeAccInfo(0, "V01");
  RunQueued();
  EXPECT_EQ(events.GetTotalVolumeNoticePercent(), 85);
  EXPECT_TRUE(events.IsShownAccount("V01"));
  // The shown account is matched as a whole: neither a prefix of V01 nor a longer id that begins
  // with it counts.
  EXPECT_FALSE(events.IsShownAccount("V0"));
  EXPECT_FALSE(events.IsShownAccount("V011"));
}

}  // namespace
