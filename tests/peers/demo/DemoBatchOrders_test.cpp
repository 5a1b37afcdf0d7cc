// The demo's batch proxy-order file: a header and six lines on the book's
// own operation accounts and instruments, the sixth with a bad side, and
// what demobook --orders writes.
#include "DemoBatchOrders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DemoDeskBook.h"

namespace {

// Keeps empty parts, including one after a trailing separator: "a,,b," gives "a", "", "b", "". The
// row and field counts below depend on this.
std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t found; (found = text.find(at, start)) != std::string::npos; start = found + 1)
    parts.push_back(text.substr(start, found - start));
  parts.push_back(text.substr(start));
  return parts;
}

TEST(DemoBatchOrders, SixLinesOnTheBooksAccountsAndInstruments) {
  const std::string book = demodesk::MakeDemoDeskBook("20250314");
  const std::string text = demodesk::MakeDemoBatchOrders(book);
  std::set<std::string> instruments, accounts;
  std::istringstream lines(book);
  for (std::string line; std::getline(lines, line);) {
    const size_t id = line.find("InstrumentID=");
    // 13 is the length of "InstrumentID=". With "instrument InstrumentID=cu2505 ExchangeID=SHFE",
    // id is 11 and the next space is at 30, so 30 - 11 - 13 = 6 characters are taken.
    if (line.rfind("instrument ", 0) == 0) instruments.insert(line.substr(id + 13, line.find(' ', id) - id - 13));
    const size_t investor = line.find("InvestorID=");
    if (line.rfind("riskvalue ", 0) == 0 && line.find("AccountType=0") != std::string::npos)
      accounts.insert(line.substr(investor + 11, line.find(' ', investor) - investor - 11));
  }
  std::vector<std::string> rows = Split(text, '\n');
  // Header, six orders and the empty part after the last newline make 8. It is an ASSERT because
  // the fixed row indexes below need those rows.
  ASSERT_EQ(rows.size(), 8u) << text;
  EXPECT_EQ(rows.back(), "") << "every line ends with CRLF";
  rows.pop_back();
  for (std::string& row : rows) {
    ASSERT_EQ(row.back(), '\r');
    row.pop_back();
  }
  EXPECT_EQ(rows[0], "合约,买卖,开平,数量,价格,投保,手续费占用,手续费,权利金,操作账户");
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> f = Split(rows[i], ',');
    // An empty fee still counts as a field, so each row has ten.
    ASSERT_EQ(f.size(), 10u) << rows[i];
    EXPECT_EQ(instruments.count(f[0]), 1u) << rows[i];
    EXPECT_EQ(accounts.count(f[9]), 1u) << rows[i];
  }
  EXPECT_EQ(Split(rows[2], ',')[2], "平仓");
  EXPECT_EQ(Split(rows[3], ',')[4], "0.5");
  EXPECT_EQ(Split(rows[4], ',')[5], "套保");
  EXPECT_EQ(Split(rows[4], ',')[6], "是");
  EXPECT_EQ(Split(rows[4], ',')[7], "3");
  EXPECT_EQ(Split(rows[5], ',')[8], "是");
  EXPECT_NE(Split(rows[6], ',')[1], "买");
  EXPECT_NE(Split(rows[6], ',')[1], "卖");
}

TEST(DemoBatchOrders, DemobookWritesTheFileForItsBook) {
  char folder[] = "/tmp/kelvo_demo_orders_XXXXXX";
  // mkdtemp replaces the X characters in place, which is why folder is a writable array.
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string orders = std::string(folder) + "/batch-orders.csv";
  const std::string command = std::string(DEMOBOOK_PROGRAM) + " --date 20250314 --orders " + orders;
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Binary mode keeps the CRLF bytes as written, for the exact comparison below.
  std::ifstream in(orders, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The date must match the one on the command line, since the contract months in the instrument
  // ids follow from it.
  EXPECT_EQ(written, demodesk::MakeDemoBatchOrders(demodesk::MakeDemoDeskBook("20250314")));
  // The file goes first because rmdir removes only an empty directory.
  std::remove(orders.c_str());
  rmdir(folder);
}

}  // namespace
