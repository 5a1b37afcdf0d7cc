#pragma once
// One line of a risk plan on its way to a plan window: a rule row or a line
// row, a value report of a rule, or a request to remove the rows of a group
// or an operation account. Each use fills only its own fields. A record sent
// with a window message belongs to the receiver.
#include <cstdint>

#include "Kelvo_String.h"

class RiskPlanItem {
 public:
  // Every text empty and number 0, m_DiscountRate 1.0.
  RiskPlanItem();
  ~RiskPlanItem();
  RiskPlanItem(const RiskPlanItem&) = delete;
  RiskPlanItem& operator=(const RiskPlanItem&) = delete;

  // Copies every field into target except m_PoolName and m_PositionSide.
  void CopyFrom(RiskPlanItem& target) const;

  char m_GroupName[64];  // product-group name or operation-account id
  int32_t m_RiskPlanId;  // -2, -3, -4 on the warning, force-close and margin-call line rows
  char m_RiskPlanName[64];  // the plan's name, or the text of a line row
  int32_t m_RiskRuleType;   // 0 on line rows
  int32_t m_RiskObjID;      // 0 on line rows
  double m_WarningAmount;
  double m_ForceCloseAmount;
  double m_WarningAmountMinus;     // 0 stands for -m_WarningAmount
  double m_ForceCloseAmountMinus;  // 0 stands for -m_ForceCloseAmount
  double m_CurrentValue;
  int32_t m_RiskLevel;  // 1 normal, 2 warning, 3 force close; 0 not evaluated
  int32_t m_ValueType;  // 2 ratios to the base m_MotherType names
  int32_t m_RiskObjType;
  char m_Instrument[32];  // the rule's object code
  int32_t m_MotherType;   // ratio base
  double m_LongAdverseValue;
  double m_ShortAdverseValue;
  double m_DiscountRate;
  char m_ClassArray[13];
  int32_t m_ModelType;
  int32_t m_GreeksTag;
  Kelvo_String m_PoolName;  // operation-account rows of pool-scoped rules
  int32_t m_PositionSide;   // operation-account rows of type 14: 1 long, 2 short, other both
};
