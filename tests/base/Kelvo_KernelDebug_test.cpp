/*
 * Checks that debug messages travel through separate, replaceable log and print hooks kept in a
 * shared holder, and are dropped while no hook is installed. The capture hooks render each message
 * as "level:text" into two global lists, which the tests compare. The fixture empties the lists
 * before a test and resets both hooks after it, because the hooks outlive the test that installs
 * them.
 */
#include "Kelvo_KernelDebug.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_logged;
std::vector<std::string> g_printed;

std::string Render(int level, const char* format, va_list args) {
  char text[256];
  // The buffer holds 255 characters and the closing NUL; longer messages would be compared cut.
  vsnprintf(text, sizeof text, format, args);
  return std::to_string(level) + ":" + text;
}

void CaptureLog(int level, const char* format, va_list args) { g_logged.push_back(Render(level, format, args)); }
void CapturePrint(int level, const char* format, va_list args) { g_printed.push_back(Render(level, format, args)); }

class KernelDebugHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_logged.clear();
    g_printed.clear();
  }
  void TearDown() override {
    ResetKelvo_KernelDebugLogFunction();
    ResetKelvo_KernelDebugPrintFunction();
  }
};

TEST_F(KernelDebugHooksTest, MessagesReachOnlyTheInstalledHookAndStopAfterReset) {
  Kelvo_KernelDebugLog(1, "before %d", 1);  // no hook yet: dropped
  SetKelvo_KernelDebugLogFunction(CaptureLog);
  Kelvo_KernelDebugLog(3, "thread %s started", "DataManager");
  Kelvo_KernelDebugPrint(3, "print goes to the print hook only");
  ResetKelvo_KernelDebugLogFunction();
  Kelvo_KernelDebugLog(1, "after reset");
  EXPECT_EQ(g_logged, std::vector<std::string>{"3:thread DataManager started"});
  EXPECT_TRUE(g_printed.empty());
}

TEST_F(KernelDebugHooksTest, PrintAndLogHooksAreSeparate) {
  SetKelvo_KernelDebugPrintFunction(CapturePrint);
  SetKelvo_KernelDebugLogFunction(CaptureLog);
  Kelvo_KernelDebugLog(0, "log %u", 7u);
  Kelvo_KernelDebugPrint(-1, "print %x", 255u);
  EXPECT_EQ(g_logged, std::vector<std::string>{"0:log 7"});
  // 255 in hexadecimal is ff, and the negative level reaches the hook unchanged.
  EXPECT_EQ(g_printed, std::vector<std::string>{"-1:print ff"});
}

TEST_F(KernelDebugHooksTest, CallsAfterTheHolderIsDestroyedAreDropped) {
  SetKelvo_KernelDebugLogFunction(CaptureLog);
  KernelDebugHooks::Destroy();
  Kelvo_KernelDebugLog(1, "late message");  // creates a fresh holder with do-nothing hooks
  EXPECT_TRUE(g_logged.empty());
  // Destroying the holder took the installed hook with it, so it has to be installed again.
  SetKelvo_KernelDebugLogFunction(CaptureLog);
  Kelvo_KernelDebugLog(2, "again");
  EXPECT_EQ(g_logged, std::vector<std::string>{"2:again"});
}

}  // namespace
