// The rule checks the product-group view runs on money pushes, position
// changes and per-instrument refreshes, and the product net margin totals.
#include <gtest/gtest.h>

#include "GroupChecksTestSupport.h"

namespace {

// The tests give a group accounts with set positions, add rules to a plan, call a check and read
// the rows and marks it left. A check finds the plan through the band that holds the unit net
// value, works out a figure from the positions or the pushed sums, and posts a row when the figure
// has moved from the rule's last value. Status 1 is a value within the limit, 2 one past it, and 0
// means there was no figure to judge. The tests count on Posted() and Marks() giving only what
// came since the last read.
class GroupViewChecks : public GroupChecksTest {
 protected:
  void SetUp() override {
    GroupChecksTest::SetUp();
    m_instruments.AddInstrument(MakeOption("m2409-C-3000", "m_o", "DCE", "m2409", '1', 3000));
  }
  // Long rb2410 (margin 600), short m2409 (margin 200), a short call (margin
  // 300); the account's margin 800.
  RealAccount& Holding() {
    RealAccount& a = Member();
    // The account's margin is set on its own: the three positions add up to 600 + 200 + 300 =
    // 1100, not 800. The type 25 amount cases get 1100, so they sum the positions.
    a.margin = 800;
    Hold(a, "rb2410", '0', 30, 600, 5000);
    Hold(a, "m2409", '1', 10, 200, 1000);
    Hold(a, "m2409-C-3000", '1', 3, 300, 90);
    return a;
  }
};

TEST_F(GroupViewChecks, AUnitNetValueOfZeroSkipsTheThreeWholeGroupChecksOnly) {
  Holding();
  AddRule(7, 33, "", 4, 1, 0);
  AddRule(7, 14, "", 4, 1, 0);
  AddRule(7, 19, "", 4, 1, 0);
  AddRule(7, 18, "", 4, 1, 0);
  // With a unit net value of 0 the next three calls post nothing, though each has its rule in plan
  // 7. UpdateSumExposureMargin has no such stop, so of the four rules just type 18 gives a row.
  m_group.m_dUnitNetValue = 0;
  m_group.CheckOptionPremiumRules();
  m_group.CheckPositionMarginRules();
  m_group.CheckAbsExposureValueRules();
  EXPECT_TRUE(Posted().empty());
  m_group.UpdateSumExposureMargin(1000);  // the band holding 0 gives its plan
  const auto rows = Posted();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].item->m_RiskRuleType, 18);
}

TEST_F(GroupViewChecks, PositionMarginRatiosSidesAndClasses) {
  Holding();
  m_group.m_dPreNetValue = 0.000005;
  struct Case {
    const char* name;
    int valTyp;
    int valCtr;
    const char* classes;
    double totalNetValue;
    double value;
    int status;
    const char* mark;
  };
  // The status tells two kinds of 0 apart. Code 3 or an empty class list gives a 0 that is judged
  // against the limit of 0.5 and gets status 1; a divisor of 0 or near 0, or an unknown code,
  // gives status 0 and no mark. The futures case is (600 + 200) / 1000 = 0.8, above 0.5.
  const Case cases[] = {
      {"code 3 has no amount: 0, normal", 2, 3, "1", 1000, 0, 1, "G1:31:1"},
      {"futures over the total net value", 2, 1, "1", 1000, 0.8, 2, "G1:31:2"},
      {"a total net value of 0", 2, 1, "1", 0, 0, 0, ""},
      {"a previous net value too small", 2, 11, "1", 1000, 0, 0, ""},
      {"an unknown code", 2, 7, "1", 1000, 0, 0, ""},
      {"options only", 1, 0, "2", 1000, 300, 2, "G1:31:2"},
      {"no classes", 1, 0, "", 1000, 0, 1, "G1:31:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rule of the case before would stay in plan 7 and could post a second row, so the plan is
    // dropped first.
    m_frame.store.DeleteRiskPlan(7);
    RiskRule& rule = AddRule(7, 14, "", 4, 0.5, 0, c.valTyp, c.valCtr);
    CopyText(rule.m_ClassArray, c.classes);
    // The direction belongs to the derived rule; a rule of another class would throw std::bad_cast
    // here. With 3 the long 600 and the short 200 both count.
    dynamic_cast<SumPositionMarginRule&>(rule).m_DirType = 3;
    m_group.m_dTotalNetValue = c.totalNetValue;
    m_group.CheckPositionMarginRules();
    const auto rows = Posted();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].item->m_CurrentValue, c.value);
    EXPECT_EQ(rows[0].item->m_RiskLevel, c.status);
    const std::vector<std::string> none;
    EXPECT_EQ(Marks(), *c.mark ? std::vector<std::string>{c.mark} : none);
  }
}

TEST_F(GroupViewChecks, OptionPremiumAndAbsoluteExposureValueWithoutALevelShowZero) {
  Holding();
  struct Case {
    const char* name;
    int type;
    int valTyp;
    int valCtr;
    double totalNetValue;
    double equity;
  };
  const Case cases[] = {
      {"a premium amount rule", 33, 1, 1, 1000, 1000},
      {"a premium ratio at total net value 0", 33, 2, 1, 0, 1000},
      {"a premium ratio of another code", 33, 2, 2, 1000, 1000},
      {"an absolute exposure ratio over a tiny equity", 19, 2, 2, 1000, 0.000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_frame.store.DeleteRiskPlan(7);
    // The limit of 0.000001 is so low that almost any computed amount would breach it, so a row
    // with 0 and status 0 shows that no figure was judged.
    AddRule(7, c.type, "", 4, 0.000001, 0, c.valTyp, c.valCtr);
    m_group.m_dTotalNetValue = c.totalNetValue;
    m_group.m_dDynamicEquity = c.equity;
    if (c.type == 33) {
      m_group.CheckOptionPremiumRules();
    } else {
      m_group.CheckAbsExposureValueRules();
    }
    const auto rows = Posted();
    ASSERT_EQ(rows.size(), 1u);  // the first run posts: the rule's value starts below 0
    EXPECT_EQ(rows[0].item->m_CurrentValue, 0);
    EXPECT_EQ(rows[0].item->m_RiskLevel, 0);
    EXPECT_TRUE(Marks().empty());  // status 0 neither raises nor clears
  }
  m_frame.store.DeleteRiskPlan(7);
  CopyText(AddRule(7, 19, "", 4, 1000, 0).m_ClassArray, "1");
  m_group.CheckAbsExposureValueRules();
  const auto rows = Posted();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_GT(rows[0].item->m_CurrentValue, 0);
  EXPECT_EQ(Marks(), std::vector<std::string>{"G1:36:2"});
}

TEST_F(GroupViewChecks, SummedExposureMarginRatios) {
  Holding();  // margins 600 long, 500 short: 100 apart
  // Negative divisors are not all treated alike: the equity of -50 gives 0, while the previous net
  // value of -100 is divided by, 100 / -100 = -1.
  m_group.m_dDynamicEquity = -50;
  m_group.m_dPreNetValue = -100;
  m_group.m_dInitialNetValue = 0.000001;
  struct Case {
    const char* name;
    int type;
    int valTyp;
    int valCtr;
    double value;
    int status;
  };
  // Code 1 divides by the pushed total: 100 / 800 = 0.125 for type 18 and 200 / 800 = 0.25 for
  // type 25. As an amount, type 25 leaves the pushed 200 aside and gives 1100. The -1 gets status
  // 2 against a limit of 0.5, so the size is compared, not the sign.
  const Case cases[] = {
      {"18: the pushed fund total net value", 18, 2, 1, 0.125, 1},
      {"18: a negative equity", 18, 2, 2, 0, 1},
      {"18: a tiny initial net value", 18, 2, 10, 0, 1},
      {"18: a negative previous net value", 18, 2, 11, -1, 2},
      {"18: an amount", 18, 1, 0, 100, 2},
      {"25: R6 over the pushed fund total net value", 25, 2, 1, 0.25, 1},
      {"25: a negative equity", 25, 2, 2, 0, 1},
      {"25: another code keeps the summed margins", 25, 2, 4, 1100, 2},
      {"25: an amount", 25, 1, 1, 1100, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_frame.store.DeleteRiskPlan(7);
    AddRule(7, c.type, "", 4, 0.5, 0, c.valTyp, c.valCtr);
    if (c.type == 18) {
      m_group.UpdateSumExposureMargin(800);
    } else {
      m_group.UpdateSumAbsExposureMargin(200, 800);
    }
    const auto rows = Posted();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].item->m_CurrentValue, c.value);
    EXPECT_EQ(rows[0].item->m_RiskLevel, c.status);
    EXPECT_EQ(Marks(), std::vector<std::string>{"G1:35:" + std::to_string(c.status)});
  }
  m_frame.store.DeleteRiskPlan(7);
  // Type 18 does not know code 4: it writes one error line and still posts a row, whereas the type
  // 25 case with code 4 falls back to the summed margins.
  AddRule(7, 18, "", 4, 3, 0, 2, 4);
  m_group.UpdateSumExposureMargin(800);
  EXPECT_EQ(Posted().size(), 1u);
  EXPECT_EQ(LogCount("<error> unknown mother [4]"), 1);
}

TEST_F(GroupViewChecks, SmallMovesOfTheSummedAndTheSingleExposureMargin) {
  Holding();
  struct Case {
    const char* name;
    int type;
    double value;  // what the check computes
    double moved;  // from the value last posted
    bool posted;
  };
  // The two checks have different smallest steps. Type 18 is quiet at 5e-7 and posts at 2e-6; type
  // 9 posts at 1e-7 itself and is quiet at 5e-8.
  const Case cases[] = {
      {"type 18, 5e-7", 18, 100, 0.0000005, false},
      {"type 18, 2e-6", 18, 100, 0.000002, true},
      {"type 9, 5e-7", 9, 600, 0.0000005, true},
      {"type 9, exactly 1e-7", 9, 0, 0.0000001, true},
      {"type 9, 5e-8", 9, 0, 0.00000005, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_frame.store.DeleteRiskPlan(7);
    RiskRule& rule = AddRule(7, c.type, c.value == 0 ? "rb2501" : (c.type == 9 ? "all" : ""), c.type == 9 ? 1 : 4,
                             1e9, 0);
    // The step of exactly 1e-7 is tried around 0, where the difference comes out exact; near 600
    // the subtraction would round and could land just under the step. The 0 comes from rb2501,
    // which is not held.
    group_rules::LastValueOf(rule) = c.value - c.moved;
    if (c.type == 18) {
      m_group.UpdateSumExposureMargin(800);
    } else {
      m_group.CheckExposureMarginRules(c.value == 0 ? "rb2501" : "rb2410");
    }
    EXPECT_EQ(Posted().size(), c.posted ? 1u : 0u);
  }
}

TEST_F(GroupViewChecks, PerInstrumentChecksTakeListedRulesThatCoverTheInstrument) {
  RealAccount& a = Member();
  Hold(a, "rb2410", '0', 3, 100, 300);
  Hold(a, "rb2501", '0', 7, 100, 700);
  AddRule(7, 1, "rb2501", 1, 5, 0);
  AddRule(7, 1, "all", 1, 5, 0);
  RiskRule& adverse = AddRule(8, 30, "rb2410", 1, 0.5, 100);
  adverse.m_AdverseState = 3;  // left by the quotes
  // The refresh is for rb2410, so the rule for rb2501 is passed over. The "all" rule takes the
  // largest volume in the group, the 7 of rb2501, not the refreshed 3 nor the sum 10, and 7 is
  // above its limit of 5.
  m_group.CheckPositionVolumeRules("rb2410");
  auto rows = Posted();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_STREQ(rows[0].item->m_Instrument, "all");
  EXPECT_EQ(rows[0].item->m_CurrentValue, 7);
  EXPECT_EQ(rows[0].item->m_RiskLevel, 2);
  EXPECT_EQ(Marks(), std::vector<std::string>{"G1:18:2"});

  m_group.CheckAdverseVolumeRules("rb2410");
  rows = Posted();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].item->m_RiskPlanId, 8);
  EXPECT_EQ(rows[0].item->m_CurrentValue, 3);
  EXPECT_EQ(rows[0].item->m_RiskLevel, 3);  // far below the limits, but the quotes' level stays
  EXPECT_EQ(Marks(), std::vector<std::string>{"G1:30:3"});

  m_group.CheckPositionVolumeRules("zz999");
  // With lists off no rule is taken: even the rb2501 rule, which has not posted yet, gives no row
  // for its own instrument.
  m_frame.planView.lists = false;
  m_group.CheckPositionVolumeRules("rb2501");
  EXPECT_TRUE(Posted().empty());
}

TEST_F(GroupViewChecks, EveryCheckWritesItsMissingPlanLine) {
  // Both bands name plans that are not in the store, 98 for [0, 2) and 99 for [-1, 0), so the band
  // is found and the look-up of its plan fails.
  m_frame.store.AddRiskPlanApplyInfo(BandRow('2', "", 40, 2, 0.0, 2.0, 98, 0), PlanDayType::Day);
  m_frame.store.AddRiskPlanApplyInfo(BandRow('2', "", 40, 2, -1.0, 0.0, 99, 0), PlanDayType::Day);
  m_group.m_nGroupId = 40;
  m_group.CheckOptionPremiumRules();
  m_group.CheckPositionMarginRules();
  m_group.CheckAbsExposureValueRules();
  m_group.UpdateSumExposureMargin(1);
  m_group.UpdateSumAbsExposureMargin(1, 1);
  m_group.CheckExposureMarginRules("rb2410");
  m_group.CheckAdverseVolumeRules("rb2410");
  m_group.CheckPositionVolumeRules("rb2410");
  m_group.UpdatePositionValue("rb2410");
  m_group.UpdateAdversePosValue("rb2410");
  m_group.UpdateExposureVolume("rb2410");
  // The counts add up to 11, one line for each of the 11 calls above. Two lines name plan 99, so
  // two of the calls looked in the band below 0. The texts are matched letter by letter.
  EXPECT_EQ(LogCount("<Error> cann't find risk plan info. [G1][98]"), 2);
  EXPECT_EQ(LogCount("<Error> cann't find risk paln info. [G1][98]"), 1);
  EXPECT_EQ(LogCount("<Error> UpdateSumExposureMargin cann't find risk plan info. [G1][98]"), 2);
  EXPECT_EQ(LogCount("<Warn> UpdateSumExposureMargin cann't find risk plan info. [G1][98]"), 3);
  EXPECT_EQ(LogCount("<Warn> UpdateSumExposureMargin cann't find risk plan info. [G1][99]"), 1);
  EXPECT_EQ(LogCount("<Warn> UpdateInstrumentPosValue cann't find risk plan info. [G1][98]"), 1);
  EXPECT_EQ(LogCount("<Warn> UpdateInstrumentPosValue cann't find risk plan info. [G1][99]"), 1);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(GroupViewChecks, InstrumentPositionValueRules) {
  RealAccount& a = Member();
  Hold(a, "rb2410", '0', 3, 100, 600);
  Hold(a, "rb2410", '1', 8, 100, 1600);  // both sides' values add up: 2200
  struct Case {
    const char* name;
    int type;
    int valTyp;
    int valCtr;
    double dis;
    double value;
    int status;
    const char* mark;
  };
  // The exposure is |3 - 8| = 5 against a limit of 4, and a rate of 0 makes it normal. An equity
  // of -5 gives 2200 / -5 = -440, whose size breaches the limit.
  const Case cases[] = {
      {"3 long and 8 short", 6, 1, 0, 1.0, 5, 2, "G1:23:2"},
      {"rate 0 is normal", 6, 1, 0, 0.0, 5, 1, "G1:23:1"},
      {"a negative initial net value gives 0", 2, 2, 10, 1.0, 0, 1, "G1:19:1"},
      {"a negative equity divides", 2, 2, 2, 1.0, -440, 2, "G1:19:2"},
      {"a tiny total net value leaves the value undivided", 2, 2, 1, 1.0, 2200, 2, "G1:19:2"},
      {"an adverse value keeps the quotes' level", 32, 2, 2, 1.0, -440, 3, "G1:32:3"},
  };
  m_group.m_dInitialNetValue = -5;
  m_group.m_dDynamicEquity = -5;
  m_group.m_dTotalNetValue = 0.00005;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bind(31, c.dis);
    const int plan = c.type == 32 ? 8 : 7;
    m_frame.store.DeleteRiskPlan(plan);
    RiskRule& rule = AddRule(plan, c.type, "rb2410", 1, 4, 0, c.valTyp, c.valCtr);
    // Each rule gets level 3, but just type 32 reports it; types 2 and 6 work out their own
    // status.
    rule.m_AdverseState = 3;
    if (c.type == 6) m_group.UpdateExposureVolume("rb2410");
    if (c.type == 2) m_group.UpdatePositionValue("rb2410");
    if (c.type == 32) m_group.UpdateAdversePosValue("rb2410");
    const auto rows = Posted();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].item->m_CurrentValue, c.value);
    EXPECT_EQ(rows[0].item->m_RiskLevel, c.status);
    EXPECT_EQ(Marks(), std::vector<std::string>{c.mark});
  }
}

TEST_F(GroupViewChecks, ProductNetMarginTotals) {
  RealAccount& a = Member();
  Hold(a, "rb2410", '0', 1, 100);
  Hold(a, "m2409", '1', 1, 40);
  Hold(a, "IF2409", '0', 1, 50);
  RealAccount& b = Member();
  Hold(b, "IF2409", '1', 1, 50);
  Hold(b, "T2409", '0', 1, 70);
  // Both totals start at 1, so a call that added to them instead of setting them would end at 101
  // and -39.
  double positive = 1;
  double negative = 1;
  // Margins are netted per product across the accounts, then their sizes are added: rb 100, m -40
  // and IF 50 - 50 = 0 give 140. The 70 of T is left out with false and counted with true, which
  // makes 210.
  EXPECT_DOUBLE_EQ(m_group.SumProductNetMargins(positive, negative, false), 140);
  EXPECT_DOUBLE_EQ(positive, 100);
  EXPECT_DOUBLE_EQ(negative, -40);
  EXPECT_DOUBLE_EQ(m_group.SumProductNetMargins(positive, negative, true), 210);
  EXPECT_EQ(LogCount("<Debug>[0x0000001f][GROUP][G1] Product[IF] MaketValue[0.000000]"), 2);
}

}  // namespace
