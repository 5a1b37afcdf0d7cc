// The start version (argument or stored version), the texts of a run and the
// final version store.
#include <climits>

#include "StartVersion.h"
#include "UpgradeTestSupport.h"

namespace {

using Rows = std::vector<std::string>;

// Leading blanks and a sign are accepted, and reading ends at the first character that is no
// digit: "1e3" gives 1 and "0x20" gives 0. A leading zero does not mean octal, so "0134" is 134
// and not 92. Text without digits gives 0, and numbers beyond the range of int end at its limits.
TEST(StartVersionTest, ArgumentReadAsADecimalInteger) {
  struct Case {
    const char* text;
    int version;
  } cases[] = {
      {"45", 45},        {"  \t45", 45},    {"45abc", 45},     {"+7", 7},        {"-3", -3},
      {"abc", 0},        {"", 0},           {"- 5", 0},        {"1e3", 1},       {"0x20", 0},
      {"0134", 134},     {"99999999999", INT_MAX},             {"-99999999999", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(StartVersion::FromArgument(c.text), c.version) << "'" << c.text << "'";
}

// With no argument or with two, the call answers false and leaves the caller's variable alone; the
// -1 set before shows this. The program name counts as the first entry, so a single argument means
// a count of 2.
TEST(StartVersionTest, OnlyASingleArgumentGivesTheVersion) {
  const char* none[] = {"ConfigDbUpgrade"};
  const char* one[] = {"ConfigDbUpgrade", "88"};
  const char* two[] = {"ConfigDbUpgrade", "88", "90"};
  int version = -1;
  EXPECT_FALSE(StartVersion::FromCommandLine(1, none, &version));
  EXPECT_FALSE(StartVersion::FromCommandLine(3, two, &version));
  EXPECT_EQ(version, -1);
  EXPECT_TRUE(StartVersion::FromCommandLine(2, one, &version));
  EXPECT_EQ(version, 88);
}

// Adds a way to read the stored version without running a step, with a console of its own for each
// call, so that texts of several files do not mix.
class ConfigDbUpgraderTest : public UpgradeTest {
 protected:
  int ReadVersion(KelvoDB* db, std::string* console) {
    ConsoleCapture capture;
    ConfigDbUpgrader upgrader(db, capture.File());
    const int version = upgrader.ReadDbVersion();
    *console = capture.Text();
    return version;
  }
};

// A missing version table means version 1, an empty one version 2, and otherwise the stored number
// counts. The number is printed only if a row was found and without a line end, since the end text
// of the run follows on the same line.
TEST_F(ConfigDbUpgraderTest, StoredVersionOfFilesWithAndWithoutAVersionRow) {
  struct Case {
    const char* arrange;
    int version;
    const char* printed;
  } cases[] = {
      {nullptr, 1, "请不要关闭!\n"},
      {"create table verinfo(dbversion integer)", 2, "请不要关闭!\n"},
      {"create table verinfo(dbversion integer); insert into verinfo values(77)", 77, "请不要关闭!\ndbversion: 77 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    KelvoDB* db = OpenFile("read" + std::to_string(c.version) + ".dat");
    if (c.arrange != nullptr) Exec(db, c.arrange);
    std::string console;
    EXPECT_EQ(ReadVersion(db, &console), c.version);
    EXPECT_EQ(console, c.printed);
  }
}

TEST_F(ConfigDbUpgraderTest, EmptyFileRunsEveryStepAndPassesOverTheRejectedAlter) {
  KelvoDB* db = OpenFile();
  const UpgradeRun run = UpgradeFromStoredVersion(db);
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.outcome, ConfigDbUpgrader::Complete);
  // The alter belongs to step 92 and stands between the end text of step 33 and the final one. The
  // warning is five characters of two bytes each and an exclamation mark, hence the 11 bytes
  // compared below.
  EXPECT_EQ(run.console,
            "请不要关闭!\nExecute Finished!\n"
            "Execute Sql fail. [alter table listscolumns modify columnname varchar(30)]\n"
            "Execute Finished!\n");
  // The literal bytes are GBK.
  EXPECT_EQ(run.console.substr(0, 11), "\xC7\xEB\xB2\xBB\xD2\xAA\xB9\xD8\xB1\xD5!");
  EXPECT_EQ(Dump(db), FreshDump());
}

// A file at version 2 has the version table but no row in it. The run has to pass step 3, which
// adds the row, or the store at the end would have nothing to update.
TEST_F(ConfigDbUpgraderTest, EmptyVersionTableStartsAtStepTwo) {
  KelvoDB* db = FileAtVersion(2);
  ASSERT_EQ(Count(db, "verinfo"), 0);
  const UpgradeRun run = UpgradeFromStoredVersion(db);
  EXPECT_EQ(run.outcome, ConfigDbUpgrader::Complete) << run.console;
  EXPECT_EQ(Column(db, "select dbversion from verinfo"), Rows{"134"});
  EXPECT_EQ(Dump(db), FreshDump()) << Difference(Dump(db), FreshDump());
}

TEST_F(ConfigDbUpgraderTest, ArgumentWithoutDigitsRunsEveryStep) {
  KelvoDB* db = OpenFile();
  // The argument becomes 0, which lies below the first step and so skips none.
  const UpgradeRun run = Upgrade(db, StartVersion::FromArgument("abc"));
  EXPECT_EQ(run.outcome, ConfigDbUpgrader::Complete) << run.console;
  EXPECT_EQ(Dump(db), FreshDump());
}

TEST_F(ConfigDbUpgraderTest, StartAtOrAboveTheFinalVersionRunsNoStepAndStoresIt) {
  for (int start : {134, 135, 500}) {
    SCOPED_TRACE(start);
    KelvoDB* db = FileAtVersion(134, "v" + std::to_string(start) + ".dat");
    // The stored version is set above the final one to show that the run writes 134 in any case,
    // even if that lowers the number.
    Exec(db, "update verinfo set dbversion=200");
    Exec(db, "delete from panes where paneid=7");  // a step would put it back
    const UpgradeRun run = Upgrade(db, start);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.outcome, ConfigDbUpgrader::Complete);
    // Upgrade does not read the stored version, so the warning is missing, and with step 33 left
    // out the end is printed once.
    EXPECT_EQ(run.console, "Execute Finished!\n");
    EXPECT_EQ(Column(db, "select dbversion from verinfo"), Rows{"134"});
    EXPECT_EQ(Count(db, "panes where paneid=7"), 0);
  }
}

// Start 32 goes on to step 33, and 119, 122 and 124 go on to step 125. Within a case each file is
// made at the same version, so the start is the only difference and both dumps and console texts
// have to agree.
TEST_F(ConfigDbUpgraderTest, VersionsWithoutAStepRunTheSameStepsAsTheNextOne) {
  struct Case {
    int fileVersion;
    std::vector<int> starts;
  } cases[] = {{32, {32, 33}}, {119, {119, 122, 124, 125}}};
  for (const Case& c : cases) {
    std::vector<DatabaseDump> dumps;
    std::vector<std::string> consoles;
    for (int start : c.starts) {
      KelvoDB* db = FileAtVersion(c.fileVersion, "s" + std::to_string(start) + ".dat");
      const UpgradeRun run = Upgrade(db, start);
      EXPECT_EQ(run.outcome, ConfigDbUpgrader::Complete) << run.console;
      dumps.push_back(Dump(db));
      consoles.push_back(run.console);
    }
    for (size_t i = 1; i < dumps.size(); ++i) {
      EXPECT_EQ(dumps[i], dumps[0]) << "start " << c.starts[i];
      EXPECT_EQ(consoles[i], consoles[0]) << "start " << c.starts[i];
    }
  }
}

// Starting at 4 leaves out step 3, which would add the row. The store then updates no row, and
// this counts as success, so the file still reads as version 2 afterwards.
TEST_F(ConfigDbUpgraderTest, ExplicitStartAboveThreeLeavesAnEmptyVersionTableEmpty) {
  KelvoDB* db = FileAtVersion(2);
  const UpgradeRun run = Upgrade(db, 4);
  EXPECT_EQ(run.outcome, ConfigDbUpgrader::Complete) << run.console;
  EXPECT_EQ(run.console.find("Save db version fail."), std::string::npos);
  EXPECT_EQ(Count(db, "verinfo"), 0);
}

TEST_F(ConfigDbUpgraderTest, FailedVersionStoreUndoesTheRun) {
  KelvoDB* db = FileAtVersion(130);
  Exec(db, "drop table verinfo");
  const DatabaseDump before = Dump(db);
  const UpgradeRun run = Upgrade(db, 130);
  // The result stays 1 because no step failed; only the outcome tells that the version was not
  // stored and the steps were taken back.
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.outcome, ConfigDbUpgrader::VersionNotStored);
  EXPECT_EQ(run.console, "Save db version fail.\nExecute Finished!\n");
  EXPECT_EQ(Dump(db), before) << "the steps 130 to 133 were rolled back";
}

}  // namespace
