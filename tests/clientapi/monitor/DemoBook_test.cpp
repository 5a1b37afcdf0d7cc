// The scripted server's demo book, served to the client library.
#include <gtest/gtest.h>

#include <cstring>

#include "ConnectedClient.h"
#include "DemoBook.h"

using namespace monitortest;

namespace {

TEST(DemoBookParse, RejectsWhatItCannotRead) {
  const char* bad[] = {
      "unknown InvestorID=1",          // kind
      "money AccountID",               // no value
      "money Nothing=1",               // field
      "position Volume=ten",           // integer
      "money Balance=1,5",             // number
      "position Direction=01",         // character
      "investor InvestorID=12345678901234",  // longer than the field
      "user onlyname",
  };
  for (const char* line : bad) {
    riskpeer::DemoBook book;
    std::string error;
    EXPECT_FALSE(book.Parse(std::string("# first\n") + line + "\n", &error)) << line;
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
  }
}

TEST(DemoBookParse, TheShippedBookLoads) {
  riskpeer::DemoBook book;
  std::string error;
  ASSERT_TRUE(book.Load(DEMO_BOOK_PATH, &error)) << error;
  EXPECT_EQ(book.Users().size(), 1u);
  EXPECT_EQ(book.Records("monitoraccount").size(), 4u);
  ASSERT_FALSE(book.Records("money").empty());
  InvestorMoneyField money;
  std::memcpy(&money, book.Records("money")[0].data(), sizeof money);
  EXPECT_STREQ(money.AccountID, "80001");
  EXPECT_DOUBLE_EQ(money.Balance, 1012500);
}

TEST(DemoBookParse, RiskValueLinesAreTheRecordsOfTheRiskValueQuery) {
  riskpeer::DemoBook book;
  std::string error;
  ASSERT_TRUE(book.Parse("riskvalue InvestorID=8001 AccountType=0 WarningLine=0.8 ForceCloseLine=1.25\n", &error))
      << error;
  ASSERT_EQ(book.Records("riskvalue").size(), 1u);
  const std::string bytes = book.Records("riskvalue")[0];
  ASSERT_EQ(bytes.size(), sizeof(RiskValueField));
  EXPECT_STREQ(bytes.c_str(), "8001");
  EXPECT_EQ(bytes[13], '0');
  double warning = 0;
  double force = 0;
  std::memcpy(&warning, bytes.data() + 32, sizeof warning);
  std::memcpy(&force, bytes.data() + 40, sizeof force);
  EXPECT_EQ(warning, 0.8);
  EXPECT_EQ(force, 1.25);
}

class DemoBookServed : public ConnectedClient {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_book.Parse("user risk01 pw\n"
                             "money BrokerID=9999 AccountID=80001 Balance=100.5\n"
                             "money BrokerID=9999 AccountID=80002 Balance=200\n"
                             "position InvestorID=80001 BrokerID=9999 InstrumentID=rb2405 Volume=3\n"
                             "position InvestorID=80001 BrokerID=9999 InstrumentID=cu2403 Volume=4\n",
                             &error))
        << error;
    m_book.Serve(m_server);
    ConnectedClient::SetUp();
  }
  riskpeer::DemoBook m_book;
};

TEST_F(DemoBookServed, LoginAndQueriesAreAnswered) {
  ReqUserLoginField login{};
  std::strcpy(login.UserID, "risk01");
  std::strcpy(login.Password, "wrong");
  m_client->ReqUserLogin(&login, 1);
  std::strcpy(login.Password, "pw");
  m_client->ReqUserLogin(&login, 2);
  ASSERT_TRUE(m_spi.WaitFor("OnRspUserLogin", 2));
  const std::vector<Call> logins = m_spi.Named("OnRspUserLogin");
  EXPECT_FALSE(logins[0].hasRecord);
  EXPECT_EQ(logins[0].errorId, 3);
  EXPECT_TRUE(logins[1].hasRecord);
  EXPECT_EQ(logins[1].errorId, 0);

  QryInvestorField query{};
  std::strcpy(reinterpret_cast<char*>(&query), "80001");
  m_client->ReqQryInvestorMoney(&query, 3);
  QryInvestorInstrumentField positions{};
  std::strcpy(reinterpret_cast<char*>(&positions), "80001");
  m_client->ReqQryInvestorPosition(&positions, 4);
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryInvestorPosition", 2));
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryInvestorMoney", 1));
  const std::vector<Call> money = m_spi.Named("OnRspQryInvestorMoney");
  ASSERT_EQ(money.size(), 1u);
  EXPECT_TRUE(money[0].isLast);
  EXPECT_EQ(money[0].requestId, 3);
  const std::vector<Call> rows = m_spi.Named("OnRspQryInvestorPosition");
  EXPECT_FALSE(rows[0].isLast);
  EXPECT_TRUE(rows[1].isLast);
}

}  // namespace
