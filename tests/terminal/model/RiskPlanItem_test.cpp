// The record of one risk-plan line: its start values and what a copy carries.
#include "RiskPlanItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A const record without an initializer compiles only because the type sets its own start values,
// which are what the test reads.
TEST(RiskPlanItemTest, ANewRecordIsEmptyWithADiscountRateOfOne) {
  const RiskPlanItem item;
  EXPECT_STREQ(item.m_GroupName, "");
  EXPECT_STREQ(item.m_RiskPlanName, "");
  EXPECT_STREQ(item.m_Instrument, "");
  EXPECT_STREQ(item.m_ClassArray, "");
  EXPECT_TRUE(item.m_PoolName == "");
  EXPECT_EQ(item.m_DiscountRate, 1.0);
  for (double x : {item.m_WarningAmount, item.m_ForceCloseAmount, item.m_WarningAmountMinus,
                   item.m_ForceCloseAmountMinus, item.m_CurrentValue, item.m_LongAdverseValue,
                   item.m_ShortAdverseValue}) {
    EXPECT_EQ(x, 0);
  }
  for (int n : {item.m_RiskPlanId, item.m_RiskRuleType, item.m_RiskObjID, item.m_RiskLevel, item.m_ValueType,
                item.m_RiskObjType, item.m_MotherType, item.m_ModelType, item.m_GreeksTag, item.m_PositionSide}) {
    EXPECT_EQ(n, 0);
  }
}

// Each copied field first gets a value other than its start value, so a field missed by CopyFrom
// would show up in the target as its default.
TEST(RiskPlanItemTest, CopyFromCarriesEveryFieldButThePoolNameAndTheSide) {
  RiskPlanItem item;
  // Fills all but the last byte. That byte is still zero from the start state and ends the text.
  std::memset(item.m_GroupName, 'g', sizeof item.m_GroupName - 1);
  item.m_RiskPlanId = 5;
  std::strcpy(item.m_RiskPlanName, "方案一");
  item.m_RiskRuleType = 14;
  item.m_RiskObjID = 41;
  item.m_WarningAmount = 1;
  item.m_ForceCloseAmount = 2;
  item.m_WarningAmountMinus = -1;
  item.m_ForceCloseAmountMinus = -2;
  item.m_CurrentValue = 1.5;
  item.m_RiskLevel = 3;
  item.m_ValueType = 2;
  item.m_RiskObjType = 4;
  std::memset(item.m_Instrument, 'i', sizeof item.m_Instrument - 1);
  item.m_MotherType = 11;
  item.m_LongAdverseValue = 0.25;
  item.m_ShortAdverseValue = 0.75;
  item.m_DiscountRate = 2.5;
  std::strcpy(item.m_ClassArray, "1,2,1,2,1,2,");
  item.m_ModelType = 2;
  item.m_GreeksTag = 5;
  item.m_PoolName = "黑色系";
  item.m_PositionSide = 1;

  RiskPlanItem target;
  // The two fields that are not carried differ from both the source and the start values, so an
  // overwrite and a reset would each be noticed.
  target.m_PoolName = "kept";
  target.m_PositionSide = 2;
  // The object called is the source and the argument is the destination: values flow from item
  // into target.
  item.CopyFrom(target);
  // The longest text the 64-byte field can hold is 63 characters, so a copy that cut the end short
  // would fail here.
  EXPECT_EQ(std::string(target.m_GroupName), std::string(63, 'g'));
  EXPECT_EQ(target.m_RiskPlanId, 5);
  EXPECT_STREQ(target.m_RiskPlanName, "方案一");
  EXPECT_EQ(target.m_RiskRuleType, 14);
  EXPECT_EQ(target.m_RiskObjID, 41);
  EXPECT_EQ(target.m_WarningAmount, 1);
  EXPECT_EQ(target.m_ForceCloseAmount, 2);
  EXPECT_EQ(target.m_WarningAmountMinus, -1);
  EXPECT_EQ(target.m_ForceCloseAmountMinus, -2);
  EXPECT_EQ(target.m_CurrentValue, 1.5);
  EXPECT_EQ(target.m_RiskLevel, 3);
  EXPECT_EQ(target.m_ValueType, 2);
  EXPECT_EQ(target.m_RiskObjType, 4);
  // The same limit check for the 32-byte instrument field, with 31 characters.
  EXPECT_EQ(std::string(target.m_Instrument), std::string(31, 'i'));
  EXPECT_EQ(target.m_MotherType, 11);
  EXPECT_EQ(target.m_LongAdverseValue, 0.25);
  EXPECT_EQ(target.m_ShortAdverseValue, 0.75);
  EXPECT_EQ(target.m_DiscountRate, 2.5);
  EXPECT_STREQ(target.m_ClassArray, "1,2,1,2,1,2,");
  EXPECT_EQ(target.m_ModelType, 2);
  EXPECT_EQ(target.m_GreeksTag, 5);
  EXPECT_TRUE(target.m_PoolName == "kept");
  EXPECT_EQ(target.m_PositionSide, 2);
}

}  // namespace
