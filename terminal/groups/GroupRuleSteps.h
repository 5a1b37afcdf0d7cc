#pragma once
// Small steps that the rule checks of a product group share: the fields that
// only some rule classes keep, reached through the rule's type.
#include <cstdint>

#include "RiskRule.h"
#include "RiskRuleClasses.h"

namespace group_rules {

// The value last posted for the rule (its class's m_LastValue); the base's
// m_Value for a rule whose class does not match its type.
inline double& LastValueOf(RiskRule& rule) {
  switch (rule.m_RiskRuleType) {
    case 1:
    case 30:
      if (auto* r = dynamic_cast<PositionVolumeRule*>(&rule)) return r->m_LastValue;
      break;
    case 2:
    case 32:
      if (auto* r = dynamic_cast<PositionValueRule*>(&rule)) return r->m_LastValue;
      break;
    case 3:
      if (auto* r = dynamic_cast<TradeValueRule*>(&rule)) return r->m_LastValue;
      break;
    case 4:
      if (auto* r = dynamic_cast<MarketVolumeRule*>(&rule)) return r->m_LastValue;
      break;
    case 5:
    case 31:
      if (auto* r = dynamic_cast<PositionMarginRule*>(&rule)) return r->m_LastValue;
      break;
    case 6:
      if (auto* r = dynamic_cast<ExposureVolumeRule*>(&rule)) return r->m_LastValue;
      break;
    case 7:
      if (auto* r = dynamic_cast<ExposureValueRatioRule*>(&rule)) return r->m_LastValue;
      break;
    case 8:
      if (auto* r = dynamic_cast<ExposureValueRule*>(&rule)) return r->m_LastValue;
      break;
    case 9:
      if (auto* r = dynamic_cast<ExposureMarginRule*>(&rule)) return r->m_LastValue;
      break;
    case 10:
    case 29:
      if (auto* r = dynamic_cast<SumPositionVolumeRule*>(&rule)) return r->m_LastValue;
      break;
    case 11:
      if (auto* r = dynamic_cast<SumPositionValueRule*>(&rule)) return r->m_LastValue;
      break;
    case 12:
      if (auto* r = dynamic_cast<SumTradeValueRule*>(&rule)) return r->m_LastValue;
      break;
    case 13:
      if (auto* r = dynamic_cast<SumMarketVolumeRule*>(&rule)) return r->m_LastValue;
      break;
    case 14:
      if (auto* r = dynamic_cast<SumPositionMarginRule*>(&rule)) return r->m_LastValue;
      break;
    case 15:
      if (auto* r = dynamic_cast<SumExposureVolumeRule*>(&rule)) return r->m_LastValue;
      break;
    case 16:
    case 19:
    case 27:
      if (auto* r = dynamic_cast<SumExposureValueRule*>(&rule)) return r->m_LastValue;
      break;
    case 17:
      if (auto* r = dynamic_cast<SumExposureValueRatioRule*>(&rule)) return r->m_LastValue;
      break;
    case 18:
    case 25:
    case 26:
      if (auto* r = dynamic_cast<SumExposureMarginRule*>(&rule)) return r->m_LastValue;
      break;
    case 20:
      if (auto* r = dynamic_cast<DayMaxLossRule*>(&rule)) return r->m_LastValue;
      break;
    case 21:
      if (auto* r = dynamic_cast<OvernightMarginRule*>(&rule)) return r->m_LastValue;
      break;
    case 22:
      if (auto* r = dynamic_cast<OvernightValueRule*>(&rule)) return r->m_LastValue;
      break;
    case 23:
      if (auto* r = dynamic_cast<OvernightExposureValueRule*>(&rule)) return r->m_LastValue;
      break;
    case 24:
      if (auto* r = dynamic_cast<OvernightExposureMarginRule*>(&rule)) return r->m_LastValue;
      break;
    case 28:
      if (auto* r = dynamic_cast<MaxDrawdownRule*>(&rule)) return r->m_LastValue;
      break;
    case 33:
      if (auto* r = dynamic_cast<OptionPremiumRule*>(&rule)) return r->m_LastValue;
      break;
    case 34:
      if (auto* r = dynamic_cast<FutOptAbsExposureMarginRule*>(&rule)) return r->m_LastValue;
      break;
    default:
      break;
  }
  return rule.m_Value;
}

// The fall ([0]) and rise ([1]) kept by an adverse-fluctuation rule's class,
// with the instrument that holds the rise; null for other classes.
struct AdverseFields {
  double* values = nullptr;
  char (*upInstrument)[32] = nullptr;
};

inline AdverseFields AdverseFieldsOf(RiskRule& rule) {
  if (auto* r = dynamic_cast<PositionVolumeRule*>(&rule)) return {r->m_AdverseValues, &r->m_UpObj};
  if (auto* r = dynamic_cast<PositionValueRule*>(&rule)) return {r->m_AdverseValues, &r->m_UpObj};
  if (auto* r = dynamic_cast<PositionMarginRule*>(&rule)) return {r->m_AdverseValues, &r->m_UpObj};
  return {};
}

inline double DownFluctuationOf(RiskRule& rule) {
  const AdverseFields fields = AdverseFieldsOf(rule);
  return fields.values != nullptr ? fields.values[0] : 0;
}

inline double UpFluctuationOf(RiskRule& rule) {
  const AdverseFields fields = AdverseFieldsOf(rule);
  return fields.values != nullptr ? fields.values[1] : 0;
}

// The side code of a summed position margin rule (1 long, 2 short, 3 both); 0 otherwise.
inline int32_t MarginSideOf(const RiskRule& rule) {
  if (auto* r = dynamic_cast<const SumPositionMarginRule*>(&rule)) return r->m_DirType;
  return 0;
}

// The value over the apply record's divisor; 0 for a divisor of 0.
inline double Scaled(double value, double applyRate) { return applyRate == 0 ? 0 : value / applyRate; }

inline int LevelOf(const RiskRule& rule, double value) { return static_cast<int>(rule.CheckLevel(value)); }

}  // namespace group_rules
