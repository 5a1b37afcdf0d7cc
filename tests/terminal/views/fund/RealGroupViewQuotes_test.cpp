// Quotes through the product-group pane: an instrument the store does not
// know reaches no group, a group without shares is skipped, and the lines
// and marks the groups post inside their check passes are those they post
// without them.
#include "DepthMarketData.h"
#include "GroupViewTestSupport.h"
#include "InstrumentTestSupport.h"
#include "KVMonitorRiskRecords.h"
#include "KVMonitorTradingRecords.h"
#include "PositionInfo.h"

namespace grouptest {
namespace {

// Two contracts of one product on one exchange and one of another product elsewhere, so rules for
// all, for an exchange and for a single instrument cover different sets.
const char* const kInstruments[] = {"rb2410", "rb2501", "IF2409"};

class QuoteTest : public GroupViewTest {
 public:
  void SetUp() override {
    // The base SetUp runs first because the instrument store and the accounts used below come from
    // it.
    GroupViewTest::SetUp();
    m_instruments->AddInstrument(MakeFutures("rb2410", "rb", "SHFE"));
    m_instruments->AddInstrument(MakeFutures("rb2501", "rb", "SHFE"));
    m_instruments->AddInstrument(MakeFutures("IF2409", "IF", "CFFEX"));
    m_public.StoreServerTime(PublicData::ParseTimeOfDay("10:00:00"));
    for (int m = 0; m < 3; ++m) {
      RealAccount* a = AddAccount(("A" + std::to_string(m)).c_str(), {{"G1", 1}, {"G2", 2}}, 100000, 1000);
      // Direction and volume vary with both indices, so each instrument is held on both sides over
      // the three accounts. rb2410 (i = 0) is held as '0' with 1, '1' with 3 and '0' with 5.
      for (int i = 0; i < 3; ++i) Hold(*a, kInstruments[i], (i + m) % 2 == 0 ? '0' : '1', 1 + i + 2 * m);
    }
    m_frame.groups.planView.lists = true;
  }

  void Hold(RealAccount& account, const char* instrumentId, char direction, int volume) {
    InvestorPositionField r{};
    CopyText(r.InvestorID, account.accountId.c_str());
    CopyText(r.BrokerID, "0001");
    CopyText(r.InstrumentID, instrumentId);
    r.HedgeFlag = '1';
    r.Direction = direction;
    r.Volume = volume;
    r.Margin = 100.0 * volume;
    // The smart pointer gives up the position here and the account receives the raw pointer, so
    // this function must not delete or reuse it.
    account.AddPosition(PositionInfo::FromInvestorPosition(r).release());
  }

  // The view with both groups on plan 7 by their bands, G1 with shares.
  void MakeBook(bool passes) {
    MakeView();
    // Set before any rule, band or quote, so the whole script runs in one mode.
    m_view->SetCheckPasses(passes);
    GroupRiskPlanManager& store = *m_view->GetPlanStore();
    int objId = 0;
    // Five rule types times three codes make fifteen rules of plan 7. The object id counts on
    // through both loops, so no two rules share one.
    for (int type : {3, 4, 5, 7, 8})
      for (const char* code : {"all", "SHFE", "rb2410"}) {
        RiskPlanField r{};
        r.RiskPlanId = 7;
        CopyText(r.RiskPlanName, "plan7");
        r.RiskRuleType = type;
        r.RiskObjID = ++objId;
        CopyText(r.InstrumentID, code);
        r.RiskObjType = 1;
        r.WarningAmount = 2;
        r.ForceCloseAmount = 6;
        r.ValTyp = 1;
        r.DirTyp = 3;
        CopyText(r.ClassArray, "12");
        store.AddRiskPlan(r);
      }
    for (int groupId : {1, 2}) {
      NetValue2RiskPlanField band{};
      band.AccountType = '2';
      band.GroupObjID = groupId;
      band.IsToAll = 2;
      // The range -1 to 10 holds the unit net value of 1.0 given to both groups below, so both
      // land on plan 7.
      band.NetValueArea[0] = -1;
      band.NetValueArea[1] = 10;
      band.RiskPlanId = 7;
      band.Dis = 1.0;
      store.AddRiskPlanApplyInfo(band, PlanDayType::Day);
    }
    for (const char* name : {"G1", "G2"}) {
      RealGroup* group = m_view->FindGroup(name);
      // Takes the id from the digit in the name, "G1" giving 1, to match the GroupObjID of the
      // bands above.
      group->m_nGroupId = name[1] - '0';
      group->m_dUnitNetValue = 1.0;
      // The three accounts of 100,000 each that SetUp puts into both groups.
      group->m_dTotalNetValue = 300000;
    }
    // G2 gets no shares on purpose: it is the group that the quote checks have to skip.
    m_view->FindGroup("G1")->m_dShares = 1000;
  }

  // The limits lie 10 either side of the settlement price of 100, so the scripted prices 101, 105
  // and 95 all stay within them.
  static DepthMarketData Quote(const char* id, double last) {
    DepthMarketData q{};
    CopyText(q.InstrumentID, id);
    q.PreSettlementPrice = 100;
    q.UpperLimitPrice = 110;
    q.LowerLimitPrice = 90;
    q.LastPrice = last;
    return q;
  }
  // Lines and marks of a script of quotes and refreshes.
  std::vector<std::string> RunScript() {
    m_frame.instruments.all = {"rb2410", "rb2501", "IF2409"};
    m_frame.instruments.byGroup["G1"] = m_frame.instruments.all;
    for (double last : {101.0, 105.0, 95.0})
      for (const char* id : kInstruments) m_view->OnReciveMarket(Quote(id, last));
    m_view->RecalcAllGroupsForInstruments();
    m_view->RecalcAllGroupsForAccount("G1");
    // Lines are posted through the window queue, so they are complete only after it has been
    // pumped.
    WndSystem::Queue().Pump();
    std::vector<std::string> out = m_frame.groups.planView.posted;
    out.insert(out.end(), m_frame.groups.marks.begin(), m_frame.groups.marks.end());
    // Emptied so that a second run on the same frame returns its own lines and marks only.
    m_frame.groups.planView.posted.clear();
    m_frame.groups.marks.clear();
    return out;
  }
};

// The unknown instrument goes first, while nothing has been posted, so the empty lists can only be
// its result. The known quote then has to post something, or the search for G2 would pass over an
// empty list.
TEST_F(QuoteTest, UnknownInstrumentsAndGroupsWithoutSharesGetNoChecks) {
  MakeBook(true);
  m_view->OnReciveMarket(Quote("zz9999", 101));
  WndSystem::Queue().Pump();
  EXPECT_TRUE(m_frame.groups.planView.posted.empty());
  EXPECT_TRUE(m_frame.groups.marks.empty());
  m_view->OnReciveMarket(Quote("rb2410", 101));
  WndSystem::Queue().Pump();
  ASSERT_FALSE(m_frame.groups.planView.posted.empty());
  for (const std::string& line : m_frame.groups.planView.posted) EXPECT_EQ(line.find(" G2 "), std::string::npos) << line;
}

// The push runs the group's money checks only for a record with shares: a
// position-margin rule over the whole group posts its line then, not before.
TEST_F(QuoteTest, PushChecksTheGroupsRulesOnlyWithShares) {
  // MakeBook already gives G1 1,000 shares, so the first push, whose record has none, also shows
  // that the record's shares decide and not those held before.
  MakeBook(true);
  RiskPlanField r{};
  r.RiskPlanId = 7;
  CopyText(r.RiskPlanName, "plan7");
  r.RiskRuleType = 14;
  r.RiskObjID = 99;
  CopyText(r.InstrumentID, "all");
  r.RiskObjType = 4;
  r.WarningAmount = 2;
  r.ForceCloseAmount = 6;
  r.ValTyp = 1;
  r.DirTyp = 3;
  CopyText(r.ClassArray, "12");
  m_view->GetPlanStore()->AddRiskPlan(r);
  auto marginLines = [this] {
    WndSystem::Queue().Pump();
    int lines = 0;
    // Counts lines that carry group G1, plan 7 and rule type 14; the comparison adds 1 or 0. The
    // other fifteen rules have other types and are not counted.
    for (const std::string& line : m_frame.groups.planView.posted) lines += line.find(" G1 7 14 ") != std::string::npos;
    // Each call thus counts only what was posted since the one before.
    m_frame.groups.planView.posted.clear();
    return lines;
  };
  AccountGroupMoneyField record = Record("G1", 1);
  record.totalnet = 300000;
  // Stays inside the band, so the second push still finds plan 7.
  record.Net = 1.0;
  Push({record});
  EXPECT_EQ(marginLines(), 0);
  record.shares = 1000;
  Push({record});
  EXPECT_EQ(marginLines(), 1);
}

// Runs the same script in both modes and compares the results element by element, so a changed
// order fails as well as a missing line.
TEST_F(QuoteTest, CheckPassesPostWhatTheWalkWithoutThemPosts) {
  MakeBook(false);
  const std::vector<std::string> without = RunScript();
  // The second run needs a new view with its own groups and plan store; the accounts and positions
  // from SetUp are kept.
  m_frame.views.clear();
  m_view.reset();
  MakeBook(true);
  const std::vector<std::string> with = RunScript();
  // Two empty results would also be equal, so the first must hold something.
  ASSERT_FALSE(without.empty());
  EXPECT_EQ(with, without);
}

}  // namespace
}  // namespace grouptest
