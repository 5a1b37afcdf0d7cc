/*
 * Tests the log writer on real files in a temporary folder, with a clock that the tests set by
 * hand. The time of a line picks its day folder; the quarter hour in which a file is started and a
 * three-digit sequence make up the file name. The tests build the expected path, log some lines
 * and read the file back. A second fixture adds a fake free-space probe and captures notices, to
 * drive the deletion of old folders and files. Clock, probe and notice hook are global, so
 * TearDown has to put them back.
 */
#include "Kelvo_Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Kelvo_KernelDebug.h"
#include "LogEngine.h"
#include "OsFiles.h"
#include "OsThread.h"

namespace {

// In milliseconds since 1970. Time stands still until a test sets it again.
int64_t g_nowMs = 0;
int64_t FakeClock() { return g_nowMs; }

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed zone makes folder and file names the same on every machine. tzset makes the C
    // library take up the new value.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    char pattern[] = "/tmp/kelvo-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // mkdtemp has written the generated name over the X characters, so the path can be taken only
    // after that call.
    root_ = pattern;
    LogEngine::SetClock(FakeClock);
  }
  void TearDown() override {
    LogEngine::SetClock(nullptr);
    std::system(("rm -rf '" + root_ + "'").c_str());
  }

  // Local time on the desk's calendar, in seconds since 1970.
  static int64_t At(int year, int month, int day, int hour, int minute, int second) {
    struct tm t {};
    // struct tm counts years from 1900 and months from 0.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<int64_t>(mktime(&t));
  }
  static void SetClock(int64_t seconds, int milliseconds = 0) { g_nowMs = seconds * 1000 + milliseconds; }

  std::string Day(const char* date) const {
    // date is "YYYY-MM-DD"
    std::string d(date);
    // For "2024-03-15" this gives logfiles-2024/03/2024-03-15 below the root.
    return root_ + "/logfiles-" + d.substr(0, 4) + "/" + d.substr(5, 2) + "/" + d;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A file that does not exist yields an empty string, so a test that looks for text in it fails
    // rather than stops.
    text << in.rdbuf();
    return text.str();
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }
  void MakeLog(Kelvo_Log& log, int level = 3) {
    log.Init("N", level);
    log.SetMainDir(root_.c_str());
  }

  std::string root_;
};

TEST_F(LogTest, LineHasTheExactPrefixAndGoesToTheDayFolderAndQuarterFile) {
  Kelvo_Log log;
  MakeLog(log);
  SetClock(At(2024, 3, 15, 9, 20, 5), 123);
  log.Trace(3, "<App> order %s accepted", "42");
  // 09:20 lies in the second quarter of the hour, hence 09-2, and 001 is the first file of that
  // quarter.
  const std::string file = Day("2024-03-15") + "/N_2024-03-15 09-2[001].log";
  const std::string text = Read(file);
  ASSERT_FALSE(text.empty()) << file;
  ASSERT_EQ(text.size(), 31u + 24u) << text;  // prefix, text, line feed
  EXPECT_EQ(text.substr(0, 25), "[2024-03-15 09:20:05 123 ");
  EXPECT_EQ(text.substr(25, 4).find_first_not_of("0123456789abcdef"), std::string::npos) << text;
  EXPECT_EQ(text.substr(29), "] <App> order 42 accepted\n");
  EXPECT_EQ(text.find(']'), 29u);  // the prefix is 31 characters with its closing "] "
  EXPECT_EQ(text.substr(29, 2), "] ");
  Kelvo_String thread;
  thread.sprintf("%04x", OsLayer::CurrentThreadId());  // as the formatter renders (and cuts) it
  EXPECT_EQ(text.substr(25, 4), thread.c_str());

  // The next second, and the same second again, each with its own milliseconds.
  SetClock(At(2024, 3, 15, 9, 20, 6), 7);
  log.Trace(3, "next");
  SetClock(At(2024, 3, 15, 9, 20, 6), 999);
  log.Trace(3, "again");
  // The first line is cut off, so offsets count from the second one. That line is 31 + 4 + 1 = 36
  // characters long, which is where the third begins.
  const std::string more = Read(file).substr(text.size());
  EXPECT_EQ(more.substr(0, 25), "[2024-03-15 09:20:06 007 ");
  EXPECT_EQ(more.substr(36, 25), "[2024-03-15 09:20:06 999 ");
}

TEST_F(LogTest, LevelThreshold) {
  Kelvo_Log log;
  MakeLog(log, 3);
  SetClock(At(2024, 3, 15, 9, 0, 0));
  // A line is written when its level is not above the threshold. There is no lower bound, so -1
  // passes.
  log.Trace(-1, "negative");
  log.Trace(3, "three");
  log.Trace(4, "four");
  log.changeLevel(4);
  log.Trace(4, "four again");
  const auto lines = Lines(Read(Day("2024-03-15") + "/N_2024-03-15 09-1[001].log"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(31), "negative");
  EXPECT_EQ(lines[1].substr(31), "three");
  EXPECT_EQ(lines[2].substr(31), "four again");
}

TEST_F(LogTest, ANewQuarterHourAloneDoesNotStartAFile) {
  Kelvo_Log log;
  MakeLog(log);
  SetClock(At(2024, 3, 15, 9, 20, 0));
  log.Trace(3, "first");
  SetClock(At(2024, 3, 15, 9, 50, 0));
  log.Trace(3, "second, a later quarter");
  // The name is fixed when the file is opened, so the 09:50 line joins the 09-2 file and no 09-4
  // file appears.
  EXPECT_EQ(Lines(Read(Day("2024-03-15") + "/N_2024-03-15 09-2[001].log")).size(), 2u);
  EXPECT_EQ(OsLayer::PathKind((Day("2024-03-15") + "/N_2024-03-15 09-4[001].log").c_str()), OsLayer::PathNone);
}

TEST_F(LogTest, RolloverAtTheSizeLimitAndOnANewDay) {
  Kelvo_Log log;
  MakeLog(log);
  log.SetSizeLimit(1000);  // raised to the 1 MiB minimum
  const std::string filler(1000, 'x');
  SetClock(At(2024, 3, 15, 10, 5, 0));
  for (int i = 0; i < 1016; ++i) log.Trace(3, "%s", filler.c_str());  // 1,032 bytes a line: just under 1 MiB
  const std::string first = Day("2024-03-15") + "/N_2024-03-15 10-1[001].log";
  // 1016 lines of 1032 bytes are 1,048,512 bytes, 64 short of the limit.
  EXPECT_LT(OsLayer::FileSize(first.c_str()), 1048576);
  // The size is checked before a line is written, not after, so this line still goes into the
  // first file and takes it to 1,049,544 bytes. Only the following line starts file 002.
  log.Trace(3, "%s", filler.c_str());  // reaches the limit
  log.Trace(3, "next file");
  EXPECT_GE(OsLayer::FileSize(first.c_str()), 1048576);
  const std::string second = Day("2024-03-15") + "/N_2024-03-15 10-1[002].log";
  EXPECT_EQ(Lines(Read(second)).size(), 1u);

  // Filled again at 10:20: the next file is sequence 1 of the second quarter.
  SetClock(At(2024, 3, 15, 10, 20, 0));
  // The open file 002 takes about 1017 of these lines before it is full, so the rest must start a
  // new file, which is named after the current quarter.
  for (int i = 0; i < 1100; ++i) log.Trace(3, "%s", filler.c_str());
  EXPECT_EQ(OsLayer::PathKind((Day("2024-03-15") + "/N_2024-03-15 10-2[001].log").c_str()), OsLayer::PathFile);

  // 23:59:59 still goes into the open file; 00:00:01 into a new day folder.
  SetClock(At(2024, 3, 15, 23, 59, 59));
  log.Trace(3, "late");
  SetClock(At(2024, 3, 16, 0, 0, 1));
  log.Trace(3, "early");
  // The file opened at 10:20 still takes the line of 23:59:59, because the day is the same and the
  // file is not full.
  EXPECT_NE(Read(Day("2024-03-15") + "/N_2024-03-15 10-2[001].log").find("late"), std::string::npos);
  EXPECT_NE(Read(Day("2024-03-16") + "/N_2024-03-16 00-1[001].log").find("early"), std::string::npos);

  // A time of a previous day writes into that day's folder.
  log.Trace(static_cast<long>(At(2024, 3, 14, 8, 0, 0)), 3, "back-dated");
  // The time passed in, not the clock, picks both the folder and the quarter: 08:00 gives 08-1.
  EXPECT_NE(Read(Day("2024-03-14") + "/N_2024-03-14 08-1[001].log").find("back-dated"), std::string::npos);
}

// 999 full files fill every name a quarter hour has: the line still goes out,
// into the last of them, and the next quarter hour starts again at 001.
TEST_F(LogTest, AQuarterHourWithEveryFileFullWritesOnIntoItsLast) {
  Kelvo_Log log;
  MakeLog(log);
  log.SetSizeLimit(1000);  // raised to the 1 MiB minimum
  SetClock(At(2024, 3, 15, 10, 5, 0));
  log.CheckFile();  // makes the day folder
  for (int sequence = 1; sequence <= 999; ++sequence) {
    char name[64];
    std::snprintf(name, sizeof name, "/N_2024-03-15 10-1[%03d].log", sequence);
    const std::string path = Day("2024-03-15") + name;
    // truncate can only extend a file that exists, so an empty one is made first. 1048576 bytes is
    // exactly the limit, so the file counts as full.
    std::ofstream(path, std::ios::binary).close();
    ASSERT_EQ(truncate(path.c_str(), 1048576), 0) << path;  // sparse: full without taking the disk
  }
  log.Trace(3, "past every name");
  EXPECT_NE(Read(Day("2024-03-15") + "/N_2024-03-15 10-1[999].log").find("past every name"), std::string::npos);

  SetClock(At(2024, 3, 15, 10, 20, 0));
  log.Trace(3, "next quarter");
  // The sequence belongs to the quarter hour, so the exhausted names of 10-1 do not matter here.
  EXPECT_NE(Read(Day("2024-03-15") + "/N_2024-03-15 10-2[001].log").find("next quarter"), std::string::npos);
}

TEST_F(LogTest, CheckFileMakesTheDayFolderWithoutALineAndARestartAppends) {
  {
    Kelvo_Log log;
    MakeLog(log);
    SetClock(At(2024, 3, 15, 23, 59, 58));
    log.Trace(3, "before midnight");
    SetClock(At(2024, 3, 16, 0, 0, 2));
    // CheckFile alone makes the new day's folder; the file appears only with the next line.
    log.CheckFile();
    EXPECT_EQ(OsLayer::PathKind(Day("2024-03-16").c_str()), OsLayer::PathFolder);
    EXPECT_EQ(OsLayer::PathKind((Day("2024-03-16") + "/N_2024-03-16 00-1[001].log").c_str()), OsLayer::PathNone);
    log.Trace(3, "after midnight");
  }
  // The first log is gone with its scope, so this one has to find the file by name. 00:00:02 and
  // 00:10 fall into the same quarter and 001 is not full, so the new line is added to it.
  Kelvo_Log restarted;
  MakeLog(restarted);
  SetClock(At(2024, 3, 16, 0, 10, 0));
  restarted.Trace(3, "after restart");
  EXPECT_EQ(Lines(Read(Day("2024-03-16") + "/N_2024-03-16 00-1[001].log")).size(), 2u);
}

TEST_F(LogTest, LineFeedsContinuationLinesAndHexDumps) {
  Kelvo_Log log;
  MakeLog(log);
  SetClock(At(2024, 3, 15, 11, 0, 0));
  log.Trace(3, "ends with its own line feed\n");
  // Write puts 31 blanks in place of the prefix, so the text lines up with the line above. A line
  // feed already in the text is not doubled.
  log.Write("continued");
  log.Write("continued with line feed\n");
  std::string bytes;
  for (int i = 0; i < 33; ++i) bytes.push_back(static_cast<char>(i * 8));
  log.HexLog(3, bytes.data(), 33, "frame %d", 7);
  log.HexLog(3, nullptr, 0, nullptr);
  log.FFlush();
  const auto lines = Lines(Read(Day("2024-03-15") + "/N_2024-03-15 11-1[001].log"));
  // One traced line, two continuations, a title with two rows for 33 bytes, then a bare prefix and
  // an empty row for the dump without data: 1 + 2 + 3 + 2 = 8.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].substr(31), "ends with its own line feed");
  EXPECT_EQ(lines[1], std::string(31, ' ') + "continued");
  EXPECT_EQ(lines[2], std::string(31, ' ') + "continued with line feed");
  EXPECT_EQ(lines[3].substr(31), "frame 7");
  std::string pairs;
  for (int i = 0; i < 32; ++i) {
    // Room for two digits, the blank and the NUL. Without the cast to unsigned char, bytes from
    // 128 up could be negative and print as eight digits.
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X ", static_cast<unsigned char>(bytes[i]));
    pairs += pair;
  }
  EXPECT_EQ(lines[4], pairs);
  EXPECT_EQ(lines[5], "00 ");  // byte 33 is 32 * 8 = 256, so 0
  EXPECT_EQ(lines[6].size(), 31u);  // a null format writes only the prefix
  EXPECT_EQ(lines[7], "");
}

TEST_F(LogTest, MainFolderRules) {
  Kelvo_Log log;
  log.Init("N", 3);
  const std::string program = OsLayer::ProgramFolder();
  // Before SetMainDir is called, the folder is log_files beside the program.
  EXPECT_EQ(std::string(log.GetDirInfo()), program + "/log_files");
  // Blanks and tabs around the name are dropped, and a relative name is placed under the program's
  // folder.
  log.SetMainDir("  logs\t");
  EXPECT_EQ(std::string(log.GetDirInfo()), program + "/logs");
  // A path with a drive letter counts as absolute and is kept as it is.
  log.SetMainDir("C:\\logs");
  EXPECT_STREQ(log.GetDirInfo(), "C:\\logs");
  // Null keeps the current folder, while a name of blanks alone goes back to the default.
  log.SetMainDir(nullptr);
  EXPECT_STREQ(log.GetDirInfo(), "C:\\logs");
  log.SetMainDir(" ");
  EXPECT_EQ(std::string(log.GetDirInfo()), program + "/log_files");
}

}  // namespace

namespace {

// In these tests 400 counts as too little space and 600 as enough. The value is not reset between
// tests: the ten-files test needs the 400 it starts with, which the test before it also leaves
// behind.
int64_t g_freeMegabytes = 400;
int FakeFreeSpace(const char*, int64_t* freeMegabytes) {
  *freeMegabytes = g_freeMegabytes;
  return 1;
}

std::vector<std::string> g_notices;
void CaptureNotices(int level, const char* format, va_list args) {
  char text[1024];
  vsnprintf(text, sizeof text, format, args);
  g_notices.push_back(std::to_string(level) + ":" + text);
}

class LogCleanupTest : public LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    LogEngine::SetFreeSpaceProbe(FakeFreeSpace);
    g_notices.clear();
    SetKelvo_KernelDebugLogFunction(CaptureNotices);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp; the base class removes the folder last.
    ResetKelvo_KernelDebugLogFunction();
    LogEngine::SetFreeSpaceProbe(nullptr);
    LogTest::TearDown();
  }
  void Touch(const std::string& path) {
    // An ofstream does not create folders, so they have to be there first.
    OsLayer::MakeParentFolders(path.c_str());
    std::ofstream(path) << "x";
  }
};

TEST_F(LogCleanupTest, LowDiskDeletesTheOldestDayFolderAndLeavesOtherFoldersAlone) {
  LogEngine engine(1);
  engine.Init("N", 3);
  engine.SetMainDir(root_.c_str());
  for (const char* day : {"2024-03-13", "2024-03-14", "2024-03-15"}) Touch(Day(day) + "/N_old.log");
  Touch(root_ + "/logfiles-keep/unrelated.txt");
  Touch(root_ + "/other/unrelated.txt");
  SetClock(At(2024, 3, 15, 12, 0, 0));

  g_freeMegabytes = 600;
  // The result is 0 while there is enough space and 1 while there is too little, even when nothing
  // could be deleted.
  EXPECT_EQ(engine.WatchdogCheck(), 0);
  EXPECT_EQ(OsLayer::PathKind(Day("2024-03-13").c_str()), OsLayer::PathFolder);

  g_freeMegabytes = 400;
  // Each call removes at most one day folder, the oldest, so 2024-03-14 is still there until the
  // next call.
  EXPECT_EQ(engine.WatchdogCheck(), 1);
  EXPECT_EQ(OsLayer::PathKind(Day("2024-03-13").c_str()), OsLayer::PathNone);
  EXPECT_EQ(OsLayer::PathKind(Day("2024-03-14").c_str()), OsLayer::PathFolder);
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0], "3:[重要信息] !!!!!!!由于磁盘空间不足，系统自动删除日志目录 " + Day("2024-03-13") + " !!!!!!!\n");
  EXPECT_EQ(engine.WatchdogCheck(), 1);
  EXPECT_EQ(engine.WatchdogCheck(), 1);  // today's folder alone: fewer than 50 files, nothing goes
  EXPECT_EQ(OsLayer::PathKind(Day("2024-03-15").c_str()), OsLayer::PathFolder);
  // The name begins like a year folder but has no year after the dash, so it is left alone.
  EXPECT_EQ(OsLayer::PathKind((root_ + "/logfiles-keep/unrelated.txt").c_str()), OsLayer::PathFile);
  EXPECT_EQ(OsLayer::PathKind((root_ + "/other/unrelated.txt").c_str()), OsLayer::PathFile);
}

TEST_F(LogCleanupTest, OnlyTodaysFolderLeftLosesItsTenOldestFiles) {
  LogEngine engine(1);
  engine.Init("N", 3);
  engine.SetMainDir(root_.c_str());
  SetClock(At(2024, 3, 15, 12, 0, 0));
  for (int i = 1; i <= 60; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/N_2024-03-15 09-1[%03d].log", i);
    Touch(Day("2024-03-15") + name);
  }
  Touch(Day("2024-03-15") + "/notes.txt");  // not a log file: never deleted
  EXPECT_EQ(engine.WatchdogCheck(), 1);
  // Ten files go per call, with one notice each: 60 log files become 50, then 40.
  EXPECT_EQ(g_notices.size(), 10u);
  EXPECT_EQ(OsLayer::PathKind((Day("2024-03-15") + "/N_2024-03-15 09-1[001].log").c_str()), OsLayer::PathNone);
  // Files 001 to 010 are gone, so 011 is the oldest one left.
  EXPECT_EQ(OsLayer::PathKind((Day("2024-03-15") + "/N_2024-03-15 09-1[011].log").c_str()), OsLayer::PathFile);
  EXPECT_NE(g_notices[0].find("由于磁盘空间不足，系统自动删除日志文件 "), std::string::npos);
  EXPECT_EQ(engine.WatchdogCheck(), 1);
  EXPECT_EQ(engine.WatchdogCheck(), 1);  // 40 left: below 50, nothing more goes
  EXPECT_EQ(g_notices.size(), 20u);
  EXPECT_EQ(OsLayer::PathKind((Day("2024-03-15") + "/notes.txt").c_str()), OsLayer::PathFile);
}

}  // namespace
