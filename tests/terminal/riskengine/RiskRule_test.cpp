// The level a value reaches against a rule's limits, and which items a rule's
// scope takes in.
#include "RiskRule.h"

#include <gtest/gtest.h>

#include <memory>

#include "CommonHelpers.h"

namespace {

struct LevelCase {
  double warning, forceClose, warningMinus, forceCloseMinus;
  double value;
  RuleCheckLevel expected;
};

TEST(RiskRuleTest, CheckLevelAgainstTheFourLimits) {
  constexpr auto N = RuleCheckLevel::Normal;
  constexpr auto W = RuleCheckLevel::Warning;
  constexpr auto F = RuleCheckLevel::ForceClose;
  const LevelCase cases[] = {
      // No limit set: every value is normal.
      {0, 0, 0, 0, 1e9, N},
      {0, 0, 0, 0, -1e9, N},
      // Positive side: within the tolerance below the limit already triggers.
      {100, 0, 0, 0, 100, W},
      {100, 0, 0, 0, 99.99999995, W},
      {100, 0, 0, 0, 99.9999998, N},
      // Negative side with its limit 0, so -100: only a full tolerance beyond it triggers.
      {100, 0, 0, 0, -100, N},
      {100, 0, 0, 0, -100.00000005, N},
      {100, 0, 0, 0, -100.000001, W},
      // Force close wins over warning on both sides.
      {30, 50, 0, 0, 60, F},
      {30, 50, 0, 0, 40, W},
      {30, 50, 0, 0, -60, F},
      {30, 50, 0, 0, -40, W},
      // Negative limits of their own replace the negated positive ones.
      {100, 200, -10, -20, -15, W},
      {100, 200, -10, -20, -25, F},
      {100, 200, -10, -20, -5, N},
      // Values within the tolerance of zero are normal whatever the limits.
      {0.00000001, 0, 0, 0, 0.00000005, N},
      {-0.00000001, 0, 0, 0, -0.00000005, N},
      {1, 2, 0, 0, 0.00000005, N},
      {1, 2, 0, 0, -0.00000005, N},
      // A limit no larger than the tolerance counts as not set.
      {0.00000005, 0.00000005, 0, 0, 1e9, N},
      {0, 0, 0.00000005, 0.00000005, -1e9, N},
      // A negative-side limit of its own guards that side alone.
      {0, 0, -100, 0, -100.0000002, W},
  };
  for (const LevelCase& c : cases) {
    RiskRule rule;
    rule.m_WarningAmount = c.warning;
    rule.m_ForceCloseAmount = c.forceClose;
    rule.m_WarningAmountMinus = c.warningMinus;
    rule.m_ForceCloseAmountMinus = c.forceCloseMinus;
    EXPECT_EQ(rule.CheckLevel(c.value), c.expected)
        << "W " << c.warning << " F " << c.forceClose << " MW " << c.warningMinus << " MF " << c.forceCloseMinus
        << " value " << c.value;
  }
}

std::unique_ptr<RiskRule> ScopedRule(int objType, const char* code) {
  auto rule = std::make_unique<RiskRule>();
  rule->m_RiskObjType = objType;
  CopyText(rule->m_RiskObj, code);
  rule->m_WarningAmount = 10;
  return rule;
}

TEST(RiskRuleTest, MarketWideCodesInAnyCaseTakeInEveryInstrumentAndProduct) {
  for (const char* code : {"all", "ALL", "shfe", "CFFEX", "Dce", "czce", "ZXB", "cyb", "ine", "gfex", "GFEX"}) {
    for (int objType : {1, 2}) {
      EXPECT_TRUE(ScopedRule(objType, code)->MatchScope("rb2410", "rb")) << code << " type " << objType;
      EXPECT_TRUE(ScopedRule(objType, code)->MatchScope("IF2409", "IF")) << code << " type " << objType;
    }
  }
  // An exchange id does not limit the scope to that exchange's instruments, and
  // a code that is no exchange is no market-wide code.
  EXPECT_TRUE(ScopedRule(1, "DCE")->MatchScope("cu2401", "cu"));
  EXPECT_FALSE(ScopedRule(1, "SSE")->MatchScope("cu2401", "cu"));
}

TEST(RiskRuleTest, ScopeByObjectType) {
  // Instrument rules compare the instrument id, product rules the product id, both without case.
  EXPECT_TRUE(ScopedRule(1, "cu2401")->MatchScope("CU2401", "cu"));
  EXPECT_FALSE(ScopedRule(1, "cu2401")->MatchScope("cu2402", "cu"));
  EXPECT_FALSE(ScopedRule(1, "cu")->MatchScope("cu2401", "cu"));
  EXPECT_TRUE(ScopedRule(2, "CU")->MatchScope("cu2402", "cu"));
  EXPECT_FALSE(ScopedRule(2, "cu2401")->MatchScope("cu2401", "cu"));
  EXPECT_FALSE(ScopedRule(1, "cu2401")->MatchScope(nullptr, nullptr));
  // Pools are left to the caller; the whole account and unknown kinds never match.
  EXPECT_TRUE(ScopedRule(3, "12")->MatchScope("cu2401", "cu"));
  for (int objType : {0, 4, 5}) {
    EXPECT_FALSE(ScopedRule(objType, "all")->MatchScope("cu2401", "cu")) << objType;
    EXPECT_FALSE(ScopedRule(objType, "cu2401")->MatchScope("cu2401", "cu")) << objType;
  }
}

TEST(RiskRuleTest, EvaluateLevelsOnlyItemsInScope) {
  EXPECT_EQ(ScopedRule(1, "cu2401")->Evaluate("CU2401", "cu", 10), RuleCheckLevel::Warning);
  EXPECT_EQ(ScopedRule(1, "cu2401")->Evaluate("cu2402", "cu", 10), RuleCheckLevel::Normal);
  EXPECT_EQ(ScopedRule(4, "all")->Evaluate("cu2401", "cu", 1e9), RuleCheckLevel::Normal);
}

TEST(RiskRuleTest, StartValues) {
  const RiskRule rule;
  EXPECT_EQ(rule.m_AdverseState, 1);
  EXPECT_EQ(rule.m_DisRate, 1.0);
  EXPECT_EQ(rule.m_Level, 0);
  EXPECT_EQ(rule.m_Value, 0);
  EXPECT_EQ(rule.m_AdverseLevel, 0);
  EXPECT_STREQ(rule.m_RiskObj, "");
  EXPECT_STREQ(rule.m_MaxObj, "");
  EXPECT_STREQ(rule.m_ClassArray, "");
}

}  // namespace
