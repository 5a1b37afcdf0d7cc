// What the upgrader relies on from the database engine beyond its own tests:
// savepoints of its own, issued through the plain execute entries inside the
// transaction that the engine counts.
#include "UpgradeTestSupport.h"

namespace {

using Rows = std::vector<std::string>;

TEST_F(UpgradeTest, OwnSavepointsUndoOneStatementInsideTheCountedTransaction) {
  KelvoDB* db = OpenFile();
  Exec(db, "create table t(v integer primary key)");
  const auto statement = [&](const char* sql, bool direct) {
    EXPECT_EQ(db->Execute("savepoint upgrade_statement"), 0);
    const bool ok = (direct ? db->ExecuteDirect(sql) : db->Execute(sql)) == 0;
    if (!ok) {
      EXPECT_EQ(db->Execute("rollback to upgrade_statement"), 0);
    }
    EXPECT_EQ(db->Execute("release upgrade_statement"), 0);
    return ok;
  };

  ASSERT_EQ(db->Execute("Begin Transaction;"), 0);
  EXPECT_TRUE(statement("insert into t values(1)", false));
  // Two statements in one text: the first is undone with the failing second.
  EXPECT_FALSE(statement("insert into t values(2); insert into t values(1)", true));
  EXPECT_FALSE(statement("alter table t modify v varchar(30)", false));
  EXPECT_TRUE(statement("insert into t values(3)", true));
  EXPECT_EQ(Column(db, "select v from t order by v"), (Rows{"1", "3"}));
  ASSERT_EQ(db->Execute("Rollback Transaction;"), 0);
  EXPECT_EQ(Count(db, "t"), 0) << "released savepoints belong to the transaction";

  ASSERT_EQ(db->Execute("Begin Transaction;"), 0);
  EXPECT_TRUE(statement("insert into t values(4)", false));
  ASSERT_EQ(db->Execute("Commit Transaction;"), 0);
  EXPECT_EQ(Column(db, "select v from t"), Rows{"4"});
  EXPECT_EQ(db->Execute("Commit Transaction;"), 1) << "the savepoints left no level open";
}

}  // namespace
