#include "SessionObjects.h"

#include <gtest/gtest.h>

TEST(SessionObjects, AllWindowsReadyStaysSetOnceSet) {
  SetAllWindowsReady();
  EXPECT_TRUE(IsAllWindowsReady());
  SetAllWindowsReady();
  EXPECT_TRUE(IsAllWindowsReady());
}
