/*
 * Checks how a database object opens, creates and refuses files, by running the loaded engine
 * against files in a fresh folder per test. A test that needs an existing database makes it
 * through one object, releases that object, then opens the path with another. It compares the
 * return code, the stored last error, the permission bits and the content. The expected codes are
 * SQLite's own, also where the object itself has to turn down a bad mode or engine number.
 */
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "KelvoDBTestSupport.h"

namespace {

class KelvoDBOpenTest : public KelvoDBTest {
 protected:
  void SetUp() override {
    KelvoDBTest::SetUp();
    // With no umask at all a file SQLite made itself would be 0644.
    m_oldUmask = umask(0);
  }
  void TearDown() override {
    umask(m_oldUmask);
    KelvoDBTest::TearDown();
  }

  // A database file holding one row, with the given permissions.
  void MakeDatabase(const std::string& name, int mode) {
    KelvoDB* db = OpenNew(name);
    ASSERT_EQ(db->Execute("create table t(v text); insert into t values('kept');"), 0);
    db->Release();
    // The object is gone after Release, so it must also leave the fixture's list, or TearDown
    // would release it a second time.
    Forget(db);
    ASSERT_EQ(chmod(At(name).c_str(), static_cast<mode_t>(mode)), 0);
  }
  std::string ReadBytes(const std::string& name) const {
    std::ifstream in(At(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  mode_t m_oldUmask = 022;
};

TEST_F(KelvoDBOpenTest, ModesOnMissingAndExistingFiles) {
  struct Case {
    const char* what;
    bool fileExists;
    int engine;
    int mode;
    int result;
    int modeAfter;  // -1: no file
  } cases[] = {
      {"open missing", false, 1, KelvoDB::OpenReadWrite, SQLITE_CANTOPEN, -1},
      {"read-only missing", false, 1, KelvoDB::OpenReadOnly, SQLITE_CANTOPEN, -1},
      {"create missing", false, 1, KelvoDB::OpenCreate, 0, 0600},
      {"open existing", true, 1, KelvoDB::OpenReadWrite, 0, 0644},
      {"create existing", true, 1, KelvoDB::OpenCreate, 0, 0644},
      {"read-only existing", true, 1, KelvoDB::OpenReadOnly, 0, 0644},
      {"mode 0", false, 1, 0, SQLITE_MISUSE, -1},
      {"mode 3", false, 1, 3, SQLITE_MISUSE, -1},
      {"mode 4", false, 1, 4, SQLITE_MISUSE, -1},
      {"mode 5", false, 1, 5, SQLITE_MISUSE, -1},
      {"mode 7", false, 1, 7, SQLITE_MISUSE, -1},
      {"engine 0", false, 0, KelvoDB::OpenCreate, SQLITE_MISUSE, -1},
      {"engine 2", false, 2, KelvoDB::OpenCreate, SQLITE_MISUSE, -1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own file, db0.dat, db1.dat and so on, because a file left by an earlier
    // case would turn a missing one into an existing one.
    const std::string name = "db" + std::to_string(n++) + ".dat";
    if (c.fileExists) MakeDatabase(name, 0644);
    KelvoDB* db = NewObject();
    EXPECT_EQ(db->Open(At(name).c_str(), c.engine, c.mode, 0, 0), c.result);
    EXPECT_EQ(db->GetLastError(), c.result);
    if (c.result != 0) {
      EXPECT_STRNE(db->GetLastErrorText(), "");
    }
    // Mode gives -1 when stat fails, so this one comparison checks the permission bits and, for
    // the refused opens, that no file was left behind.
    EXPECT_EQ(Mode(At(name)), c.modeAfter);
    if (c.result == 0 && c.fileExists) {
      EXPECT_EQ(Column(db, "select v from t"), std::vector<std::string>{"kept"});
    }
  }
}

TEST_F(KelvoDBOpenTest, CreateAfterAFailedOpenMakesAnOwnerOnlyFileWithOwnerOnlyJournals) {
  // The terminal's start-up: mode 2, and on failure mode 6 on the same object.
  KelvoDB* db = NewObject();
  const std::string path = At("config.dat");
  ASSERT_NE(db->Open(path.c_str(), 1, 2, 0, 0), 0);
  EXPECT_EQ(db->Execute("create table t(v)"), SQLITE_MISUSE) << "a failed open leaves the object closed";
  ASSERT_EQ(db->Open(path.c_str(), 1, 6, 0, 0), 0) << db->GetLastErrorText();
  EXPECT_EQ(Mode(path), 0600);

  ASSERT_EQ(db->Execute("create table t(v text)"), 0);
  ASSERT_EQ(db->Execute("Begin Transaction;"), 0);
  ASSERT_EQ(db->ExecuteBound("insert into t values(?)", {KelvoDBParam::MakeText("secret")}), 0);
  // SQLite keeps the rollback journal beside the database only while the write transaction is
  // open, so its mode has to be read before the commit.
  EXPECT_EQ(Mode(path + "-journal"), 0600);
  ASSERT_EQ(db->Execute("Commit Transaction;"), 0);
}

TEST_F(KelvoDBOpenTest, ReadOnlyRefusesWrites) {
  MakeDatabase("config.dat", 0644);
  KelvoDB* db = NewObject();
  ASSERT_EQ(db->Open(At("config.dat").c_str(), 1, KelvoDB::OpenReadOnly, 0, 0), 0);
  // The file is writable by its owner, so the refusal comes from the open mode and not from the
  // permission bits.
  EXPECT_EQ(db->Execute("insert into t values('x')"), SQLITE_READONLY);
  EXPECT_EQ(Column(db, "select v from t"), std::vector<std::string>{"kept"});
}

TEST_F(KelvoDBOpenTest, FileThatIsNoDatabaseFailsEveryModeAndStaysUntouched) {
  const std::string garbage(8192, '\x5A');
  std::ofstream(At("config.dat"), std::ios::binary) << garbage;
  for (int mode : {KelvoDB::OpenReadWrite, KelvoDB::OpenCreate, KelvoDB::OpenReadOnly}) {
    SCOPED_TRACE(mode);
    KelvoDB* db = NewObject();
    // SQLite's own open call does not read the file header, so Open can give this code only if it
    // goes on to read the database.
    EXPECT_EQ(db->Open(At("config.dat").c_str(), 1, mode, 0, 0), SQLITE_NOTADB);
    EXPECT_NE(std::string(db->GetLastErrorText()).find("not a database"), std::string::npos) << db->GetLastErrorText();
    EXPECT_EQ(db->Execute("create table t(v)"), SQLITE_MISUSE);
  }
  EXPECT_EQ(ReadBytes("config.dat"), garbage);
}

TEST_F(KelvoDBOpenTest, DamagedTablePageIsReportedByTheQuery) {
  {
    KelvoDB* db = OpenNew();
    ASSERT_EQ(db->Execute("create table t(v text)"), 0);
    ASSERT_EQ(db->Execute("Begin Transaction;"), 0);
    for (int i = 0; i < 200; ++i)
      ASSERT_EQ(db->ExecuteBound("insert into t values(?)", {KelvoDBParam::MakeText(std::string(100, 'r').c_str())}), 0);
    ASSERT_EQ(db->Execute("Commit Transaction;"), 0);
    // The connection is closed before the damage is done, so the second object has to read the
    // page from disk and no cached copy hides it.
    db->Release();
    Forget(db);
  }
  // Page 2 is the table's root page; a page type of 0xFF is no b-tree page.
  const int fd = open(At("config.dat").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const std::string damage(64, '\xFF');
  // Pages count from 1 and are 4096 bytes here, so page 2 starts at (2 - 1) * 4096 = 4096. Page 1
  // stays whole, which lets the later Open succeed.
  ASSERT_EQ(pwrite(fd, damage.data(), damage.size(), 4096), static_cast<ssize_t>(damage.size()));
  close(fd);

  KelvoDB* db = NewObject();
  ASSERT_EQ(db->Open(At("config.dat").c_str(), 1, 2, 0, 0), 0);
  // The pointer starts as a non-null value that is never followed, so the null check below proves
  // that the failed query wrote to it.
  KelvoRecordSet* rows = reinterpret_cast<KelvoRecordSet*>(&rows);
  EXPECT_EQ(db->Query("select v from t", &rows), SQLITE_CORRUPT);
  EXPECT_EQ(rows, nullptr);
  EXPECT_EQ(db->GetLastError(), SQLITE_CORRUPT);
  EXPECT_EQ(db->Execute("insert into t values('x')"), SQLITE_CORRUPT);
}

TEST_F(KelvoDBOpenTest, EverythingFailsOnAnObjectNeverOpened) {
  KelvoDB* db = NewObject();
  KelvoRecordSet* rows = nullptr;
  EXPECT_EQ(db->Execute("select 1"), SQLITE_MISUSE);
  EXPECT_EQ(db->ExecuteDirect("select 1"), SQLITE_MISUSE);
  EXPECT_EQ(db->Execute("Begin Transaction;"), SQLITE_MISUSE);
  EXPECT_EQ(db->Query("select 1", &rows), SQLITE_MISUSE);
  EXPECT_EQ(rows, nullptr);
  EXPECT_EQ(db->QueryBound("select ?", {KelvoDBParam::MakeInt(1)}, &rows), SQLITE_MISUSE);
  EXPECT_EQ(rows, nullptr);
  EXPECT_STRNE(db->GetLastErrorText(), "");
}

}  // namespace
