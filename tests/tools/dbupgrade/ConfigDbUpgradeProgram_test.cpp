// The programs as an installation runs them: installation folder from
// KELVO_HOME, console texts in GBK, exit codes, the owner-only new file, a run
// cut off half way, and the config.dat the build ships.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "UpgradeTestSupport.h"

namespace {

using Rows = std::vector<std::string>;

// Runs the built upgrade program as a process of its own on an installation folder made new for
// each test. PlaceFileAtVersion puts a database there, Upgrader starts the program on it, and the
// test judges exit code, console text and file. OpenConfig enters each database in m_opened for
// TearDown to release, so a test that closes one itself must also erase it from that list.
class ConfigDbUpgradeProgramTest : public UpgradeTest {
 protected:
  void SetUp() override {
    UpgradeTest::SetUp();
    m_home = At("home");
    m_scratch = At("scratch");
    std::filesystem::create_directory(m_home);
    std::filesystem::create_directory(m_scratch);
  }

  ProgramRun Upgrader(const std::vector<std::string>& arguments = {}) {
    return RunProgram(CONFIGDBUPGRADE_PROGRAM, arguments, m_home, m_scratch);
  }
  std::string Config() const { return m_home + "/config.dat"; }
  // A database file at version, made in the test folder and moved home.
  void PlaceFileAtVersion(int version, const char* arrange = nullptr) {
    // Built outside the home folder and closed before the move, so that the program finds a
    // finished file that no connection of the test holds open.
    KelvoDB* db = FileAtVersion(version, "made.dat");
    if (arrange != nullptr) Exec(db, arrange);
    Close(db);
    std::filesystem::rename(At("made.dat"), Config());
  }
  KelvoDB* OpenConfig() {
    KelvoDB* db = TestEngine().Create();
    EXPECT_EQ(db->Open(Config().c_str(), KelvoDB::FileEngine, KelvoDB::OpenReadWrite), 0);
    m_opened.push_back(db);
    return db;
  }
  void TearDown() override {
    for (KelvoDB* db : m_opened) db->Release();
    UpgradeTest::TearDown();
  }

  std::string m_home;
  std::string m_scratch;
  std::vector<KelvoDB*> m_opened;
};

TEST_F(ConfigDbUpgradeProgramTest, EmptyFolderGetsAnOwnerOnlyFileAtTheFinalVersion) {
  const ProgramRun first = Upgrader();
  EXPECT_EQ(first.exitCode, 0) << first.err;
  // A full run prints its end twice, once after step 33 and once at the very end, with the
  // rejected alter of step 92 between them. The warning is spelled as bytes here to pin the GBK
  // encoding.
  EXPECT_EQ(first.out,
            "\xC7\xEB\xB2\xBB\xD2\xAA\xB9\xD8\xB1\xD5!\nExecute Finished!\n"
            "Execute Sql fail. [alter table listscolumns modify columnname varchar(30)]\nExecute Finished!\n");
  EXPECT_EQ(Mode(Config()), 0600);
  EXPECT_EQ(Dump(OpenConfig()), FreshDump());

  const ProgramRun second = Upgrader();
  EXPECT_EQ(second.exitCode, 0) << second.err;
  // The stored 134 leaves no step to run, so the end is printed once, on the line that the version
  // began.
  EXPECT_EQ(second.out, "请不要关闭!\ndbversion: 134 Execute Finished!\n");
}

TEST_F(ConfigDbUpgradeProgramTest, ExitCodeSaysHowTheRunEnded) {
  struct Case {
    const char* name;
    int version;  // the file placed first; 0 for none, -1 for a file that holds no database
    const char* arrange;
    std::vector<std::string> arguments;
    int exitCode;
  } cases[] = {
      {"complete from a letter argument", 0, nullptr, {"abc"}, 0},
      {"complete from an older file", 60, nullptr, {}, 0},
      {"stopped", 33,
       "create trigger keep19 before delete on listscolumns when old.listid=19 begin select raise(abort,'kept'); end",
       {},
       3},
      {"version not stored", 134, "drop table verinfo", {"134"}, 4},
      {"cannot be opened", -1, nullptr, {}, 2},
  };
  // "abc" counts as version 0 and runs every step. The case without a version table passes 134 as
  // argument, because a missing table would otherwise be read as version 1 and start the steps
  // from there.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Config());
    if (c.version > 0) PlaceFileAtVersion(c.version, c.arrange);
    if (c.version < 0) std::ofstream(Config()) << "not a database";
    // Version 0 places no file, so there is nothing to read; its run succeeds and the text is not
    // compared.
    const std::string before = c.version != 0 ? ReadFile(Config()) : "";

    const ProgramRun run = Upgrader(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    if (c.exitCode != 0) {
      EXPECT_EQ(ReadFile(Config()), before) << "the file is as it was";
    } else {
      KelvoDB* db = OpenConfig();
      EXPECT_EQ(Column(db, "select dbversion from verinfo"), Rows{"134"});
      Close(db);
      std::erase(m_opened, db);
    }
  }
}

TEST_F(ConfigDbUpgradeProgramTest, MissingEngineIsReportedWithItsOwnExitCode) {
  // A copy of the program in a folder without the engine library.
  const std::string program = m_scratch + "/ConfigDbUpgrade";
  std::filesystem::copy_file(CONFIGDBUPGRADE_PROGRAM, program);
  const ProgramRun run = RunProgram(program, {}, m_home, m_scratch);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("libkelvodb.so"), std::string::npos) << run.err;
  // The engine has to be found before config.dat is created, so a failed start leaves no empty
  // file behind.
  EXPECT_FALSE(std::filesystem::exists(Config()));
}

// Ends the process without any clean-up as soon as the run reports the end of
// step 33, half way through its transaction.
ssize_t CutOffAtFirstEnd(void*, const char* data, size_t size) {
  // The data comes with a length and need not end in a zero byte. _exit skips destructors and
  // stream flushing, so no rollback code of the program gets a chance to run.
  if (std::string(data, size).find("Execute Finished!") != std::string::npos) _exit(9);
  return static_cast<ssize_t>(size);
}

TEST_F(ConfigDbUpgradeProgramTest, RunCutOffHalfWayLeavesTheFileAsItWas) {
  // The start must not lie above 33, or the end of step 33 would not be reported inside the
  // transaction.
  PlaceFileAtVersion(20);
  KelvoDB* db = OpenConfig();
  const DatabaseDump before = Dump(db);
  Close(db);
  std::erase(m_opened, db);

  // The child leaves through _exit on each path; returning would run the rest of the test program
  // a second time. Its codes tell the cases apart: 2 for no database, 0 for a run that was not cut
  // off, 9 for the cut.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    KelvoDB* upgraded = TestEngine().Create();
    if (upgraded == nullptr || upgraded->Open(Config().c_str(), KelvoDB::FileEngine, KelvoDB::OpenReadWrite) != 0)
      _exit(2);
    cookie_io_functions_t functions = {nullptr, CutOffAtFirstEnd, nullptr, nullptr};
    FILE* console = fopencookie(nullptr, "w", functions);
    // Without buffering the text reaches CutOffAtFirstEnd while the run is still going; held in a
    // buffer, it could miss the moment.
    setvbuf(console, nullptr, _IONBF, 0);
    ConfigDbUpgrader upgrader(upgraded, console);
    upgrader.UpgradeConfigDb(upgrader.ReadDbVersion());
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 9) << "the run was cut off after step 33";
  EXPECT_EQ(Dump(OpenConfig()), before);
}

TEST_F(ConfigDbUpgradeProgramTest, BuildShipsAnOwnerOnlyFileAtTheFinalVersion) {
  const std::string shipped = SHIPPED_CONFIG_DATABASE;
  EXPECT_EQ(Mode(shipped), 0600);
  KelvoDB* db = TestEngine().Create();
  // Opened read-only so that the test cannot change the file that the build ships.
  ASSERT_EQ(db->Open(shipped.c_str(), KelvoDB::FileEngine, KelvoDB::OpenReadOnly), 0) << db->GetLastErrorText();
  m_opened.push_back(db);
  EXPECT_EQ(Dump(db), FreshDump());
}

}  // namespace
