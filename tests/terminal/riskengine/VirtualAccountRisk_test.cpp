// An operation account's risk state: its windows, the plan in force with its
// announcements to the plan view, and the order and divisor of evaluations.
#include "VirtualAccountRisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RiskPlanItem.h"
#include "VirtualAccountRiskTestSupport.h"
#include "WndMessageIds.h"
#include "WndReceiver.h"
#include "WndRegistry.h"
#include "WndSystem.h"
#include "WndMessageQueue.h"

namespace {

// The plan view: what reached it, in order.
class PlanView : public WndReceiver {
 public:
  void OnWndMessage(WndMessage& message) override {
    messages.push_back(message.message);
    // A message without an item adds to messages but not to names, so the two lists need not be
    // equally long.
    if (auto item = message.record.Take<RiskPlanItem>()) names.push_back(item->m_GroupName);
  }
  std::vector<uint32_t> messages;
  std::vector<std::string> names;
};

class VirtualAccountRiskPlanTest : public VirtualAccountRiskTest {
 protected:
  void SetUp() override {
    VirtualAccountRiskTest::SetUp();
    // The queue is shared by the whole process, so messages left by an earlier test would
    // otherwise reach this view.
    WndSystem::Queue().Clear();
    m_services.planWnd = WndSystem::Registry().Register(&m_view);
  }
  void TearDown() override {
    // The view is a member of the fixture, so its handle must leave the registry before the
    // fixture is destroyed.
    WndSystem::Registry().Unregister(m_services.planWnd);
    WndSystem::Queue().Clear();
    VirtualAccountRiskTest::TearDown();
  }
  // Plan announcements are queued, not delivered at once, so a test has to pump before it looks at
  // the view.
  void Pump() { WndSystem::Queue().Pump(); }

  PlanView m_view;
};

// Each time becomes hours * 10000 + minutes * 100 + seconds: 09:30:15 gives 93015, and 00:50:00
// gives 5000 because leading zeros vanish in the number.
TEST(VirtualAccountRiskWindows, TextsGiveHhmmssWindows) {
  struct Case {
    const char* shfx;
    const char* cffe;
    const char* night;
    int expected[6];
  } cases[] = {
      {"09:30:15-11:30:00", "14:50:00-15:15:00", "21:00:00-02:30:00", {93015, 113000, 145000, 151500, 210000, 23000}},
      {"14:50:00-15:00:00", "14:50:00-15:15:00", "00:50:00-02:30:00", {145000, 150000, 145000, 151500, 5000, 23000}},
  };
  for (const Case& c : cases) {
    VirtualAccountRisk risk;
    risk.SetSessionTimes(c.shfx, c.cffe, c.night);
    const int got[6] = {risk.ShfxStart, risk.ShfxEnd, risk.CffeStart, risk.CffeEnd, risk.NightStart, risk.NightEnd};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], c.expected[i]) << c.shfx << " field " << i;
    // Both cases expect 15:05:00, although their first and night windows differ.
    EXPECT_EQ(risk.CffexOnlyStart, 150500);
  }
}

TEST(VirtualAccountRiskWindows, AWindowWhoseStartIsLaterThanItsEndRunsOverMidnight) {
  struct Case {
    int time;
    // With start 210000 and end 23000 a time is inside when it is at or after the start, or at or
    // before the end. Both ends count, so 23000 is open and 23001 is closed.
    bool open;
  } cases[] = {{205959, false}, {210000, true}, {235959, true}, {0, true}, {23000, true}, {23001, false}};
  for (const Case& c : cases) EXPECT_EQ(IsWithinWindow(c.time, 210000, 23000), c.open) << c.time;
  // A window within one day includes both its ends too.
  EXPECT_TRUE(IsWithinWindow(145000, 145000, 150000));
  EXPECT_TRUE(IsWithinWindow(150000, 145000, 150000));
  EXPECT_FALSE(IsWithinWindow(150001, 145000, 150000));
}

// The net value 0.0000005 lies numerically inside the band from 0 to 10, yet it counts as no
// usable value. Plan 7 therefore stays, neither replaced by the band's plan 5 nor cleared to 0, as
// a value outside the bands would do.
TEST_F(VirtualAccountRiskPlanTest, ATinyNetValueSelectsNoPlanAndChangesNothing) {
  AddRule(1, 1, "all", 10, 20);
  m_risk->CurPlanId = 7;
  m_risk->NetValue = 0.0000005;
  m_risk->UpdatePlanByNetValue("10:00:00", &m_store);
  Pump();
  EXPECT_EQ(m_risk->CurPlanId, 7);
  EXPECT_TRUE(m_view.messages.empty());
}

TEST_F(VirtualAccountRiskPlanTest, APlanChangeWaitsForThePendingPlansThenIsAnnouncedOnce) {
  AddRule(1, 1, "all", 10, 20);
  // While the initial load is pending the new plan id is not even stored. Storing it early would
  // make the later call see no change, and the view would miss the announcement.
  m_services.plansPending = true;
  m_risk->UpdatePlanByNetValue("10:00:00", &m_store);
  Pump();
  EXPECT_EQ(m_risk->CurPlanId, 0);
  EXPECT_TRUE(m_view.messages.empty());

  m_services.plansPending = false;
  m_risk->UpdatePlanByNetValue("10:00:00", &m_store);
  // Plan 5 is already current on this second call, so it adds neither a message nor a log line.
  m_risk->UpdatePlanByNetValue("10:00:00", &m_store);
  Pump();
  EXPECT_EQ(m_risk->CurPlanId, 5);
  // The previous id takes the old current id, which was 0 here.
  EXPECT_EQ(m_risk->PrevPlanId, 0);
  EXPECT_EQ(m_view.messages, std::vector<uint32_t>{UM_VirPlanChanged});
  EXPECT_EQ(LogCount("[VirPlan][V01] PlanID is changing!!Old PlanID:[0] -> New PlanID:[5]"), 1);
}

TEST_F(VirtualAccountRiskPlanTest, ANetValueOutsideEveryBandClearsThePlanAndTellsTheViewOnce) {
  m_risk->CurPlanId = 5;
  m_risk->PrevPlanId = 3;
  m_risk->NetValue = 20;  // no band
  m_risk->UpdatePlanByNetValue("10:00:00", &m_store);
  // The first call has already set the current id to 0, so this one has nothing to clear and posts
  // nothing.
  m_risk->UpdatePlanByNetValue("10:00:00", &m_store);
  Pump();
  EXPECT_EQ(m_view.messages, std::vector<uint32_t>{UM_DeleteRiskPlanItems});
  // The delete message carries an item whose group name is the account id, which tells the view
  // whose rows to drop.
  EXPECT_EQ(m_view.names, std::vector<std::string>{"V01"});
  EXPECT_EQ(m_risk->CurPlanId, 0);
  // Clearing a plan leaves the previous id alone: it stays 3 and does not become 5.
  EXPECT_EQ(m_risk->PrevPlanId, 3);
}

TEST_F(VirtualAccountRiskPlanTest, ADeleteMessageThatCannotBePostedFreesItsItem) {
  // The sanitizer build reports the item if it leaks.
  WndSystem::Registry().Unregister(m_services.planWnd);
  // The services still hand out the handle unregistered above, so the post is attempted and fails.
  // The plan must be cleared all the same, with nothing left in the queue.
  m_risk->CurPlanId = 5;
  m_risk->NetValue = 20;
  m_risk->UpdatePlanByNetValue("10:00:00", &m_store);
  EXPECT_EQ(m_risk->CurPlanId, 0);
  EXPECT_EQ(WndSystem::Queue().GetPendingCount(), 0u);
}

// False means that the record in force names a plan the store does not hold. When the net value or
// the time selects no plan, nothing is missing and the result is true.
TEST_F(VirtualAccountRiskTest, CheckRiskPlanIsFalseOnlyWhenThePlanIsMissing) {
  // The band names plan 5, which the store holds only once a rule of it came.
  EXPECT_FALSE(m_risk->CheckRiskPlan("cu2401", "cu", "10:00:00", nullptr, &m_store));
  AddRule(2, 1, "all", 10, 20);
  EXPECT_TRUE(m_risk->CheckRiskPlan("cu2401", "cu", "10:00:00", nullptr, &m_store));
  m_store.DeleteRiskPlan(5);
  EXPECT_FALSE(m_risk->CheckRiskPlan("cu2401", "cu", "10:00:00", nullptr, &m_store));
  // Plan 5 is still deleted here; the result turns true because so small a net value asks for no
  // plan.
  m_risk->NetValue = 0.0000005;
  EXPECT_TRUE(m_risk->CheckRiskPlan("cu2401", "cu", "10:00:00", nullptr, &m_store));
  m_risk->NetValue = 1;
  // V01 has just a day record, so at 23:30 no record applies and the deleted plan is not looked
  // for.
  EXPECT_TRUE(m_risk->CheckRiskPlan("cu2401", "cu", "23:30:00", nullptr, &m_store)) << "no night record";
}

// The record in force, its plan and the server time are taken again on every
// quote, however each evaluation spares their look-ups.
TEST_F(VirtualAccountRiskTest, EachQuoteEvaluatesThePlanInForceAtThatQuote) {
  // The limits of 1e9 and 2e9 lie far above any figure here, so the rules serve to show which plan
  // ran. One rule for each of plans 5, 6 and 7 also creates those plans in the store.
  AddRule(11, 4, "V01", 1e9, 2e9, 1, 0, "1", 3, 5);
  AddRule(11, 4, "V01", 1e9, 2e9, 1, 0, "1", 3, 6);
  AddRule(11, 4, "V01", 1e9, 2e9, 1, 0, "1", 3, 7);
  // The plan of the quote's evaluation, 0 when none ran.
  auto planOfQuote = [&](const char* time) {
    // Recorded values outlive an evaluation, so without this the first entry could still be that
    // of an earlier plan.
    m_risk->RuleValues.clear();
    m_risk->CheckRiskPlan("cu2401", "cu", time, nullptr, &m_store);
    return m_risk->GetRuleValues().empty() ? 0 : m_risk->GetRuleValues()[0]->planId;
  };
  EXPECT_EQ(planOfQuote("10:00:00"), 5);
  // The old record has to go first, because both bands run from 0 to 10 and would match the same
  // net value.
  m_store.RemoveApplyInfo("V01", '0', PlanDayType::Day);
  AddBand("V01", 0, 10, 6, 1.0);
  EXPECT_EQ(planOfQuote("10:00:00"), 6) << "a new record";
  // This record is valid for 20240605 alone. It takes precedence over the day record for plan 6,
  // which stays in the store.
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 2, 0, 10, 7, 2, 1.0, "20240605", "20240605"),
                               PlanDayType::Dated);
  EXPECT_EQ(planOfQuote("10:00:00"), 7) << "a dated record";
  // The dated record has now expired, so the day record applies again without being added anew.
  m_shared.TradingDay = 20240606;
  EXPECT_EQ(planOfQuote("10:00:00"), 6) << "the next trading day";
  m_store.DeleteRiskPlan(6);
  EXPECT_EQ(planOfQuote("10:00:00"), 0) << "its plan deleted";
  // The band record outlived the deletion of its plan, so adding a rule is enough to bring plan 6
  // back.
  AddRule(11, 4, "V01", 1e9, 2e9, 1, 0, "1", 3, 6);
  EXPECT_EQ(planOfQuote("10:00:00"), 6) << "its plan back";
  EXPECT_EQ(planOfQuote("20:00:00"), 0) << "between the sessions";

  // The server time of the closing windows, changed between two quotes.
  const RiskRule& overnight = AddRule(21, 4, "V01", 1e9, 2e9, 1, 0, "1", 3, 6);
  // The time argument stays at 10:00:00 in both calls and selects the plan; the closing windows
  // follow the shared server time. 14:55 is inside them and 15:20 is past both ends, so the second
  // call records nothing for type 21.
  SetTime("14:55:00");
  planOfQuote("10:00:00");
  EXPECT_NE(ValueOf(overnight), nullptr);
  SetTime("15:20:00");
  planOfQuote("10:00:00");
  EXPECT_EQ(ValueOf(overnight), nullptr);
}

TEST_F(VirtualAccountRiskTest, TheQuoteEvaluatesTypes5_8_2_16_11And21InThisOrder) {
  // Type 21 is evaluated inside a closing window, so the server time has to lie in one for all six
  // types to appear.
  SetTime("14:55:00");
  // Margin 3000 and market value 50000 differ so that the values below show which figure a type
  // uses: 5 and 21 take the margin, the other four the market value.
  AddPosition("cu2401", '0', 2, 3000, 50000);
  // Added in the reverse of the evaluation order.
  const RiskRule& t21 = AddRule(21, 4, "V01", 1e9, 2e9, 1, 0, "1");
  const RiskRule& t11 = AddRule(11, 4, "V01", 1e9, 2e9);
  const RiskRule& t16 = AddRule(16, 4, "V01", 1e9, 2e9);
  const RiskRule& t2 = AddRule(2, 1, "all", 1e9, 2e9);
  const RiskRule& t8 = AddRule(8, 1, "all", 1e9, 2e9);
  const RiskRule& t5 = AddRule(5, 1, "all", 1e9, 2e9);
  ASSERT_TRUE(m_risk->CheckRiskPlan("cu2401", "cu", "14:55:00", nullptr, &m_store));
  std::vector<int> order;
  // New entries are appended as they are recorded, so their sequence is the order of evaluation.
  for (const auto& v : m_risk->GetRuleValues()) order.push_back(v->ruleType);
  EXPECT_EQ(order, (std::vector<int>{5, 8, 2, 16, 11, 21}));
  EXPECT_DOUBLE_EQ(ValueOf(t5)->value, 3000);
  EXPECT_DOUBLE_EQ(ValueOf(t8)->value, 50000);
  EXPECT_DOUBLE_EQ(ValueOf(t2)->value, 50000);
  EXPECT_DOUBLE_EQ(ValueOf(t16)->value, 50000);
  EXPECT_DOUBLE_EQ(ValueOf(t11)->value, 50000);
  EXPECT_DOUBLE_EQ(ValueOf(t21)->value, 3000);
}

TEST_F(VirtualAccountRiskTest, RecordingKeepsOneEntryPerRuleAndPlanAndNothingWithoutAnAccount) {
  m_risk->SetRuleValue(5, 14, 1, "all", 10, 1, 2);
  // Same plan, type, object and code as the call before, so the entry is overwritten in place:
  // value 10 becomes 12, level 1 becomes 2 and flag 2 becomes 3.
  m_risk->SetRuleValue(5, 14, 1, "all", 12, 2, 3);
  // A different plan id alone is enough for a separate entry.
  m_risk->SetRuleValue(6, 14, 1, "all", 8, 1, 2);
  ASSERT_EQ(m_risk->GetRuleValues().size(), 2u);
  EXPECT_DOUBLE_EQ(m_risk->GetRuleValues()[0]->value, 12);
  EXPECT_EQ(m_risk->GetRuleValues()[0]->level, 2);
  EXPECT_EQ(m_risk->GetRuleValues()[0]->ruleFlag, 3);
  EXPECT_EQ(m_risk->GetRuleValues()[1]->planId, 6);

  auto unlinked = MakeRisk("V01", nullptr);
  // Rules exist for each check called below, so an empty result comes from the missing account and
  // not from a lack of rules.
  AddRule(2, 1, "all", 10, 20);
  AddRule(14, 4, "V01", 10, 20);
  AddRule(25, 4, "V01", 10, 20);
  unlinked->SetRuleValue(5, 14, 1, "all", 10, 1, 2);
  unlinked->CheckRiskPlan("cu2401", "cu", "10:00:00", nullptr, &m_store);
  unlinked->CheckPositionMarginRules(&m_store);
  unlinked->UpdateSumExposureMargin(&m_store);
  EXPECT_TRUE(unlinked->GetRuleValues().empty());
}

TEST_F(VirtualAccountRiskTest, TheMissingPlanLinesOfTheChecksThatLogThem) {
  m_risk->NetValue = 20;  // no band: plan id -1
  AddPosition("cu2401", '0', 1, 100);
  auto runAll = [&] {
    m_risk->CheckPositionVolumeRules("cu2401", "cu", &m_store);
    m_risk->CheckAbsExposureValueRules(&m_store);
    m_risk->UpdateSumExposureMargin(&m_store);
    m_risk->CheckPositionMarginRules(&m_store);
    m_risk->CheckPositionValueRules("cu2401", &m_store);
  };
  // This text and the margin one differ only in their <Warn> and <Error> tags, so the tag is what
  // keeps the two counts apart.
  const char* volume = "<Warn> UpdateSumExposureMargin cann't find risk plan info. [V01][-1]";
  const char* exposure = "<Error> cann't find risk paln info. [V01][-1]";
  const char* margin = "<Error> UpdateSumExposureMargin cann't find risk plan info. [V01][-1]";
  m_log->changeLevel(1);
  runAll();
  EXPECT_EQ(LogCount(volume), 0) << "a level-2 line";
  EXPECT_EQ(LogCount(exposure), 1);
  EXPECT_EQ(LogCount(margin), 1);
  m_log->changeLevel(2);
  runAll();
  EXPECT_EQ(LogCount(volume), 1);
  // Counts run over both passes: two lines at level 1 and three at level 2 make five.
  EXPECT_EQ(LogCount("cann't find"), 5) << "the other two checks stay silent";
  EXPECT_TRUE(m_risk->GetRuleValues().empty());
}

TEST_F(VirtualAccountRiskTest, EachAccountDividesByTheDisOfItsOwnRecordInForce) {
  // Plan 5 is shared: V01's day record has Dis 2, V02's 4; V01's night record 8.
  m_store.RemoveApplyInfo("V01", '0', PlanDayType::Day);
  // The fixture's own record, with Dis 1.0, was removed above so that this is the single day
  // record for V01.
  AddBand("V01", 0, 10, 5, 2.0);
  AddBand("V02", 0, 10, 5, 4.0);
  AddBand("V01", 0, 10, 5, 8.0, PlanDayType::Night);
  // The rule is shared by both accounts and was created under the day record, so a divisor kept in
  // the rule would be wrong for V02 and for the night. It has to come from the account's record at
  // each evaluation.
  RiskRule& rule = AddRule(1, 1, "all", 3, 5);  // built at 10:00
  // Declared before the risk state that points to it, so it is destroyed after it.
  VirtualAccount second(&m_instruments, m_log.get());
  second.accountId = "V02";
  auto other = MakeRisk("V02", &second);
  AddPosition("cu2401", '0', 12, 100);
  AddPosition("cu2401", '0', 12, 100, 0, &second);

  m_risk->CheckPositionVolumeRules("cu2401", "cu", &m_store);
  other->CheckPositionVolumeRules("cu2401", "cu", &m_store);
  // The limits are 3 and 5: a ratio of 6 is past the second and gives level 3, a ratio of 3 just
  // reaches the first and gives level 2, and anything below 3 stays at level 1.
  EXPECT_EQ(ValueOf(rule)->level, 3) << "12 / 2 = 6";
  EXPECT_EQ(ValueOf(rule, *other)->level, 2) << "12 / 4 = 3";
  EXPECT_DOUBLE_EQ(ValueOf(rule)->value, 12) << "recorded before the divisor";

  // At 22:00 the night record is in force, so the same 12 lots are divided by 8 instead of 2.
  SetTime("22:00:00");
  m_risk->CheckPositionVolumeRules("cu2401", "cu", &m_store);
  EXPECT_EQ(ValueOf(rule)->level, 1) << "12 / 8 = 1.5";

  m_store.RemoveApplyInfo("V01", '0', PlanDayType::Night);
  // A zero divisor must not reach the division: the ratio is taken as 0, which is below both
  // limits.
  AddBand("V01", 0, 10, 5, 0.0, PlanDayType::Night);
  m_risk->CheckPositionVolumeRules("cu2401", "cu", &m_store);
  EXPECT_EQ(ValueOf(rule)->level, 1) << "Dis 0 gives r 0";
}

// The positions are summed once per evaluation: a held evaluation keeps its
// figures, another account evaluated meanwhile sums its own, and the next
// evaluation sees the positions as they are then.
TEST_F(VirtualAccountRiskTest, AnEvaluationSumsThePositionsOnceAndEachAccountItsOwn) {
  const RiskRule& volume = AddRule(1, 1, "all", 100, 200);
  const RiskRule& margin = AddRule(14, 4, "V01", 1e9, 2e9, 1, 0, "1", 1);
  VirtualAccount second(&m_instruments, m_log.get());
  second.accountId = "V02";
  auto other = MakeRisk("V02", &second);
  AddPosition("cu2401", '0', 10, 300);
  AddPosition("m2405", '0', 7, 50, 0, &second);
  {
    // While this object lives, the first figure asked for fixes the positions that later figures
    // of the same risk state are built from.
    VirtualAccountRisk::EvaluationScope evaluation(*m_risk);
    EXPECT_DOUBLE_EQ(m_risk->GetPositionVolume(volume), 10);
    AddPosition("cu2401", '0', 5, 200);
    EXPECT_DOUBLE_EQ(m_risk->GetPositionVolume(volume), 10) << "the evaluation's figures";
    // The scope belongs to m_risk, so the other account neither sees its figures nor disturbs
    // them.
    EXPECT_DOUBLE_EQ(other->GetPositionVolume(volume), 7);
    EXPECT_DOUBLE_EQ(other->GetAccountMargin(1, true, false, true), 50);
    // The margin is first asked for after the 200 was added, yet it is still 300. The positions
    // are taken once for all figures, not once per figure.
    EXPECT_DOUBLE_EQ(m_risk->GetAccountMargin(1, true, false, true), 300) << "the positions the evaluation first took";
  }
  // The scope has ended, so the sum is taken afresh: 10 + 5 = 15.
  EXPECT_DOUBLE_EQ(m_risk->GetPositionVolume(volume), 15);
  m_risk->CheckPositionMarginRules(&m_store);
  EXPECT_DOUBLE_EQ(ValueOf(margin)->value, 500);
  AddPosition("cu2402", '0', 1, 25);
  // Each check opens its own evaluation when none is held, so the 25 just added counts: 300 + 200
  // + 25 = 525.
  m_risk->CheckPositionMarginRules(&m_store);
  EXPECT_DOUBLE_EQ(ValueOf(margin)->value, 525);
}

// The held instruments' position-value checks in one evaluation store what a
// check of each instrument in turn stores: entries, their order and values,
// with a rule that several instruments take, one no instrument takes, an
// instrument held on both sides and one the store does not know.
TEST_F(VirtualAccountRiskTest, TheHeldInstrumentsChecksStoreWhatOneCheckPerInstrumentStores) {
  // The rules name one instrument, every instrument, an exchange and two products, and two of them
  // use a ratio, so one held instrument can meet several rules.
  AddRule(2, 1, "m2405", 1e5, 2e5);
  AddRule(2, 1, "all", 0.1, 0.2, 2, 1);
  AddRule(2, 1, "SHFE", 1e5, 2e5);
  AddRule(2, 2, "rb", 1e4, 2e4, 2, 2);
  AddRule(2, 2, "SR", 1e4, 2e4);
  VirtualAccount twin(&m_instruments, m_log.get());
  // The twin carries the same account id, so it finds the same band record and its entries can
  // match those of V01.
  twin.accountId = "V01";
  auto walked = MakeRisk("V01", &twin);
  struct Held {
    const char* id;
    char direction;
    double marketValue;
  };
  const Held held[] = {{"rb2405", '0', 30000},  {"cu2401", '0', 250000}, {"zz9999", '0', 900},
                       {"cu2401", '1', 260000}, {"m2405", '1', 150000},  {"cu2401C70000", '0', 4000}};
  std::vector<std::string> order;
  for (const Held& h : held) {
    AddPosition(h.id, h.direction, 2, 100, h.marketValue);
    AddPosition(h.id, h.direction, 2, 100, h.marketValue, &twin);
    // Keeps the order in which instruments are first held and drops repeats: the six positions
    // give five checks, with cu2401 checked once for its two sides.
    if (std::find(order.begin(), order.end(), h.id) == order.end()) order.emplace_back(h.id);
  }
  m_risk->CheckHeldPositionValueRules(&m_store);
  for (const std::string& id : order) walked->CheckPositionValueRules(id.c_str(), &m_store);
  const auto& values = m_risk->GetRuleValues();
  const auto& expected = walked->GetRuleValues();
  // Must stop the test on a mismatch, since the loop below indexes both lists by the same
  // position.
  ASSERT_EQ(values.size(), expected.size());
  ASSERT_EQ(values.size(), 4u) << "the rule on SR takes no held instrument";
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(values[i]->Matches(expected[i]->accountId.c_str(), expected[i]->planId, expected[i]->ruleType,
                                   expected[i]->objectId, expected[i]->code.c_str()));
    // Compared exactly, without the tolerance used elsewhere: both ways must arrive at the
    // identical number, so even a changed order of summing could show here.
    EXPECT_EQ(values[i]->value, expected[i]->value);
    EXPECT_EQ(values[i]->level, expected[i]->level);
    EXPECT_EQ(values[i]->ruleFlag, expected[i]->ruleFlag);
  }
}

}  // namespace
