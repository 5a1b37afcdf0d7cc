/*
 * Exercises statements and record sets on one open database: what a query returns, how columns
 * convert, how bound values are stored and what a failure leaves behind. The fixture opens a new
 * file with an empty three-column table t; tests fill it through Execute or ExecuteBound and read
 * it back through Query or QueryBound. A record set is already on its first row when it arrives,
 * so loops test IsEOF before they call Next. The caller releases each record set it was given, and
 * a failed query has to hand back null.
 */
#include <sqlite3.h>

#include <cstring>

#include "KelvoDBTestSupport.h"

namespace {

using Rows = std::vector<std::string>;

class KelvoDBQueryTest : public KelvoDBTest {
 protected:
  void SetUp() override {
    KelvoDBTest::SetUp();
    m_db = OpenNew();
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can use
    // m_db without checking it.
    ASSERT_NE(m_db, nullptr);
    ASSERT_EQ(m_db->Execute("create table t(name varchar(4), n integer, price double)"), 0);
  }

  // Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. After a
  // failed query the caller may therefore get null and has to check for it.
  KelvoRecordSet* Select(const char* sql) {
    KelvoRecordSet* rows = nullptr;
    EXPECT_EQ(m_db->Query(sql, &rows), 0) << sql << ": " << m_db->GetLastErrorText();
    return rows;
  }

  KelvoDB* m_db = nullptr;
};

// A record set at its end must still read as empty or zero in its columns, accept another Next
// without an error and stay at the end. The ASSERT leaves only this function, not the calling
// test.
void ExpectAtEnd(KelvoRecordSet* rows) {
  ASSERT_NE(rows, nullptr);
  EXPECT_TRUE(rows->IsEOF());
  for (int column : {0, 1, 2}) {
    EXPECT_STREQ(rows->GetText(column), "");
    EXPECT_EQ(rows->GetInt(column), 0);
    EXPECT_EQ(rows->GetDouble(column), 0.0);
  }
  EXPECT_EQ(rows->Next(), 0);
  EXPECT_TRUE(rows->IsEOF());
}

TEST_F(KelvoDBQueryTest, QueryThatFindsNoRowGivesARecordSetAtItsEnd) {
  ASSERT_EQ(m_db->Execute("insert into t values('a', 1, 1.5)"), 0);
  // The "group by" in the last query matters: a plain count(*) over no rows gives one row holding
  // 0, while a grouped count over no rows gives no row at all.
  const char* queries[] = {"select name, n, price from t where n = 2", "select name, n, price from t where 0",
                           "select count(*), 1, 2 from t where 0 group by n"};
  for (const char* sql : queries) {
    SCOPED_TRACE(sql);
    KelvoRecordSet* rows = Select(sql);
    ExpectAtEnd(rows);
    if (rows != nullptr) rows->Release();
  }
  KelvoRecordSet* rows = nullptr;
  ASSERT_EQ(m_db->QueryBound("select name, n, price from t where name = ?", {KelvoDBParam::MakeText("b")}, &rows), 0);
  ExpectAtEnd(rows);
  rows->Release();
}

TEST_F(KelvoDBQueryTest, RowsInOrderThenTheEnd) {
  // 2147483647 is the largest 32-bit int, so the third row checks GetInt at the very edge of its
  // range.
  ASSERT_EQ(m_db->Execute("insert into t values('a', 1, 1.25); insert into t values('b', -2, 0.5);"
                          "insert into t values('c', 2147483647, 1e300)"),
            0);
  KelvoRecordSet* rows = Select("select name, n, price from t order by name");
  ASSERT_NE(rows, nullptr);
  struct Row {
    const char* name;
    int n;
    double price;
  } expected[] = {{"a", 1, 1.25}, {"b", -2, 0.5}, {"c", 2147483647, 1e300}};
  for (const Row& row : expected) {
    ASSERT_FALSE(rows->IsEOF());
    EXPECT_STREQ(rows->GetText(0), row.name);
    EXPECT_EQ(rows->GetInt(1), row.n);
    EXPECT_EQ(rows->GetDouble(2), row.price);
    EXPECT_EQ(rows->Next(), 0);
  }
  ExpectAtEnd(rows);
  rows->Release();
}

TEST_F(KelvoDBQueryTest, NullAndMissingColumnsReadAsEmptyAndZero) {
  ASSERT_EQ(m_db->Execute("insert into t values(NULL, NULL, NULL)"), 0);
  KelvoRecordSet* rows = Select("select name, n, price from t");
  ASSERT_NE(rows, nullptr);
  ASSERT_FALSE(rows->IsEOF());
  // Columns 0 to 2 hold NULL, 3 is one past the last column and -1 lies before the first. They
  // must all read alike, and GetText must give a real empty string, since a null pointer would
  // break callers that treat it as text.
  for (int column : {0, 1, 2, 3, -1}) {
    SCOPED_TRACE(column);
    const char* text = rows->GetText(column);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(rows->GetInt(column), 0);
    EXPECT_EQ(rows->GetDouble(column), 0.0);
  }
  rows->Release();
}

TEST_F(KelvoDBQueryTest, ColumnsConvertBetweenTextAndNumbers) {
  // The column types decide what is stored: '42' stays text in name, 2+1 is worked out to 3, and
  // '2.5' becomes a number in price. Reading that 2.5 as an int drops the fraction and gives 2.
  ASSERT_EQ(m_db->Execute("insert into t values('42', 2+1, '2.5')"), 0);
  KelvoRecordSet* rows = Select("select name, n, price from t");
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->GetInt(0), 42);
  EXPECT_STREQ(rows->GetText(1), "3");
  EXPECT_EQ(rows->GetInt(1), 3);
  EXPECT_EQ(rows->GetDouble(2), 2.5);
  EXPECT_EQ(rows->GetInt(2), 2);
  rows->Release();
}

TEST_F(KelvoDBQueryTest, BoundTextIsStoredAsTheQuotedLiteralWouldBeAndReadBackUnchanged) {
  // In a literal each inner quote is doubled and a pair goes around the whole: the value of two
  // quotes becomes four, and six with the enclosing pair.
  struct Case {
    const char* value;
    const char* literal;  // the same value written the old way, quotes doubled
  } cases[] = {
      {"O'Brien", "'O''Brien'"},
      {"''", "''''''"},
      {"\xC7\xBF\xC6\xBD", "'\xC7\xBF\xC6\xBD'"},
      {"\xB2\xE2'\xCA\xD4", "'\xB2\xE2''\xCA\xD4'"},
      {"x'); drop table t; --", "'x''); drop table t; --'"},
      {"", "''"},
      {"trailing blank ", "'trailing blank '"},
  };
  // Each value is stored twice, bound with n = 1 and as a literal with n = 2. The bound search
  // must then find both rows, which shows that the two ways store equal text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    ASSERT_EQ(m_db->Execute("delete from t"), 0);
    ASSERT_EQ(m_db->ExecuteBound("insert into t values(?, 1, 0)", {KelvoDBParam::MakeText(c.value)}), 0);
    ASSERT_EQ(m_db->Execute((std::string("insert into t values(") + c.literal + ", 2, 0)").c_str()), 0);

    KelvoRecordSet* rows = nullptr;
    // The cast to blob makes length count bytes instead of characters, so the result can be
    // compared with strlen.
    ASSERT_EQ(m_db->QueryBound("select name, length(cast(name as blob)) from t where name = ? order by n",
                               {KelvoDBParam::MakeText(c.value)}, &rows),
              0);
    int found = 0;
    for (; !rows->IsEOF(); rows->Next(), ++found) {
      EXPECT_STREQ(rows->GetText(0), c.value);
      EXPECT_EQ(rows->GetInt(1), static_cast<int>(std::strlen(c.value)));
    }
    rows->Release();
    EXPECT_EQ(found, 2);
  }
}

TEST_F(KelvoDBQueryTest, BoundValuesOfEveryType) {
  const char bytes[] = "ab\0cd";
  ASSERT_EQ(m_db->ExecuteBound("insert into t values(?, ?, ?)",
                               {KelvoDBParam::MakeText(bytes, 2), KelvoDBParam::MakeInt(-7), KelvoDBParam::MakeDouble(0.125)}),
            0);
  ASSERT_EQ(m_db->ExecuteBound("insert into t values(?, ?, ?)",
                               {KelvoDBParam::MakeText(nullptr), KelvoDBParam::MakeNull(), KelvoDBParam::MakeInt(3)}),
            0);
  // typeof shows how SQLite stored a value. GetText alone could not tell NULL from an empty text,
  // because it gives an empty string for both.
  KelvoRecordSet* rows = Select("select name, n, price, typeof(name), typeof(n) from t order by rowid");
  ASSERT_NE(rows, nullptr);
  EXPECT_STREQ(rows->GetText(0), "ab");
  EXPECT_EQ(rows->GetInt(1), -7);
  EXPECT_EQ(rows->GetDouble(2), 0.125);
  rows->Next();
  EXPECT_STREQ(rows->GetText(3), "text") << "a null text pointer is stored as an empty text";
  EXPECT_STREQ(rows->GetText(4), "null");
  EXPECT_EQ(rows->GetDouble(2), 3.0);
  rows->Release();
}

TEST_F(KelvoDBQueryTest, QueryKeepsItsOwnCopyOfTheBoundText) {
  ASSERT_EQ(m_db->Execute("insert into t values('a', 1, 0); insert into t values('b', 2, 0);"
                          "insert into t values('a', 3, 0)"),
            0);
  std::string name = "a";
  KelvoRecordSet* rows = nullptr;
  // No "order by": the rows are found one step at a time, after the change.
  ASSERT_EQ(m_db->QueryBound("select n from t where name = ?", {KelvoDBParam::MakeText(name.c_str())}, &rows), 0);
  name = "b";  // the caller's buffer changes while the rows are still being read
  Rows found;
  for (; !rows->IsEOF(); rows->Next()) found.push_back(rows->GetText(0));
  rows->Release();
  // Had the query kept only the pointer, the steps after the change would look for b and the
  // result would be 1 and 2.
  EXPECT_EQ(found, (Rows{"1", "3"}));
}

TEST_F(KelvoDBQueryTest, BoundStatementsThatCannotRunChangeNothing) {
  // The number of values must equal the number of question marks: too few, too many, or one value
  // for a statement without marks all give SQLITE_RANGE. A second statement in the text gives
  // SQLITE_MISUSE, but a trailing comment is accepted, as the end of the test shows.
  struct Case {
    const char* sql;
    int count;
    int result;
  } cases[] = {
      {"insert into t values(?, ?, 0)", 1, SQLITE_RANGE},
      {"insert into t values(?, 1, 0)", 2, SQLITE_RANGE},
      {"insert into t values('a', 1, 0)", 1, SQLITE_RANGE},
      {"insert into t values(?, 1, 0); insert into t values('b', 2, 0)", 1, SQLITE_MISUSE},
      {"insert into t values(?, 1, 0); delete from t", 1, SQLITE_MISUSE},
      {"insert into missing values(?)", 1, SQLITE_ERROR},
  };
  const KelvoDBParam value = KelvoDBParam::MakeText("v");
  const KelvoDBParam values[] = {value, value};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(m_db->ExecuteBound(c.sql, values, c.count), c.result);
    EXPECT_STRNE(m_db->GetLastErrorText(), "");
    KelvoRecordSet* rows = nullptr;
    EXPECT_EQ(m_db->QueryBound(c.sql, values, c.count, &rows), c.result);
    EXPECT_EQ(rows, nullptr);
  }
  EXPECT_EQ(m_db->ExecuteBound("Begin Transaction;", values, 1), SQLITE_RANGE);
  EXPECT_EQ(m_db->Execute("Commit Transaction;"), SQLITE_ERROR) << "the refused begin began nothing";
  // Zero rows also proves that the first half of the two-statement texts did not run before the
  // text was refused.
  EXPECT_EQ(Count(m_db, "t"), 0);
  EXPECT_EQ(m_db->ExecuteBound("insert into t values(?, 1, 0); -- one statement and a comment", &value, 1), 0);
  EXPECT_EQ(Count(m_db, "t"), 1);
}

TEST_F(KelvoDBQueryTest, BothExecuteEntriesRunEveryStatementInOrderUpToAFailure) {
  for (bool direct : {true, false}) {
    SCOPED_TRACE(direct ? "ExecuteDirect" : "Execute");
    ASSERT_EQ(m_db->Execute("delete from t"), 0);
    const char* sql =
        "insert into t values('a', 1, 0); insert into t values('b', 2, 0);"
        "insert into missing values(1); insert into t values('c', 3, 0);";
    EXPECT_EQ(direct ? m_db->ExecuteDirect(sql) : m_db->Execute(sql), SQLITE_ERROR);
    EXPECT_EQ(m_db->GetLastError(), SQLITE_ERROR);
    EXPECT_NE(std::string(m_db->GetLastErrorText()).find("missing"), std::string::npos);
    // With no transaction open, the inserts of a and b stand on their own and survive the failure
    // of the third statement; c is never reached.
    EXPECT_EQ(Column(m_db, "select name from t order by n"), (Rows{"a", "b"}));
    EXPECT_EQ(m_db->GetLastError(), 0) << "a success clears the last error";
  }
}

TEST_F(KelvoDBQueryTest, FailedQueryGivesNoRecordSetAndTheNextStatementRuns) {
  const char* queries[] = {"select * from missing", "select nonsense(", "", "select 1; select 2",
                           "Begin Transaction;"};
  // Each of the five texts must fail and leave the object usable. One insert follows each failure,
  // which is why the count after the loop is 5.
  for (const char* sql : queries) {
    SCOPED_TRACE(sql);
    KelvoRecordSet* rows = reinterpret_cast<KelvoRecordSet*>(&rows);
    EXPECT_NE(m_db->Query(sql, &rows), 0);
    EXPECT_EQ(rows, nullptr);
    EXPECT_NE(m_db->GetLastError(), 0);
    EXPECT_EQ(m_db->Execute("insert into t values('a', 1, 0)"), 0);
  }
  EXPECT_EQ(Count(m_db, "t"), 5);
  EXPECT_EQ(m_db->Query("select 1", nullptr), SQLITE_MISUSE);
}

TEST_F(KelvoDBQueryTest, RecordSetsOfAClosedDatabaseAreAtTheirEnd) {
  ASSERT_EQ(m_db->Execute("insert into t values('a', 1, 0); insert into t values('b', 2, 0)"), 0);
  // Three record sets meet three different ends: kept is released while its database is open,
  // reopened outlives an Open on the same object, and released outlives the object itself.
  KelvoRecordSet* released = Select("select name from t order by n");
  KelvoRecordSet* reopened = Select("select name from t order by n");
  KelvoRecordSet* kept = Select("select name from t order by n");
  ASSERT_NE(kept, nullptr);
  kept->Release();  // released before the close: the database must not touch it again
  ASSERT_EQ(m_db->Open(At("config.dat").c_str(), 1, 2, 0, 0), 0);
  // Open on an object that is already open closes the old connection first. The record set loses
  // its rows but still belongs to the caller, who must release it.
  ExpectAtEnd(reopened);
  reopened->Release();
  m_db->Release();
  Forget(m_db);
  ExpectAtEnd(released);
  released->Release();
}

TEST_F(KelvoDBQueryTest, DialectTheCallersRelyOn) {
  ASSERT_EQ(m_db->Execute("insert into T values('longer than four', 1, 0)"), 0) << "names in any letter case";
  ASSERT_EQ(m_db->Execute("alter table t add Flag integer default 7"), 0);
  ASSERT_EQ(m_db->Execute("insert into t(name, n) values('x', 2+1)"), 0);
  EXPECT_EQ(Column(m_db, "select NAME from t order by n"), (Rows{"longer than four", "x"}));
  // The column was added after the first insert, yet both rows read 7, because SQLite gives the
  // default to rows that were there before.
  EXPECT_EQ(Column(m_db, "select flag from t order by n"), (Rows{"7", "7"}));
  EXPECT_EQ(Column(m_db, "select n from t where name = 'x'"), Rows{"3"});
}

}  // namespace
