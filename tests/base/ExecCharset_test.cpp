// Text literals of the program are GBK bytes, and the standard clock header builds.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

TEST(ExecCharset, ChineseLiteralsAreGbk) {
  const std::string text = "强平";
  EXPECT_EQ(text, "\xC7\xBF\xC6\xBD");
  EXPECT_GE(std::chrono::steady_clock::now().time_since_epoch().count(), 0);
}
