// The group money push where its order shows: the acknowledgement before
// anything else, the refresh flags of the band's plan, the product that
// loses its shares, the plan chosen by the previous push's unit net value,
// and a record built byte by byte at its offsets.
#include <cstring>

#include "CKelvoReportColumn.h"
#include "CacheCentreProbe.h"
#include "GroupViewTestSupport.h"
#include "KVMonitorRiskRecords.h"
#include "RiskPlan.h"

namespace grouptest {
namespace {

using C = CRealGroupView;
using PushTest = GroupViewTest;

// A plan of one rule, and a day band of group 1 choosing it for [low, high).
void AddPlan(GroupRiskPlanManager& store, int planId) {
  // Value-initialised, so whatever is not set below reaches the store as zero instead of stack
  // garbage.
  RiskPlanField r{};
  r.RiskPlanId = planId;
  CopyText(r.RiskPlanName, ("plan" + std::to_string(planId)).c_str());
  r.RiskRuleType = 1;
  r.RiskObjID = 1;
  CopyText(r.InstrumentID, "all");
  r.RiskObjType = 1;
  store.AddRiskPlan(r);
}
void AddBand(GroupRiskPlanManager& store, double low, double high, int planId) {
  NetValue2RiskPlanField r{};
  r.AccountType = '2';
  // Bands made here match group id 1 alone. A push whose record carries another id finds no band,
  // which BandPlanFlagsAndLostShares relies on in its last step.
  r.GroupObjID = 1;
  r.IsToAll = 2;
  r.NetValueArea[0] = low;
  r.NetValueArea[1] = high;
  r.RiskPlanId = planId;
  r.Dis = 1.0;
  store.AddRiskPlanApplyInfo(r, PlanDayType::Day);
}
// Returns the indices of the non-zero flags in ascending order, so a test can compare them with a
// plain list and a failure prints which flags differ.
std::vector<int> SetFlags(const RiskPlan& plan) {
  std::vector<int> flags;
  for (int i = 0; i < RiskPlan::kRepostFlagCount; ++i)
    if (plan.m_RepostFlags[i] != 0) flags.push_back(i);
  return flags;
}

// The window after the view on the centre's road; it acknowledges too, so
// the road goes on to the next push.
class AcknowledgingWindow : public NextWindow {
 public:
  explicit AcknowledgingWindow(CTradeCacheCenter& centre) : m_centre(centre) {}
  // The base class takes the message first, then the centre is told that this message id is done.
  // Without that call the road would stay held by this window, and the next round's group push
  // would not be delivered.
  void OnWndMessage(WndMessage& message) override {
    NextWindow::OnWndMessage(message);
    m_centre.SetNeedSend(message.message);
  }

 private:
  CTradeCacheCenter& m_centre;
};

// The window posted after the view can get its message only once the view has acknowledged its own
// push. Each round therefore proves the acknowledgement through the arrival at the second window,
// including the rounds where the view has nothing to write.
TEST_F(PushTest, EveryPushIsAcknowledgedFirst) {
  AddAccount("A1", {{"G1", 1}}, 1000);
  CTradeCacheCenter centre([] { return 1000u; });
  centre.Start(m_log.get());
  // Set before MakeView, so that the view is built over this centre and acknowledges to it.
  m_cacheCenter = &centre;
  MakeView();
  CacheCentreProbe probe;
  // No list, a list naming no group, a list naming the group.
  std::vector<std::vector<AccountGroupMoneyField>> pushes = {{}, {Record("G9", 9)}, {Record("G1", 1)}};
  for (size_t i = 0; i < pushes.size(); ++i) {
    SCOPED_TRACE(i);
    if (i == 0) {
      // Round 0 posts a zero where the other rounds post a list, so the view has to acknowledge
      // before it looks at the payload.
      centre.PostToQueue(m_view->GetWnd(), UM_RtnGroupMoney, 0, 0);
    } else {
      auto list = std::make_unique<InvestorMoneyList>();
      for (const auto& r : pushes[i]) list->UpsertGroupMoney(r);
      // Ownership of the list leaves the test here; the pointer is empty afterwards and must not
      // be used again.
      centre.PostToQueue(m_view->GetWnd(), UM_RtnGroupMoney, std::move(list), 0);
    }
    // A fresh window for each round, so an arrival from an earlier round cannot satisfy PumpUntil.
    AcknowledgingWindow next(centre);
    centre.PostToQueue(next.registration.GetHandle(), UM_RtnInvestorMoney, 0, 0);
    EXPECT_TRUE(probe.PumpUntil(next));
  }
  // The centre is a local of this test while the view and the pointer belong to the fixture and
  // outlive it. The centre is stopped, the view dropped and the pointer cleared before the centre
  // goes out of scope, so TearDown meets neither a view nor a pointer that refers to it.
  centre.Stop();
  EXPECT_EQ(Text("G1", C::TotalNet), "0.00");
  m_view.reset();
  m_cacheCenter = nullptr;
}

// Each message the session hands the pane's slot releases the road, the plan
// download's answers too (dropped here).
TEST_F(PushTest, EveryRoadMessageOfTheSlotReleasesTheNext) {
  AddAccount("A1", {{"G1", 1}});
  CacheCentreProbe probe;
  for (uint32_t message : {UM_RtnGroupMoney, UM_RspQryNetValue2RiskPlan, UM_RspQryNetValue2RiskPlanFinish,
                           UM_RspQryRiskPlan, UM_RspQryRiskPlanFinish, UM_RtnRiskPlanUpdate,
                           UM_RtnNetValue2RiskPlanUpdate, UM_RtnPoolInfoUpdate, UM_RspQryPoolInfo,
                           UM_RspQryPoolInfoFinish}) {
    SCOPED_TRACE(message);
    // The probe supplies the centre and the callback builds the view over it, returning the window
    // that the message under test is sent to. The pointer has to be stored before MakeView for the
    // view to pick up the probe's centre.
    EXPECT_TRUE(probe.SecondMessageFollows(m_log.get(),
                                           [this](CTradeCacheCenter* centre) {
                                             m_cacheCenter = centre;
                                             MakeView();
                                             return m_view->GetWnd();
                                           },
                                           message));
    // Each round has its own centre, so the frame's entries, the view and the pointer from this
    // round all go before the next one starts. Clearing the queue keeps leftover messages from
    // reaching the next round's windows.
    m_frame.views.clear();
    m_view.reset();
    m_cacheCenter = nullptr;
    WndSystem::Queue().Clear();
  }
}

// Follows one plan through a push with shares, a push that loses them, a repeat without shares and
// a push under another group id. Flags are read straight from the plan in the view's store, so the
// test sees what each push marked and not what a pane later drew.
TEST_F(PushTest, BandPlanFlagsAndLostShares) {
  AddAccount("A1", {{"G1", 1}}, 1000);
  // A morning server time goes with the PlanDayType::Day band that AddBand stores.
  m_public.StoreServerTime(PublicData::ParseTimeOfDay("10:00:00"));
  MakeView();
  AddPlan(*m_view->GetPlanStore(), 7);
  // The range 0 to 10 also holds the 1.5 pushed below, so plan 7 is still the one chosen when the
  // second push looks at the value left by the first.
  AddBand(*m_view->GetPlanStore(), 0, 10, 7);
  RiskPlan* plan = m_view->GetPlanStore()->GetRiskPlan(7);
  ASSERT_NE(plan, nullptr);

  AccountGroupMoneyField r = Record("G1", 1);
  r.Net = 1.5;
  r.shares = 100;
  Push({r});
  EXPECT_EQ(SetFlags(*plan), (std::vector<int>{24, 25, 26}));
  EXPECT_TRUE(m_frame.groups.planView.products.empty());

  // Flags stay set until something clears them. 24, 25 and 26 also belong to the next expected
  // set, so without this reset the second push could miss them unnoticed.
  std::memset(plan->m_RepostFlags, 0, sizeof plan->m_RepostFlags);
  r.shares = 0;
  Push({r});
  std::vector<int> allButTwelve;
  for (int i = 0; i < RiskPlan::kRepostFlagCount; ++i)
    if (i != 12) allButTwelve.push_back(i);
  EXPECT_EQ(SetFlags(*plan), allButTwelve);
  EXPECT_EQ(m_frame.groups.planView.products, (std::vector<std::string>{"G1"}));

  // Shares stay gone: no second notice; a record of another band's group sets nothing.
  Push({r});
  EXPECT_EQ(m_frame.groups.planView.products.size(), 1u);
  std::memset(plan->m_RepostFlags, 0, sizeof plan->m_RepostFlags);
  // The key is still G1 but the id is 2, for which no band exists, so plan 7 is not picked and its
  // freshly cleared flags stay zero.
  Push({Record("G1", 2)});
  EXPECT_EQ(SetFlags(*plan), std::vector<int>());
}

// A push chooses the plan from the unit net value the group already holds and only then stores its
// own. The first push sees 0.5, which lies in 0 to 1, keeps plan 7 and leaves 5 behind. The second
// sees 5, which lies in 1 to 10 and names plan 8; that plan is not in the store, so the id becomes
// 0.
TEST_F(PushTest, PlanIsChosenByThePreviousPushsNetValue) {
  AddAccount("A1", {{"G1", 1}}, 1000);
  m_public.StoreServerTime(PublicData::ParseTimeOfDay("10:00:00"));
  MakeView();
  AddPlan(*m_view->GetPlanStore(), 7);
  AddBand(*m_view->GetPlanStore(), 0, 1, 7);
  AddBand(*m_view->GetPlanStore(), 1, 10, 8);  // plan 8 is not loaded
  RealGroup* group = m_view->FindGroup("G1");
  group->m_nGroupId = 1;
  group->m_nPlanId = 7;
  group->m_dUnitNetValue = 0.5;
  AccountGroupMoneyField r = Record("G1", 1);
  r.Net = 5;
  r.shares = 100;
  Push({r});
  EXPECT_EQ(group->m_nPlanId, 7);  // chosen by 0.5
  EXPECT_EQ(group->m_dUnitNetValue, 5);
  Push({r});
  EXPECT_EQ(group->m_nPlanId, 0);  // chosen by 5: no such plan
}

// Fills a raw buffer at fixed offsets and copies it into the record, so a field that moved in the
// struct would show its value under the wrong column. Nearly all the numbers differ from one
// another, which lets a mix-up be seen.
TEST_F(PushTest, RecordReadAtItsOffsets) {
  AddAccount("A1", {{"G1", 1}}, 3000, 300);
  MakeView();
  // A push leaves hidden columns unwritten, so every column that exists is shown first. GetSlot
  // gives null for a column the layout lacks, hence the test.
  for (int column = 0; column < C::ColumnCount; ++column)
    if (CKelvoReportColumn* slot = m_view->GetSlot(column)) slot->SetVisible(true);
  unsigned char bytes[sizeof(AccountGroupMoneyField)] = {};
  // Copies the eight bytes of the double, which needs no alignment of the target and breaks no
  // aliasing rule.
  auto put = [&bytes](size_t offset, double value) { std::memcpy(bytes + offset, &value, sizeof value); };
  const int32_t groupId = 1;
  std::memcpy(bytes + 4, &groupId, sizeof groupId);
  // Three bytes: the two letters and the terminating zero.
  std::memcpy(bytes + 8, "G1", 3);
  put(72, 10000);   // totalnet
  put(80, 1.2345);  // Net
  put(88, 8000);    // shares
  put(104, 9000);   // PreTotalNet
  put(112, 1.1111); // previous unit net value
  put(184, 2000);   // totalVa
  put(192, 1500);   // Netting
  put(200, 400);    // R1
  put(208, 600);    // R2
  put(216, 1200);   // R3
  put(224, 800);    // R4
  put(232, 50);     // R5
  put(240, 700);    // R6
  put(264, 9500);   // YeNetValue
  put(280, 7000);   // GIA
  put(288, 6000);   // Max
  put(312, 123);    // Premium
  put(352, 1000);   // MarketValue
  put(360, 20000);  // TotalAsset
  AccountGroupMoneyField record;
  std::memcpy(&record, bytes, sizeof record);
  Push({record});

  // Equity 3,000 and margin 300 come from the account, the other amounts from the record. The
  // ratios divide by the pushed total net value of 10,000: position value 2,000 gives 20%, margin
  // 300 gives 3%, exposure margin 400 gives 4%. The market equity risk divides the same margin by
  // the market value equity instead: 300 / 1,000 is 30%.
  const std::vector<std::pair<int, std::string>> expected = {
      {C::TotalNet, "10,000.00"},        {C::Shares, "8,000.00"},
      {C::UnitNet, "1.2345"},            {C::PreTotalNet, "9,000.00"},
      {C::PreUnitNet, "1.1111"},         {C::PositionValue, "2,000.00"},
      {C::ExposureValue, "1,500.00"},    {C::ExposureMargin, "400.00"},
      {C::AbsExposureValue, "600.00"},   {C::LongValue, "1,200.00"},
      {C::ShortValue, "800.00"},         {C::AbsExposureMargin, "700.00"},
      {C::Premium, "123.00"},            {C::MarketValueEquity, "1,000.00"},
      {C::TotalAsset, "20,000.00"},      {C::PositionValueRatio, "20.00%"},
      {C::MarginRatio, "3.00%"},         {C::ExposureValueRatio, "15.00%"},
      {C::AbsExposureValueRatio, "6.00%"}, {C::ExposureMarginRatio, "4.00%"},
      {C::MarketEquityRisk, "30.00%"},   {C::Drawdown, "-0.50"},
      {C::Equity, "3,000.00"},           {C::Margin, "300.00"}};
  for (const auto& [column, text] : expected) EXPECT_EQ(Text("G1", column), text) << C::InfoOf(column).caption;
  const RealGroup* group = m_view->FindGroup("G1");
  EXPECT_EQ(group->m_dPriorityCapital, 50);
  EXPECT_EQ(group->m_dSubordinatedCapital, 10000 - 50);
  EXPECT_EQ(group->m_dPreNetValue, 9500);
  EXPECT_EQ(group->m_dInitialNetValue, 7000);
  EXPECT_EQ(group->m_dLongPositionValue, 1200);
  EXPECT_EQ(group->m_dShortPositionValue, 800);
  EXPECT_EQ(group->m_dUnitNetValue, 1.2345);
}

// A1 belongs to both groups, so one change of its money has to rewrite both rows. G1 adds A2 to
// it: equity 4,000 + 500, margin 250 + 50. Against the pushed 1,000 that margin is 30%, and with
// A1's frozen 50 it is 35%.
TEST_F(PushTest, MemberMoneyRewritesTheGroupsOfTheAccount) {
  RealAccount* a = AddAccount("A1", {{"G1", 1}, {"G2", 2}}, 1000, 100);
  AddAccount("A2", {{"G1", 1}}, 500, 50);
  MakeView();
  AccountGroupMoneyField r = Record("G1", 1);
  r.totalnet = 1000;
  Push({r});
  a->dinamicProfit = 4000;
  a->margin = 250;
  a->frozenMargin = 50;
  m_view->OnRealAccountMoneyChanged(a);
  EXPECT_EQ(Text("G1", C::Equity), "4,500.00");
  EXPECT_EQ(Text("G1", C::Margin), "300.00");
  EXPECT_EQ(Text("G1", C::MarginRatio), "30.00%");
  EXPECT_EQ(Text("G1", C::MarginWithFrozenRatio), "35.00%");
  EXPECT_EQ(Text("G2", C::Equity), "4,000.00");
  // G2 had no push, so there is no total net value to divide by and the ratio shows a dash.
  EXPECT_EQ(Text("G2", C::MarginRatio), "-");
}

}  // namespace
}  // namespace grouptest
