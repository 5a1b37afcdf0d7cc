// demobook --config: the demo's per-trade threshold (setting 15 = "3") and
// its alerts' pop-up (setting 16 = 1) written into an upgrader-made
// config.dat, each row updated where there is one and inserted where not;
// the operation-account batch groups into an empty BatchAccount, the two
// fund-account batch groups into an empty BatchRealAccount.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "UpgradeTestSupport.h"

namespace {

using Rows = std::vector<std::string>;

class DemoSettingsProgramTest : public UpgradeTest {
 protected:
  int Run(const std::vector<std::string>& arguments) {
    return RunProgram(DEMOBOOK_PROGRAM, arguments, m_root, m_root).exitCode;
  }
  Rows Settings(KelvoDB* db) { return Column(db, "select id||'='||value||':'||valuestr from systemconfig where id in (15,16) order by id"); }
};

TEST_F(DemoSettingsProgramTest, WritesBothSettingsIntoAnInstallationsFileAndLeavesTheOthers) {
  const std::string path = At("config.dat");
  EXPECT_EQ(Run({"--config", path}), 1) << "no file to write into";
  EXPECT_FALSE(std::filesystem::exists(path)) << "the tool creates no file";

  KelvoDB* db = OpenFile();
  ASSERT_EQ(Upgrade(db, 1).result, 1);
  Exec(db, "delete from systemconfig where id in (15,16)");
  const int others = Count(db, "systemconfig");
  // Inserted where missing; no book is written with --config alone.
  ASSERT_EQ(Run({"--config", path}), 0);
  EXPECT_EQ(Settings(db), (Rows{"15=0:3", "16=1: "}));
  EXPECT_EQ(Count(db, "systemconfig"), others + 2);

  // Updated where there: the user's own values are replaced, once each.
  Exec(db, "update systemconfig set value=0,valuestr='7.5' where id=15");
  Exec(db, "update systemconfig set value=0 where id=16");
  const std::string book = At("demo.book");
  ASSERT_EQ(Run({"--config", path, "--out", book}), 0);
  EXPECT_EQ(Settings(db), (Rows{"15=0:3", "16=1: "}));
  EXPECT_EQ(Count(db, "systemconfig"), others + 2);
  EXPECT_TRUE(std::filesystem::exists(book)) << "with --out the book comes too";
}

TEST_F(DemoSettingsProgramTest, WritesTheOperationBatchGroupsOnlyIntoAnEmptyTable) {
  const std::string path = At("config.dat");
  KelvoDB* db = OpenFile();
  ASSERT_EQ(Upgrade(db, 1).result, 1);
  ASSERT_EQ(Count(db, "BatchAccount"), 0);
  ASSERT_EQ(Run({"--config", path}), 0);
  // Operation accounts only (9...), broker "-", a group per account group and the watched accounts.
  EXPECT_EQ(Column(db, "select count(*) from BatchAccount where account not like '9%' or broker<>'-'"), (Rows{"0"}));
  const Rows groups = Column(db, "select distinct groupname from BatchAccount order by groupname");
  EXPECT_GE(groups.size(), 2u);
  EXPECT_NE(std::find(groups.begin(), groups.end(), std::string("重点关注")), groups.end());
  EXPECT_EQ(Column(db, "select count(*) from BatchAccount where groupname='重点关注'"), (Rows{"3"}));
  // Every operation account of the book is in one account group.
  EXPECT_EQ(Column(db, "select count(distinct account) from BatchAccount where groupname<>'重点关注'"),
            Column(db, "select count(*) from BatchAccount where groupname<>'重点关注'"));
  // The user's own groups stay as they are.
  Exec(db, "delete from BatchAccount");
  Exec(db, "insert into BatchAccount values('mine','910001','-')");
  ASSERT_EQ(Run({"--config", path}), 0);
  EXPECT_EQ(Column(db, "select groupname||':'||account from BatchAccount"), (Rows{"mine:910001"}));
}

TEST_F(DemoSettingsProgramTest, WritesTheTwoFundBatchGroupsOnlyIntoAnEmptyTable) {
  const std::string path = At("config.dat");
  KelvoDB* db = OpenFile();
  ASSERT_EQ(Upgrade(db, 1).result, 1);
  ASSERT_EQ(Count(db, "BatchRealAccount"), 0);
  const std::string book = At("demo.book");
  ASSERT_EQ(Run({"--config", path, "--out", book}), 0);
  // The book's first fund group and the watched fund accounts, each member a fund account of the book once.
  EXPECT_EQ(Column(db, "select distinct groupname from BatchRealAccount order by groupname"),
            (Rows{"有色贵金属组", "重点关注"}));
  EXPECT_EQ(Column(db, "select count(*) from BatchRealAccount where broker<>'9999'"), (Rows{"0"}));
  EXPECT_EQ(Column(db, "select count(*) from (select distinct groupname,account from BatchRealAccount)"),
            (Rows{std::to_string(Count(db, "BatchRealAccount"))}));
  const Rows watched = Column(db, "select account from BatchRealAccount where groupname='重点关注'");
  EXPECT_GE(watched.size(), 2u);
  std::ifstream in(book);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string& member : Column(db, "select groupname||' '||account from BatchRealAccount")) {
    const std::string account = member.substr(member.find(' ') + 1);
    EXPECT_NE(text.find("investor InvestorID=" + account + " BrokerID=9999"), std::string::npos) << member;
    if (member.rfind("有色贵金属组", 0) == 0)
      EXPECT_NE(text.find("accountgroup InvestorID=" + account + " BrokerID=9999 GroupID=1 GroupName=有色贵金属组"),
                std::string::npos)
          << member;
  }
  // The user's own groups stay as they are, and the operation accounts' groups are written apart.
  Exec(db, "delete from BatchRealAccount");
  Exec(db, "delete from BatchAccount");
  Exec(db, "insert into BatchRealAccount values('mine','800001','9999')");
  ASSERT_EQ(Run({"--config", path}), 0);
  EXPECT_EQ(Column(db, "select groupname||':'||account from BatchRealAccount"), (Rows{"mine:800001"}));
  EXPECT_GT(Count(db, "BatchAccount"), 0);
}

}  // namespace
