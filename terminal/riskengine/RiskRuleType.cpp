/*
 * Holds the table that ties each rule type number to its display texts and to the function that
 * builds its rule, plus the texts for levels and scopes. BuildRiskRule looks up a record's type
 * here and calls the row's build pointer, so adding a type needs a row as well as an enumerator.
 * The table is constant and the texts are string literals, so callers may keep the returned
 * pointers and must not free them.
 */
#include "RiskRuleType.h"

#include <array>

#include "RiskRuleBuilder.h"
#include "RiskRuleClasses.h"

namespace {

constexpr const char* kSingle = "单一";
constexpr const char* kSum = "汇总";

// Stringizes the class name and takes the address of that class's BuildRuleOfClass instance, which
// is why the full class definitions are included. The number and the enumerator are passed
// separately and must agree.
#define KELVO_RULE_ROW(value, type, kind, text, Class) \
  RiskRuleTypeInfo { value, RiskRuleType::type, kind, text, #Class, &BuildRuleOfClass<Class> }

// Row order matters because lookup is by position. Several types share a class, such as 16, 19 and
// 27, so a rule's type has to be read from m_RiskRuleType, not from its class. With fewer than 34
// rows the last entries would be zeroed and their build pointer null.
const std::array<RiskRuleTypeInfo, 34> kRuleTypes = {{
    KELVO_RULE_ROW(1, SinglePositionVolume, kSingle, "持仓数量", PositionVolumeRule),
    KELVO_RULE_ROW(2, SinglePositionValue, kSingle, "持仓市值", PositionValueRule),
    KELVO_RULE_ROW(3, SingleTradeValue, kSingle, "交易市值", TradeValueRule),
    KELVO_RULE_ROW(4, SingleMarketVolume, kSingle, "市场数量", MarketVolumeRule),
    KELVO_RULE_ROW(5, SinglePositionMargin, kSingle, "持仓保证金", PositionMarginRule),
    KELVO_RULE_ROW(6, SingleExposureVolume, kSingle, "敞口头寸数量", ExposureVolumeRule),
    KELVO_RULE_ROW(7, SingleExposureValueRatio, kSingle, "敞口市值占比", ExposureValueRatioRule),
    KELVO_RULE_ROW(8, SingleExposureValue, kSingle, "敞口市值", ExposureValueRule),
    KELVO_RULE_ROW(9, SingleExposureMargin, kSingle, "敞口保证金", ExposureMarginRule),
    KELVO_RULE_ROW(10, SumPositionVolume, kSum, "持仓数量", SumPositionVolumeRule),
    KELVO_RULE_ROW(11, SumPositionValue, kSum, "持仓市值", SumPositionValueRule),
    KELVO_RULE_ROW(12, SumTradeValue, kSum, "交易市值", SumTradeValueRule),
    KELVO_RULE_ROW(13, SumMarketVolume, kSum, "市场数量", SumMarketVolumeRule),
    KELVO_RULE_ROW(14, SumPositionMargin, kSum, "持仓保证金", SumPositionMarginRule),
    KELVO_RULE_ROW(15, SumExposureVolume, kSum, "敞口头寸数量", SumExposureVolumeRule),
    KELVO_RULE_ROW(16, SumExposureValue, kSum, "持仓敞口市值", SumExposureValueRule),
    KELVO_RULE_ROW(17, SumExposureValueRatio, kSum, "敞口市值占比", SumExposureValueRatioRule),
    KELVO_RULE_ROW(18, SumExposureMargin, kSum, "敞口保证金", SumExposureMarginRule),
    KELVO_RULE_ROW(19, SumAbsExposureValue, kSum, "绝对敞口市值", SumExposureValueRule),
    KELVO_RULE_ROW(20, DayMaxLoss, kSum, "当日最大亏损", DayMaxLossRule),
    KELVO_RULE_ROW(21, OvernightMargin, kSum, "隔夜保证金", OvernightMarginRule),
    KELVO_RULE_ROW(22, OvernightValue, kSum, "隔夜市值", OvernightValueRule),
    KELVO_RULE_ROW(23, OvernightExposureValue, kSum, "隔夜敞口市值", OvernightExposureValueRule),
    KELVO_RULE_ROW(24, OvernightExposureMargin, kSum, "隔夜敞口保证金", OvernightExposureMarginRule),
    KELVO_RULE_ROW(25, SumAbsExposureMargin, kSum, "绝对敞口保证金", SumExposureMarginRule),
    KELVO_RULE_ROW(26, OvernightAbsExposureMargin, kSum, "隔夜绝对敞口保证金", SumExposureMarginRule),
    KELVO_RULE_ROW(27, OvernightAbsExposureValue, kSum, "隔夜绝对敞口市值", SumExposureValueRule),
    KELVO_RULE_ROW(28, MaxDrawdown, kSum, "最大回撤", MaxDrawdownRule),
    KELVO_RULE_ROW(29, OvernightPositionVolume, kSum, "隔夜持仓数量", SumPositionVolumeRule),
    KELVO_RULE_ROW(30, AdversePositionVolume, kSingle, "不利波幅持仓数量", PositionVolumeRule),
    KELVO_RULE_ROW(31, AdversePositionMargin, kSingle, "不利波幅持仓保证金", PositionMarginRule),
    KELVO_RULE_ROW(32, AdversePositionValue, kSingle, "不利波幅持仓市值", PositionValueRule),
    KELVO_RULE_ROW(33, OptionPremium, kSum, "期权持仓权利金", OptionPremiumRule),
    KELVO_RULE_ROW(34, FutOptAbsExposureMargin, kSum, "期货期权绝对敞口保证金", FutOptAbsExposureMarginRule),
}};

#undef KELVO_RULE_ROW

}  // namespace

std::span<const RiskRuleTypeInfo> RiskRuleTypeTable() { return kRuleTypes; }

// Type 16 is at index 15. The range test comes first because the subtraction would turn 0 into an
// index outside the array.
const RiskRuleTypeInfo* FindRiskRuleTypeInfo(int32_t value) {
  if (value < 1 || value > static_cast<int32_t>(kRuleTypes.size())) return nullptr;
  return &kRuleTypes[value - 1];
}

// Takes the plain integer that rules store; a rule's m_Level starts at 0, which matches no case
// and gives the empty text.
const char* RuleCheckLevelText(int32_t level) {
  switch (static_cast<RuleCheckLevel>(level)) {
    case RuleCheckLevel::Normal:
      return "正常";
    case RuleCheckLevel::Warning:
      return "预警";
    case RuleCheckLevel::ForceClose:
      return "强平";
  }
  return "";
}

// Without a default case, unmatched numbers fall through to the empty text, so the result is never
// null.
const char* RiskObjTypeText(int32_t type) {
  switch (static_cast<RiskObjType>(type)) {
    case RiskObjType::Instrument:
      return "合约";
    case RiskObjType::Product:
      return "品种";
    case RiskObjType::Pool:
      return "板块";
    case RiskObjType::Account:
      return "总账户";
  }
  return "";
}
