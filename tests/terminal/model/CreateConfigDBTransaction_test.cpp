// The base schema written through the configuration database object: all of
// it in one transaction, or nothing.
#include <gtest/gtest.h>

#include <string>

#include "CreateConfigDB.h"
#include "ModelTestSupport.h"

namespace {

// Runs the schema creation over connections that fail at a chosen point, then counts the tables
// left in the file.
class CreateConfigDBTransactionTest : public ConfigDBFolderTest {
 protected:
  // The real engine, failing the n-th statement that is not a transaction's.
  class FailingConfigDB : public ConfigDB {
   public:
    using ConfigDB::ConfigDB;
    int Execute(const char* sql) override {
      const std::string text(sql);
      // The counter is already 1 at its first comparison, so the default failAt of 0 refuses
      // nothing. A refused statement does not reach the engine.
      if (text.find("Transaction") == std::string::npos && ++statements == failAt) return 1;
      // The engine never sees this commit, so the finished work is still pending there when the
      // caller learns of the failure.
      if (failCommit && text == "Commit Transaction;") return 1;
      return ConfigDB::Execute(sql);
    }
    int statements = 0;
    int failAt = 0;
    bool failCommit = false;
  };

  std::unique_ptr<FailingConfigDB> OpenFailing() {
    auto db = std::make_unique<FailingConfigDB>(TestEngine().Create());
    bool created = false;
    EXPECT_EQ(db->Open(At("config.dat").c_str(), created), 0);
    return db;
  }
  int TableCount() const {
    return std::stoi(Column("select count(*) from sqlite_master where type='table';").at(0));
  }
};

TEST_F(CreateConfigDBTransactionTest, AllStatementsOrNone) {
  {
    // The scope closes the failing connection before the tables are counted.
    auto db = OpenFailing();
    db->failAt = 5;
    EXPECT_EQ(CreateConfigDB(db.get()), 0);
  }
  EXPECT_EQ(TableCount(), 0);
  {
    auto db = OpenFailing();
    db->failCommit = true;
    EXPECT_EQ(CreateConfigDB(db.get()), 0);
  }
  EXPECT_EQ(TableCount(), 0);
  // Success is 1 here and failure 0, the reverse of Execute. This run also shows that the failed
  // attempts left nothing that blocks a new one.
  EXPECT_EQ(CreateConfigDB(m_db.get()), 1);
  EXPECT_EQ(TableCount(), 9);
  EXPECT_EQ(Column("select count(*) from listscolumns;").at(0), "45");
  EXPECT_EQ(CreateConfigDB(static_cast<ConfigDB*>(nullptr)), 0);
}

}  // namespace
