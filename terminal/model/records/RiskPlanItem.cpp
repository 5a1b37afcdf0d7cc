/*
 * Gives a plan line its neutral starting values and copies its fields into a record that the
 * caller already holds. The class has no copy constructor or assignment, so CopyFrom is the
 * field-by-field way to duplicate a line.
 */
#include "RiskPlanItem.h"

#include "CommonHelpers.h"

RiskPlanItem::RiskPlanItem()
    : m_GroupName{},
      m_RiskPlanId(0),
      m_RiskPlanName{},
      m_RiskRuleType(0),
      m_RiskObjID(0),
      m_WarningAmount(0),
      m_ForceCloseAmount(0),
      m_WarningAmountMinus(0),
      m_ForceCloseAmountMinus(0),
      m_CurrentValue(0),
      m_RiskLevel(0),
      m_ValueType(0),
      m_RiskObjType(0),
      m_Instrument{},
      m_MotherType(0),
      m_LongAdverseValue(0),
      m_ShortAdverseValue(0),
      m_DiscountRate(1.0),
      m_ClassArray{},
      m_ModelType(0),
      m_GreeksTag(0),
      m_PositionSide(0) {}

RiskPlanItem::~RiskPlanItem() = default;

// The copy runs away from this object: it is the source, and target is overwritten. Since target
// keeps its own m_PoolName and m_PositionSide, a caller that needs those two sets them itself. A
// field added to the class has to be added here by hand too.
void RiskPlanItem::CopyFrom(RiskPlanItem& target) const {
  CopyText(target.m_GroupName, m_GroupName);
  target.m_RiskPlanId = m_RiskPlanId;
  CopyText(target.m_RiskPlanName, m_RiskPlanName);
  target.m_RiskRuleType = m_RiskRuleType;
  target.m_RiskObjID = m_RiskObjID;
  target.m_WarningAmount = m_WarningAmount;
  target.m_ForceCloseAmount = m_ForceCloseAmount;
  target.m_WarningAmountMinus = m_WarningAmountMinus;
  target.m_ForceCloseAmountMinus = m_ForceCloseAmountMinus;
  target.m_CurrentValue = m_CurrentValue;
  target.m_RiskLevel = m_RiskLevel;
  target.m_ValueType = m_ValueType;
  target.m_RiskObjType = m_RiskObjType;
  CopyText(target.m_Instrument, m_Instrument);
  target.m_MotherType = m_MotherType;
  target.m_LongAdverseValue = m_LongAdverseValue;
  target.m_ShortAdverseValue = m_ShortAdverseValue;
  target.m_DiscountRate = m_DiscountRate;
  CopyText(target.m_ClassArray, m_ClassArray);
  target.m_ModelType = m_ModelType;
  target.m_GreeksTag = m_GreeksTag;
}
