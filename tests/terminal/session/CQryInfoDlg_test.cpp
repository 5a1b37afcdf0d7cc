// The start-up: login and the query chain against the scripted risk server
// serving the demo book, through the client library, the wrapper and the
// cache centre.
#include <cstring>

#include "InstrumentInfo.h"
#include "PositionLimitState.h"
#include "RealAccount.h"
#include "StartupDialogsTestSupport.h"
#include "VirtualAccount.h"

namespace sessiontest {
namespace {

using Chain = StartupDialogsTest;

TEST_F(Chain, TheWholeStartUpFromTheDemoBook) {
  ASSERT_EQ(RunLogin("demo", "demo"), CLoginDlg::kIdOk);
  EXPECT_EQ(m_fields.m_chRiskManager, '1');
  EXPECT_EQ(m_fields.m_chInvestManager, '1');
  EXPECT_EQ(m_fields.m_chFundManager, '0');
  EXPECT_EQ(m_fields.m_chAutoForceClose, '1');
  EXPECT_STREQ(m_publicData.ManagerRoleName.c_str(), "DemoFundManager");
  EXPECT_STREQ(m_publicData.RiskRoleName.c_str(), "DemoRiskManager");
  EXPECT_STREQ(m_publicData.InvestRoleName.c_str(), "DemoInvest");
  EXPECT_EQ(m_publicData.TradingDay, m_publicData.GetToday());
  EXPECT_NE(m_publicData.ServerTime, 0);
  EXPECT_EQ(LogCount("<App> login name:DemoFundManager-DemoRiskManager-DemoInvest"), 1);
  EXPECT_EQ(m_api->GetWnd(SlotLoginDlg), 0u);

  std::unique_ptr<QueryRun> run = OpenQueryDialog();
  EXPECT_NE(m_api->GetWnd(SlotQryInfoDlg), 0u);
  ASSERT_TRUE(PumpUntil([&] { return Ended(*run); }));
  EXPECT_EQ(run->dialog->GetResult(), CQryInfoDlg::kIdOk);
  EXPECT_EQ(m_api->GetWnd(SlotQryInfoDlg), 0u);
  EXPECT_EQ(run->statuses,
            (std::vector<std::string>{"正在查合约信息...", "开始查询所有被监控账户...", "开始查询账户分组...",
                                      "开始查询账户状态...", "开始查询账户资金...", "开始查询持仓限制...",
                                      "开始查询用户撤单限制...", "开始查询账户全局配置"}));

  // One query at a time, in order, with the bodies the server reads.
  EXPECT_EQ(ChainQueriesReceived(), ChainQueries());
  const size_t sizes[] = {408, 24, 16, 16, 16, 55, 55, 24};
  for (size_t step = 0; step < ChainQueries().size(); ++step) {
    const riskpeer::Frame frame = Frames(ChainQueries()[step]).at(0);
    EXPECT_EQ(frame.body.size(), sizes[step]) << step;
    EXPECT_EQ(static_cast<int>(frame.header.requestId), run->dialog->GetStepRequestId(static_cast<int>(step)));
    const std::string text = sizes[step] == 16 ? "demo" : "";
    const size_t zeros = step == 0 ? 400 : sizes[step];
    EXPECT_EQ(frame.body.substr(0, zeros), text + std::string(zeros - text.size(), '\0')) << step;
  }

  // Instruments, with their formats, delivery dates and linked options, saved.
  ASSERT_EQ(m_instruments->GetCount(), 6);
  const InstrumentInfo* index = m_instruments->FindInstrument("IF2403");
  ASSERT_NE(index, nullptr);
  EXPECT_STREQ(index->PriceFormat, "%.1f");
  EXPECT_EQ(index->StartDeliveryDate, 20240315);
  EXPECT_EQ(index->EndDeliveryDate, 20240315);
  EXPECT_STREQ(m_instruments->FindInstrument("rb2405")->PriceFormat, "%.0f");
  const InstrumentInfo* call = m_instruments->FindInstrument("m2405-C-3000");
  const InstrumentInfo* put = m_instruments->FindInstrument("m2405-P-3000");
  ASSERT_NE(call, nullptr);
  ASSERT_NE(put, nullptr);
  EXPECT_TRUE(call->IsOption());
  EXPECT_EQ(call->OPDirect, '1');
  EXPECT_EQ(put->OPDirect, '2');
  EXPECT_EQ(call->StartDeliveryDate, 20240409);
  EXPECT_EQ(put->EndDeliveryDate, 20240408);
  EXPECT_EQ(call->Underlying, m_instruments->FindInstrument("m2405"));
  EXPECT_EQ(put->Underlying, m_instruments->FindInstrument("m2405"));

  // Accounts with their groups, statuses, amounts and limits.
  EXPECT_EQ(m_realAccounts->GetAccountCount(), 3);
  ASSERT_EQ(m_virtualAccounts->GetAccountCount(), 1);
  RealAccount* fund1 = m_realAccounts->GetRealAccount("80001", "9999");
  RealAccount* fund3 = m_realAccounts->GetRealAccount("80003", "9999");
  ASSERT_NE(fund1, nullptr);
  ASSERT_NE(fund3, nullptr);
  EXPECT_STREQ(fund1->accountName.c_str(), "DemoFund1");
  ASSERT_EQ(fund1->GetGroupLinks().size(), 1u);
  EXPECT_EQ(fund1->GetGroupLinks()[0]->groupId, 1);
  EXPECT_STREQ(fund1->GetGroupLinks()[0]->groupName.c_str(), "Metals");
  EXPECT_EQ(fund3->accountStatus, '1');
  EXPECT_DOUBLE_EQ(fund1->amountValues.frzamo, 1000);
  EXPECT_DOUBLE_EQ(fund1->amountValues.oriamo, 1000000);
  EXPECT_EQ(fund1->amountValues.shar, 1000000);
  EXPECT_DOUBLE_EQ(fund1->amountValues.reser2, 2);
  EXPECT_EQ(fund1->positionVolume, 500);
  EXPECT_EQ(fund1->cancelTimes, 450);
  VirtualAccount* operation = m_virtualAccounts->GetVirtualAccount("90001");
  ASSERT_NE(operation, nullptr);
  EXPECT_STREQ(operation->alias.c_str(), "oper1");
  EXPECT_STREQ(operation->investorName.c_str(), "DemoOperation1");
  EXPECT_EQ(operation->groupId, 3);
  EXPECT_STREQ(operation->groupName.c_str(), "Traders");
  EXPECT_EQ(operation->openStatus, '0');
  EXPECT_EQ(operation->shares, 300000);
  ASSERT_EQ(operation->positionLimits.size(), 2u);  // the fund account's row is dropped
  EXPECT_STREQ(operation->positionLimits[0]->ProductID, "rb");
  EXPECT_EQ(operation->positionLimits[0]->VolumeLimit, 100);
  EXPECT_DOUBLE_EQ(operation->positionLimits[1]->MarginLimit, 200000);
  EXPECT_EQ(operation->cancelLimit, 400);
  EXPECT_EQ(operation->positionVolume, 200);
  EXPECT_DOUBLE_EQ(operation->positionBalance, 1000000);
  EXPECT_EQ(operation->cancelTimes, 300);
  EXPECT_DOUBLE_EQ(operation->append, 0.5);
  EXPECT_DOUBLE_EQ(operation->forceClose, 0.3);
  EXPECT_EQ(m_publicData.VirtualRiskKind, '3');  // the fund row's empty risk type leaves it
  EXPECT_STREQ(m_publicData.GroupNames.at(2).c_str(), "Index");
  EXPECT_EQ(LogCount("<App>[RSPGroup] RealAccount[BR:9999  Account:80001 AccountName:DemoFund1] Belongs to "
                     "[GruopID:1  GroupName:Metals GroupNickName:]"),
            1);
  EXPECT_EQ(LogCount("<App> [RSPGroup] VirtaulAccount[Account:90001][GroupID:3][GroupName:Traders]"), 1);

  // A second start the same day reads the saved catalogue and skips step 0.
  run.reset();
  m_server.ClearReceived();
  m_virtualAccounts->DeleteAllAccounts();
  m_realAccounts->DeleteAllAccounts();
  m_instruments = std::make_unique<InstrumentManager>(m_db.get(), m_log.get(), &m_publicData);
  SetApplicationObjects(m_instruments.get(), &m_publicData, nullptr);
  std::unique_ptr<QueryRun> again = OpenQueryDialog();
  ASSERT_FALSE(again->statuses.empty());
  EXPECT_EQ(again->statuses[0], "正在查账户信息...");
  ASSERT_TRUE(PumpUntil([&] { return Ended(*again); }));
  EXPECT_EQ(again->dialog->GetResult(), CQryInfoDlg::kIdOk);
  EXPECT_EQ(ChainQueriesReceived(),
            std::vector<uint32_t>(ChainQueries().begin() + 1, ChainQueries().end()));
  EXPECT_EQ(m_instruments->GetCount(), 6);
  EXPECT_EQ(m_instruments->FindInstrument("m2405-P-3000")->Underlying, m_instruments->FindInstrument("m2405"));
}

}  // namespace
}  // namespace sessiontest
