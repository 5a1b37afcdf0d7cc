// The product-group pane end to end: the scripted risk server answers the
// money of three fund accounts linked to two product groups and pushes the
// groups' money, once plain (a message per record) and once compressed,
// through the real client library, the risk-monitor wrapper with its batch
// and the cache centre. The real fund-account pane takes the money answers
// and tells the group pane (1115), which re-sums the members' groups; the
// pushes (1117) write the groups' own figures.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CRealAccountView.h"
#include "FundServerSession.h"
#include "GroupViewTestSupport.h"

namespace grouptest {
namespace {

using C = CRealGroupView;
using fundserver::ServerMoney;

// A group's record with the figures the rows show.
AccountGroupMoneyField GroupRecord(int32_t id, const char* key, double totalNet, double shares, double positionValue,
                                   double exposureMargin, double preNet) {
  AccountGroupMoneyField record{};
  record.GroupID = id;
  std::strncpy(record.GroupKey, key, sizeof record.GroupKey - 1);
  record.totalnet = totalNet;
  record.shares = shares;
  record.Net = totalNet / shares;
  record.PreNet = preNet;
  record.PreTotalNet = preNet * shares;
  record.totalVa = positionValue;
  record.R1 = exposureMargin;
  record.GIA = record.PreTotalNet;
  record.Max = totalNet;
  return record;
}

class GroupServerTest : public GroupViewTest {
 protected:
  void SetUp() override {
    GroupViewTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(m_session.Start(m_log.get(), {ServerMoney("80001", "0001", 1000000, 200000),
                                                         ServerMoney("80002", "0001", 250000, 300000),
                                                         ServerMoney("80003", "0001", 2000000, 600000)}));
    m_api = m_session.api.get();

    // 产品A holds 80001 and 80002, 产品B holds 80002 and 80003.
    AddAccount("80001", {{"产品A", 7}});
    AddAccount("80002", {{"产品A", 7}, {"产品B", 9}});
    AddAccount("80003", {{"产品B", 9}});
    m_cacheCenter = m_session.center.get();
    m_monitorApi = m_api;
    MakeView();
    ASSERT_EQ(RowNames(), (std::vector<std::string>{"产品A", "产品B"}));

    RealAccountViewContext fund;
    fund.frame = &m_frame;
    fund.accounts = m_accounts.get();
    fund.db = m_db.get();
    fund.systemConfig = m_system.get();
    fund.publicData = &m_public;
    fund.log = m_log.get();
    fund.instruments = m_instruments.get();
    fund.monitorApi = m_api;
    fund.cacheCenter = m_session.center.get();
    fund.toEngine = [](const RealAccount&) {};
    m_fundView = std::make_unique<CRealAccountView>(fund);
    m_fundView->OnInitialUpdate();
    m_frame.realAccountWnd = m_fundView->GetWnd();
    m_frame.realGroupWnd = m_view->GetWnd();
    SetAllWindowsReady();
    ASSERT_NO_FATAL_FAILURE(m_session.LogIn());
  }
  void TearDown() override {
    m_frame.realGroupWnd = 0;
    m_fundView.reset();
    m_frame.views.clear();
    m_view.reset();
    m_session.Stop();
    GroupViewTest::TearDown();
  }

  // Pushes the records; once the wrapper holds them its batch hands them to the group pane.
  void PushAndBatch(const std::vector<AccountGroupMoneyField>& records, bool compressed) {
    ASSERT_TRUE(m_session.server.PushGroupMoney(records, compressed));
    ASSERT_NO_FATAL_FAILURE(m_session.Settle());
    m_api->PushBatch();
  }
  // The texts of a group's row under the columns given.
  std::vector<std::string> Texts(const char* group, const std::vector<int>& columns) const {
    std::vector<std::string> texts;
    for (int column : columns) texts.push_back(Text(group, column));
    return texts;
  }

  fundserver::FundServerSession m_session;
  sessiontest::BatchingMonitorApi* m_api = nullptr;
  std::unique_ptr<CRealAccountView> m_fundView;
};

TEST_F(GroupServerTest, MoneyAnswersToTheFundPaneSumTheMembersGroupsAndBothPushFormsWriteTheRows) {
  const std::vector<int> money = {C::Equity, C::Margin, C::MarginRatio};
  EXPECT_EQ(Texts("产品A", money), (std::vector<std::string>{"0.00", "0.00", "-"}));

  // The fund pane's answers: each member's group re-summed, an account in two groups counted in both.
  QryInvestorField all{};
  ASSERT_EQ(m_api->ReqQryInvestorMoney(&all, m_api->GetRequestID()), 0);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Text("产品B", C::Equity) == "2,250,000.00"; }));
  EXPECT_EQ(m_fundView->GetMoneyAnswers(), 3);
  EXPECT_EQ(Texts("产品A", money), (std::vector<std::string>{"1,250,000.00", "500,000.00", "-"}));
  EXPECT_EQ(Texts("产品B", money), (std::vector<std::string>{"2,250,000.00", "900,000.00", "-"}));

  // Plain: one 0x40040008 per group.
  const std::vector<int> pushed = {C::TotalNet, C::Shares,           C::UnitNet,    C::PositionValue,
                                   C::ExposureMargin, C::PositionValueRatio, C::MarginRatio, C::Equity};
  PushAndBatch({GroupRecord(7, "产品A", 1300000, 1000000, 650000, 130000, 1.1),
                GroupRecord(9, "产品B", 2400000, 2000000, 600000, 480000, 1.05)},
               false);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Text("产品B", C::UnitNet) == "1.2000"; }));
  EXPECT_EQ(Texts("产品A", pushed),
            (std::vector<std::string>{"1,300,000.00", "1,000,000.00", "1.3000", "650,000.00", "130,000.00", "50.00%",
                                      "38.46%", "1,250,000.00"}));
  EXPECT_EQ(Texts("产品B", pushed),
            (std::vector<std::string>{"2,400,000.00", "2,000,000.00", "1.2000", "600,000.00", "480,000.00", "25.00%",
                                      "37.50%", "2,250,000.00"}));
  EXPECT_EQ(m_view->FindGroup("产品A")->m_dSubordinatedCapital, 1300000);

  // Compressed: both groups in one 0x40040013; 产品A falls, 产品B rises.
  PushAndBatch({GroupRecord(7, "产品A", 1040000, 1000000, 520000, 104000, 1.1),
                GroupRecord(9, "产品B", 3000000, 2000000, 900000, 300000, 1.05)},
               true);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Text("产品B", C::UnitNet) == "1.5000"; }));
  EXPECT_EQ(Texts("产品A", pushed),
            (std::vector<std::string>{"1,040,000.00", "1,000,000.00", "1.0400", "520,000.00", "104,000.00", "50.00%",
                                      "48.08%", "1,250,000.00"}));
  EXPECT_EQ(Texts("产品B", pushed),
            (std::vector<std::string>{"3,000,000.00", "2,000,000.00", "1.5000", "900,000.00", "300,000.00", "30.00%",
                                      "30.00%", "2,250,000.00"}));

  // A later answer for one member moves both of its groups, against the pushed total net value.
  m_session.AnswerMoney({ServerMoney("80002", "0001", 550000, 360000)});
  QryInvestorField one{};
  std::strcpy(one.InvestorID, "80002");
  ASSERT_EQ(m_api->ReqQryInvestorMoney(&one, m_api->GetRequestID()), 0);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Text("产品A", C::Equity) == "1,550,000.00"; }));
  EXPECT_EQ(Texts("产品A", money), (std::vector<std::string>{"1,550,000.00", "560,000.00", "53.85%"}));
  EXPECT_EQ(Texts("产品B", money), (std::vector<std::string>{"2,550,000.00", "960,000.00", "32.00%"}));
  EXPECT_EQ(Text("产品B", C::UnitNet), "1.5000");
}

}  // namespace
}  // namespace grouptest
