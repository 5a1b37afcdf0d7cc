// The positions pane end to end: the scripted risk server serves a fund
// account and an operation account, each holding a position with a hedge
// part beside one with lots of today, and their cancel counts; the real
// client library, the risk-monitor wrapper, the cache centre and the data
// manager carry the answers into the fund-account and operation-account
// panes and the engine, as at start-up. The fund account is selected in its
// pane; the operation account is shown as its pane shows it, and the data
// manager's snapshot gives its rows.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CAccountInfoViewTestSupport.h"
#include "CRealAccountView.h"
#include "CVirtualAccountView.h"
#include "DataManagerAccountInfoQueue.h"
#include "DataManagerAccountQueue.h"
#include "MonitorWndSlot.h"
#include "PostWndMessage.h"
#include "RiskServerSessionSupport.h"

namespace infotest {
namespace {

// 80001 at broker 9999: rb2405 long, 5 lots of speculation (2 of today)
// and 2 of hedge; sc2406 (INE) short, 3 lots, 1 of today. 91001: IF2406
// short, 2 of speculation and 1 of hedge; cu2406 long, 4 lots, 1 of today.
const char kBook[] =
    "user demo demo priority=0 OrderRight=0\n"
    "position InvestorID=80001 BrokerID=9999 ProductID=rb InstrumentID=rb2405 HedgeFlag=1 Direction=0 Volume=5 "
    "Margin=17500 priceByVol=3480 price=3500 todayvol=2\n"
    "position InvestorID=80001 BrokerID=9999 ProductID=rb InstrumentID=rb2405 HedgeFlag=3 Direction=0 Volume=2 "
    "Margin=7000 priceByVol=3470 price=3500 todayvol=0\n"
    "position InvestorID=80001 BrokerID=9999 ProductID=sc InstrumentID=sc2406 HedgeFlag=1 Direction=1 Volume=3 "
    "Margin=156000 priceByVol=525 price=520 todayvol=1\n"
    "position InvestorID=91001 ProductID=IF InstrumentID=IF2406 HedgeFlag=1 Direction=1 Volume=2 Margin=280800 "
    "priceByVol=3910 price=3900 todayvol=0\n"
    "position InvestorID=91001 ProductID=IF InstrumentID=IF2406 HedgeFlag=3 Direction=1 Volume=1 Margin=140400 "
    "priceByVol=3905 price=3900 todayvol=0\n"
    "position InvestorID=91001 ProductID=cu InstrumentID=cu2406 HedgeFlag=1 Direction=0 Volume=4 Margin=150000 "
    "priceByVol=74800 price=75000 todayvol=1\n"
    "canceltimes InvestorID=80001 BrokerID=9999 InstrumentID=rb2405 Times=3\n"
    "canceltimes InvestorID=80001 BrokerID=9999 InstrumentID=sc2406 Times=1\n"
    "canceltimes InvestorID=91001 InstrumentID=IF2406 Times=2\n";

class AccountInfoServerTest : public AccountInfoViewTest {
 protected:
  void SetUp() override {
    AccountInfoViewTest::SetUp();
    m_instruments->AddInstrument(MakeFutures("sc2406", "sc", "INE", 0.1, 1000));
    m_fundAccount = AddFund("80001", "9999");
    m_operationAccount = AddOperation("91001");
    std::string error;
    ASSERT_TRUE(m_session.StartWithDataManager(m_log.get(), kBook, &m_public, m_instruments.get(), m_dm, &error))
        << error;
    MonitorApi* api = m_session.Api();
    m_paneSystem = std::make_unique<SystemConfigManager>();
    m_paneSystem->Load(m_db.get(), m_log.get());

    RealAccountViewContext fund;
    fund.frame = &m_frame;
    fund.accounts = m_fund.get();
    fund.db = m_db.get();
    fund.systemConfig = m_paneSystem.get();
    fund.publicData = &m_public;
    fund.log = m_log.get();
    fund.monitorApi = api;
    fund.instruments = m_instruments.get();
    fund.cacheCenter = GetAppCacheCenter();
    m_fundView = std::make_unique<CRealAccountView>(fund);
    m_fundView->OnInitialUpdate();

    m_operationQueue = std::make_unique<DataManagerAccountQueue>(m_dm.get());
    VirtualAccountViewContext operation;
    operation.frame = &m_frame;
    operation.accounts = m_operation.get();
    operation.fundAccounts = m_fund.get();
    operation.instruments = m_instruments.get();
    operation.queue = m_operationQueue.get();
    operation.monitorApi = api;
    operation.cacheCenter = GetAppCacheCenter();
    operation.systemConfig = m_paneSystem.get();
    operation.db = m_db.get();
    operation.publicData = &m_public;
    operation.log = m_log.get();
    // The refresh timer is not needed here: armed, never fired.
    operation.setTimer = [](uint32_t, uint32_t) { return true; };
    m_operationView = std::make_unique<CVirtualAccountView>(operation);
    m_operationView->OnInitialUpdate();
    // As once all views are ready.
    api->RegisterWnd(m_operationView->GetWnd(), SlotVirtualAccountView);

    m_infoQueue = std::make_unique<DataManagerAccountInfoQueue>(m_dm.get());
    MakeView([&](AccountInfoViewContext& context) {
      context.queue = m_infoQueue.get();
      context.monitorApi = api;
      context.cacheCenter = GetAppCacheCenter();
    });
    m_frame.accountInfoWnd = m_view->GetWnd();
    m_frame.realAccountWnd = m_fundView->GetWnd();
    m_frame.virtualAccountWnd = m_operationView->GetWnd();
  }
  void TearDown() override {
    m_frame.accountInfoWnd = 0;
    m_view.reset();
    m_fundView.reset();
    m_operationView.reset();
    m_infoQueue.reset();
    m_operationQueue.reset();
    m_dm.reset();
    m_session.Stop();
    AccountInfoViewTest::TearDown();
  }

  template <class Done>
  bool RunUntil(Done done) {
    return m_session.RunUntil(*m_dm, done);
  }

  // The start-up's queries, as the frame sends them: every cancel count,
  // every fund account's positions ("1111" in the broker id) and every
  // operation account's.
  void StartAccountQueries() {
    MonitorApi* api = m_session.Api();
    QryInvestorInstrumentField cancels{};
    ASSERT_EQ(api->ReqQryCancelTimes(&cancels, api->GetRequestID()), 0);
    QryInvestorInstrumentField fundPositions{};
    CopyText(fundPositions.BrokerID, "1111");
    ASSERT_EQ(api->ReqQryInvestorPosition(&fundPositions, api->GetRequestID()), 0);
    QryInvestorInstrumentField operationPositions{};
    ASSERT_EQ(api->ReqQryInvestorPosition(&operationPositions, api->GetRequestID()), 0);
  }
  // The engine's copy of the operation account holds its two positions.
  bool EngineHoldsTheOperationPositions() {
    VirtualAccount* account = m_dm->GetVirAccounts()->GetVirtualAccount("91001");
    return account != nullptr && account->FindPosition("IF2406", '1') != nullptr &&
           account->FindPosition("cu2406", '0') != nullptr;
  }

  // Every row's 合约ID, 买卖, 持仓量, 今仓, 昨仓 and 套保, sorted.
  std::vector<std::string> PositionRows() {
    std::vector<std::string> rows;
    for (int i = 0; i < RowCount(); ++i) {
      std::string row;
      for (int column : {Cols::Instrument, Cols::Direction, Cols::Volume, Cols::TodayVolume, Cols::YesterdayVolume,
                         Cols::HedgeVolume})
        row += (row.empty() ? std::string() : "|") + Text(i, column);
      rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  std::vector<std::string> SortedCancelRows() {
    std::vector<std::string> rows = CancelRows();
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  riskserversession::RiskServerSession m_session;
  std::unique_ptr<DataManager> m_dm;
  std::unique_ptr<SystemConfigManager> m_paneSystem;
  std::unique_ptr<DataManagerAccountQueue> m_operationQueue;
  std::unique_ptr<DataManagerAccountInfoQueue> m_infoQueue;
  std::unique_ptr<CRealAccountView> m_fundView;
  std::unique_ptr<CVirtualAccountView> m_operationView;
  RealAccount* m_fundAccount = nullptr;
  VirtualAccount* m_operationAccount = nullptr;
};

TEST_F(AccountInfoServerTest, AFundAccountSelectedInItsPaneAndAnOperationAccountShownGiveTheirRowsAndCounts) {
  ASSERT_NO_FATAL_FAILURE(StartAccountQueries());
  ASSERT_TRUE(RunUntil([&] {
    return m_fundAccount->GetPositions().size() == 2 && m_fundAccount->GetCancelTimesCount() == 2 &&
           m_operationAccount->GetCancelTimesCount() == 1 && EngineHoldsTheOperationPositions();
  }));

  // The fund account as its pane's selection shows it: the store's
  // positions, the hedge part in 套保, the lots of today in 今仓.
  m_fundView->SelectAccount(m_fundAccount);
  ASSERT_TRUE(RunUntil([&] { return m_view->GetShownRealAccount() == m_fundAccount; }));
  EXPECT_EQ(m_view->GetTitle(), "当前持仓 账户:80001");
  EXPECT_EQ(m_frame.pane.title, "当前持仓 账户:80001");
  EXPECT_EQ(PositionRows(), (std::vector<std::string>{"rb2405|买|7|2|5|2", "sc2406|卖|3|1|2|0"}));
  EXPECT_EQ(SortedCancelRows(), (std::vector<std::string>{"rb2405=3", "sc2406=1"}));

  // The operation account as its pane shows it: the engine's snapshot fills the rows.
  ASSERT_TRUE(PostWndMessage(m_frame.accountInfoWnd, UM_ShowAccountInfo, reinterpret_cast<intptr_t>(m_operationAccount),
                             View::kOperationAccountKind));
  ASSERT_TRUE(RunUntil([&] { return m_view->GetShownVirtualAccount() == m_operationAccount && RowCount() == 2; }));
  ASSERT_NE(m_view->GetSnapshot(), nullptr);
  EXPECT_EQ(m_view->GetTitle(), "当前持仓 账户:91001");
  EXPECT_EQ(PositionRows(), (std::vector<std::string>{"IF2406|卖|3|0|3|1", "cu2406|买|4|1|3|0"}));
  EXPECT_EQ(SortedCancelRows(), (std::vector<std::string>{"IF2406=2"}));
}

}  // namespace
}  // namespace infotest
