// The rule families of an operation account: scopes and worst instruments,
// ratio bases, levels, what each type writes, netted margins and the closing
// windows.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <string>
#include <vector>

#include "VirtualAccountRiskTestSupport.h"

namespace {

using RuleValueTest = VirtualAccountRiskTest;

// An instrument's volume counts long and short lots together, so cu2401 has 10 + 4 = 14. A wider
// scope shows its largest instrument, not a total: "all" gives 14 although the book holds 18 lots.
// The limits are 100 and 200, so none of these figures reaches a warning.
TEST_F(RuleValueTest, SingleRulesTakeTheWorstInstrumentOfTheirScope) {
  AddPosition("cu2401", '0', 10, 100);
  AddPosition("cu2401", '1', 4, 100);
  AddPosition("cu2402", '0', 3, 100);
  AddPosition("m2405", '0', 1, 100);
  struct Case {
    int objType;
    const char* code;
    double volume;
  } cases[] = {
      {1, "all", 14}, {2, "cu", 14}, {1, "cu2402", 3}, {1, "SHFE", 14}, {2, "DCE", 1},
      {1, "ALL", 0},  // in scope for every instrument, but names no instrument
      {1, "shfe", 0},  // an exchange id, matched exactly
      {3, "77", 0},    // unknown pool
      {4, "V01", 0},
  };
  for (const Case& c : cases) {
    // The rules pile up in plan 5 in table order. The checks after the loop depend on that:
    // front() is the "all" row and back() is the whole-account row.
    RiskRule& rule = AddRule(1, c.objType, c.code, 100, 200);
    EXPECT_DOUBLE_EQ(m_risk->GetPositionVolume(rule), c.volume) << c.objType << " " << c.code;
  }
  EXPECT_GE(LogCount("<Error> can't get poolinfo. [77]"), 1);

  // Raised by hand so that its clearing can be seen. Index 0 is the flag of type 1.
  m_store.GetRiskPlan(5)->m_RepostFlags[0] = 1;
  m_risk->CheckPositionVolumeRules("cu2401", "cu", &m_store);
  const RiskRule& all = *m_store.GetRiskPlan(5)->GetRuleList(1)->front();
  EXPECT_DOUBLE_EQ(all.m_Value, 14);
  EXPECT_EQ(all.m_Level, 0) << "single rules do not write their level";
  // The level goes to the recorded rule value, where 1 means evaluated and below the warning
  // limit: 14 < 100. The 0 left on the rule itself means nothing was written there.
  EXPECT_EQ(ValueOf(all)->level, 1);
  EXPECT_EQ(m_store.GetRiskPlan(5)->m_RepostFlags[0], 0);
  EXPECT_EQ(ValueOf(*m_store.GetRiskPlan(5)->GetRuleList(1)->back()), nullptr) << "whole account: never in scope";
}

// Net exposure is long minus short market value: 100000 - 140000 = -40000. A negative figure is
// held against the minus limits, and its sign survives into the recorded value.
TEST_F(RuleValueTest, ExposureKeepsItsSignAndTheFirstInstrumentOnEqualMagnitudes) {
  AddPosition("cu2401", '0', 1, 100, 100000);
  AddPosition("cu2401", '1', 1, 100, 140000);
  RiskRule& minusOnly = AddRule(8, 1, "cu2401", 50000, 100000);
  // Lies inside -40000 while the plus limits of 50000 and 100000 are out of reach, so level 3 can
  // only come from this separate minus limit.
  minusOnly.m_ForceCloseAmountMinus = -30000;
  // No minus limits are given here, so the plus limits apply with their sign turned. -40000 is
  // past -10000 but exactly on -40000, and on the negative side standing on the limit is not
  // enough for level 3.
  RiskRule& negated = AddRule(8, 1, "cu2401", 10000, 40000);
  m_risk->CheckSingleRules(5, m_store.GetRiskPlan(5), "cu2401", "cu", &m_store, 1.0);
  EXPECT_DOUBLE_EQ(ValueOf(minusOnly)->value, -40000);
  EXPECT_EQ(ValueOf(minusOnly)->level, 3);
  EXPECT_EQ(ValueOf(negated)->level, 2) << "-40000 is not a full tolerance below -40000";

  VirtualAccount ties(&m_instruments, m_log.get());
  AddPosition("rb2405", '0', 1, 100, 50, &ties);
  AddPosition("cu2402", '1', 1, 100, 50, &ties);
  // The risk object reads its positions through this pointer. It outlives the local account, so
  // the fixture's account has to be put back before the test ends.
  m_risk->Account = &ties;
  // rb2405 nets to 50 and cu2402 to -50. A later instrument must be strictly larger in magnitude
  // to replace the current one, so the first in sorted order stays, whatever the order of
  // insertion.
  EXPECT_DOUBLE_EQ(m_risk->GetExposureValue(AddRule(8, 1, "all", 1, 2)), -50) << "cu2402 sorts first";
  m_risk->Account = m_account.get();
}

TEST_F(RuleValueTest, MarginRulesWaitForPositiveEquityWhileExposureIsRecordedAnyway) {
  AddPosition("cu2401", '0', 1, 3000, 10000);
  const RiskRule& margin = AddRule(5, 1, "all", 1, 2);
  const RiskRule& exposure = AddRule(8, 1, "all", 1, 2);
  // Zero and a negative equity both close the gate for type 5: no value is recorded at all, which
  // differs from recording 0. Type 8 has no such gate.
  for (double equity : {0.0, -5.0}) {
    m_risk->DynamicEquity = equity;
    m_risk->CheckSingleRules(5, m_store.GetRiskPlan(5), "cu2401", "cu", &m_store, 1.0);
    EXPECT_EQ(ValueOf(margin), nullptr) << equity;
    EXPECT_NE(ValueOf(exposure), nullptr) << equity;
  }
  // Any positive equity opens the gate, however small. The plan and the position are unchanged, so
  // the new value is due to the equity alone.
  m_risk->DynamicEquity = 1;
  m_risk->CheckSingleRules(5, m_store.GetRiskPlan(5), "cu2401", "cu", &m_store, 1.0);
  EXPECT_DOUBLE_EQ(ValueOf(margin)->value, 3000);
}

// One row: a rule of a type with a value type and ratio base, the bases in
// force, and what is shown and which level. Each account holds cu2401 long,
// margin 2000 and market value 40000; its reported margin is 2000. Limits
// are 10 and 20 on both sides.
struct BaseCase {
  int type;
  int objType;
  const char* code;
  // 1 shows the plain amount and 2 divides it by the ratio base. Type 25 also divides for 3, while
  // type 5 then shows 0.
  int valueType;
  // 1 is TotalNetValue, 2 DynamicEquity, 11 PreNetValue, and 4 TotalNetValue less the account's
  // priorityFund. Other codes fill no field in this test.
  int ratioBase;
  double base;  // the value of the base field the code selects
  // Becomes priorityFund, which the rows with base 4 subtract: 1000 - 900 leaves a divisor of 100,
  // and 2000 / 100 shows 20.
  double credit;
  double shown;
  // 1 is below the warning limit, 2 at the warning, 3 at the force-close limit. 0 means no level
  // was assigned, as when a summed rule has no usable divisor.
  int level;
};

// GoogleTest builds a new fixture for each row, so rules, flags and base fields set by one row
// cannot leak into the next.
class RuleBaseTest : public VirtualAccountRiskTest, public ::testing::WithParamInterface<BaseCase> {};

TEST_P(RuleBaseTest, ShownValueLevelAndWhatTheTypeWrites) {
  const BaseCase& c = GetParam();
  SetTime("14:55:00");  // inside the closing windows, for type 21
  AddPosition("cu2401", '0', 1, 2000, 40000);
  // Equal to the margin of the single position, so a margin row expects the same figure whether
  // the code sums positions or takes the reported margin.
  m_account->margin = 2000;
  m_account->priorityFund = c.credit;
  switch (c.ratioBase) {
    case 1: m_risk->TotalNetValue = c.base; break;
    case 2: m_risk->DynamicEquity = c.base; break;
    case 11: m_risk->PreNetValue = c.base; break;
    case 4: m_risk->TotalNetValue = c.base; break;  // less the credit
    default: break;
  }
  RiskRule& rule = AddRule(c.type, c.objType, c.code, 10, 20, c.valueType, c.ratioBase, "1", 3);
  RiskPlan& plan = *m_store.GetRiskPlan(5);
  // Every flag starts raised, so the loop at the end can tell a flag the check cleared from one it
  // left alone.
  for (uint8_t& flag : plan.m_RepostFlags) flag = 1;
  // Each type is driven through an entry point that evaluates it. Types 11, 16 and 21 have no case
  // of their own and go through CheckSumRules.
  switch (c.type) {
    case 2: m_risk->CheckPositionValueRules("cu2401", &m_store); break;
    case 5:
    case 8: m_risk->CheckSingleRules(5, &plan, "cu2401", "cu", &m_store, 1.0); break;
    case 14: m_risk->CheckPositionMarginRules(&m_store); break;
    case 19: m_risk->CheckAbsExposureValueRules(&m_store); break;
    case 25: m_risk->UpdateSumExposureMargin(&m_store); break;
    default: m_risk->CheckSumRules(5, &plan, &m_store, 1.0); break;
  }
  const VirtualRuleValue* value = ValueOf(rule);
  ASSERT_NE(value, nullptr);
  // The tolerance grows with the figure: 2000 / 1e-5 = 2e8 allows about 0.2, while an expected 0
  // allows only 1e-9.
  EXPECT_NEAR(value->value, c.shown, 1e-9 * (1 + std::fabs(c.shown)));
  EXPECT_EQ(value->level, c.level);
  EXPECT_EQ(value->ruleFlag, c.ratioBase) << "the value control travels with the value";

  // The two lists differ on purpose. Types 11 and 16 write just the level to the rule, type 25
  // just the value, types 14, 19 and 21 both, and types 2, 5 and 8 neither. The recorded rule
  // value carries both in every case.
  const bool writesValue = c.type == 14 || c.type == 19 || c.type == 21 || c.type == 25;
  const bool writesLevel = c.type == 11 || c.type == 14 || c.type == 16 || c.type == 19 || c.type == 21;
  EXPECT_DOUBLE_EQ(rule.m_Value, writesValue ? c.shown : 0);
  EXPECT_EQ(rule.m_Level, writesLevel ? c.level : 0);
  // Pairs of rule type and index into m_RepostFlags. The index does not follow from the type, and
  // the loop also proves that a check leaves the flags of the other listed types raised.
  const int flags[][2] = {{2, 1}, {5, 4}, {8, 7}, {11, 11}, {16, 15}, {21, 17}, {19, 25}, {14, 26}, {25, 28}};
  for (const auto& [type, flag] : flags) {
    const bool cleared = type == c.type && (type != 16 || c.valueType == 2);
    EXPECT_EQ(plan.m_RepostFlags[flag], cleared ? 0 : 1) << "flag " << flag;
  }
  // The difference is stored even when it is 0 and cannot divide: 1000 - 1000 leaves
  // SubordinatedCapital at 0 and the rule without a level.
  if (c.ratioBase == 4 && c.valueType == 2 && (c.type == 14 || c.type == 21)) {
    EXPECT_DOUBLE_EQ(m_risk->SubordinatedCapital, c.base - c.credit);
  }
}

// Many rows sit on a boundary. 40000 / 4000 = 10 meets the warning and gives level 2, while
// 4000.01 gives just under 10 and level 1. The guard against small divisors differs by type: for a
// base of 1e-5, type 5 still divides, but types 8, 11 and 25 show 0. Giving the types one common
// guard would break these rows.
INSTANTIATE_TEST_SUITE_P(
    Types, RuleBaseTest,
    ::testing::Values(
        // type 2: bases 1 and 2 unless 0, 10 gives 0, others undivided
        BaseCase{2, 1, "all", 1, 0, 0, 0, 40000, 3}, BaseCase{2, 1, "all", 2, 1, 4000, 0, 10, 2},
        BaseCase{2, 1, "all", 2, 1, 0, 0, 0, 1}, BaseCase{2, 1, "all", 2, 2, 1000, 0, 40, 3},
        BaseCase{2, 1, "all", 2, 10, 1, 0, 0, 1}, BaseCase{2, 1, "all", 2, 11, 1, 0, 40000, 3},
        BaseCase{2, 1, "all", 2, 1, 4000.01, 0, 40000 / 4000.01, 1},
        // type 5: divided per instrument, exactly 0 and unlisted bases give 0
        BaseCase{5, 1, "all", 1, 0, 0, 0, 2000, 3}, BaseCase{5, 1, "all", 2, 11, 100, 0, 20, 3},
        BaseCase{5, 1, "all", 2, 1, 1e-5, 0, 2000 / 1e-5, 3}, BaseCase{5, 1, "all", 2, 1, 0, 0, 0, 1},
        BaseCase{5, 1, "all", 2, 4, 1000, 0, 0, 1}, BaseCase{5, 1, "all", 3, 1, 1000, 0, 0, 1},
        BaseCase{5, 1, "all", 2, 2, 199.99, 0, 2000 / 199.99, 2},
        // type 8: bases outside 1e-5, signed level
        BaseCase{8, 1, "all", 2, 1, 1e-5, 0, 0, 1}, BaseCase{8, 1, "all", 2, 1, -1e-5, 0, 0, 1},
        BaseCase{8, 1, "all", 2, 1, -2000, 0, -20, 2}, BaseCase{8, 1, "all", 2, 1, -1999.99, 0, -40000 / 1999.99, 3},
        BaseCase{8, 1, "all", 2, 3, 1000, 0, 0, 1},
        // type 11: bases 1, 2, 11 outside 1e-5, else shown 0 with no level
        BaseCase{11, 2, "all", 2, 1, 4000, 0, 10, 2}, BaseCase{11, 2, "all", 2, 1, 1e-5, 0, 0, 0},
        BaseCase{11, 2, "ALL", 2, 11, -1e-5, 0, 0, 0}, BaseCase{11, 2, "all", 2, 4, 1000, 0, 0, 0},
        BaseCase{11, 2, "SHFE", 2, 3, 1000, 0, 0, 0}, BaseCase{11, 4, "V01", 1, 0, 0, 0, 40000, 3},
        // type 16: signed level; its repost flag only for percentages
        BaseCase{16, 2, "all", 2, 11, -4000, 0, -10, 1}, BaseCase{16, 2, "all", 2, 11, -2000, 0, -20, 2},
        BaseCase{16, 2, "all", 2, 2, 0, 0, 0, 0}, BaseCase{16, 4, "V01", 1, 0, 0, 0, 40000, 3},
        // type 19: the whole account only
        BaseCase{19, 4, "V01", 2, 2, 4000, 0, 10, 2}, BaseCase{19, 2, "all", 1, 0, 0, 0, 0, 1},
        // type 21: base 4 from the credit
        BaseCase{21, 4, "V01", 2, 4, 1000, 900, 20, 3}, BaseCase{21, 4, "V01", 2, 11, 0, 0, 0, 0},
        BaseCase{21, 4, "V01", 1, 0, 0, 0, 2000, 3}, BaseCase{21, 4, "V01", 2, 4, 1000, 1000, 0, 0},
        // type 14: 1, 2, 4 unless exactly 0, 11 outside 1e-5
        BaseCase{14, 4, "V01", 2, 4, 1000, 1000, 0, 0}, BaseCase{14, 4, "V01", 2, 1, 1e-6, 0, 2000 / 1e-6, 3},
        BaseCase{14, 4, "V01", 2, 11, 1e-6, 0, 0, 0}, BaseCase{14, 4, "V01", 2, 4, 1100, 1000, 20, 3},
        // type 25: any value type but 1 divides; only bases 1 and 2 above 1e-5
        BaseCase{25, 4, "V01", 2, 11, 100, 0, 0, 1}, BaseCase{25, 4, "V01", 3, 1, 1000, 0, 2, 1},
        BaseCase{25, 4, "V01", 2, 1, -1000, 0, 0, 1}, BaseCase{25, 4, "V01", 1, 0, 0, 0, 2000, 3},
        BaseCase{25, 4, "V01", 2, 2, 1e-5, 0, 0, 1}));

// Market values net within a product before products are compared: cu is 120000 - 20000 = 100000
// and rb is -150000. The wide scope returns the product of largest magnitude with its sign, not
// the sum of -50000.
TEST_F(RuleValueTest, SummedExposureAndMarginScopes) {
  AddPosition("cu2401", '0', 1, 100, 120000);
  AddPosition("cu2402", '1', 1, 100, 20000);
  AddPosition("rb2405", '1', 1, 100, 150000);
  EXPECT_DOUBLE_EQ(m_risk->GetProductExposureValue(AddRule(16, 2, "ALL", 1, 2)), -150000);
  EXPECT_DOUBLE_EQ(m_risk->GetProductExposureValue(AddRule(16, 2, "all", 1, 2, 1, 0, "2")), 0) << "options only";
  EXPECT_DOUBLE_EQ(m_risk->GetProductExposureValue(AddRule(16, 2, "cu", 1, 2)), 100000);
  RiskRule& minus = AddRule(16, 2, "all", 100000, 200000);
  // -150000 is past this limit but would not reach 200000 in magnitude, so level 3 shows that the
  // separate minus limit is used for summed rules too.
  minus.m_ForceCloseAmountMinus = -140000;
  m_risk->CheckSumRules(5, m_store.GetRiskPlan(5), &m_store, 1.0);
  EXPECT_EQ(ValueOf(minus)->level, 3);

  // Side 0 selects neither direction, which empties "all" and product scopes. An exchange code
  // still nets both sides, as the SHFE check below shows.
  for (const char* code : {"all", "cu"}) {
    EXPECT_DOUBLE_EQ(m_risk->GetScopeMargin(code, 0, true, false, true), 0) << code;
  }
  EXPECT_DOUBLE_EQ(m_risk->GetAccountMargin(0, true, false, true), 0) << "whole account, side 0";
  EXPECT_DOUBLE_EQ(m_risk->GetScopeMargin("SHFE", 0, true, false, true), 100) << "cu's larger side, as large as rb";
}

// One netting case: positions (instrument, direction, margin), a code, side,
// class flags and the bond-futures switch.
struct NettingCase {
  const char* name;
  std::vector<std::tuple<const char*, char, double>> positions;
  const char* code;
  // 1 counts long positions, 2 short ones, 3 both with netting where the exchange has it, and 0
  // neither.
  int side;
  bool futures;
  bool options;
  // When false, bond futures such as T2406 are left out of the margin.
  bool bonds;
  double expected;
};

TEST_F(RuleValueTest, NettedMarginOfAScope) {
  // Netting keeps the larger side: 30000 against 20000 gives 30000 on SHFE, INE and a CZCE pair,
  // but DCE adds up to 50000. Options depend on the code: 8000 against 5000 leaves the difference,
  // 3000, for "SHFE" and the larger side, 8000, for "all". Among products the largest wins, yet
  // futures and options of one underlying add: 30000 + 8000 = 38000.
  const NettingCase cases[] = {
      {"SHFE product, all", {{"cu2401", '0', 30000}, {"cu2402", '1', 20000}}, "all", 3, true, false, true, 30000},
      {"DCE, all: no netting", {{"m2405", '0', 30000}, {"m2405", '1', 20000}}, "all", 3, true, false, true, 50000},
      {"CZCE pair, all", {{"SR405", '0', 30000}, {"SR405", '1', 20000}}, "all", 3, true, false, true, 30000},
      {"CZCE pair, CZCE", {{"SR405", '0', 30000}, {"SR405", '1', 20000}}, "CZCE", 3, true, false, true, 30000},
      {"DCE, DCE", {{"m2405", '0', 30000}, {"m2405", '1', 20000}}, "DCE", 3, true, false, true, 50000},
      {"equal SHFE, all", {{"cu2401", '0', 20000}, {"cu2402", '1', 20000}}, "all", 3, true, false, true, 20000},
      {"equal SHFE, SHFE", {{"cu2401", '0', 20000}, {"cu2402", '1', 20000}}, "SHFE", 3, true, false, true, 20000},
      {"INE smaller side", {{"sc2406", '0', 30000}, {"sc2406", '1', 20000}}, "all", 3, true, false, true, 30000},
      {"INE equal sides", {{"sc2406", '0', 20000}, {"sc2406", '1', 20000}}, "all", 3, true, false, true, 20000},
      {"options, SHFE", {{"cu2401C70000", '0', 8000}, {"cu2401P70000", '1', 5000}}, "SHFE", 3, false, true, true, 3000},
      {"options, all", {{"cu2401C70000", '0', 8000}, {"cu2401P70000", '1', 5000}}, "all", 3, false, true, true, 8000},
      {"options, all, short", {{"cu2401C70000", '0', 8000}, {"cu2401P70000", '1', 5000}}, "all", 2, false, true, true,
       5000},
      {"largest product", {{"m2405", '0', 10000}, {"cu2401", '0', 40000}}, "all", 3, true, false, true, 40000},
      {"bonds off", {{"T2406", '0', 12000}, {"IF2406", '0', 9000}}, "all", 1, true, false, false, 9000},
      {"bonds on", {{"T2406", '0', 12000}, {"IF2406", '0', 9000}}, "all", 1, true, false, true, 12000},
      {"futures and options", {{"cu2401", '0', 30000}, {"cu2401C70000", '0', 8000}}, "all", 1, true, true, true, 38000},
      {"unknown instrument", {{"xx999", '0', 30000}, {"m2405", '0', 1000}}, "all", 1, true, false, true, 1000},
      {"side 0, exchange", {{"m2405", '0', 30000}, {"m2405", '1', 20000}}, "DCE", 0, true, false, true, 50000},
      {"side 0, all", {{"m2405", '0', 30000}}, "all", 0, true, false, true, 0},
  };
  for (const NettingCase& c : cases) {
    // A new account per case keeps positions from adding up across rows. The risk object points at
    // it only until the next row or the restore after the loop.
    VirtualAccount account(&m_instruments, m_log.get());
    for (const auto& [instrument, direction, margin] : c.positions) AddPosition(instrument, direction, 1, margin, 0, &account);
    m_risk->Account = &account;
    EXPECT_DOUBLE_EQ(m_risk->GetScopeMargin(c.code, c.side, c.futures, c.options, c.bonds), c.expected) << c.name;
  }
  m_risk->Account = m_account.get();
}

// Mode 2 compares the long and short sums of the product and needs a strict difference, so on a
// tie neither side is dropped. Mode 1 compares within the instrument and breaks the tie against
// the long side, so that exactly one side counts.
TEST_F(RuleValueTest, SmallerSideByProductLeavesEqualSumsAlone) {
  PositionInfo& longSide = AddPosition("sc2406", '0', 1, 20000);
  PositionInfo& shortSide = AddPosition("sc2406", '1', 1, 20000);
  EXPECT_FALSE(m_risk->IsSmallerSide(longSide, 2));
  EXPECT_FALSE(m_risk->IsSmallerSide(shortSide, 2));
  EXPECT_TRUE(m_risk->IsSmallerSide(longSide, 1)) << "by instrument the long side yields on equal margins";
  // One more unit makes the short side 20001 against 20000, which is enough to turn the long side
  // into the smaller one.
  PositionInfo& more = AddPosition("sc2406", '1', 1, 1);
  EXPECT_TRUE(m_risk->IsSmallerSide(longSide, 2));
  EXPECT_FALSE(m_risk->IsSmallerSide(more, 2));
  // An option is grouped under the product of its underlying future, not under its own option
  // product.
  EXPECT_EQ(m_risk->GetUnderlyingProduct(AddPosition("cu2401C70000", '0', 1, 1)), "cu");
}

TEST_F(RuleValueTest, TheWholeAccountMarginTakesTheReportedMarginOnlyForBothSidesWithTheSwitch) {
  AddPosition("cu2401", '0', 1, 3000);
  AddPosition("T2406", '0', 1, 5000);
  AddPosition("cu2401C70000", '0', 1, 800);
  // Differs from the positions' sum of 8800, so the result shows which source was used.
  m_account->margin = 9999;
  EXPECT_DOUBLE_EQ(m_risk->GetAccountMargin(3, true, true, true), 9999);
  // With the switch off, the figure is rebuilt from the positions and the 5000 of T2406 drops out.
  // Asking for one side or one class also falls back to the positions.
  EXPECT_DOUBLE_EQ(m_risk->GetAccountMargin(3, true, true, false), 3000 + 800);
  EXPECT_DOUBLE_EQ(m_risk->GetAccountMargin(1, true, false, true), 8000);
  EXPECT_DOUBLE_EQ(m_risk->GetAccountMargin(1, false, true, true), 800);
}

TEST_F(RuleValueTest, TheOvernightStepRunsOnlyInsideTheClosingWindows) {
  AddPosition("cu2401", '0', 1, 3000);
  AddPosition("T2406", '0', 1, 5000);
  AddPosition("cu2401C70000", '0', 1, 800);
  m_account->margin = 9999;
  const RiskRule& rule = AddRule(21, 4, "V01", 1e9, 2e9, 1, 0, "12");
  struct Case {
    const char* time;
    bool runs;
    const char* line;
  } cases[] = {{"15:20:00", false, ""},
               {"14:55:00", true, "<Debug> UpdateOvernightValue,Time:14:55:00"},
               {"01:00:00", true, "<Debug> UpdateOvernightValue,Time:1:00:00"}};
  for (const Case& c : cases) {
    SetTime(c.time);
    // Values persist between checks, so without this a value from an earlier time would look like
    // a run at this one.
    m_risk->RuleValues.clear();
    m_risk->CheckSumRules(5, m_store.GetRiskPlan(5), &m_store, 1.0);
    EXPECT_EQ(ValueOf(rule) != nullptr, c.runs) << c.time;
    if (c.runs) {
      EXPECT_EQ(LogCount(c.line), 1) << c.time;
    }
  }
  // Must come before the checks below, which enter the closing windows again. Two lines for three
  // times shows that 15:20:00 logged nothing.
  EXPECT_EQ(LogCount("UpdateOvernightValue"), 2);

  SetTime("14:55:00");
  m_risk->CheckSumRules(5, m_store.GetRiskPlan(5), &m_store, 1.0);
  EXPECT_DOUBLE_EQ(ValueOf(rule)->value, 3000 + 800) << "netted futures without bonds, plus options";
  // In this later window bond futures count again, and with both sides and both classes the
  // reported margin replaces the sum.
  SetTime("15:10:00");
  m_risk->CheckSumRules(5, m_store.GetRiskPlan(5), &m_store, 1.0);
  EXPECT_DOUBLE_EQ(ValueOf(rule)->value, 9999) << "the reported margin";
}

// 14:55:00 lies in the first custom window. The account holding just IF2406 gets no value there,
// while the one with cu2401 is evaluated under the same rule and time.
TEST_F(RuleValueTest, CustomWindowsSkipAnAccountOfOnlyCffexPositionsInTheShfxWindow) {
  VirtualAccount cffex(&m_instruments, m_log.get());
  AddPosition("IF2406", '0', 1, 1000, 0, &cffex);
  AddPosition("cu2401", '0', 1, 1000);
  const RiskRule& rule = AddRule(21, 4, "V01", 1e9, 2e9);
  SetTime("14:55:00");
  for (VirtualAccount* account : {&cffex, m_account.get()}) {
    m_risk->Account = account;
    m_risk->RuleValues.clear();
    m_risk->SetSessionTimes("14:50:00-15:00:00", "15:10:00-15:15:00", "00:50:00-02:30:00");
    m_risk->CheckSumRules(5, m_store.GetRiskPlan(5), &m_store, 1.0);
    EXPECT_EQ(ValueOf(rule) != nullptr, account != &cffex);
  }
  m_risk->Account = m_account.get();
  VirtualAccount empty(&m_instruments, m_log.get());
  m_risk->Account = &empty;
  EXPECT_TRUE(m_risk->IsAllCffex()) << "no positions counts as only CFFEX";
  m_risk->Account = m_account.get();
  EXPECT_FALSE(m_risk->IsAllCffex());
}

// The times stand one second apart around each bound, and both bounds belong to the period.
TEST_F(RuleValueTest, TheCffexOnlyFlagRunsFrom150500ToTheEndOfTheCffeWindow) {
  struct Case {
    const char* time;
    bool flag;
  } cases[] = {{"15:04:59", false}, {"15:05:00", true}, {"15:15:00", true}, {"15:15:01", false}};
  for (const Case& c : cases) {
    SetTime(c.time);
    EXPECT_EQ(m_risk->IsCffexOnly(), c.flag) << c.time;
  }
}

// Fractions are cut per position before netting: cu is 100 - 300, so 200, where the exact figures
// would give 199.3. The option's market value of 7 stays out of the exposure, but its margin
// counts as 40 in the margin total.
TEST_F(RuleValueTest, AbsoluteExposureSumsTheMagnitudesOfTheProductsAndLogsEach) {
  AddPosition("cu2401", '0', 1, 1000.7, 100.9);
  AddPosition("cu2402", '1', 1, 300.2, 300.2);
  AddPosition("rb2405", '1', 1, 50, 50);
  AddPosition("cu2401C70000", '0', 1, 40.5, 7);
  EXPECT_DOUBLE_EQ(m_risk->GetAbsExposureValue(), 200 + 50);
  EXPECT_DOUBLE_EQ(m_risk->GetAbsExposureMargin(), 700 + 50 + 40);
  // cu has several positions yet one line, so logging follows the product, and the margin call
  // adds no second line of this kind.
  EXPECT_EQ(LogCount("][GROUP][V01] Product[cu] MaketValue"), 1);
  EXPECT_EQ(LogCount("][GROUP][V01] Product[rb] MaketValue"), 1);
}

}  // namespace
