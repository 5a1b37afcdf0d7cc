// The adverse-fluctuation rules of a product group on quotes, and the
// product sums they compare with their limits.
#include <gtest/gtest.h>

#include <cmath>

#include "GroupChecksTestSupport.h"

namespace {

using group_rules::DownFluctuationOf;
using group_rules::UpFluctuationOf;

// Feeds hand-made quotes to CountFluctuateValue and checks both the rows it posts and the state it
// leaves in the rule. Hold() fills the members' books and AddRule() puts rules into plan 8; the
// call then measures the price move as a share of the band between the pre-settlement price and a
// price limit, and compares the held amount with a second limit. Posted() hands over the rows
// added since its last call, so a scenario collects its rows before the next quote. The last two
// tests call the volume and product sums directly, without a quote.
class GroupFluctuation : public GroupChecksTest {};

// The fall is (pre - last) / (pre - lower): from 128 to 96 over a band of 64 it is 0.5, and at
// 95.99 it is 32.01 / 64 = 0.50015625. Level 2 needs both the move and the held quantity strictly
// above their limits, so equality on either side keeps level 1.
TEST_F(GroupFluctuation, MovesAndLimitsAtAndAroundTheirThresholds) {
  struct Case {
    const char* name;
    double pre, upper, lower, last;
    int longVolume;
    double forceClose;
    // Passing both limits posts one row, while a move that stays within either limit posts two.
    size_t rows;        // posted
    double longValue;   // of the first row
    double shortValue;  // of the first row
    int status;         // of the first row
    int level;          // of the rule afterwards
  };
  const Case cases[] = {
      {"fall 1.0, quantity equal to the limit", 100, 103, 97, 97, 5, 5, 2, 1.0, 0, 1, 1},
      {"fall 1.0, quantity above the limit", 100, 103, 97, 97, 6, 5, 1, 1.0, 0, 2, 2},
      {"fall equal to the threshold", 128, 192, 64, 96, 6, 5, 2, 0.5, 0, 1, 1},
      {"fall just above the threshold", 128, 192, 64, 95.99, 6, 5, 1, 0.50015625, 0, 2, 2},
      {"rise: the long side holds nothing against it", 100, 103, 97, 103, 6, 5, 2, 0, 1.0, 1, 1},
      {"unchanged price: nothing moved", 100, 103, 97, 100, 6, 5, 0, 0, 0, 0, 1},
      {"equal limits: no band", 100, 100, 100, 97, 6, 5, 0, 0, 0, 0, 1},
      {"no limits at all", 100, 0, 0, 90, 6, 5, 0, 0, 0, 0, 1},
      {"pre-settlement price too small", 0.0001, 103, 97, 90, 6, 5, 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A rule remembers its recorded move and its level, so each case gets a new one; with a shared
    // rule the fall of 1.0 from the first cases would still be on record when the fall of 0.5
    // arrives.
    m_frame.store.DeleteRiskPlan(8);
    RiskRule& rule = AddRule(8, 30, "rb2410", 1, 0.5, c.forceClose);
    // The group holds plain pointers to accounts that m_accounts owns, so both lists are emptied
    // together; a pointer left in m_vecMembers would dangle.
    m_accounts.clear();
    m_group.m_vecMembers.clear();
    RealAccount& a = Member();
    Hold(a, "rb2410", '0', c.longVolume, 100);
    Hold(a, "rb2410", '1', 1, 100);
    m_group.CountFluctuateValue(Plan(8), "rb2410", "rb", Quote("rb2410", c.pre, c.upper, c.lower, c.last));
    const auto rows = Posted();
    // A fatal check, because the lines below index into rows and a missing row would be read out
    // of bounds.
    ASSERT_EQ(rows.size(), c.rows);
    if (c.rows > 0) {
      EXPECT_NEAR(rows[0].item->m_LongAdverseValue, c.longValue, 1e-9);
      EXPECT_NEAR(rows[0].item->m_ShortAdverseValue, c.shortValue, 1e-9);
      EXPECT_EQ(rows[0].item->m_RiskLevel, c.status);
      EXPECT_EQ(rows[0].item->m_RiskRuleType, 30);
      EXPECT_STREQ(rows[0].item->m_Instrument, "rb2410");
    }
    if (c.rows == 2) EXPECT_EQ(rows[1].item->m_RiskLevel, 1);
    EXPECT_EQ(rule.m_AdverseState, c.level);
    // The cases without rows expect 0 here, so a quote with no usable band must also leave no fall
    // in the rule.
    EXPECT_NEAR(DownFluctuationOf(rule), c.longValue, 1e-9);
    EXPECT_TRUE(Marks().empty());  // the adverse rules mark through their other checks
  }
}

TEST_F(GroupFluctuation, AnAllRuleKeepsTheLargerFallUntilItsHolderReportsAndARepeatedQuotePostsNothing) {
  // The threshold of 10 is far above any fall in the steps, so no step passes the limits and the
  // record alone decides what is posted.
  RiskRule& rule = AddRule(8, 30, "all", 1, 10, 1000);
  RealAccount& a = Member();
  Hold(a, "rb2410", '0', 2, 100);
  Hold(a, "rb2501", '0', 2, 100);
  struct Step {
    const char* instrument;
    double last;
    size_t rows;
    double shown;  // the long value of the first row
  };
  // With a band of 3 the falls are 3 / 3 = 1.0, 1.5 / 3 = 0.5 and 0.9 / 3 = 0.3. After the fourth
  // step the record is 0.3, although rb2501 last reported 0.5: a holder's own new value replaces
  // the record even when it is smaller.
  const Step steps[] = {
      {"rb2410", 97, 2, 1.0},     // fall 1.0 is the record
      {"rb2501", 98.5, 2, 1.0},   // fall 0.5 is smaller: the record stays
      {"rb2501", 98.5, 2, 1.0},   // the stored record differs from 0.5, so it posts again
      {"rb2410", 99.1, 2, 0.3},   // the holder replaces its own record
      {"rb2410", 99.1, 0, 0},     // nothing moved
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.instrument) + " " + std::to_string(s.last));
    m_group.CountFluctuateValue(Plan(8), s.instrument, "rb", Quote(s.instrument, 100, 103, 97, s.last));
    const auto rows = Posted();
    ASSERT_EQ(rows.size(), s.rows);
    if (s.rows > 0) EXPECT_NEAR(rows[0].item->m_LongAdverseValue, s.shown, 1e-9);
  }
  EXPECT_STREQ(rule.m_MaxObj, "rb2410");
}

TEST_F(GroupFluctuation, OnlyAGroupHoldingNothingClearsTheRule) {
  // The held margin of 160 is above the limit of 150, and the closing argument 2 turns the passed
  // level from 2 into 3.
  RiskRule& rule = AddRule(8, 31, "rb2410", 1, 0.5, 150, 2);  // force close on passing
  RealAccount& a = Member();
  Hold(a, "rb2410", '0', 2, 160);
  Member();                                 // the last member holds nothing
  m_group.CountFluctuateValue(Plan(8), "rb2410", "rb", Quote("rb2410", 100, 103, 97, 97));
  auto rows = Posted();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].item->m_RiskLevel, 3);
  EXPECT_EQ(rule.m_AdverseState, 3);

  // The quote is the same as before, but with no holdings left the rule returns to level 1 and a
  // fall of 0, and the cleared state is posted as a row of its own.
  m_accounts.clear();
  m_group.m_vecMembers.clear();
  Member();
  m_group.CountFluctuateValue(Plan(8), "rb2410", "rb", Quote("rb2410", 100, 103, 97, 97));
  rows = Posted();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].item->m_RiskLevel, 1);
  EXPECT_EQ(rows[0].item->m_LongAdverseValue, 0);
  EXPECT_EQ(rule.m_AdverseState, 1);
  EXPECT_EQ(DownFluctuationOf(rule), 0);
}

TEST_F(GroupFluctuation, PassingBothLimitsEndsTheWholeCallForTheQuote) {
  // The holding would pass each of the three rules by itself: 5 contracts and a value of 5000
  // against limits of 1. A single row therefore shows that the first passed rule stops the others.
  AddRule(8, 30, "rb2410", 1, 0.5, 1);
  AddRule(8, 30, "all", 1, 0.5, 1);
  AddRule(8, 32, "rb2410", 1, 0.5, 1);
  RealAccount& a = Member();
  Hold(a, "rb2410", '0', 5, 100, 5000);
  m_group.CountFluctuateValue(Plan(8), "rb2410", "rb", Quote("rb2410", 100, 103, 97, 97));
  const auto rows = Posted();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].item->m_RiskLevel, 2);
  EXPECT_STREQ(rows[0].item->m_Instrument, "rb2410");
  EXPECT_EQ(rows[0].item->m_RiskRuleType, 30);
}

TEST_F(GroupFluctuation, RulesOutsideTheQuoteOrUnlistedAreNotEvaluated) {
  AddRule(8, 30, "rb", 2, 0.5, 1);     // a product id is no object of these rules
  AddRule(8, 30, "shfe", 1, 0.5, 1);   // an exchange, but not the quote's spelling
  AddRule(8, 30, "DCE", 1, 0.5, 1);    // another exchange
  AddRule(8, 30, "rb2501", 1, 0.5, 1); // another instrument
  RealAccount& a = Member();
  Hold(a, "rb2410", '0', 5, 100);
  m_group.CountFluctuateValue(Plan(8), "rb2410", "rb", Quote("rb2410", 100, 103, 97, 97));
  EXPECT_TRUE(Posted().empty());

  AddRule(8, 30, "SHFE", 1, 0.5, 1);
  // Both calls use the same quote, so the listing in the plan view alone decides whether the rule
  // is evaluated.
  m_frame.planView.unlisted.insert("SHFE");
  m_group.CountFluctuateValue(Plan(8), "rb2410", "rb", Quote("rb2410", 100, 103, 97, 97));
  EXPECT_TRUE(Posted().empty());
  m_frame.planView.unlisted.clear();
  m_group.CountFluctuateValue(Plan(8), "rb2410", "rb", Quote("rb2410", 100, 103, 97, 97));
  EXPECT_EQ(Posted().size(), 1u);

  m_group.CountFluctuateValue(Plan(8), "zz999", "zz", Quote("zz999", 100, 103, 97, 97));
  EXPECT_EQ(LogCount("<Error> CountFluctuateValue. no find instrument[zz999]"), 1);
}

// For "all", a side returns -1 unless the quoted instrument is held on it; otherwise it sums the
// whole side, here 3 + 4 + 2 = 9 long. An exchange or instrument text sums its own holdings
// whatever was quoted, and gives 0 when there are none.
TEST_F(GroupFluctuation, RuleVolumesOfTheObjectText) {
  RealAccount& a = Member();
  Hold(a, "rb2410", '0', 3, 100);
  Hold(a, "m2409", '0', 4, 100);
  Hold(a, "rb2501", '1', 7, 100);
  RealAccount& b = Member();
  Hold(b, "rb2410", '0', 2, 100);
  struct Case {
    const char* text;
    const char* quoted;
    int64_t longVolume;
    int64_t shortVolume;
  };
  const Case cases[] = {
      {"all", "rb2410", 9, -1},  // shorts held, none of the quoted instrument
      {"all", "rb2501", -1, 7},
      {"all", "IF2409", -1, -1},
      {"SHFE", "rb2410", 5, 7},
      {"DCE", "rb2410", 4, 0},
      {"rb2410", "rb2410", 5, 0},
      {"rb", "rb2410", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + "/" + c.quoted);
    EXPECT_EQ(m_group.CountRuleLongVolume(c.text, c.quoted), c.longVolume);
    EXPECT_EQ(m_group.CountRuleShortVolume(c.text, c.quoted), c.shortVolume);
  }
  // One holding with an unknown instrument voids the sum: the result is 0, not the 5 long rb2410
  // already counted above.
  Hold(b, "zz999", '0', 1, 1);
  EXPECT_EQ(m_group.CountRuleLongVolume("SHFE", "rb2410"), 0);
  EXPECT_EQ(LogCount("<Error> CountFluctuateValue. no find instrument[zz999]"), 1);
}

// Each addition drops the fraction before the next one: 1500000000.6 becomes 1500000000, and
// adding 1500000000.6 again gives 3000000000, where a single cut at the end would give 3000000001.
// The volume of 4000000000 and the value of 4294967296 do not fit in 32 bits.
TEST_F(GroupFluctuation, ProductSumsAddIn64BitsAndCutEachStep) {
  RealAccount& a = Member();
  Hold(a, "rb2410", '0', 2000000000, 1500000000.6, 2147483648.0);
  Hold(a, "rb2410", '1', 1, 0.6, 0.6);
  RealAccount& b = Member();
  Hold(b, "rb2501", '0', 2000000000, 1500000000.6, 2147483648.0);
  Hold(b, "rb2501", '1', 1, 0.6, 0.6);
  Hold(b, "m2409", '0', 5, 5, 5);
  EXPECT_EQ(m_group.SumProductLongVolume("rb"), 4000000000);
  EXPECT_EQ(m_group.SumProductLongMargin("rb"), 3000000000);
  EXPECT_EQ(m_group.SumProductLongValue("rb"), 4294967296);
  EXPECT_EQ(m_group.SumProductShortVolume("rb"), 2);
  EXPECT_EQ(m_group.SumProductShortMargin("rb"), 0);  // 0.6 cut at each of the two steps
  EXPECT_EQ(m_group.SumProductShortValue("rb"), 0);
  EXPECT_EQ(m_group.SumProductLongVolume("RB"), 0);
}

}  // namespace
