// Lines, continuation text, main folders, file names and rollover of the
// library's logs, at a clock the test sets.
#include <string>
#include <vector>

#include "Kelvo_String.h"
#include "OsFiles.h"
#include "Scriba.h"
#include "ScribaLogEntry.h"
#include "ScribaTestSupport.h"

namespace {

class ScribaLogStyleTest : public ScribaTest {
 protected:
  void* Create(const char* name, int sizeLimit = 2097152, int level = 3) {
    Service();
    return SL_CreateLog(root_.c_str(), name, sizeLimit, level);
  }
  static std::string CurrentFile(void* log) {
    Kelvo_String path;
    ScribaLogEntry::EngineOf(log).GetCurrentFile(&path);
    return path.c_str();
  }
  // Writes out the buffer and closes the file, as the service does at a destroy.
  void Destroy(void* log) {
    ASSERT_NE(SL_DestroyLog(log), nullptr);
    ASSERT_EQ(Service().ServeOnce(), 1);
  }
};

TEST_F(ScribaLogStyleTest, LinesCarryDateAndTimeAndContinuationTextStandsAsGiven) {
  void* log = Create("app");
  const std::string file = At("logfiles-2024/05/2024-05-01/app_2024-05-01 09-1[001].log");
  SL_Scriba(log, 3, "level %d equal to the threshold", 3);
  SL_Scriba(log, 4, "one above the threshold");
  SL_Scriba(log, -5, "far below");
  SL_Write(log, "abc");
  SL_Scriba(log, 2, "after the text\n");
  SL_Write(log, "two\nlines\n");
  SL_ChangeLevel(log, 4);
  SL_Scriba(log, 4, "now at the threshold");
  EXPECT_EQ(CurrentFile(log), file);
  Destroy(log);
  EXPECT_EQ(Read(file),
            "[2024-05-01 09:03:07] level 3 equal to the threshold\n"
            "[2024-05-01 09:03:07] far below\n"
            "                     abc"
            "[2024-05-01 09:03:07] after the text\n"
            "                     two\nlines\n"
            "[2024-05-01 09:03:07] now at the threshold\n");
}

TEST_F(ScribaLogStyleTest, PrintTakesAnArgumentList) {
  void* log = Create("list");
  auto print = [log](const char* format, ...) {
    va_list args;
    va_start(args, format);
    SL_Print(log, 1, format, args);
    va_end(args);
  };
  print("%s=%05.1f", "price", 3.5);
  Destroy(log);
  EXPECT_EQ(Read(At("logfiles-2024/05/2024-05-01/list_2024-05-01 09-1[001].log")), "[2024-05-01 09:03:07] price=003.5\n");
}

TEST_F(ScribaLogStyleTest, NullHandleDoesNothingAndDestroyStillQueues) {
  Service();
  EXPECT_EQ(SL_Scriba(nullptr, 1, "x"), 0);
  EXPECT_EQ(SL_Write(nullptr, "x"), 0);
  EXPECT_EQ(SL_ChangeLevel(nullptr, 1), 0);
  EXPECT_NE(SL_DestroyLog(nullptr), nullptr);
  EXPECT_EQ(Service().ServeOnce(), 1);
}

TEST_F(ScribaLogStyleTest, MainFolderRules) {
  Service();
  const std::string program = OsLayer::ProgramFolder();
  const struct {
    const char* given;
    std::string expected;
  } cases[] = {
      {nullptr, program + "/log_files"},
      {"", program + "/log_files"},
      {" \t ", program + "/log_files"},
      {"logs/updater", program + "/logs/updater"},
      {" \tlogs\t ", program + "/logs"},
      {"/var/tmp/x", "/var/tmp/x"},
      {"  /var/tmp/y  ", "/var/tmp/y"},
      {"D:\\logs", "D:\\logs"},
  };
  for (const auto& c : cases) {
    void* log = SL_CreateLog(c.given, "n", 0, 3);
    EXPECT_EQ(std::string(ScribaLogEntry::EngineOf(log).MainDir()), c.expected) << (c.given ? c.given : "(null)");
  }
}

TEST_F(ScribaLogStyleTest, SizeLimitBelowOneMegabyteActsAsOne) {
  void* log = Create("small", 1000);
  const std::string line(1000, 'x');
  // 22 + 1000 + 1 bytes a line: the 1,026th line passes 1,048,576 bytes.
  for (int i = 0; i < 1025; ++i) SL_Scriba(log, 1, "%s", line.c_str());
  EXPECT_EQ(CurrentFile(log), At("logfiles-2024/05/2024-05-01/small_2024-05-01 09-1[001].log"));
  SL_Scriba(log, 1, "%s", line.c_str());
  EXPECT_EQ(CurrentFile(log), At("logfiles-2024/05/2024-05-01/small_2024-05-01 09-1[001].log"));
  SL_Scriba(log, 1, "next");
  EXPECT_EQ(CurrentFile(log), At("logfiles-2024/05/2024-05-01/small_2024-05-01 09-1[002].log"));
  Destroy(log);
  EXPECT_EQ(std::filesystem::file_size(At("logfiles-2024/05/2024-05-01/small_2024-05-01 09-1[001].log")),
            1026u * 1023u);
}

// Each step sets the clock and writes one line, small or one that fills the
// file; the name is that of the file the line went into.
TEST_F(ScribaLogStyleTest, FileNamesAcrossDaysAndSizeRollovers) {
  void* log = Create("r", 1048576);
  const std::string full(1048576, 'x');
  const struct {
    int day, hour, minute;
    bool fills;
    const char* file;
  } steps[] = {
      {1, 9, 3, false, "logfiles-2024/05/2024-05-01/r_2024-05-01 09-1[001].log"},
      {1, 9, 5, true, "logfiles-2024/05/2024-05-01/r_2024-05-01 09-1[001].log"},
      // Same quarter as the day's first file: the numbering goes on.
      {1, 9, 10, false, "logfiles-2024/05/2024-05-01/r_2024-05-01 09-1[002].log"},
      {1, 9, 20, true, "logfiles-2024/05/2024-05-01/r_2024-05-01 09-1[002].log"},
      // Another quarter: numbering starts again at 1, passes the full file and
      // the current one, and the name keeps the first file's hour and quarter.
      {1, 9, 25, false, "logfiles-2024/05/2024-05-01/r_2024-05-01 09-1[003].log"},
      {1, 9, 26, true, "logfiles-2024/05/2024-05-01/r_2024-05-01 09-1[003].log"},
      // Another hour: the same.
      {1, 11, 50, false, "logfiles-2024/05/2024-05-01/r_2024-05-01 09-1[004].log"},
      {2, 0, 10, false, "logfiles-2024/05/2024-05-02/r_2024-05-02 00-1[001].log"},
      {2, 0, 40, true, "logfiles-2024/05/2024-05-02/r_2024-05-02 00-1[001].log"},
      {2, 0, 50, false, "logfiles-2024/05/2024-05-02/r_2024-05-02 00-1[002].log"},
      {2, 0, 51, true, "logfiles-2024/05/2024-05-02/r_2024-05-02 00-1[002].log"},
      {2, 0, 52, false, "logfiles-2024/05/2024-05-02/r_2024-05-02 00-1[003].log"},
  };
  for (const auto& s : steps) {
    SetTime(At(2024, 5, s.day, s.hour, s.minute, 0));
    SL_Scriba(log, 1, "%s", s.fills ? full.c_str() : "small");
    EXPECT_EQ(CurrentFile(log), At(s.file)) << s.day << " " << s.hour << ":" << s.minute;
  }
}

TEST_F(ScribaLogStyleTest, TextWrittenWithoutAnOpenFileIsDroppedWhenOneOpens) {
  void* log = Create("w");
  SL_Write(log, "before any line\n");
  SL_Scriba(log, 1, "first");
  Destroy(log);
  EXPECT_EQ(Read(At("logfiles-2024/05/2024-05-01/w_2024-05-01 09-1[001].log")), "[2024-05-01 09:03:07] first\n");
}

TEST_F(ScribaLogStyleTest, UnopenableFileDropsLinesAndTriesAgainAtTheNextLine) {
  Service();
  // A plain file where the year folder should be.
  std::ofstream(At("logfiles-2024")) << "in the way";
  void* log = SL_CreateLog(root_.c_str(), "u", 0, 3);
  SL_Scriba(log, 1, "lost");
  EXPECT_EQ(CurrentFile(log), "");
  std::filesystem::remove(At("logfiles-2024"));
  SL_Scriba(log, 1, "kept");
  Destroy(log);
  // The name of the failed file counts as the current one and is passed over.
  EXPECT_FALSE(Exists(At("logfiles-2024/05/2024-05-01/u_2024-05-01 09-1[001].log")));
  EXPECT_EQ(Read(At("logfiles-2024/05/2024-05-01/u_2024-05-01 09-1[002].log")), "[2024-05-01 09:03:07] kept\n");
}

}  // namespace
