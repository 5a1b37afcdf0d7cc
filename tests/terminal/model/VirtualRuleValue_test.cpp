// The latest value of a rule of an operation account's risk plan: its key,
// copies and storing an evaluation.
#include "VirtualRuleValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A new value starts with zero figures. Each refusal below changes a single key field, so a field
// left out of the comparison would show up by itself.
TEST(VirtualRuleValueTest, KeyMatchesOnlyAllFiveFields) {
  const VirtualRuleValue value("V01", 7, 3, 12, "IF");
  EXPECT_EQ(value.GetValue(), 0);
  EXPECT_EQ(value.level, 0);
  EXPECT_EQ(value.ruleFlag, 0);
  EXPECT_TRUE(value.Matches("V01", 7, 3, 12, "IF"));
  EXPECT_FALSE(value.Matches("V02", 7, 3, 12, "IF"));
  EXPECT_FALSE(value.Matches("V01", 8, 3, 12, "IF"));
  EXPECT_FALSE(value.Matches("V01", 7, 4, 12, "IF"));
  EXPECT_FALSE(value.Matches("V01", 7, 3, 13, "IF"));
  EXPECT_FALSE(value.Matches("V01", 7, 3, 12, "if"));
  // A null code doesn't match "IF", while a value built from null texts matches empty ones: null
  // counts as empty.
  EXPECT_FALSE(value.Matches("V01", 7, 3, 12, nullptr));
  EXPECT_TRUE(VirtualRuleValue(nullptr, 1, 1, 1, nullptr).Matches("", 1, 1, 1, ""));
}

// The five key fields are checked through Matches, the other three directly. Those are set to
// nonzero figures before copying, as a field the copy missed could otherwise pass as a default 0.
TEST(VirtualRuleValueTest, CopiesCarryAllEightFields) {
  VirtualRuleValue value("V01", 7, 3, 12, "IF");
  value.SetValue(0.75);
  value.level = 2;
  value.ruleFlag = 9;
  const VirtualRuleValue copy(value);
  EXPECT_TRUE(copy.Matches("V01", 7, 3, 12, "IF"));
  EXPECT_EQ(copy.GetValue(), 0.75);
  EXPECT_EQ(copy.level, 2);
  EXPECT_EQ(copy.ruleFlag, 9);
}

TEST(VirtualRuleValueTest, StoringAKeyTwiceKeepsOneEntryWithTheLatestEvaluation) {
  std::vector<std::unique_ptr<VirtualRuleValue>> values;
  // The second call finds the entry of the first, returns the same pointer and overwrites 0.5, 1,
  // 4 with 0.9, 3, 5.
  VirtualRuleValue* first = VirtualRuleValue::Store(values, "V01", 7, 3, 12, "IF", 0.5, 1, 4);
  VirtualRuleValue* second = VirtualRuleValue::Store(values, "V01", 7, 3, 12, "IF", 0.9, 3, 5);
  EXPECT_EQ(first, second);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0]->GetValue(), 0.9);
  EXPECT_EQ(values[0]->level, 3);
  EXPECT_EQ(values[0]->ruleFlag, 5);
  // Differs from the held key only in the code, so it is appended and the first entry keeps 0.9.
  VirtualRuleValue::Store(values, "V01", 7, 3, 12, "IH", 0.1, 2, 0);
  ASSERT_EQ(values.size(), 2u) << "codes IF and IH are separate entries";
  EXPECT_EQ(values[0]->GetValue(), 0.9);
  EXPECT_EQ(values[1]->GetValue(), 0.1);
}

}  // namespace
