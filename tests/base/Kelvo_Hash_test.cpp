#include "Kelvo_Hash.h"

#include <gtest/gtest.h>

TEST(HashKey, TextHashTakesBytesAsSigned) {
  EXPECT_EQ(Kelvo_HashKey(static_cast<const char*>(nullptr)), 0u);
  EXPECT_EQ(Kelvo_HashKey(""), 0u);
  EXPECT_EQ(Kelvo_HashKey("ab"), 97u * 33u + 98u);
  // 0xB0 adds -80: "a" then 0xB0 is 97 * 33 - 80.
  EXPECT_EQ(Kelvo_HashKey("a\xB0"), 97u * 33u - 80u);
  // Wraps modulo 2^32 on long texts.
  uint32_t h = 0;
  const char* longText = "the quick brown fox jumps over the lazy dog";
  for (const char* p = longText; *p; ++p) h = h * 33u + static_cast<uint32_t>(*p);
  EXPECT_EQ(Kelvo_HashKey(longText), h);
}

TEST(HashKey, NocaseFoldsOnlyAsciiCapitals) {
  EXPECT_EQ(Kelvo_HashKeyNocase(nullptr), 0u);
  EXPECT_EQ(Kelvo_HashKeyNocase("AB"), Kelvo_HashKey("ab"));
  EXPECT_EQ(Kelvo_HashKeyNocase("Rb2501"), Kelvo_HashKey("rb2501"));
  // Bytes of a double-byte GBK character (here 0xC1 0xC1, or 0xC1 0xE1 after a
  // naive fold) are added unchanged.
  EXPECT_EQ(Kelvo_HashKeyNocase("\xC1\xC1"), Kelvo_HashKey("\xC1\xC1"));
  EXPECT_NE(Kelvo_HashKeyNocase("\xC1\xC1"), Kelvo_HashKey("\xE1\xE1"));
  EXPECT_EQ(Kelvo_HashKeyNocase("[\\]"), Kelvo_HashKey("[\\]"));
}

TEST(HashKey, IntegersDropTheLowFourBits) {
  EXPECT_EQ(Kelvo_HashKey(15L), 0u);
  EXPECT_EQ(Kelvo_HashKey(-1L), 0xFFFFFFFFu);
  EXPECT_EQ(Kelvo_HashKey(16UL), 1u);
  EXPECT_EQ(Kelvo_HashKey(-1), 0xFFFFFFFFu);
  EXPECT_EQ(Kelvo_HashKey(0x7FFFFFF0), 0x07FFFFFFu);
  EXPECT_EQ(Kelvo_HashKey(0xFFFFFFFFu), 0x0FFFFFFFu);
  EXPECT_EQ(Kelvo_HashKey(static_cast<short>(-32)), 0xFFFFFFFEu);
  EXPECT_EQ(Kelvo_HashKey(static_cast<unsigned short>(0xFFFF)), 0x0FFFu);
  // A long is hashed as the 4 bytes it is stored as.
  EXPECT_EQ(Kelvo_HashKey(0x1FFFFFFF0L), Kelvo_HashKey(static_cast<int>(0xFFFFFFF0)));
}
