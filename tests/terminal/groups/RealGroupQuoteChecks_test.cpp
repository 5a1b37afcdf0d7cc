// The rule checks a product group runs on each quote: the entry point, the
// single-instrument rules and the summed day and overnight rules.
#include <gtest/gtest.h>

#include "GroupChecksTestSupport.h"

namespace {

// Runs the checks of a product group quote by quote and compares the posted rows, the levels and
// the marks set on the product rows. CheckSingleRules covers rules on one instrument,
// CheckSummedRules covers the day and overnight sums, and CheckRiskPlan chains them with the
// fluctuation rules over plans 7 and 8. A rule keeps its last value between calls, and an
// unchanged value is not posted again, so the tests delete and recreate plan 7 between cases.
// Posted() and Marks() hand over what has gathered since their last call.
class GroupQuoteChecks : public GroupChecksTest {
 protected:
  // A member holding 10 long rb2410 (margin 1000, value 50000, open interest
  // 1000) with a trade of the instrument; the group's equity 10000.
  RealAccount& Holding() {
    RealAccount& a = Member();
    PositionInfo* p = Hold(a, "rb2410", '0', 10, 1000, 50000);
    p->MarketOpenInterest = 1000;
    Trade(a, "rb2410", 2, 5000);
    m_group.m_dDynamicEquity = 10000;
    return a;
  }
};

// A mark reads group, row kind and level. The row kind is the rule type plus 17, so type 3 marks
// 20 and type 8 marks 25; type 31 is the exception and marks 31.
TEST_F(GroupQuoteChecks, SingleKindsPostTheirValueAndMarkTheirProductRowKind) {
  struct Case {
    int type;
    const char* mark;
    int denominator;  // carried by the line
  };
  const Case cases[] = {
      {3, "G1:20:2", 0}, {4, "G1:21:2", 0}, {5, "G1:22:2", 5}, {31, "G1:31:3", 5}, {8, "G1:25:2", 5}, {7, "G1:24:2", 5},
  };
  Holding();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    m_frame.store.DeleteRiskPlan(7);
    // The tiny limit of 0.000001 is reached by any real value, which gives level 2 in the marks of
    // the ordinary kinds.
    RiskRule& rule = AddRule(7, c.type, "rb2410", 1, 0.000001, 0, 1, 5);
    // The mark of type 31 ends in 3 because it takes this stored level instead of one from the
    // single check.
    rule.m_AdverseState = 3;  // what the price fluctuation check left on the adverse rule
    // The cast is null for every other rule kind, so only a market share rule gets its direction
    // set, to the value that counts both long and short.
    if (auto* share = dynamic_cast<MarketVolumeRule*>(&rule)) share->m_DirType = 3;
    m_group.CheckSingleRules(Plan(7), "rb2410", "rb", 1.0);
    const auto rows = Posted();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_GT(rows[0].item->m_CurrentValue, 0);
    EXPECT_EQ(rows[0].item->m_MotherType, c.denominator);
    EXPECT_EQ(Marks(), std::vector<std::string>{c.mark});
    EXPECT_DOUBLE_EQ(group_rules::LastValueOf(rule), rows[0].item->m_CurrentValue);
    m_group.CheckSingleRules(Plan(7), "rb2410", "rb", 1.0);  // the same quote again
    EXPECT_TRUE(Posted().empty());
    EXPECT_TRUE(Marks().empty());
    m_group.CheckSingleRules(Plan(7), "rb2501", "rb", 1.0);  // outside the rule's object
    EXPECT_TRUE(Posted().empty());
  }
}

// The book is short, so exposure is negative: -50000 by value and -50000 / 10000 = -5 as a ratio.
// The value is tested against the negative limit of -100, but the ratio by its size, so 5 passes a
// limit of 1 and stays under 10 even though -5 lies beyond -0.1. The traded value is 2 x 5000 x 10
// = 100000.
TEST_F(GroupQuoteChecks, SingleRuleRatiosEquitySkipsAndSignedLevels) {
  RealAccount& a = Member();
  Hold(a, "rb2410", '1', 10, 1000, 50000);
  Trade(a, "rb2410", 2, 5000);
  struct Case {
    const char* name;
    int type;
    int valTyp;
    double equity;
    double warning;
    double warningMinus;
    size_t rows;
    double value;
    int level;
  };
  const Case cases[] = {
      {"traded value ratio, total net value 0: undivided", 3, 2, 10000, 1e12, 0, 1, 100000, 1},
      {"position margin at equity 0: skipped", 5, 1, 0, 1, 0, 0, 0, 0},
      {"adverse margin at negative equity: skipped", 31, 1, -5, 1, 0, 0, 0, 0},
      {"negative exposure value reaches the negative limits", 8, 1, 10000, 1e12, -100, 1, -50000, 2},
      {"its ratio takes the absolute value and the positive limits", 7, 1, 10000, 1, -0.1, 1, -5, 2},
      {"its ratio under the positive limits", 7, 1, 10000, 10, -0.1, 1, -5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_frame.store.DeleteRiskPlan(7);
    RiskRule& rule = AddRule(7, c.type, "rb2410", 1, c.warning, 0, c.valTyp, 1);
    rule.m_WarningAmountMinus = c.warningMinus;
    m_group.m_dTotalNetValue = 0;
    m_group.m_dDynamicEquity = c.equity;
    m_group.CheckSingleRules(Plan(7), "rb2410", "rb", 1.0);
    const auto rows = Posted();
    ASSERT_EQ(rows.size(), c.rows);
    // Skipped rules post nothing at all, so there is no first row to read.
    if (c.rows == 0) continue;
    EXPECT_NEAR(rows[0].item->m_CurrentValue, c.value, 1e-6);
    EXPECT_EQ(rows[0].item->m_RiskLevel, c.level);
  }
}

// The posted value is the raw sum, and the rate only enters the level: 120 contracts at rate 1
// pass the limit of 100, while at rate 0 the level stays 1. The loss kind takes commission minus
// profit, 10 - 100 = -90, so a profit cannot reach a positive limit.
TEST_F(GroupQuoteChecks, SummedDayKindsValuesAndLevels) {
  RealAccount& a = Member();
  Hold(a, "rb2410", '0', 120, 1000, 50000);
  a.commission = 10;
  a.closeProfit = 100;  // a day profit
  struct Case {
    const char* name;
    int type;
    int objType;
    int valTyp;
    int valCtr;
    double dis;
    double value;
    // Status 0 means that no value was computed. Such a rule still posts its row with 0 but marks
    // no product row, whereas a computed 0 has level 1 and does mark.
    int status;
    const char* mark;  // "" for none
  };
  const Case cases[] = {
      {"120 contracts, rate 1", 10, 4, 1, 0, 1.0, 120, 2, "G1:27:2"},
      {"120 contracts, rate 0", 10, 4, 1, 0, 0.0, 120, 1, "G1:27:1"},
      {"a volume rule on one instrument computes none", 10, 1, 1, 0, 1.0, 0, 0, ""},
      {"a value ratio at total net value 0", 11, 4, 2, 1, 1.0, 0, 0, ""},
      {"a value rule on one instrument: the level of 0", 11, 1, 1, 0, 1.0, 0, 1, "G1:28:1"},
      {"a day profit is normal", 20, 4, 1, 0, 1.0, -90, 1, "G1:37:1"},
      {"exposure volume of the whole group", 15, 4, 1, 0, 1.0, 120, 2, "G1:32:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_frame.store.DeleteRiskPlan(7);
    AddRule(7, c.type, c.objType == 4 ? "" : "rb2410", c.objType, 100, 0, c.valTyp, c.valCtr);
    m_group.m_dTotalNetValue = 0;
    m_group.CheckSummedRules(Plan(7), "rb2410", c.dis);
    const auto rows = Posted();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].item->m_CurrentValue, c.value);
    EXPECT_EQ(rows[0].item->m_RiskLevel, c.status);
    const std::vector<std::string> none;
    EXPECT_EQ(Marks(), *c.mark ? std::vector<std::string>{c.mark} : none);
    // Summed rules do not depend on the quoted instrument, so a quote of m2409 evaluates them
    // again; the stored value is what keeps the row from being posted twice.
    m_group.CheckSummedRules(Plan(7), "m2409", c.dis);  // another instrument, nothing changed
    EXPECT_TRUE(Posted().empty());
  }
}

// The book always holds a bond future worth 100 beside one other position, so the value shows both
// the window and the filter: 50 while bond futures are left out, 50 + 100 = 150 once they count.
// At 01:00 the rules run even with an empty night text.
TEST_F(GroupQuoteChecks, OvernightKindsRunOnlyInsideTheCloseWindows) {
  struct Case {
    const char* time;
    bool cffexOnly;
    const char* night;  // [TIME] Night
    bool evaluated;
    double value;  // overnight market value of the whole group
  };
  const Case cases[] = {
      {"14:49:59", false, "", false, 0},
      {"14:55:00", true, "", true, 40},    // the CFFE window alone holds it
      {"14:55:00", false, "", true, 50},   // both day windows
      {"15:00:00", false, "", true, 50},   // bond futures left out
      {"15:10:00", false, "", true, 150},  // after the close: bond futures in
      {"15:16:00", false, "", false, 0},
      {"01:00:00", false, "", true, 50},
      {"02:45:00", false, "", false, 0},
      {"22:00:00", false, "21:00:00-02:30:00", true, 50},  // a window over midnight
      {"02:00:00", false, "21:00:00-02:30:00", true, 50},
      {"20:30:00", false, "21:00:00-02:30:00", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.time) + " " + c.night);
    m_accounts.clear();
    m_group.m_vecMembers.clear();
    // Init is called again for each case because the night window is passed in there.
    m_group.Init(m_log.get(), &m_frame, "", "", c.night);
    RealAccount& a = Member();
    if (c.cffexOnly) {
      Hold(a, "IF2409", '0', 1, 10, 40);
    } else {
      Hold(a, "rb2410", '0', 1, 10, 50);
    }
    Hold(a, "T2409", '0', 1, 10, 100);
    m_frame.store.DeleteRiskPlan(7);
    AddRule(7, 22, "", 4, 1e9, 0);
    SetServerTime(c.time);
    // The log grows over the cases, so each case compares the count with the one taken just before
    // its call.
    const int logged = LogCount("<Debug> UpdateOvernightValue,Time:");
    m_group.CheckSummedRules(Plan(7), "rb2410", 1.0);
    const auto rows = Posted();
    EXPECT_EQ(LogCount("<Debug> UpdateOvernightValue,Time:") - logged, c.evaluated ? 1 : 0);
    ASSERT_EQ(rows.size(), c.evaluated ? 1u : 0u);
    if (c.evaluated) {
      EXPECT_DOUBLE_EQ(rows[0].item->m_CurrentValue, c.value);
      EXPECT_EQ(Marks(), std::vector<std::string>{"G1:39:1"});
    }
  }
  // The hour is logged without a leading zero, so 01:00:00 appears as 1:00:00.
  EXPECT_EQ(LogCount("<Debug> UpdateOvernightValue,Time:1:00:00"), 1);
}

// The book is 30 long with margin 600 and value 5000, and 10 short with margin 200 and value 1000.
// Total margin over total net value is 800 / 1000 = 0.8, and net value over equity is 4000 / -50 =
// -80, which still reaches level 2. Absolute exposure margin adds the sides, 600 + 200 = 800, and
// refuses a negative divisor with 0.
TEST_F(GroupQuoteChecks, OvernightRatiosAndPostingWithoutTheWindow) {
  SetServerTime("15:00:00");
  RealAccount& a = Member();
  Hold(a, "rb2410", '0', 30, 600, 5000);
  Hold(a, "m2409", '1', 10, 200, 1000);
  m_group.m_dDynamicEquity = -50;
  m_group.m_dTotalNetValue = 1000;
  struct Case {
    const char* name;
    int type;
    int objType;
    int valTyp;
    int valCtr;
    double value;
    int status;
  };
  const Case cases[] = {
      {"margin over the total net value", 21, 4, 2, 1, 0.8, 1},
      {"market value of a product: none", 22, 2, 1, 0, 0, 1},
      {"exposure value over a negative equity", 23, 4, 2, 2, 4000.0 / -50, 2},
      {"exposure margin by an unlisted code", 24, 4, 2, 4, 0, 0},
      {"absolute exposure margin over a negative equity", 26, 4, 2, 2, 0, 1},
      {"absolute exposure margin undivided by code 11", 26, 4, 2, 11, 800, 2},
      {"overnight volume of one instrument computes none", 29, 1, 1, 0, 0, 0},
      {"overnight volume of the group", 29, 4, 1, 0, 40, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_frame.store.DeleteRiskPlan(7);
    RiskRule& rule = AddRule(7, c.type, c.objType == 4 ? "" : "rb", c.objType, 50, 0, c.valTyp, c.valCtr);
    CopyText(rule.m_ClassArray, "1");
    m_group.CheckSummedRules(Plan(7), "rb2410", 1.0);
    const auto rows = Posted();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].item->m_CurrentValue, c.value);
    EXPECT_EQ(rows[0].item->m_RiskLevel, c.status);
  }

  // Kinds 21 to 24 post without testing the window: the failed post is logged.
  m_frame.store.DeleteRiskPlan(7);
  AddRule(7, 22, "", 4, 50, 0);
  AddRule(7, 29, "", 4, 50, 0);
  // The window meant here is the plan view that receives the rows, not the time window before the
  // close. Of the two rules only one logs a failed post, yet both still set their marks.
  m_frame.planView.registered = false;
  // Drops the marks gathered by the cases above, so that the count of 2 below belongs to the next
  // call.
  Marks();
  const int failed = LogCount("Msg fail [0x");
  m_group.CheckSummedRules(Plan(7), "rb2410", 1.0);
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(LogCount("Msg fail [0x") - failed, 1);
  EXPECT_EQ(Marks().size(), 2u);
}

// Plan 7 is checked before plan 8, and within plan 8 the single rules come before the fluctuation
// rules, so type 3 is posted ahead of type 30 although it was added later.
TEST_F(GroupQuoteChecks, CheckRiskPlanRunsBothPlansWithTheRecordsDivisor) {
  RealAccount& a = Member();
  Hold(a, "rb2410", '0', 120, 1000, 50000);
  AddRule(7, 10, "", 4, 100, 0);                 // plan A: summed volume
  AddRule(8, 30, "rb2410", 1, 0.5, 100);         // plan B: adverse volume
  AddRule(8, 3, "rb2410", 1, 1e12, 0);           // plan B: single traded value
  const DepthMarketData quote = Quote("rb2410", 100, 103, 97, 97);

  // A unit net value this close to zero stops the evaluation, yet the call still returns true.
  m_group.m_dUnitNetValue = 0.000001;
  EXPECT_TRUE(m_group.CheckRiskPlan("rb2410", "rb", "10:00:00", quote));
  EXPECT_TRUE(m_group.CheckRiskPlan("rb2410", "rb", "19:30:00", quote));  // no record
  EXPECT_TRUE(Posted().empty());

  m_group.m_dUnitNetValue = 1.0;
  EXPECT_TRUE(m_group.CheckRiskPlan("rb2410", "rb", "10:00:00", quote));
  auto rows = Posted();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].item->m_RiskRuleType, 10);
  EXPECT_EQ(rows[0].item->m_RiskLevel, 2);
  EXPECT_EQ(rows[1].item->m_RiskRuleType, 3);
  EXPECT_EQ(rows[2].item->m_RiskRuleType, 30);
  EXPECT_EQ(rows[2].item->m_RiskLevel, 2);

  // A second group on the same plan divides by its own record's Dis.
  RealGroup other;
  other.Init(m_log.get(), &m_frame, "", "", "");
  other.m_strGroupName = "G2";
  other.m_nGroupId = 32;
  other.m_dUnitNetValue = 1.0;
  // The account is allocated on its own, so the reference stays valid when m_accounts grows.
  RealAccount& b = *m_accounts.emplace_back(std::make_unique<RealAccount>(&m_instruments));
  b.accountId = "B1";
  other.m_vecMembers.push_back(&b);
  Hold(b, "rb2410", '0', 130, 1000, 50000);
  // The divisor belongs to the pairing of group and plan: G2 posts its raw 130 but is judged by
  // 130 / 2 = 65, while G1 was judged by its full 120.
  Bind(32, 2.0);
  EXPECT_TRUE(other.CheckRiskPlan("rb2410", "rb", "10:00:00", quote));
  rows = Posted();
  ASSERT_FALSE(rows.empty());
  EXPECT_STREQ(rows[0].item->m_GroupName, "G2");
  EXPECT_EQ(rows[0].item->m_CurrentValue, 130);
  EXPECT_EQ(rows[0].item->m_RiskLevel, 1);  // 130 / 2 stays below 100

  // Plan 8 still exists, but without plan 7 the call reports false.
  m_frame.store.DeleteRiskPlan(7);
  EXPECT_FALSE(m_group.CheckRiskPlan("rb2410", "rb", "10:00:00", quote));
}

// The flag belongs to the rule kind, not to a single rule, and the first post uses it up. Of the
// two unchanged type 5 rules the second therefore stays silent.
TEST_F(GroupQuoteChecks, ARepostFlagPostsTheFirstUnchangedLineOnly) {
  Holding();
  AddRule(7, 5, "rb2410", 1, 1e12, 0);
  AddRule(7, 5, "all", 1, 1e12, 0);
  m_group.CheckSingleRules(Plan(7), "rb2410", "rb", 1.0);
  EXPECT_EQ(Posted().size(), 2u);
  const int flag = RiskPlan::RepostFlagIndex(5);
  Plan(7).m_RepostFlags[flag] = 1;
  m_group.CheckSingleRules(Plan(7), "rb2410", "rb", 1.0);
  const auto rows = Posted();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_STREQ(rows[0].item->m_Instrument, "rb2410");
  EXPECT_EQ(Plan(7).m_RepostFlags[flag], 0);
}

}  // namespace
