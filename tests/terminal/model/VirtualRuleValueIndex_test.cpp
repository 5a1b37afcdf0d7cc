// The index of an operation account's rule values: whatever is stored, and
// with the list cleared or extended beside it, the list comes out entry for
// entry as VirtualRuleValue::Store's walk leaves it.
#include "VirtualRuleValueIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Values = VirtualRuleValueIndex::Values;

// Puts every field of each entry into one text, in list order, so a single string comparison
// covers the order, the keys and the stored figures. An entry reads like
// "V01/1/5/1/all=2.500000,1,7 ". The six decimals lose nothing in the random test, whose values
// are multiples of 0.125.
std::string Describe(const Values& values) {
  std::string text;
  for (const auto& v : values) {
    text += std::string(v->accountId.c_str()) + "/" + std::to_string(v->planId) + "/" + std::to_string(v->ruleType) +
            "/" + std::to_string(v->objectId) + "/" + v->code.c_str() + "=" + std::to_string(v->value) + "," +
            std::to_string(v->level) + "," + std::to_string(v->ruleFlag) + " ";
  }
  return text;
}

// The texts are borrowed pointers that may be null; they go to Store and Matches as they are.
struct Key {
  const char* account;
  int32_t plan;
  int32_t type;
  int32_t object;
  const char* code;
};

std::unique_ptr<VirtualRuleValue> Make(const Key& key) {
  return std::make_unique<VirtualRuleValue>(key.account, key.plan, key.type, key.object, key.code);
}

// Walks the list with Matches and never asks the index, so the answer doesn't depend on the code
// under test.
bool Holds(const Values& values, const Key& key) {
  for (const auto& v : values) {
    if (v->Matches(key.account, key.plan, key.type, key.object, key.code)) return true;
  }
  return false;
}

// Applies the same random steps to two lists, one stored through the index and one through the
// static Store, and compares them after each step.
TEST(VirtualRuleValueIndexTest, StoresAsTheWalkDoesAfterTheListIsClearedOrExtended) {
  // Keys that differ in one field each, a code that differs only in case, and null texts.
  const Key keys[] = {{"V01", 1, 5, 1, "all"},  {"V01", 1, 5, 1, "ALL"},  {"V01", 1, 5, 2, "all"},
                      {"V01", 1, 8, 1, "all"},  {"V01", 2, 5, 1, "all"},  {"V02", 1, 5, 1, "all"},
                      {"V01", 1, 16, 3, "rb"},  {"V01", 1, 16, 3, "rb2410"}, {"V01", 1, 2, 4, ""},
                      {"V01", 1, 2, 4, nullptr}, {nullptr, 1, 2, 4, "cu"}};
  constexpr size_t kKeyCount = sizeof keys / sizeof keys[0];
  // The fixed seed repeats the same sequence on every execution, so the run and step printed by a
  // failure lead back to it. The generator carries on across runs, which makes the 50 runs differ.
  std::mt19937 random(59);
  for (int run = 0; run < 50; ++run) {
    Values indexed;
    Values walked;
    VirtualRuleValueIndex index;
    for (int step = 0; step < 400; ++step) {
      const Key& key = keys[random() % kKeyCount];
      const double value = static_cast<double>(random() % 1000) / 8;
      const int32_t level = static_cast<int32_t>(random() % 4);
      // Two of the 30 outcomes change the lists behind the index's back; the other 28 store.
      switch (random() % 30) {
        case 0:  // cleared from outside
          indexed.clear();
          walked.clear();
          break;
        case 1:  // a key it does not hold appended from outside
          // Appending a held key would leave two entries for it, a state Store never produces.
          // Asking one list is enough, since the previous step ended with both equal.
          if (!Holds(walked, key)) {
            indexed.push_back(Make(key));
            walked.push_back(Make(key));
          }
          break;
        default: {
          // The index got no notice of a clear or an append, so it has to notice them from the
          // list itself. The step number goes in as the rule flag, which makes each evaluation
          // distinguishable.
          VirtualRuleValue* stored =
              index.Store(indexed, key.account, key.plan, key.type, key.object, key.code, value, level, step);
          VirtualRuleValue* expected = VirtualRuleValue::Store(walked, key.account, key.plan, key.type, key.object,
                                                               key.code, value, level, step);
          // The returned pointers belong to different lists and can't be compared directly, so
          // each is turned into its position first.
          size_t storedAt = 0;
          size_t expectedAt = 0;
          for (size_t i = 0; i < indexed.size(); ++i) {
            if (indexed[i].get() == stored) storedAt = i;
            if (walked[i].get() == expected) expectedAt = i;
          }
          ASSERT_EQ(storedAt, expectedAt) << "run " << run << " step " << step;
        }
      }
      ASSERT_EQ(Describe(indexed), Describe(walked)) << "run " << run << " step " << step;
    }
  }
}

// The length goes from 2 to 0 and back to 2 between two calls, so the length alone can't tell the
// index that its entries are gone.
TEST(VirtualRuleValueIndexTest, AListRefilledToItsFormerLengthFindsTheNewEntries) {
  Values values;
  VirtualRuleValueIndex index;
  index.Store(values, "V01", 1, 5, 1, "all", 1, 1, 0);
  index.Store(values, "V01", 1, 8, 2, "all", 2, 1, 0);
  values.clear();
  values.push_back(std::make_unique<VirtualRuleValue>("V01", 1, 16, 3, "rb"));
  values.push_back(std::make_unique<VirtualRuleValue>("V01", 1, 11, 4, "cu"));
  VirtualRuleValue* first = values[0].get();
  VirtualRuleValue* second = values[1].get();
  // Stored in the reverse of list order, so each entry must be found by its key and not by its
  // turn.
  EXPECT_EQ(index.Store(values, "V01", 1, 11, 4, "cu", 7, 2, 0), second);
  EXPECT_EQ(index.Store(values, "V01", 1, 16, 3, "rb", 6, 3, 0), first);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(first->value, 6);
  EXPECT_EQ(second->level, 2);
  // This key was stored before the clear, but its entry went with it; it must be appended as new
  // at position 2.
  VirtualRuleValue* added = index.Store(values, "V01", 1, 5, 1, "all", 3, 1, 0);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(added, values[2].get());
}

TEST(VirtualRuleValueIndexTest, ManyKeysKeepTheirOrderAndOneEntryEach) {
  Values values;
  VirtualRuleValueIndex index;
  // Enough keys to grow the slots several times; each stored three times.
  for (int round = 0; round < 3; ++round) {
    for (int32_t object = 0; object < 500; ++object) {
      // Codes repeat every 37 objects and plans every 3, so only the object number keeps all 500
      // keys apart. Object 41 gets code "c4" and plan 3.
      const std::string code = "c" + std::to_string(object % 37);
      index.Store(values, "V01", 1 + object % 3, 5, object, code.c_str(), round * 1000.0 + object, round, object);
    }
  }
  ASSERT_EQ(values.size(), 500u);
  // Round 0 appended the objects in ascending order, so position equals object number; rounds 1
  // and 2 only updated. Object 41 ends with 2 * 1000 + 41 = 2041 and level 2.
  for (int32_t object = 0; object < 500; ++object) {
    const VirtualRuleValue& v = *values[static_cast<size_t>(object)];
    EXPECT_EQ(v.objectId, object);
    EXPECT_EQ(v.value, 2000.0 + object);
    EXPECT_EQ(v.level, 2);
  }
}

}  // namespace
