// The risk server's address written into the address row, as bound values.
#include <cstring>

#include "CreateConfigDB.h"
#include "ServerAddressWriter.h"
#include "UpgradeTestSupport.h"

namespace {

using Rows = std::vector<std::string>;

// Where the address table has rows, the write changes the first and leaves others as they are; an
// empty table gets a new row. Both kinds of seed, from the steps and from the base schema, have to
// end with the same content.
TEST_F(UpgradeTest, AddressGoesIntoTheFirstRowOrIntoAnEmptyTable) {
  struct Case {
    const char* name;
    const char* arrange;
    Rows expected;
  } cases[] = {
      {"final seed row", nullptr, {"'127.0.0.1'|41205"}},
      {"base schema row", "base", {"'127.0.0.1'|41205"}},
      {"empty table", "delete from address", {"'127.0.0.1'|41205"}},
      {"two rows", "insert into address values('10.0.0.9',4002)", {"'127.0.0.1'|41205", "'10.0.0.9'|4002"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KelvoDB* db = OpenFile(std::string(c.name) + ".dat");
    // "base" is a mark and not a statement: it selects the base schema in place of the upgrade.
    // The other texts run as SQL on an upgraded file.
    if (c.arrange != nullptr && std::strcmp(c.arrange, "base") == 0) {
      ASSERT_EQ(CreateConfigDB(db), 1);
    } else {
      Upgrade(db, 1);
      if (c.arrange != nullptr) Exec(db, c.arrange);
    }
    EXPECT_EQ(ServerAddressWriter::Write(db, "127.0.0.1", 41205), ServerAddressWriter::Written);
    EXPECT_EQ(TableRows(db, "address"), c.expected);
  }
}

TEST_F(UpgradeTest, AddressTextIsStoredAsItIsAndBadValuesChangeNothing) {
  KelvoDB* db = OpenFile();
  Upgrade(db, 1);
  // The text would close a quoted value and start a second statement if it were pasted into the
  // SQL. As a bound value it is stored letter for letter, and the 24 lists stay.
  const std::string quoted = "host'); delete from lists; --";
  EXPECT_EQ(ServerAddressWriter::Write(db, quoted.c_str(), 4002), ServerAddressWriter::Written);
  EXPECT_EQ(Column(db, "select serveraddress from address"), Rows{quoted});
  EXPECT_EQ(Count(db, "lists"), 24);

  // One host of exactly the longest length and one a single character longer test both sides of
  // the limit; the ports 65535 and 65536 do the same for the range.
  const std::string longest(ServerAddressWriter::MaxHostLength, 'h');
  const std::string tooLong(ServerAddressWriter::MaxHostLength + 1, 'h');
  struct Case {
    const char* host;
    int port;
    int result;
  } cases[] = {
      {nullptr, 4002, ServerAddressWriter::BadHost},       {"", 4002, ServerAddressWriter::BadHost},
      {tooLong.c_str(), 4002, ServerAddressWriter::BadHost}, {"h", 0, ServerAddressWriter::BadPort},
      {"h", -1, ServerAddressWriter::BadPort},             {"h", 65536, ServerAddressWriter::BadPort},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ServerAddressWriter::Write(db, c.host, c.port), c.result) << c.port;
    // Checked after each rejected value, so that a write which reports an error but still changes
    // the row is caught at its own case.
    EXPECT_EQ(Column(db, "select serveraddress||port from address"), Rows{quoted + "4002"});
  }
  EXPECT_EQ(ServerAddressWriter::Write(db, longest.c_str(), 65535), ServerAddressWriter::Written);
  EXPECT_EQ(Column(db, "select serveraddress||port from address"), Rows{longest + "65535"});

  Exec(db, "drop table address");
  EXPECT_EQ(ServerAddressWriter::Write(db, "h", 1), ServerAddressWriter::WriteFailed);
  EXPECT_EQ(ServerAddressWriter::Write(nullptr, "h", 1), ServerAddressWriter::WriteFailed);
  EXPECT_EQ(db->Execute("Begin Transaction;"), 0) << "no transaction was left open";
  EXPECT_EQ(db->Execute("Commit Transaction;"), 0);
}

// One call writes to two tables. An empty mdinfo gets a row with protocol tcp and broker 1002,
// while the existing Stockaddress row takes the new address and port. A second call updates both
// rows and adds none.
TEST_F(UpgradeTest, QuoteFrontAddressGoesIntoTheMarketDataAndStockIndexRows) {
  KelvoDB* db = OpenFile();
  Upgrade(db, 1);
  const char* const mdinfo = "select protocol||'|'||brokerID||'|'||address||'|'||port from mdinfo";
  const char* const stock = "select protocol||'|'||serveraddress||'|'||port from Stockaddress";
  // The shipped file has no mdinfo row and one Stockaddress row.
  EXPECT_EQ(ServerAddressWriter::WriteMarket(db, "127.0.0.1", 41300), ServerAddressWriter::Written);
  EXPECT_EQ(Column(db, mdinfo), Rows{"tcp|1002|127.0.0.1|41300"});
  EXPECT_EQ(Column(db, stock), Rows{"tcp|127.0.0.1|41300"});
  const std::string quoted = "h'); drop table lists; --";
  EXPECT_EQ(ServerAddressWriter::WriteMarket(db, quoted.c_str(), 41301), ServerAddressWriter::Written);
  EXPECT_EQ(Column(db, mdinfo), Rows{"tcp|1002|" + quoted + "|41301"});
  EXPECT_EQ(Column(db, stock), Rows{"tcp|" + quoted + "|41301"});
  EXPECT_EQ(Count(db, "lists"), 24);
  EXPECT_EQ(ServerAddressWriter::WriteMarket(db, "h", 0), ServerAddressWriter::BadPort);
  // Both rows or neither.
  Exec(db, "drop table Stockaddress");
  EXPECT_EQ(ServerAddressWriter::WriteMarket(db, "10.0.0.1", 1), ServerAddressWriter::WriteFailed);
  // The write to mdinfo is taken back when Stockaddress fails: the row still shows port 41301 and
  // not 1.
  EXPECT_EQ(Column(db, mdinfo), Rows{"tcp|1002|" + quoted + "|41301"});
}

// Exit code 3 means that there is no file to write into, 1 that the arguments are wrong and 0 that
// the address was written. The port has to be a number throughout, so "41a" is refused here,
// whereas the upgrader's version argument would read it as 41.
TEST_F(UpgradeTest, AddressToolWritesIntoTheInstallationsFile) {
  const std::string home = At("home");
  std::filesystem::create_directory(home);
  const auto run = [&](const std::vector<std::string>& arguments) {
    return RunProgram(CONFIGDBADDRESS_PROGRAM, arguments, home, m_root).exitCode;
  };
  EXPECT_EQ(run({"127.0.0.1", "41205"}), 3) << "no file to write into";
  EXPECT_FALSE(std::filesystem::exists(home + "/config.dat")) << "the tool creates no file";

  // The test keeps this database open while the tool runs as a process of its own on the same
  // file, and reads the results through it afterwards.
  KelvoDB* db = OpenFile("home/config.dat");
  Upgrade(db, 1);
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  } cases[] = {
      {{"127.0.0.1"}, 1}, {{"127.0.0.1", "41205", "x"}, 1}, {{"127.0.0.1", "0"}, 1},
      {{"127.0.0.1", "65536"}, 1}, {{"127.0.0.1", "41a"}, 1}, {{"", "41205"}, 1},
      {{"127.0.0.1", "41205"}, 0}, {{"--market", "127.0.0.1"}, 1}, {{"--market", "127.0.0.2", "41300"}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.arguments), c.exitCode) << c.arguments.size();
  // The later call with --market leaves this table alone, so the address of the plain call is
  // still there.
  EXPECT_EQ(TableRows(db, "address"), Rows{"'127.0.0.1'|41205"});
  EXPECT_EQ(Column(db, "select address||port from mdinfo"), Rows{"127.0.0.241300"});
  EXPECT_EQ(Column(db, "select serveraddress||port from Stockaddress"), Rows{"127.0.0.241300"});
}

}  // namespace
