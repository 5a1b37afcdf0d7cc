/*
 * Checks that NB_ToBuf stores values most significant byte first, that NB_ToValue restores them
 * and that both return the bytes moved, with Hex turning the buffer into text so that the byte
 * order can be read directly.
 */
#include "Kelvo_NetByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Hex(const char* bytes, unsigned long n) {
  std::string out;
  char pair[4];
  for (unsigned long i = 0; i < n; ++i) {
    // Where char is signed, a byte such as 0xFF would widen to a negative int and print as
    // FFFFFFFF, cut to three digits by the buffer. The cast keeps it at two.
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(bytes[i]));
    out += pair;
  }
  return out;
}

TEST(NetByteOrder, WritesMostSignificantByteFirstAndReadsBack) {
  char buf[8];
  EXPECT_EQ(NB_ToBuf(buf, static_cast<unsigned short>(0x0102)), 2u);
  EXPECT_EQ(Hex(buf, 2), "0102");
  unsigned short us = 0;
  EXPECT_EQ(NB_ToValue(buf, us), 2u);
  EXPECT_EQ(us, 0x0102);

  EXPECT_EQ(NB_ToBuf(buf, 1.0), 8u);
  EXPECT_EQ(Hex(buf, 8), "3FF0000000000000");
  double d = 0;
  EXPECT_EQ(NB_ToValue(buf, d), 8u);
  EXPECT_EQ(d, 1.0);

  EXPECT_EQ(NB_ToBuf(buf, -2), 4u);
  EXPECT_EQ(Hex(buf, 4), "FFFFFFFE");
  long l = 0;
  EXPECT_EQ(NB_ToValue(buf, l), 4u);  // a long moves as 4 bytes and keeps its sign
  EXPECT_EQ(l, -2);
  EXPECT_EQ(NB_ToBuf(buf, 0x01020304UL), 4u);
  EXPECT_EQ(Hex(buf, 4), "01020304");
  EXPECT_EQ(NB_ToBuf(buf, 1.0f), 4u);
  EXPECT_EQ(Hex(buf, 4), "3F800000");
  float f = 0;
  EXPECT_EQ(NB_ToValue(buf, f), 4u);
  EXPECT_EQ(f, 1.0f);
  short s = 0;
  EXPECT_EQ(NB_ToBuf(buf, static_cast<short>(-300)), 2u);
  EXPECT_EQ(NB_ToValue(buf, s), 2u);
  EXPECT_EQ(s, -300);

  const char src[3] = {1, 2, 3};
  char dst[3];
  EXPECT_EQ(stNB_Put(dst, src, 3), 3u);
  EXPECT_EQ(Hex(dst, 3), "030201");  // reversed on this little-endian host
}

}  // namespace
