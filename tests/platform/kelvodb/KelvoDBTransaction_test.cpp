/*
 * Checks the nesting of transactions that the database object adds to SQLite, which itself refuses
 * a begin inside a transaction. Exact Begin, Commit and Rollback statements move a depth: the
 * outermost pair starts and ends the real transaction, an inner rollback undoes its own level, and
 * an inner commit leaves its work to the level around it. The tests insert integers into t and
 * compare them with what the same connection reads (Stored) or a second connection finds in the
 * file (Committed). Later tests cover transactions ended by SQLite, by a failed commit or by
 * closing.
 */
#include <sqlite3.h>

#include "KelvoDBTestSupport.h"

namespace {

using Rows = std::vector<std::string>;

class KelvoDBTransactionTest : public KelvoDBTest {
 protected:
  void SetUp() override {
    KelvoDBTest::SetUp();
    m_db = OpenNew();
    ASSERT_NE(m_db, nullptr);
    // The primary key makes a repeated value fail with SQLITE_CONSTRAINT, which the tests use to
    // cause an error on demand.
    ASSERT_EQ(m_db->Execute("create table t(v integer primary key)"), 0);
  }

  int Run(const char* sql) { return m_db->Execute(sql); }
  int Insert(int v) { return m_db->ExecuteBound("insert into t values(?)", {KelvoDBParam::MakeInt(v)}); }
  Rows Stored() { return Column(m_db, "select v from t order by v"); }
  // What another connection sees: only committed work.
  Rows Committed() {
    KelvoDB* other = NewObject();
    EXPECT_EQ(other->Open(At("config.dat").c_str(), 1, 2, 0, 0), 0);
    Rows rows = Column(other, "select v from t order by v");
    // The second connection is closed before returning, so it holds no read lock that could block
    // a later commit on m_db.
    other->Release();
    Forget(other);
    return rows;
  }

  KelvoDB* m_db = nullptr;
};

TEST_F(KelvoDBTransactionTest, NestedCommitsReachTheFileOnlyWithTheOutermost) {
  ASSERT_EQ(Run("Begin Transaction;"), 0);
  ASSERT_EQ(Insert(1), 0);
  ASSERT_EQ(Run("Begin TransAction;"), 0);
  ASSERT_EQ(Insert(2), 0);
  ASSERT_EQ(Run("Commit Transaction;"), 0);
  // The depth went 1, 2 and back to 1, so the real transaction is still open and the file shows an
  // empty table.
  EXPECT_EQ(Committed(), Rows{});
  ASSERT_EQ(Insert(3), 0);
  ASSERT_EQ(Run("Commit Transaction;"), 0);
  EXPECT_EQ(Committed(), (Rows{"1", "2", "3"}));
}

TEST_F(KelvoDBTransactionTest, InnerRollbackUndoesOnlyTheInnerWork) {
  ASSERT_EQ(Run("Begin Transaction;"), 0);
  ASSERT_EQ(Insert(1), 0);
  ASSERT_EQ(Run("Begin Transaction;"), 0);
  ASSERT_EQ(Insert(2), 0);
  ASSERT_EQ(Run("Begin Transaction;"), 0);
  ASSERT_EQ(Insert(3), 0);
  ASSERT_EQ(Run("Commit Transaction;"), 0);
  ASSERT_EQ(Run("Rollback Transaction;"), 0);  // level 2, with the committed level 3 inside it
  EXPECT_EQ(Stored(), Rows{"1"});
  ASSERT_EQ(Insert(4), 0);
  ASSERT_EQ(Run("Begin Transaction;"), 0);  // a new level 2 after the rolled-back one
  ASSERT_EQ(Insert(5), 0);
  ASSERT_EQ(Run("Commit Transaction;"), 0);
  ASSERT_EQ(Run("Commit Transaction;"), 0);
  // The rollback took 2 and 3 with it. What remains is 1 and 4 from level 1 and 5 from the second
  // level 2, so a level number can be used again.
  EXPECT_EQ(Committed(), (Rows{"1", "4", "5"}));
}

TEST_F(KelvoDBTransactionTest, OuterRollbackUndoesCommittedInnerWork) {
  ASSERT_EQ(Run("Begin Transaction;"), 0);
  ASSERT_EQ(Insert(1), 0);
  ASSERT_EQ(Run("Begin Transaction;"), 0);
  ASSERT_EQ(Insert(2), 0);
  ASSERT_EQ(Run("Commit Transaction;"), 0);
  ASSERT_EQ(Run("Rollback Transaction;"), 0);
  EXPECT_EQ(Stored(), Rows{});
  ASSERT_EQ(Insert(3), 0) << "the connection is out of the transaction";
  // No commit follows the insert of 3, so finding it in the file shows that the connection commits
  // each statement by itself again.
  EXPECT_EQ(Committed(), Rows{"3"});
}

TEST_F(KelvoDBTransactionTest, FailingStatementFailsAloneAndTheTransactionGoesOn) {
  ASSERT_EQ(Run("Begin Transaction;"), 0);
  ASSERT_EQ(Insert(1), 0);
  EXPECT_EQ(Run("insert into missing values(1)"), SQLITE_ERROR);
  EXPECT_EQ(Insert(1), SQLITE_CONSTRAINT);
  // Here 2 is stored, the repeated 1 fails and 9 is never tried, so this text adds just the 2 to
  // the final rows.
  EXPECT_EQ(Run("insert into t values(2); insert into t values(1); insert into t values(9)"), SQLITE_CONSTRAINT);
  EXPECT_EQ(Run("not sql at all"), SQLITE_ERROR);
  ASSERT_EQ(Insert(3), 0);
  EXPECT_EQ(Run("Commit Transaction;"), 0);
  // The statements before the failing one in a text stay, like any others.
  EXPECT_EQ(Committed(), (Rows{"1", "2", "3"}));
}

TEST_F(KelvoDBTransactionTest, OnlyTheExactStatementsAreCounted) {
  struct Spelling {
    const char* begin;
    const char* commit;
    const char* rollback;
  } spellings[] = {
      {"Begin Transaction;", "Commit Transaction;", "Rollback Transaction;"},
      {"begin transaction;", "COMMIT TRANSACTION;", "rollback TRANSACTION;"},
      {"Begin TransAction;", "Commit TransAction;", "Rollback TransAction;"},
      {"  \tBegin Transaction;\r\n", " Commit Transaction; ", "\nRollback Transaction;\n"},
  };
  int v = 0;
  for (const Spelling& s : spellings) {
    SCOPED_TRACE(s.begin);
    ASSERT_EQ(Run("delete from t"), 0);
    ASSERT_EQ(Run(s.begin), 0);
    ASSERT_EQ(Insert(++v), 0);
    ASSERT_EQ(Run(s.begin), 0) << "a nested begin is counted, not sent to SQLite";
    ASSERT_EQ(Insert(++v), 0);
    ASSERT_EQ(Run(s.rollback), 0);
    ASSERT_EQ(Run(s.commit), 0);
    // In each round the inner rollback drops the second value and the outer commit keeps the
    // first. Round one inserts 1 and 2 and keeps 1, round two inserts 3 and 4 and keeps 3, which
    // is v - 1 each time.
    EXPECT_EQ(Committed(), Rows{std::to_string(v - 1)});
  }

  // Anything else passes to SQLite as it is: inside a transaction these begins
  // fail there, and the transaction goes on at the same depth.
  const char* notCounted[] = {"Begin Transaction", "Begin  Transaction;", "Begin Transaction;;", "BEGIN;",
                              "begin transaction; select 1;", "Begin Trans;"};
  ASSERT_EQ(Run("delete from t"), 0);
  ASSERT_EQ(Run("Begin Transaction;"), 0);
  ASSERT_EQ(Insert(1), 0);
  // If one of these texts were counted as a begin, the depth would rise and the single commit
  // below would no longer reach the file.
  for (const char* text : notCounted) EXPECT_EQ(Run(text), SQLITE_ERROR) << text;
  EXPECT_EQ(Run("Commit Transaction;"), 0);
  EXPECT_EQ(Committed(), Rows{"1"});
  EXPECT_EQ(Run("Commit Transaction;"), SQLITE_ERROR) << "one begin, one commit";
}

TEST_F(KelvoDBTransactionTest, CommitOrRollbackWithoutATransactionFails) {
  EXPECT_EQ(Run("Commit Transaction;"), SQLITE_ERROR);
  EXPECT_EQ(Run("Rollback Transaction;"), SQLITE_ERROR);
  // The two refused statements must not have moved the depth below zero, or this begin and its
  // commit would not form an outermost pair.
  ASSERT_EQ(Run("Begin Transaction;"), 0);
  ASSERT_EQ(Insert(1), 0);
  ASSERT_EQ(Run("Commit Transaction;"), 0);
  EXPECT_EQ(Committed(), Rows{"1"});
}

TEST_F(KelvoDBTransactionTest, CallersOwnSavepointsPassThrough) {
  ASSERT_EQ(Run("Begin Transaction;"), 0);
  ASSERT_EQ(Insert(1), 0);
  ASSERT_EQ(Run("savepoint mine"), 0);
  ASSERT_EQ(Run("Begin Transaction;"), 0);
  ASSERT_EQ(Insert(2), 0);
  ASSERT_EQ(Run("Commit Transaction;"), 0);
  // The inner level was opened after the savepoint, so rolling back to it also undoes the
  // committed 2. SQLite keeps a savepoint after "rollback to", hence the separate release.
  ASSERT_EQ(Run("rollback to mine"), 0);
  ASSERT_EQ(Run("release mine"), 0);
  ASSERT_EQ(Insert(3), 0);
  ASSERT_EQ(Run("Commit Transaction;"), 0);
  EXPECT_EQ(Committed(), (Rows{"1", "3"}));
}

// SQLite ends the whole transaction itself on "or rollback", as it may on a full
// disk or an I/O error.
TEST_F(KelvoDBTransactionTest, TransactionEndedBySqliteRefusesEverythingUntilTheOutermostEnd) {
  // end is the statement that closes level 1, and result is what it must return once SQLite has
  // already thrown the work away.
  struct Case {
    const char* end;
    int result;
  } cases[] = {{"Commit Transaction;", SQLITE_CONSTRAINT}, {"Rollback Transaction;", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    ASSERT_EQ(Run("delete from t"), 0);
    ASSERT_EQ(Run("Begin Transaction;"), 0);
    ASSERT_EQ(Insert(1), 0);
    ASSERT_EQ(Run("Begin Transaction;"), 0);
    ASSERT_EQ(Insert(2), 0);
    ASSERT_EQ(Run("insert or rollback into t values(1)"), SQLITE_CONSTRAINT);

    // SQLite no longer has a transaction here, though the callers are still two levels deep.
    // Passed on, this insert would be committed at once, on its own, so it must be refused.
    EXPECT_EQ(Insert(3), SQLITE_CONSTRAINT);
    EXPECT_NE(std::string(m_db->GetLastErrorText()).find("refused"), std::string::npos) << m_db->GetLastErrorText();
    KelvoRecordSet* rows = nullptr;
    EXPECT_EQ(m_db->Query("select v from t", &rows), SQLITE_CONSTRAINT);
    EXPECT_EQ(rows, nullptr);
    EXPECT_EQ(Run("Begin Transaction;"), SQLITE_CONSTRAINT);  // level 3, still counted
    EXPECT_EQ(Run("Commit Transaction;"), SQLITE_CONSTRAINT);
    EXPECT_EQ(Run("Rollback Transaction;"), SQLITE_CONSTRAINT);  // level 2
    // The depth has gone 2, 3, 2, 1 by now. A commit has to report the lost work with the original
    // error, while a rollback gets what it asked for and returns 0.
    EXPECT_EQ(Run(c.end), c.result);

    ASSERT_EQ(Insert(5), 0) << "the outermost end leaves the failed state";
    EXPECT_EQ(Committed(), Rows{"5"});
  }
}

TEST_F(KelvoDBTransactionTest, CommitThatCannotTakeTheLockFailsAndLeavesNoTransaction) {
  ASSERT_EQ(Insert(1), 0);
  KelvoDB* reader = NewObject();
  ASSERT_EQ(reader->Open(At("config.dat").c_str(), 1, 2, 0, 0), 0);
  KelvoRecordSet* rows = nullptr;
  ASSERT_EQ(reader->Query("select v from t", &rows), 0);  // holds a read lock while on a row
  ASSERT_FALSE(rows->IsEOF());

  ASSERT_EQ(Run("Begin Transaction;"), 0);
  ASSERT_EQ(Insert(2), 0);
  // A writer can insert beside a reader, but its commit needs the file to itself. SQLite leaves
  // the transaction open after SQLITE_BUSY, so the object has to roll it back, and 2 is lost.
  EXPECT_EQ(Run("Commit Transaction;"), SQLITE_BUSY);
  rows->Release();

  ASSERT_EQ(Run("Begin Transaction;"), 0) << "the failed commit left no transaction behind";
  ASSERT_EQ(Insert(3), 0);
  ASSERT_EQ(Run("Commit Transaction;"), 0);
  EXPECT_EQ(Committed(), (Rows{"1", "3"}));
}

TEST_F(KelvoDBTransactionTest, FullDatabaseInsideATransactionNeverCommitsHalfOfIt) {
  ASSERT_EQ(Run("create table big(b blob)"), 0);
  ASSERT_EQ(Run("pragma max_page_count=12"), 0);
  ASSERT_EQ(Run("Begin Transaction;"), 0);
  ASSERT_EQ(Insert(1), 0);
  int rc = 0;
  // A 4096-byte page has room for just one of these 3000-byte blobs, so the limit of 12 pages is
  // reached long before the 100 tries are used up.
  for (int i = 0; i < 100 && rc == 0; ++i) rc = Run("insert into big values(zeroblob(3000))");
  ASSERT_EQ(rc, SQLITE_FULL);
  const int commit = Run("Commit Transaction;");
  // Whether SQLite kept the transaction or ended it, the commit says which.
  EXPECT_EQ(Committed().size(), commit == 0 ? 1u : 0u) << "commit " << commit;
}

TEST_F(KelvoDBTransactionTest, ClosingWithATransactionOpenRollsItBackAndSaysSo) {
  enum Close { Release, ReleaseHoldingRows, OpenAgain };
  for (Close how : {Release, ReleaseHoldingRows, OpenAgain}) {
    SCOPED_TRACE(how);
    ASSERT_EQ(Run("Begin Transaction;"), 0);
    ASSERT_EQ(Insert(1), 0);
    ASSERT_EQ(Run("Begin Transaction;"), 0);
    ASSERT_EQ(Insert(2), 0);
    KelvoRecordSet* held = nullptr;
    if (how == ReleaseHoldingRows) {
      ASSERT_EQ(m_db->Query("select v from t", &held), 0);
    }
    // Capturing starts after the inserts, so the text holds only what closing and reopening print.
    testing::internal::CaptureStderr();
    if (how == OpenAgain) {
      ASSERT_EQ(m_db->Open(At("config.dat").c_str(), 1, 2, 0, 0), 0);
    } else {
      m_db->Release();
      Forget(m_db);
      // The new object takes the place of m_db, so Stored, Insert and the next round work on it.
      m_db = NewObject();
      ASSERT_EQ(m_db->Open(At("config.dat").c_str(), 1, 2, 0, 0), 0);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("closed with a transaction open"), std::string::npos) << said;
    EXPECT_EQ(Stored(), Rows{});
    // A record set still held must not keep the old transaction's lock.
    EXPECT_EQ(Insert(3), 0) << m_db->GetLastErrorText();
    EXPECT_EQ(Committed(), Rows{"3"});
    // The held record set is released last, after its database object is gone, so it must be able
    // to outlive that object.
    if (held != nullptr) held->Release();
    ASSERT_EQ(Run("delete from t"), 0);
  }
}

}  // namespace
