/*
 * Exercises the database wrapper against the real engine on a file in a temporary folder. Each
 * test hands the wrapper an engine object, opens the file and then runs statements or queries;
 * return code 0 means success. Open also reports through its second argument whether it created
 * the file, and a successful query yields a record set that the caller must release.
 */
#include "ConfigDB.h"

#include <sys/stat.h>

#include <string>

#include "ModelTestSupport.h"

namespace {

class ConfigDBTest : public ModelFolderTest {
 protected:
  void SetUp() override {
    ModelFolderTest::SetUp();
    ASSERT_TRUE(TestEngine().IsLoaded()) << TestEngine().ErrorText();
  }
  static int Mode(const std::string& path) {
    struct stat st;
    // The mask drops the file type bits, and -1 for a failed stat cannot be confused with real
    // permissions.
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  }
};

TEST_F(ConfigDBTest, AMissingFileIsCreatedForItsOwnerAndTold) {
  const std::string path = At("config.dat");
  {
    // The inner scope ends the first connection before the file is opened again.
    ConfigDB db(TestEngine().Create());
    bool created = false;
    ASSERT_EQ(db.Open(path.c_str(), created), 0);
    EXPECT_TRUE(created);
    EXPECT_EQ(Mode(path), 0600);
    EXPECT_EQ(db.Execute("create table verinfo(dbversion integer); insert into verinfo values(134)"), 0);
  }
  ConfigDB db(TestEngine().Create());
  // Preset to the opposite of the expected answer, so the check fails if Open leaves the flag
  // alone.
  bool created = true;
  ASSERT_EQ(db.Open(path.c_str(), created), 0);
  EXPECT_FALSE(created);
  KelvoRecordSet* rows = nullptr;
  ASSERT_EQ(db.Query("select DBVERSION from VERINFO", &rows), 0);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->GetInt(0), 134);
  rows->Release();
}

TEST_F(ConfigDBTest, AFileThatHoldsNoDatabaseIsNotTakenForANewOne) {
  Write("config.dat", std::string(4096, 'x'));
  ConfigDB db(TestEngine().Create());
  bool created = true;
  EXPECT_NE(db.Open(At("config.dat").c_str(), created), 0);
  EXPECT_FALSE(created);
  // A non-null marker that is never dereferenced; it shows that a failed query sets the pointer to
  // null itself.
  KelvoRecordSet* rows = reinterpret_cast<KelvoRecordSet*>(1);
  EXPECT_NE(db.Query("select 1", &rows), 0);
  EXPECT_EQ(rows, nullptr);
}

TEST_F(ConfigDBTest, BoundTextReachesTheTableUnchanged) {
  ConfigDB db(TestEngine().Create());
  bool created = false;
  ASSERT_EQ(db.Open(At("config.dat").c_str(), created), 0);
  ASSERT_EQ(db.Execute("create table remark(id integer, text varchar(50))"), 0);
  // Pasted into the SQL, the quote would end the literal and the rest would run as a second
  // statement. Bound as a parameter, it is plain data and must come back byte for byte.
  const std::string text = "O'Brien'); drop table remark; --豆粕";
  ASSERT_EQ(db.ExecuteBound("insert into remark values(?,?)",
                            {KelvoDBParam::MakeInt(7), KelvoDBParam::MakeText(text.c_str())}),
            0);
  KelvoRecordSet* rows = nullptr;
  ASSERT_EQ(db.QueryBound("select text from remark where id=?", {KelvoDBParam::MakeInt(7)}, &rows), 0);
  ASSERT_NE(rows, nullptr);
  ASSERT_FALSE(rows->IsEOF());
  EXPECT_EQ(std::string(rows->GetText(0)), text);
  rows->Release();
}

TEST_F(ConfigDBTest, WithoutAnEngineObjectEveryOperationFails) {
  ConfigDB db(nullptr);
  bool created = true;
  EXPECT_NE(db.Open(At("config.dat").c_str(), created), 0);
  EXPECT_FALSE(created);
  EXPECT_NE(db.Execute("select 1"), 0);
  KelvoRecordSet* rows = reinterpret_cast<KelvoRecordSet*>(1);
  EXPECT_NE(db.Query("select 1", &rows), 0);
  EXPECT_EQ(rows, nullptr);
  // The failed open must not leave an empty file behind, which a later start could find in place
  // of a missing one.
  EXPECT_FALSE(std::filesystem::exists(At("config.dat")));
}

}  // namespace
