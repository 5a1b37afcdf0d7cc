// One transaction level of config.dat over the real engine: what is sent for
// each way the level can end, and what of its work stays.
#include "ConfigTransaction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ConfigDB.h"
#include "ModelTestSupport.h"

namespace {

// Stands between the transaction and the engine: statements are noted in order and still executed,
// so a test can check both what was sent and what it did to the table.
class RecordingConfigDB : public ConfigDB {
 public:
  using ConfigDB::ConfigDB;
  // A refused begin inside a transaction still counts as a level in the
  // engine; this one reaches the engine and then reports the refusal.
  int Execute(const char* sql) override {
    // Noted before it runs, so a statement that fails is listed too.
    sent.emplace_back(sql);
    const int rc = ConfigDB::Execute(sql);
    return refuseBegin && std::string(sql) == ConfigTransaction::kBegin ? 1 : rc;
  }
  std::vector<std::string> sent;
  bool refuseBegin = false;
};

class ConfigTransactionTest : public ConfigDBFolderTest {
 protected:
  void SetUp() override {
    ConfigDBFolderTest::SetUp();
    ASSERT_EQ(m_db->Execute("create table t(v int)"), 0);
    // A second connection to the file in which the base fixture's connection has just created the
    // table.
    m_recording = std::make_unique<RecordingConfigDB>(TestEngine().Create());
    bool created = false;
    ASSERT_EQ(m_recording->Open(At("config.dat").c_str(), created), 0);
  }
  void TearDown() override {
    // Closed before the base class cleans up its own connection and folder.
    m_recording.reset();
    ConfigDBFolderTest::TearDown();
  }
  std::unique_ptr<RecordingConfigDB> m_recording;
};

TEST_F(ConfigTransactionTest, ALevelCommitsOnceOrRollsBackWhenItGoesWithoutACommit) {
  {
    ConfigTransaction kept(m_recording.get());
    ASSERT_EQ(kept.GetBeginResult(), 0);
    ASSERT_EQ(m_recording->Execute("insert into t values(1)"), 0);
    EXPECT_EQ(kept.Commit(), 0);
    EXPECT_FALSE(kept.IsOpen());
    EXPECT_EQ(kept.Commit(), -1) << "a second commit sends nothing";
  }
  {
    // No Commit follows, so the destructor at the closing brace sends the rollback and row 2 is
    // lost.
    ConfigTransaction dropped(m_recording.get());
    ASSERT_EQ(m_recording->Execute("insert into t values(2)"), 0);
  }
  // The list holds a single commit, which proves that the second Commit call and the destructor of
  // the committed level sent nothing.
  EXPECT_EQ(m_recording->sent, (std::vector<std::string>{"Begin TransAction;", "insert into t values(1)",
                                                         "Commit Transaction;", "Begin TransAction;",
                                                         "insert into t values(2)", "Rollback Transaction;"}));
  EXPECT_EQ(Column("select v from t"), (std::vector<std::string>{"1"}));
}

TEST_F(ConfigTransactionTest, AnInnerLevelUndoesOnlyItsOwnWorkAndARefusedBeginIsClosedByARollback) {
  ConfigTransaction outer(m_recording.get());
  ASSERT_EQ(m_recording->Execute("insert into t values(1)"), 0);
  {
    // Nested inside the outer level and dropped without a commit: row 2 is undone while row 1
    // stays pending.
    ConfigTransaction inner(m_recording.get());
    ASSERT_EQ(m_recording->Execute("insert into t values(2)"), 0);
  }
  // From here each begin reaches the engine but reports 1, so the engine is one level deeper than
  // the caller was told.
  m_recording->refuseBegin = true;
  {
    ConfigTransaction refused(m_recording.get());
    EXPECT_EQ(refused.GetBeginResult(), 1);
    // Cleared after the begin, so the list shows only what Commit sends.
    m_recording->sent.clear();
    EXPECT_EQ(refused.Commit(), 1) << "the begin's error";
    EXPECT_EQ(m_recording->sent, (std::vector<std::string>{"Rollback Transaction;"}));
  }
  // Had the refused level stayed open, this commit would have closed that one instead and row 1
  // would not have been stored by the outer level.
  EXPECT_EQ(outer.Commit(), 0);
  EXPECT_EQ(Column("select v from t"), (std::vector<std::string>{"1"}));
}

TEST_F(ConfigTransactionTest, WithoutADatabaseNothingIsSent) {
  ConfigTransaction none(nullptr);
  EXPECT_NE(none.GetBeginResult(), 0);
  // With no database there is also no begin error to pass on; Commit gives the same -1 as on a
  // level that is already closed.
  EXPECT_EQ(none.Commit(), -1);
}

}  // namespace
