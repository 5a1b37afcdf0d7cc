#pragma once
// The kinds that a risk rule is made of, as the risk server numbers them: the
// level a rule reaches, the kind of its scope and the 34 rule types, with the
// table that says how each type is shown and which rule class holds it.
#include <cstdint>
#include <memory>
#include <span>

class RiskRule;
struct RiskPlanField;

enum class RuleCheckLevel : int32_t {
  Normal = 1,      // "正常"
  Warning = 2,     // "预警"
  ForceClose = 3,  // "强平"
};

enum class RiskObjType : int32_t {
  Instrument = 1,  // "合约"
  Product = 2,     // "品种"
  Pool = 3,        // "板块"
  Account = 4,     // "总账户"
};

enum class RiskRuleType : int32_t {
  SinglePositionVolume = 1,
  SinglePositionValue = 2,
  SingleTradeValue = 3,
  SingleMarketVolume = 4,
  SinglePositionMargin = 5,
  SingleExposureVolume = 6,
  SingleExposureValueRatio = 7,
  SingleExposureValue = 8,
  SingleExposureMargin = 9,
  SumPositionVolume = 10,
  SumPositionValue = 11,
  SumTradeValue = 12,
  SumMarketVolume = 13,
  SumPositionMargin = 14,
  SumExposureVolume = 15,
  SumExposureValue = 16,
  SumExposureValueRatio = 17,
  SumExposureMargin = 18,
  SumAbsExposureValue = 19,
  DayMaxLoss = 20,
  OvernightMargin = 21,
  OvernightValue = 22,
  OvernightExposureValue = 23,
  OvernightExposureMargin = 24,
  SumAbsExposureMargin = 25,
  OvernightAbsExposureMargin = 26,
  OvernightAbsExposureValue = 27,
  MaxDrawdown = 28,
  OvernightPositionVolume = 29,
  AdversePositionVolume = 30,
  AdversePositionMargin = 31,
  AdversePositionValue = 32,
  OptionPremium = 33,
  FutOptAbsExposureMargin = 34,
};

// The highest rule type that each plan store builds rules for.
constexpr int32_t kGroupStoreHighestRuleType = 34;
constexpr int32_t kOperationStoreHighestRuleType = 32;

struct RiskRuleTypeInfo {
  int32_t value;
  RiskRuleType type;
  const char* kind;        // "单一" per instrument or product, "汇总" over the account
  const char* moduleText;  // the name the views show for the type
  const char* className;
  // A new rule of the type's class with its fields filled from the record.
  std::unique_ptr<RiskRule> (*build)(const RiskPlanField& record);
};

// The 34 rows in value order.
std::span<const RiskRuleTypeInfo> RiskRuleTypeTable();
// Null outside 1 to 34.
const RiskRuleTypeInfo* FindRiskRuleTypeInfo(int32_t value);

// "正常", "预警", "强平"; "" for any other value.
const char* RuleCheckLevelText(int32_t level);
// "合约", "品种", "板块", "总账户"; "" for any other value.
const char* RiskObjTypeText(int32_t type);
