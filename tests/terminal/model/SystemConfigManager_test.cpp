/*
 * Runs the settings store against a real table: rows are loaded into memory, items are inserted
 * and updated, and the table is then read back with SQL. A database subclass makes a chosen
 * statement or query fail, which shows what the store keeps and logs after an error. The last test
 * needs no database and covers the thousands grouping of amounts and whole numbers.
 */
#include "SystemConfigManager.h"

#include <gtest/gtest.h>

#include <string>

#include "KelvoRecordSet.h"
#include "ModelTestSupport.h"

namespace {

// config.dat with the settings table as the terminal reads it (three columns).
class SystemConfigManagerTest : public ConfigDBFolderTest {
 protected:
  // Fails the n-th (1-based) statement that reaches it, once; 0 never.
  class FaultyConfigDB : public ConfigDB {
   public:
    using ConfigDB::ConfigDB;
    using ConfigDB::ExecuteBound;
    // Overriding one overload would hide the others of that name, which is why the using line
    // above brings them back.
    int ExecuteBound(const char* sql, const KelvoDBParam* params, int count) override {
      // The count is raised before it is compared, so a failAt of 0 can never match.
      if (++calls == failAt) return 1;
      return ConfigDB::ExecuteBound(sql, params, count);
    }
    // Fault 1 returns an error and leaves the caller's pointer alone; fault 2 reports success but
    // sets it to null, so a caller must check both.
    int Query(const char* sql, KelvoRecordSet** rows) override {
      if (queryFault == 1) return 1;
      if (queryFault == 2) {
        *rows = nullptr;
        return 0;
      }
      return ConfigDB::Query(sql, rows);
    }
    int calls = 0;
    int failAt = 0;
    int queryFault = 0;  // 1 the query fails, 2 it gives no record set
  };

  void SetUp() override {
    ConfigDBFolderTest::SetUp();
    ASSERT_EQ(m_db->Execute("create table systemconfig(id integer,value integer,valuestr varchar(200));"), 0);
  }

  // Uses EXPECT because googletest's ASSERT macros cannot be used in a function that returns a
  // value.
  std::unique_ptr<FaultyConfigDB> OpenFaulty() {
    auto db = std::make_unique<FaultyConfigDB>(TestEngine().Create());
    bool created = false;
    EXPECT_EQ(db->Open(At("config.dat").c_str(), created), 0);
    return db;
  }

  // "value|valuestr" of every row of the id, in table order.
  std::vector<std::string> RowsOf(int id) const {
    return Column(("select value||'|'||valuestr from systemconfig where id=" + std::to_string(id)).c_str());
  }
};

TEST_F(SystemConfigManagerTest, LoadKeepsTheFirstRowOfARepeatedId) {
  ASSERT_EQ(m_db->Execute("insert into systemconfig values(1,1,' ');"
                          "insert into systemconfig values(15,0,'12.5');"
                          "insert into systemconfig values(1,0,'later');"),
            0);
  SystemConfigManager store;
  store.Load(m_db.get(), m_log.get());
  ASSERT_NE(store.GetConfig(1), nullptr);
  EXPECT_EQ(store.GetConfig(1)->value, 1);
  EXPECT_EQ(store.GetConfig(1)->valuestr, " ");
  EXPECT_EQ(store.GetConfig(15)->valuestr, "12.5");
  EXPECT_EQ(store.GetConfig(2), nullptr);
  EXPECT_EQ(LogCount("<Error>"), 0);
}

TEST_F(SystemConfigManagerTest, EachFailedLoadLeavesAnEmptyStoreAndItsLine) {
  const char* sql = "select id,value,valuestr from systemconfig;";
  const struct {
    int queryFault;
    std::string line;
  } cases[] = {
      {0, std::string("<Error> qry sql fail. no data.[") + sql + "]"},
      {1, std::string("<Error> qry sql fail. [") + sql + "]"},
      {2, std::string("<Error> qry sql fail. recordset is null. [") + sql + "]"},
  };
  // Case 0 injects no fault: the table is simply empty, and that too is logged as an error. The
  // cases share one log, so each expected line has wording found in none of the others.
  for (const auto& c : cases) {
    auto db = OpenFaulty();
    db->queryFault = c.queryFault;
    SystemConfigManager store;
    store.Load(db.get(), m_log.get());
    EXPECT_EQ(store.GetConfig(0), nullptr);
    EXPECT_EQ(LogCount(c.line), 1) << c.line;
  }
}

TEST_F(SystemConfigManagerTest, ATextWithQuotesIsStoredUnchangedAndReadBack) {
  SystemConfigManager store;
  store.Load(m_db.get(), m_log.get());
  // The store holds the very pointer it is given, as the look-up after the failed insert below
  // shows, so the test does not delete the item.
  auto* item = new SystemConfigItem;
  item->id = 15;
  // The quote would end a literal if the text were pasted into the SQL. It has to come back
  // character for character.
  item->valuestr = "it's 5'; drop table systemconfig; --";
  EXPECT_TRUE(store.InsertConfig(item));
  item->value = 3;
  EXPECT_TRUE(store.UpdateConfig(item));
  EXPECT_EQ(RowsOf(15), std::vector<std::string>{"3|it's 5'; drop table systemconfig; --"});

  SystemConfigManager again;
  again.Load(m_db.get(), m_log.get());
  ASSERT_NE(again.GetConfig(15), nullptr);
  EXPECT_EQ(again.GetConfig(15)->valuestr, item->valuestr);
}

TEST_F(SystemConfigManagerTest, AWriteAfterAFailedInsertStoresTheRowOnce) {
  auto db = OpenFaulty();
  SystemConfigManager store;
  store.Load(db.get(), m_log.get());
  // Load goes through Query and does not raise the count, so statement 1 is the update that
  // InsertConfig tries first, as the logged line confirms.
  db->failAt = 1;  // the insert's first statement
  auto* item = new SystemConfigItem;
  item->id = 19;
  item->value = 5;
  EXPECT_FALSE(store.InsertConfig(item));
  EXPECT_EQ(store.GetConfig(19), item);  // kept in memory with its new value
  EXPECT_EQ(LogCount("<Error> exe sql fail. [update systemconfig"), 1);
  EXPECT_TRUE(RowsOf(19).empty());

  item->value = 10;
  // No row exists yet, so the first update has to create it. The second has to find that row
  // instead of adding another, which leaves the single row "10| ", where the blank is the item's
  // start text.
  EXPECT_TRUE(store.UpdateConfig(item));
  EXPECT_TRUE(store.UpdateConfig(item));
  EXPECT_EQ(RowsOf(19), std::vector<std::string>{"10| "});
}

TEST_F(SystemConfigManagerTest, ATransactionIsTheEnginesBeginAndCommit) {
  SystemConfigManager store;
  store.Load(m_db.get(), m_log.get());
  ASSERT_EQ(store.BeginTransaction(), 0);
  auto* item = new SystemConfigItem;
  item->id = 7;
  item->value = 2;
  store.InsertConfig(item);
  ASSERT_EQ(store.CommitTransaction(), 0);
  EXPECT_EQ(RowsOf(7), std::vector<std::string>{"2| "});
}

// The edge cases are the sign and the group border: -321 gets no comma after the minus, -0.5 keeps
// its sign although the integer part is 0, and 123456.789 rounds to 123,456.79.
TEST(FormatNumbers, GroupsTheIntegerPartByThousands) {
  const struct {
    double amount;
    const char* text;
  } amounts[] = {
      {7654321.5, "7,654,321.50"}, {-4321.5, "-4,321.50"}, {-321, "-321.00"}, {-0.5, "-0.50"},
      {0, "0.00"},                 {999, "999.00"},        {1000, "1,000.00"}, {-1000, "-1,000.00"},
      {123456.789, "123,456.79"},
  };
  std::string text;
  // One string serves all the calls, so text left from the previous amount must be replaced, not
  // appended to.
  for (const auto& c : amounts) EXPECT_EQ(FormatAmount(c.amount, text), c.text) << c.amount;
  const struct {
    int value;
    const char* text;
  } integers[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {-1000, "-1,000"}, {-999999, "-999,999"},
                  {2147483647, "2,147,483,647"}};
  for (const auto& c : integers) EXPECT_EQ(FormatInteger(c.value, text), c.text) << c.value;
}

}  // namespace
