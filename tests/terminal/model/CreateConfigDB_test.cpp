// The base tables and seed rows of a configuration database that start-up has
// just created.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CreateConfigDB.h"
#include "KelvoDB.h"
#include "KelvoDBLoader.h"

namespace {

using Rows = std::vector<std::string>;

KelvoDBLoader& TestEngine() {
  // Loaded on the first call and shared by all tests; it is never deleted, so the library stays
  // loaded until the process ends. A failed load is not reported here but by the assertion in
  // SetUp.
  static KelvoDBLoader* loader = [] {
    auto* made = new KelvoDBLoader;
    made->Load(KELVODB_TEST_LIBRARY_FOLDER "/libkelvodb.so");
    return made;
  }();
  return *loader;
}

// Gives each test its own folder with an empty database, opened directly through the engine
// interface and not through the ConfigDB wrapper.
class CreateConfigDBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/create_configdb_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    ASSERT_TRUE(TestEngine().IsLoaded()) << TestEngine().ErrorText();
    m_db = TestEngine().Create();
    ASSERT_NE(m_db, nullptr);
    ASSERT_EQ(m_db->Open((m_root + "/config.dat").c_str(), KelvoDB::FileEngine, KelvoDB::OpenCreate), 0);
    // The engine no longer waits for data to reach the disk, which costs nothing for a file that
    // is deleted after the test.
    ASSERT_EQ(m_db->Execute("pragma synchronous=off"), 0);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp has failed, so there may be no database yet.
    // It is released before its folder is removed.
    if (m_db != nullptr) m_db->Release();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }

  // Returns the first column of every row as text. A failed query is recorded as a test failure
  // and gives an empty list, and the record set is released before returning.
  Rows Column(const std::string& sql) {
    Rows values;
    KelvoRecordSet* rows = nullptr;
    EXPECT_EQ(m_db->Query(sql.c_str(), &rows), 0) << sql << ": " << m_db->GetLastErrorText();
    if (rows == nullptr) return values;
    for (; !rows->IsEOF(); rows->Next()) values.push_back(rows->GetText(0));
    rows->Release();
    return values;
  }

  std::string m_root;
  KelvoDB* m_db = nullptr;
};

TEST_F(CreateConfigDBTest, NewFileHoldsTheNineBaseTablesAndTheirSixtyEightRows) {
  ASSERT_EQ(CreateConfigDB(m_db), 1) << m_db->GetLastErrorText();
  // Ordering by rowid lists the tables as they were created, so the sequence is checked along with
  // the names.
  EXPECT_EQ(Column("select name from sqlite_master where type='table' order by rowid"),
            (Rows{"address", "cookiedata", "lists", "listscolumns", "windowposition", "panes", "systemconfig",
                  "closetime", "riskconfig"}));
  struct Case {
    const char* sql;
    Rows rows;
  } cases[] = {
      {"select serveraddress||':'||port from address", {"127.0.0.1:4002"}},
      {"select userid||':'||isremember from cookiedata", {"123:1"}},
      {"select quote(left)||quote(top)||quote(right)||quote(bottom) from windowposition", {"-1.0-1.0-1.0-1.0"}},
      {"select count(*) from systemconfig", {"0"}},
      {"select riskID||':'||value from riskconfig order by rowid", {"0:100", "1:100", "2:100", "3:100", "4:100"}},
      {"select exchangeID||amhour||amminute||pmhour||pmminute from closetime order by rowid",
       {"SHFE1130150", "DCE1130150", "CZCE1130150", "CFFEX11301515"}},
      {"select listid||','||faceName||','||fontsize||','||weight||','||riskcolor||','||forecolor||','||"
       "backgroundcolor||','||flickcolor||','||isflick from lists order by rowid",
       {"5,Arial,-16,400,9868950,0,16777215,52479,1", "6,Arial,-16,400,9868950,0,16777215,52479,1",
        "8,Arial,-16,400,9868950,0,16777215,52479,1", "7,Arial,-16,400,9868950,0,16777215,52479,1",
        "9,Arial,-16,400,9868950,0,16777215,52479,1", "10,Arial,16,400,9868950,0,16777215,52479,1"}},
      {"select paneid||name||isvisible from panes order by rowid",
       {"1操作账户面板1", "2真实账户面板1", "3风险账户面板1", "4账户信息面板1", "5本地报单面板1"}},
      {"select listid||':'||count(*) from listscolumns group by listid order by listid",
       {"5:15", "6:14", "7:2", "8:5", "9:2", "10:7"}},
      {"select count(*) from listscolumns where width<>100 or isvisible<>1", {"0"}},
      {"select columnname||columnindex from listscolumns where listid=10 order by rowid",
       {"账户ID0", "合约10", "买卖2", "投保3", "价格4", "数量5", "报单状态6"}},
      {"select columnname from listscolumns where listid=5 order by columnindex",
       {"账号", "姓名", "结算准备金", "保证金", "持盈", "持盈比例", "平盈", "手续费", "可用", "可取", "动态权益",
        "风险度", "客户权益", "座机号", "连接状态"}},
      {"select columnname from listscolumns where listid=6 order by columnindex",
       {"账号", "结算准备金", "保证金", "持盈", "持盈比例", "平盈", "手续费", "可用", "可取", "信用额度", "出入金",
        "风险度", "总权益", "连接状态"}},
      {"select columnname||columnindex from listscolumns where listid in (7, 8, 9) order by rowid",
       {"合约ID0", "当前撤单次数1", "合约ID0", "持仓金额1", "持仓量2", "买卖3", "投保4", "账户类别0", "账户ID1"}},
  };
  // EXPECT lets the remaining cases run after a mismatch, and the query text tells which one
  // failed.
  for (const Case& c : cases) EXPECT_EQ(Column(c.sql), c.rows) << c.sql;

  int rows = 0;
  // Adds up the rows of every table, so an extra seed row is noticed even where no case above
  // looks: 1 + 1 + 6 + 45 + 1 + 5 + 0 + 4 + 5 = 68.
  for (const std::string& table : Column("select name from sqlite_master where type='table'"))
    rows += std::stoi(Column("select count(*) from " + table)[0]);
  EXPECT_EQ(rows, 68);
  // No version table: the terminal's version query fails on this file.
  KelvoRecordSet* version = nullptr;
  EXPECT_NE(m_db->Query("select DBVERSION from VERINFO", &version), 0);
  EXPECT_EQ(version, nullptr);
}

// Given the bare engine object, creation is not undone on failure, unlike the run through
// ConfigDB, which keeps all or nothing.
TEST_F(CreateConfigDBTest, FirstFailureEndsTheRunAndKeepsWhatWentBefore) {
  // The fifth creation fails: its table is there already.
  ASSERT_EQ(m_db->Execute("create table windowposition(x integer)"), 0);
  EXPECT_EQ(CreateConfigDB(m_db), 0);
  // The four tables created before the clash remain, next to the one made by the test; none of the
  // later ones was attempted.
  EXPECT_EQ(Column("select name from sqlite_master where type='table' order by name"),
            (Rows{"address", "cookiedata", "lists", "listscolumns", "windowposition"}));
  // The address table exists but is empty, so its seed row is written only after the point of
  // failure.
  EXPECT_EQ(Column("select count(*) from address"), Rows{"0"});
  // A null database is reported as a failure by the same 0.
  EXPECT_EQ(CreateConfigDB(nullptr), 0);
}

}  // namespace
