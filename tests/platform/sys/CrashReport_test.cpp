/*
 * Checks the crash handler from outside the crashing process. A death test forks a child that
 * installs the handler and crashes, then the parent reads what the child left in the log_dump
 * folder under the test's temp folder. The file name builder is tested on its own with a fixed
 * time.
 */
#include "CrashReport.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempFolderTestSupport.h"

namespace {

class CrashReportTest : public TempFolderTest {
 protected:
  std::vector<std::filesystem::path> Reports() const {
    std::vector<std::filesystem::path> found;
    // directory_iterator throws for a missing folder, so no folder counts as no reports.
    if (!std::filesystem::exists(At("log_dump"))) return found;
    for (const auto& entry : std::filesystem::directory_iterator(At("log_dump"))) found.push_back(entry.path());
    return found;
  }
};

TEST(MiniDumpFileName, NamesTheFileByTheLocalTime) {
  struct tm local = {};
  // tm_year counts from 1900 and tm_mon from 0, so month 2 is March and gives "03".
  local.tm_year = 2024 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 2;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 3;
  char name[128];
  MiniDumpFileName(name, sizeof(name), "log_dump", local, 7);
  EXPECT_STREQ(name, "log_dump/dmp_2024_03_02_09_05_03_07.dmp");
  MiniDumpFileName(name, sizeof(name), "log_dump", local, 123);
  EXPECT_STREQ(name, "log_dump/dmp_2024_03_02_09_05_03_123.dmp");
  // Ten bytes hold the nine characters of "log_dump/" and the NUL, so the name is cut there and
  // still terminated.
  MiniDumpFileName(name, 10, "log_dump", local, 7);
  EXPECT_STREQ(name, "log_dump/");
}

TEST_F(CrashReportTest, ACrashWritesOneReportAndDiesByItsSignal) {
  const struct {
    int signalNumber;
    void (*crash)();
  } cases[] = {
      {SIGABRT, [] { std::abort(); }},
      {SIGSEGV, [] { raise(SIGSEGV); }},
      {SIGFPE, [] { raise(SIGFPE); }},
  };
  for (const auto& c : cases) {
    // Reports of the previous signal must go first, or the count of one below would fail.
    std::filesystem::remove_all(At("log_dump"));
    EXPECT_EXIT(
        {
          InstallUnhandledExceptionHandler(At("log_dump").c_str());
          c.crash();
        },
        ::testing::KilledBySignal(c.signalNumber), "");
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u) << c.signalNumber;
    EXPECT_EQ(reports[0].filename().string().rfind("dmp_", 0), 0u);
    EXPECT_EQ(reports[0].extension(), ".dmp");
    std::ifstream in(reports[0]);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind with position 0 is a starts-with test: for SIGABRT the text must begin with "signal 6
    // (".
    EXPECT_EQ(text.rfind("signal " + std::to_string(c.signalNumber) + " (", 0), 0u) << text;
    EXPECT_NE(text.find("\nthread "), std::string::npos);
    EXPECT_NE(text.find("backtrace:\n"), std::string::npos);
  }
}

}  // namespace
