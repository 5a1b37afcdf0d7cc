/*
 * Checks how the exception builds its message from a format and carries a level and a code beside
 * it. The unusual rule is that copy construction takes the record out of the source, while
 * assignment copies it.
 */
#include "Kelvo_Exception.h"

#include <gtest/gtest.h>

TEST(KelvoException, ConstructionFormattingAndTakeOver) {
  Kelvo_Exception empty;
  EXPECT_EQ(empty.getErrLevel(), 0);
  EXPECT_EQ(empty.getErrCode(), 0);
  EXPECT_STREQ(empty.getMessage(), "");

  Kelvo_Exception formatted("order %d refused: %s", 12, "no margin");
  EXPECT_STREQ(formatted.getMessage(), "order 12 refused: no margin");
  Kelvo_Exception coded(-3, "timeout");
  EXPECT_EQ(coded.getErrCode(), -3);
  EXPECT_EQ(coded.getErrLevel(), 0);
  Kelvo_Exception full(2, 7, "disk low");
  EXPECT_EQ(full.getErrLevel(), 2);

  Kelvo_Exception copy(full);  // takes the source's record
  EXPECT_EQ(copy.getErrLevel(), 2);
  EXPECT_EQ(copy.getErrCode(), 7);
  EXPECT_STREQ(copy.getMessage(), "disk low");
  // The source is left like a default-constructed exception, with an empty message and code 0.
  EXPECT_STREQ(full.getMessage(), "");
  EXPECT_EQ(full.getErrCode(), 0);

  Kelvo_Exception assigned;
  assigned = copy;  // assignment copies and leaves the source as it was
  EXPECT_STREQ(assigned.getMessage(), "disk low");
  EXPECT_STREQ(copy.getMessage(), "disk low");
  assigned = assigned;
  EXPECT_EQ(assigned.getErrCode(), 7);

  assigned.FormatMsg(4, 9, "%s-%d", "x", 1);
  EXPECT_EQ(assigned.getErrLevel(), 4);
  EXPECT_EQ(assigned.getErrCode(), 9);
  EXPECT_STREQ(assigned.getMessage(), "x-1");
  assigned.FormatMsg("only %s", "text");
  // FormatMsg without numbers replaces only the text, so the code 9 from the call before stays.
  EXPECT_EQ(assigned.getErrCode(), 9);
  EXPECT_STREQ(assigned.getMessage(), "only text");
  assigned.setErrCode(1);
  assigned.setErrLevel(1);
  EXPECT_EQ(assigned.getErrCode() + assigned.getErrLevel(), 2);
}
