/*
 * Exercises a list of risk states keyed by rule number and name together. A look-up returns the
 * item and hands its level back through a reference; a miss returns null and sets level 1.
 */
#include "RiskStateList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RiskStateList, AddFindRemove) {
  RiskStateList list;
  int level = 0;
  EXPECT_EQ(list.Find(1, "cu", level), nullptr);
  EXPECT_EQ(level, 1);

  // Normal is never stored.
  list.Add(1, "cu", 1);
  EXPECT_EQ(list.Find(1, "cu", level), nullptr);

  list.Add(1, "cu", 2);
  list.Add(1, "al", 3);
  list.Add(2, "cu", 3);
  RiskStateItem* item = list.Find(1, "cu", level);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(level, 2);
  EXPECT_EQ(item->RuleID, 1);
  EXPECT_STREQ(item->Name, "cu");
  EXPECT_NE(list.Find(2, "cu", level), nullptr);
  EXPECT_EQ(level, 3);
  // Names compare exactly.
  EXPECT_EQ(list.Find(1, "CU", level), nullptr);
  EXPECT_EQ(level, 1);

  // Add does not look for an existing item: the first one is found and removed first.
  list.Add(1, "cu", 3);
  // Two items now share rule 1 and "cu", with levels 2 and 3. The older one answers until a Remove
  // takes it away, and each Remove takes one item.
  list.Find(1, "cu", level);
  EXPECT_EQ(level, 2);
  list.Remove(1, "cu");
  list.Find(1, "cu", level);
  EXPECT_EQ(level, 3);
  list.Remove(1, "cu");
  EXPECT_EQ(list.Find(1, "cu", level), nullptr);
  list.Remove(1, "cu");  // nothing left to remove
  EXPECT_NE(list.Find(1, "al", level), nullptr);

  list.Clear();
  EXPECT_EQ(list.Find(1, "al", level), nullptr);
  EXPECT_EQ(list.Find(2, "cu", level), nullptr);
}

TEST(RiskStateList, NamesAreCutToThirtyCharacters) {
  RiskStateList list;
  // The 31st character, "b", is dropped on storing, so the look-up with thirty letters finds the
  // item.
  const std::string name31 = std::string(30, 'a') + "b";
  list.Add(5, name31.c_str(), 2);
  int level = 0;
  RiskStateItem* item = list.Find(5, std::string(30, 'a').c_str(), level);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(std::string(item->Name), std::string(30, 'a'));
  EXPECT_EQ(level, 2);
  // A null name is stored as an empty one.
  list.Add(6, nullptr, 2);
  EXPECT_NE(list.Find(6, "", level), nullptr);
}

}  // namespace
