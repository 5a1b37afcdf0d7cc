// The scripted server's demo book, served to the client library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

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
  EXPECT_EQ(book.Records("band").size(), 3u);
  EXPECT_EQ(book.Records("plan").size(), 3u);
  EXPECT_EQ(book.Records("pool").size(), 1u);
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

class DemoBookPlans : public ConnectedClient {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_book.Parse("band InvestorID=90001 AccountType=0 IsToAll=2 Low=0 High=2 RiskPlanId=7 DayType=0\n"
                             "band InvestorID=90001 AccountType=0 IsToAll=2 Low=0.8 High=0.8 RiskPlanId=-2\n"
                             "band InvestorID=90002 AccountType=0 IsToAll=2 Low=0 High=2 RiskPlanId=9\n"
                             "plan RiskPlanId=7 RiskPlanName=p7 RiskRuleType=1 InstrumentID=3 RiskObjType=3\n"
                             "plan RiskPlanId=7 RiskPlanName=p7 RiskRuleType=2 InstrumentID=rb2405 RiskObjType=1\n"
                             "pool PoolId=3 PoolName=a Instrument=rb IsProduct=1 Ins1=hc Kind1=1\n"
                             "pool PoolId=3 PoolName=a Instrument=cu IsProduct=1\n",
                             &error))
        << error;
    m_book.Serve(m_server);
    ConnectedClient::SetUp();
  }
  void AskBands(const char* account, int requestId) {
    QryNetValue2RiskPlanField query{};
    std::strcpy(query.InvestorID, account);
    query.AccountType = '0';
    m_client->ReqQryNetValue2RiskPlan(&query, requestId);
  }
  void Ask(bool pool, int32_t id, int requestId) {
    RiskPlanUpdateField query{};
    query.ID = id;
    pool ? m_client->ReqQryPoolInfo(&query, requestId) : m_client->ReqQryRiskPlan(&query, requestId);
  }
  template <class T>
  static T As(const Call& call) {
    T record{};
    std::memcpy(&record, call.record.data(), std::min(call.record.size(), sizeof record));
    return record;
  }
  riskpeer::DemoBook m_book;
};

TEST_F(DemoBookPlans, BandQueriesGetTheAccountsRowsThenAnEndNamingIt) {
  AskBands("90001", 1);
  AskBands("none", 2);
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryNetValue2RiskPlan", 4));
  const std::vector<Call> rows = m_spi.Named("OnRspQryNetValue2RiskPlan");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(As<NetValue2RiskPlanField>(rows[0]).RiskPlanId, 7);
  EXPECT_EQ(As<NetValue2RiskPlanField>(rows[1]).RiskPlanId, -2);
  for (size_t k : {2u, 3u}) {
    EXPECT_TRUE(rows[k].isLast);
    EXPECT_EQ(As<NetValue2RiskPlanField>(rows[k]).AccountType, '0');
  }
  EXPECT_FALSE(rows[0].isLast);
  EXPECT_STREQ(As<NetValue2RiskPlanField>(rows[2]).InvestorID, "90001");
  EXPECT_STREQ(As<NetValue2RiskPlanField>(rows[3]).InvestorID, "none");
}

TEST_F(DemoBookPlans, PlanAndPoolQueriesEndWithTheirId) {
  struct Case {
    bool pool;
    int32_t id;
    std::vector<bool> lasts;
  };
  const std::vector<Case> cases = {
      {false, 7, {false, false, true}}, {false, -3, {true}}, {false, 8, {true}}, {true, 3, {false, true}},
      {true, 4, {true}},
  };
  int requestId = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const char* name = c.pool ? "OnRspQryPoolInfo" : "OnRspQryRiskPlan";
    const size_t before = m_spi.Named(name).size();
    Ask(c.pool, c.id, ++requestId);
    ASSERT_TRUE(m_spi.WaitFor(name, before + c.lasts.size()));
    const std::vector<Call> calls = m_spi.Named(name);
    for (size_t k = 0; k < c.lasts.size(); ++k) {
      const Call& call = calls[before + k];
      EXPECT_EQ(call.isLast, c.lasts[k]);
      EXPECT_EQ(call.requestId, requestId);
      EXPECT_EQ(c.pool ? As<PoolInfoField>(call).PoolId : As<RiskPlanField>(call).RiskPlanId, c.id);
    }
  }
}

TEST_F(DemoBookPlans, HeldAnswersWaitForTheReleaseAndPushesArrive) {
  m_server.HoldAnswers(0x4001B, [](const riskpeer::Frame& request) { return request.body.rfind("90001", 0) == 0; });
  AskBands("90001", 1);
  AskBands("90002", 2);
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryNetValue2RiskPlan", 2));
  EXPECT_STREQ(As<NetValue2RiskPlanField>(m_spi.Named("OnRspQryNetValue2RiskPlan")[0]).InvestorID, "90002");
  EXPECT_EQ(m_server.HeldCount(), 1u);
  EXPECT_EQ(m_server.ReleaseHeld(), 1u);
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryNetValue2RiskPlan", 5));

  ASSERT_TRUE(m_server.PushRiskPlanUpdate(7, "p7"));
  ASSERT_TRUE(m_server.PushNetValue2RiskPlanUpdate("90001"));
  ASSERT_TRUE(m_spi.WaitFor("OnRtnNetValue2RiskPlanUpdate", 1));
  ASSERT_TRUE(m_spi.WaitFor("OnRtnRiskPlanUpdate", 1));
  EXPECT_EQ(As<RiskPlanUpdateField>(m_spi.Named("OnRtnRiskPlanUpdate")[0]).ID, 7);
  const auto band = As<QryNetValue2RiskPlanField>(m_spi.Named("OnRtnNetValue2RiskPlanUpdate")[0]);
  EXPECT_STREQ(band.InvestorID, "90001");
  EXPECT_EQ(band.AccountType, 1);
}

}  // namespace
