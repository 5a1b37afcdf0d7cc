/*
 * Pins down how a key behaves when it holds a string, an integer or nothing: what the setters
 * store, when two keys are equal and what they hash to. Equality and hashing have to be read
 * together, because a hash lookup compares only keys that land in the same place. The case flag
 * affects both, for string keys only.
 */
#include "Kelvo_Key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kelvo_Hash.h"
#include "KeyValueTestSupport.h"

namespace {

Kelvo_Key StringKey(const char* text, int caseFlag) {
  Kelvo_Key k;
  k.Set(text);
  k.SetCaseFlag(caseFlag);
  return k;
}

Kelvo_Key IntegerKey(unsigned long value, const char* name = nullptr) {
  Kelvo_Key k;
  k.Set(value, name);
  return k;
}

TEST(KelvoKey, NewAndClearedKeys) {
  Kelvo_Key k;
  EXPECT_EQ(k.GetType(), Kelvo_Key::KEY_NONE);
  EXPECT_EQ(k.GetUKey(), 0u);
  EXPECT_EQ(k.GetCaseFlag(), 1);
  EXPECT_EQ(k.GetSKey(), nullptr);
  uint32_t value = 99;
  EXPECT_EQ(k.GetUKey(value), nullptr);
  // Only an integer key writes to the output argument, so the 99 stays.
  EXPECT_EQ(value, 99u);

  k.Set(7UL, "seven");
  k.SetCaseFlag(0);
  k.Clear();
  EXPECT_EQ(k.GetType(), Kelvo_Key::KEY_NONE);
  EXPECT_EQ(k.GetUKey(), 0u);
  // Clear restores the state of a new key, including case flag 1.
  EXPECT_EQ(k.GetCaseFlag(), 1);
  EXPECT_EQ(k.GetText().length(), 0u);
}

TEST(KelvoKey, SetStringTakesAtMost65535BytesUpToANul) {
  struct Case {
    const char* text;
    int length;
    std::string held;
  };
  const std::string longText(70000, 'x');
  // A length of zero or less, or one beyond the text, takes everything up to the NUL. A NUL inside
  // the given length also ends the text, so "a\0bc" with length 4 keeps just "a".
  const std::vector<Case> cases = {
      {"abc", 2, "ab"},  {"abc", 0, "abc"}, {"abc", -5, "abc"}, {"abc", 10, "abc"},
      {"a\0bc", 4, "a"}, {"", 0, ""},       {longText.c_str(), 0, std::string(65535, 'x')},
      {longText.c_str(), 70000, std::string(65535, 'x')},
  };
  for (const Case& c : cases) {
    Kelvo_Key k;
    k.Set(9UL, nullptr);
    k.SetCaseFlag(0);
    k.Set(c.text, c.length);
    EXPECT_EQ(k.GetType(), Kelvo_Key::KEY_STRING);
    EXPECT_EQ(Text(k.GetText()), c.held) << c.text << " " << c.length;
    EXPECT_EQ(k.GetUKey(), 9u);  // the integer and the case flag stay
    EXPECT_EQ(k.GetCaseFlag(), 0);
  }
  Kelvo_Key k;
  k.Set("keep");
  // A null text is ignored, whatever the length.
  k.Set(static_cast<const char*>(nullptr), 3);
  EXPECT_STREQ(k.GetSKey(), "keep");
}

TEST(KelvoKey, IntegerKeysAndAssignment) {
  Kelvo_Key k = IntegerKey(0x100000007UL, "n");
  EXPECT_EQ(k.GetType(), Kelvo_Key::KEY_INTEGER);
  uint32_t value = 0;
  EXPECT_STREQ(k.GetUKey(value), "n");
  // Only the low 32 bits are kept: 0x100000007 becomes 7.
  EXPECT_EQ(value, 7u);
  k.Set(8UL);
  // Setting an integer without a name replaces the old name "n" with an empty text, not with null.
  EXPECT_STREQ(k.GetSKey(), "");

  k = "text";
  EXPECT_EQ(k.GetType(), Kelvo_Key::KEY_STRING);
  EXPECT_STREQ(k.GetSKey(), "text");
  k = 12UL;
  EXPECT_EQ(k.GetType(), Kelvo_Key::KEY_INTEGER);
  EXPECT_EQ(k.GetUKey(), 12u);
  EXPECT_STREQ(k.GetSKey(), "");

  Kelvo_Key a = StringKey("a", 0);
  Kelvo_Key b(a);
  a.Set("changed");
  EXPECT_STREQ(b.GetSKey(), "a");
  EXPECT_EQ(b.GetCaseFlag(), 0);
  b = a;
  EXPECT_STREQ(b.GetSKey(), "changed");
}

TEST(KelvoKey, EqualityOfKeys) {
  struct Case {
    const char* name;
    Kelvo_Key a;
    Kelvo_Key b;
    bool equal;
  };
  // One flag of 0 on either side is enough to ignore case.
  const std::vector<Case> cases = {
      {"one case flag 0 ignores case", StringKey("Key", 1), StringKey("key", 0), true},
      {"both flags 1 respect case", StringKey("Key", 1), StringKey("key", 1), false},
      {"same text", StringKey("key", 1), StringKey("key", 1), true},
      {"only ASCII letters fold", StringKey("\xC1\xC1", 0), StringKey("\xE1\xE1", 0), false},
      {"integers, names ignored", IntegerKey(7, "a"), IntegerKey(7, "b"), true},
      {"other integers", IntegerKey(7), IntegerKey(8), false},
      {"integer and string", IntegerKey(7), StringKey("7", 1), false},
      {"two empty keys", Kelvo_Key(), Kelvo_Key(), true},
      {"empty and empty string", Kelvo_Key(), StringKey("", 1), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.name;
    EXPECT_EQ(c.a != c.b, !c.equal) << c.name;
    // The swapped comparison would catch an operator that looked only at the left key's flag.
    EXPECT_EQ(c.b == c.a, c.equal) << c.name;
  }
}

TEST(KelvoKey, EqualityWithText) {
  EXPECT_TRUE(StringKey("Key", 0) == "KEY");
  EXPECT_FALSE(StringKey("Key", 1) == "KEY");
  EXPECT_TRUE(StringKey("Key", 1) == "Key");
  EXPECT_TRUE(StringKey("Key", 1) != "Ke");
  EXPECT_FALSE(StringKey("Key", 1) == static_cast<const char*>(nullptr));
  EXPECT_FALSE(IntegerKey(7, "7") == "7");
  EXPECT_FALSE(Kelvo_Key() == "");
}

TEST(KelvoKey, HashUsesTheLibraryHashes) {
  EXPECT_EQ(IntegerKey(0x123).Hash(), Kelvo_HashKey(0x123u));
  // The low four bits are dropped, so 16 neighbouring integers share one hash value.
  EXPECT_EQ(IntegerKey(0xFFFFFFFFUL).Hash(), 0x0FFFFFFFu);
  EXPECT_EQ(StringKey("Ab", 1).Hash(), Kelvo_HashKey("Ab"));
  // "Key" with flag 1 equals "key" with flag 0, yet the two are hashed by different functions. A
  // hash lookup therefore needs both keys to carry the same flag.
  EXPECT_EQ(StringKey("Ab", 0).Hash(), Kelvo_HashKeyNocase("Ab"));
  EXPECT_EQ(StringKey("ABC", 0).Hash(), StringKey("abc", 0).Hash());
  EXPECT_EQ(Kelvo_Key().Hash(), 0u);
  const Kelvo_Key k = StringKey("ab", 1);
  EXPECT_EQ(Kelvo_HashKey(k), 97u * 33u + 98u);

  // A key read from bytes may hold NUL bytes; its hash covers all of them.
  Kelvo_Key imported;
  // The literal is split because the hex escape \x03 would otherwise take the following a as
  // another digit.
  imported.Import("\x02\x01\x00\x03" "a\0b", 7);
  EXPECT_EQ(imported.GetText().length(), 3u);
  // The NUL adds 0 but still multiplies by 33, so the result differs from that of "ab".
  EXPECT_EQ(imported.Hash(), (97u * 33u + 0u) * 33u + 98u);
}

}  // namespace
