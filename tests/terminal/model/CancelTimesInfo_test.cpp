/*
 * Checks that the record starts with empty text and a zero count, keeps what its constructor and
 * setter are given, and that CopyFrom also carries over the account text written straight into its
 * public field.
 */
#include "CancelTimesInfo.h"

#include <gtest/gtest.h>

#include "CommonHelpers.h"

namespace {

TEST(CancelTimesInfo, CountsAndCopies) {
  CancelTimesInfo empty;
  EXPECT_STREQ(empty.GetInstrumentId(), "");
  EXPECT_EQ(empty.GetCancelTimes(), 0);

  CancelTimesInfo counted("rb2410", 3);
  EXPECT_STREQ(counted.GetInstrumentId(), "rb2410");
  EXPECT_STREQ(counted.AccountID, "");
  counted.SetCancelTimes(4);
  CopyText(counted.AccountID, "8001");

  CancelTimesInfo copy;
  copy.CopyFrom(counted);
  EXPECT_STREQ(copy.GetInstrumentId(), "rb2410");
  EXPECT_EQ(copy.GetCancelTimes(), 4);
  EXPECT_STREQ(copy.AccountID, "8001");
}

}  // namespace
