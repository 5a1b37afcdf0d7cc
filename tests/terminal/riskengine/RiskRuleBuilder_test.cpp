// The rule that a plan record of each type builds, with its class's own fields.
#include "RiskRuleBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>

#include "RiskEngineTestSupport.h"
#include "RiskRuleClasses.h"

namespace {

// Checks how a plan record becomes a rule object. FullRecord supplies a record with recognisable
// values, BuildRiskRule turns it into a rule, and the tests read the result back through the base
// class or through a cast to the class expected for the type. The table of cases drives the widest
// test, pairing a type number with its class, start value and texts. The other tests cover the
// highest type a store accepts, the types that turn the value type into an adverse level, the
// fields that some classes copy, and the text lookups.
template <class Rule>
double LastValue(const RiskRule& rule) {
  const auto* typed = dynamic_cast<const Rule*>(&rule);
  // NaN compares unequal to everything, itself included, so a rule of the wrong class fails the
  // start value check instead of matching by chance.
  return typed != nullptr ? typed->m_LastValue : std::nan("");
}

// The start value lives in the derived classes, so a case carries a function pointer that knows
// the class to cast to. The type_info reference stays valid because typeid objects live until the
// program ends.
struct TypeCase {
  int type;
  const std::type_info& ruleClass;
  double (*lastValue)(const RiskRule&);
  double expectedLastValue;
  const char* kind;
  const char* moduleText;
};

// Naming the class once gives both the typeid and the LastValue instance, so the two cannot drift
// apart within a row.
#define CASE(type, Class, start, kind, text) {type, typeid(Class), &LastValue<Class>, start, kind, text}

// Several types share a class, for example 16, 19 and 27 all build SumExposureValueRule, so the
// class alone does not identify the type. The start values differ by class and are compared
// exactly, so a new row needs the very literal the class uses.
const TypeCase kTypeCases[] = {
    CASE(1, PositionVolumeRule, -0.001, "单一", "持仓数量"),
    CASE(2, PositionValueRule, -0.001, "单一", "持仓市值"),
    CASE(3, TradeValueRule, -0.001, "单一", "交易市值"),
    CASE(4, MarketVolumeRule, -0.001, "单一", "市场数量"),
    CASE(5, PositionMarginRule, -0.001, "单一", "持仓保证金"),
    CASE(6, ExposureVolumeRule, -0.001, "单一", "敞口头寸数量"),
    CASE(7, ExposureValueRatioRule, -0.001, "单一", "敞口市值占比"),
    CASE(8, ExposureValueRule, -0.001, "单一", "敞口市值"),
    CASE(9, ExposureMarginRule, -0.001, "单一", "敞口保证金"),
    CASE(10, SumPositionVolumeRule, -0.01, "汇总", "持仓数量"),
    CASE(11, SumPositionValueRule, -0.0001, "汇总", "持仓市值"),
    CASE(12, SumTradeValueRule, -0.001, "汇总", "交易市值"),
    CASE(13, SumMarketVolumeRule, -0.001, "汇总", "市场数量"),
    CASE(14, SumPositionMarginRule, -0.001, "汇总", "持仓保证金"),
    CASE(15, SumExposureVolumeRule, -0.001, "汇总", "敞口头寸数量"),
    CASE(16, SumExposureValueRule, -0.01, "汇总", "持仓敞口市值"),
    CASE(17, SumExposureValueRatioRule, -0.001, "汇总", "敞口市值占比"),
    CASE(18, SumExposureMarginRule, -0.00001, "汇总", "敞口保证金"),
    CASE(19, SumExposureValueRule, -0.01, "汇总", "绝对敞口市值"),
    CASE(20, DayMaxLossRule, -0.001, "汇总", "当日最大亏损"),
    CASE(21, OvernightMarginRule, -0.001, "汇总", "隔夜保证金"),
    CASE(22, OvernightValueRule, -0.001, "汇总", "隔夜市值"),
    CASE(23, OvernightExposureValueRule, -0.001, "汇总", "隔夜敞口市值"),
    CASE(24, OvernightExposureMarginRule, -0.001, "汇总", "隔夜敞口保证金"),
    CASE(25, SumExposureMarginRule, -0.00001, "汇总", "绝对敞口保证金"),
    CASE(26, SumExposureMarginRule, -0.00001, "汇总", "隔夜绝对敞口保证金"),
    CASE(27, SumExposureValueRule, -0.01, "汇总", "隔夜绝对敞口市值"),
    CASE(28, MaxDrawdownRule, -0.001, "汇总", "最大回撤"),
    CASE(29, SumPositionVolumeRule, -0.01, "汇总", "隔夜持仓数量"),
    CASE(30, PositionVolumeRule, -0.001, "单一", "不利波幅持仓数量"),
    CASE(31, PositionMarginRule, -0.001, "单一", "不利波幅持仓保证金"),
    CASE(32, PositionValueRule, -0.001, "单一", "不利波幅持仓市值"),
    CASE(33, OptionPremiumRule, -0.0001, "汇总", "期权持仓权利金"),
    CASE(34, FutOptAbsExposureMarginRule, -0.0001, "汇总", "期货期权绝对敞口保证金"),
};

#undef CASE

// A record that sets every field the builder reads, with texts filling their whole fields.
RiskPlanField FullRecord(int type) {
  RiskPlanField r = PlanRecord(7, "plan", type, 41, "", 1, 100, 200);
  // Leaves no terminator in the field, so the builder has to stop at the field's end and cut the
  // text itself; the rule is expected to hold 31 letters.
  std::memset(r.InstrumentID, 'a', sizeof r.InstrumentID);
  std::memcpy(r.ClassArray, "1,2,1,2,1,2,1,2", sizeof r.ClassArray);  // 16 bytes, no NUL
  r.WarningAmountMinus = -50;
  r.ForceCloseAmountMinus = -80;
  r.ValTyp = 1;
  r.ValCtr = 5;
  r.DirTyp = 2;
  r.ModelType = 2;
  r.GreeksTag = 3;
  return r;
}

TEST(RiskRuleBuilderTest, EveryTypeBuildsItsClassWithItsStartValue) {
  // The loop below finds each type from 1 to 34, so a table of exactly 34 entries has no room for
  // a type that is not listed here. Adding a type means changing this count and the cases
  // together.
  ASSERT_EQ(RiskRuleTypeTable().size(), 34u);
  for (const TypeCase& c : kTypeCases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    const RiskRuleTypeInfo* info = FindRiskRuleTypeInfo(c.type);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->value, c.type);
    EXPECT_EQ(static_cast<int>(info->type), c.type);
    EXPECT_STREQ(info->kind, c.kind);
    EXPECT_STREQ(info->moduleText, c.moduleText);
    std::unique_ptr<RiskRule> rule = BuildRiskRule(FullRecord(c.type), kGroupStoreHighestRuleType);
    ASSERT_NE(rule, nullptr);
    // typeid compares the exact dynamic type, whereas the cast inside LastValue would also accept
    // a class derived from the expected one.
    EXPECT_TRUE(typeid(*rule) == c.ruleClass) << typeid(*rule).name();
    EXPECT_EQ(c.lastValue(*rule), c.expectedLastValue);
    // The base, for every type.
    EXPECT_EQ(rule->m_RiskRuleType, c.type);
    EXPECT_EQ(rule->m_RiskObjID, 41);
    EXPECT_EQ(rule->m_RiskObjType, 1);
    EXPECT_EQ(std::string(rule->m_RiskObj), std::string(31, 'a'));
    // The record's text has fifteen characters and the rule keeps the first twelve, so the cut
    // falls right after a comma.
    EXPECT_STREQ(rule->m_ClassArray, "1,2,1,2,1,2,");
    EXPECT_EQ(rule->m_WarningAmount, 100);
    EXPECT_EQ(rule->m_ForceCloseAmount, 200);
    EXPECT_EQ(rule->m_WarningAmountMinus, -50);
    EXPECT_EQ(rule->m_ForceCloseAmountMinus, -80);
    EXPECT_EQ(rule->m_ModelType, 2);
    EXPECT_EQ(rule->m_GreeksTag, 3);
    EXPECT_EQ(rule->m_DisRate, 1.0);
    EXPECT_EQ(rule->m_AdverseState, 1);
    EXPECT_EQ(rule->m_Level, 0);
    // Types 30 to 32 read the record's value type as an adverse level, so these three plain copies
    // do not hold for them; a later test covers those types.
    if (c.type < 30 || c.type > 32) {
      EXPECT_EQ(rule->m_ValueType, 1);
      EXPECT_EQ(rule->m_ValueControl, 5);
      EXPECT_EQ(rule->m_AdverseLevel, 0);
    }
  }
}

TEST(RiskRuleBuilderTest, EachStoreBuildsOnlyTheTypesItKnows) {
  // Values just outside the range 1 to 34 as well as far from it yield a null rule, so callers
  // must check the pointer before using it.
  for (int type : {0, -1, 35, 1000}) {
    EXPECT_EQ(BuildRiskRule(FullRecord(type), kGroupStoreHighestRuleType), nullptr) << type;
  }
  // The second argument is an inclusive upper bound: the operation store refuses 33 and 34 but
  // still builds 32, while the group store goes up to 34.
  for (int type : {33, 34}) {
    EXPECT_NE(BuildRiskRule(FullRecord(type), kGroupStoreHighestRuleType), nullptr) << type;
    EXPECT_EQ(BuildRiskRule(FullRecord(type), kOperationStoreHighestRuleType), nullptr) << type;
  }
  EXPECT_NE(BuildRiskRule(FullRecord(32), kOperationStoreHighestRuleType), nullptr);
}

// For types 30 to 32 a record value type of 1 gives level 2, 2 gives level 3, and anything else
// gives level 1. The rule's own value type is then fixed: 1 for types 30 and 31, and 2 for type
// 32, whose value control also becomes 2 whatever the record says. So type 31 with value type 2
// ends as 1, 5, 3. Other types keep the record's numbers, even an unusual 7, and stay at level 0.
TEST(RiskRuleBuilderTest, AdverseTypesTakeTheirLevelFromTheValueType) {
  struct Case {
    int type;
    int valTyp;
    int valueType, valueControl, adverseLevel;
  };
  const Case cases[] = {
      {30, 1, 1, 5, 2}, {30, 2, 1, 5, 3}, {30, 0, 1, 5, 1}, {30, 7, 1, 5, 1},
      {31, 1, 1, 5, 2}, {31, 2, 1, 5, 3}, {32, 1, 2, 2, 2}, {32, 2, 2, 2, 3},
      {32, 3, 2, 2, 1}, {2, 2, 2, 5, 0},  {1, 7, 7, 5, 0},
  };
  for (const Case& c : cases) {
    RiskPlanField record = FullRecord(c.type);
    record.ValTyp = c.valTyp;
    std::unique_ptr<RiskRule> rule = BuildRiskRule(record, kOperationStoreHighestRuleType);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->m_ValueType, c.valueType) << c.type << "/" << c.valTyp;
    EXPECT_EQ(rule->m_ValueControl, c.valueControl) << c.type << "/" << c.valTyp;
    EXPECT_EQ(rule->m_AdverseLevel, c.adverseLevel) << c.type << "/" << c.valTyp;
  }
  // The adverse-value rule's ratio base is always the dynamic equity; its twin type 2 keeps the record's.
  EXPECT_EQ(dynamic_cast<PositionValueRule&>(*BuildRiskRule(FullRecord(32), 32)).m_RatioBase, 2);
  EXPECT_EQ(dynamic_cast<PositionValueRule&>(*BuildRiskRule(FullRecord(2), 32)).m_RatioBase, 5);
  EXPECT_EQ(dynamic_cast<PositionMarginRule&>(*BuildRiskRule(FullRecord(31), 32)).m_RatioBase, 5);
}

TEST(RiskRuleBuilderTest, DirectionAndClassFilterCopies) {
  // A reference cast throws std::bad_cast on the wrong class, which fails the test. The temporary
  // rule lives until the end of the full expression, long enough for the field to be read.
  EXPECT_EQ(dynamic_cast<MarketVolumeRule&>(*BuildRiskRule(FullRecord(4), 34)).m_DirType, 2);

  // The rule needs a named owner here, because the reference taken from it is used over several
  // statements.
  const auto margin = BuildRiskRule(FullRecord(14), 34);
  const auto& sumMargin = dynamic_cast<SumPositionMarginRule&>(*margin);
  EXPECT_EQ(sumMargin.m_DirType, 2);
  EXPECT_EQ(sumMargin.m_RatioBase, 5);
  EXPECT_STREQ(sumMargin.m_ClassArrayCopy, "1,2,1,2,1,2,");
  EXPECT_EQ(sumMargin.m_ModelTypeCopy, 2);
  EXPECT_EQ(sumMargin.m_GreeksTagCopy, 3);

  for (int type : {16, 19}) {
    const auto rule = BuildRiskRule(FullRecord(type), 34);
    const auto& exposure = dynamic_cast<SumExposureValueRule&>(*rule);
    EXPECT_EQ(exposure.m_RatioBase, 5) << type;
    EXPECT_STREQ(exposure.m_ClassArrayCopy, "1,2,1,2,1,2,") << type;
    EXPECT_EQ(exposure.m_ModelTypeCopy, 2) << type;
    EXPECT_EQ(exposure.m_GreeksTagCopy, 3) << type;
  }
  const auto overnight = BuildRiskRule(FullRecord(21), 34);
  const auto& overnightMargin = dynamic_cast<OvernightMarginRule&>(*overnight);
  EXPECT_EQ(overnightMargin.m_RatioBase, 5);
  EXPECT_STREQ(overnightMargin.m_ClassArrayCopy, "1,2,1,2,1,2,");
  EXPECT_EQ(overnightMargin.m_ModelTypeCopy, 2);
  EXPECT_EQ(overnightMargin.m_GreeksTagCopy, 3);

  // Type 27 shares the class of 16 and 19 but keeps its copies empty; the base still has the filter.
  const auto absolute = BuildRiskRule(FullRecord(27), 34);
  const auto& overnightAbs = dynamic_cast<SumExposureValueRule&>(*absolute);
  EXPECT_EQ(overnightAbs.m_RatioBase, 5);
  EXPECT_STREQ(overnightAbs.m_ClassArrayCopy, "");
  EXPECT_EQ(overnightAbs.m_ModelTypeCopy, 0);
  EXPECT_EQ(overnightAbs.m_GreeksTagCopy, 0);
  EXPECT_STREQ(overnightAbs.m_ClassArray, "1,2,1,2,1,2,");

  // The adverse values start at zero.
  const auto adverse = BuildRiskRule(FullRecord(30), 34);
  EXPECT_EQ(dynamic_cast<PositionVolumeRule&>(*adverse).m_AdverseValues[0], 0);
  EXPECT_EQ(dynamic_cast<PositionVolumeRule&>(*adverse).m_AdverseValues[1], 0);
}

TEST(RiskRuleBuilderTest, LevelAndObjectTypeTexts) {
  // Levels run from 1 to 3 and object types from 1 to 4. A number outside its range gives an empty
  // text and not a null pointer, which EXPECT_STREQ tells apart.
  EXPECT_STREQ(RuleCheckLevelText(1), "正常");
  EXPECT_STREQ(RuleCheckLevelText(2), "预警");
  EXPECT_STREQ(RuleCheckLevelText(3), "强平");
  EXPECT_STREQ(RuleCheckLevelText(0), "");
  EXPECT_STREQ(RiskObjTypeText(1), "合约");
  EXPECT_STREQ(RiskObjTypeText(2), "品种");
  EXPECT_STREQ(RiskObjTypeText(3), "板块");
  EXPECT_STREQ(RiskObjTypeText(4), "总账户");
  EXPECT_STREQ(RiskObjTypeText(5), "");
}

}  // namespace
