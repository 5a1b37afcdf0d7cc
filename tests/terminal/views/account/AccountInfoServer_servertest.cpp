// The positions pane end to end: the scripted risk server serves a fund
// account and an operation account, each holding a position with a hedge
// part beside one with lots of today, and their cancel counts; the real
// client library, the risk-monitor wrapper, the cache centre and the data
// manager carry the answers into the fund-account and operation-account
// panes and the engine, as at start-up. The fund account is selected in its
// pane; the operation account is shown as its pane shows it, and the data
// manager's snapshot gives its rows. Then the server's pushes and the quotes
// queued to the engine keep the shown account's rows current, and the export
// of all panes writes each account's file from the engine's summary.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CAccountInfoViewTestSupport.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CRealAccountView.h"
#include "CVirtualAccountView.h"
#include "DataManagerAccountInfoQueue.h"
#include "DataManagerAccountQueue.h"
#include "ExportAllTracker.h"
#include "MarketInfo.h"
#include "MonitorWndSlot.h"
#include "PostWndMessage.h"
#include "RiskServerSessionSupport.h"

namespace infotest {
namespace {

using riskserversession::OperationPosition;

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
      context.localTime = &ExportTime;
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

  // The queries answered, the operation account shown as its pane shows it.
  void ShowTheOperationAccount() {
    ASSERT_NO_FATAL_FAILURE(StartAccountQueries());
    ASSERT_TRUE(RunUntil([&] {
      return m_fundAccount->GetPositions().size() == 2 && m_operationAccount->GetCancelTimesCount() == 1 &&
             EngineHoldsTheOperationPositions();
    }));
    ASSERT_TRUE(PostWndMessage(m_frame.accountInfoWnd, UM_ShowAccountInfo,
                               reinterpret_cast<intptr_t>(m_operationAccount), View::kOperationAccountKind));
    ASSERT_TRUE(RunUntil([&] { return m_view->GetShownVirtualAccount() == m_operationAccount && RowCount() == 2; }));
  }
  // A quote as the market-data manager queues it to the engine, in trading hours.
  void QuoteToTheEngine(const char* instrumentId, double price) {
    MarketInfo quote;
    CopyText(quote.m_DepthMarketData.InstrumentID, instrumentId);
    CopyText(quote.m_DepthMarketData.UpdateTime, "10:00:00");
    quote.m_DepthMarketData.LastPrice = price;
    m_dm->RtnMarketToQueue(&quote);
  }

  std::string Cell(const char* instrument, char direction, int column) {
    const ReportRow* row = m_view->FindPositionRow(instrument, direction);
    const ReportCell* cell = row != nullptr ? row->FindCell(m_view->GetColumns()[column]) : nullptr;
    return cell != nullptr ? cell->GetText() : "<none>";
  }
  std::string Total(int column) {
    CKelvoReportRecord* total = m_view->GetTotalRecord();
    CKelvoReportRecordItem* item = total != nullptr ? total->GetItem(m_view->GetColumns()[column]) : nullptr;
    return item != nullptr ? item->GetCaption() : "<none>";
  }
  // The engine has revalued its copy of the operation account's position
  // at the price (and posted what it posts on that).
  bool EngineValuedAt(const char* instrumentId, char direction, double price) {
    VirtualAccount* account = m_dm->GetVirAccounts()->GetVirtualAccount("91001");
    const PositionInfo* position = account != nullptr ? account->FindPosition(instrumentId, direction) : nullptr;
    return position != nullptr && position->LastProfitPrice == price;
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

// The server's pushes reach the shown operation account's rows through the
// engine (1047, 1070) and the engine's revaluations on queued quotes reach
// its 逐笔浮盈 (1203), and the total row sums them.
TEST_F(AccountInfoServerTest, PushesAndQueuedQuotesKeepTheShownOperationAccountsRowsCurrent) {
  ASSERT_NO_FATAL_FAILURE(ShowTheOperationAccount());

  // cu2406 grows to 6 lots and rb2405 is opened: the row is refilled, a new
  // row added, and the pane's snapshot follows.
  ASSERT_TRUE(m_session.PushPosition(OperationPosition("91001", "cu", "cu2406", '0', 6, 225000, 74800, 75000)));
  ASSERT_TRUE(m_session.PushPosition(OperationPosition("91001", "rb", "rb2405", '0', 3, 10500, 3490, 3500)));
  ASSERT_TRUE(RunUntil([&] { return Cell("cu2406", '0', Cols::Volume) == "6" && RowCount() == 3; }));
  EXPECT_EQ(Cell("cu2406", '0', Cols::Margin), "225000.00");
  EXPECT_EQ(Cell("rb2405", '0', Cols::Volume), "3");
  EXPECT_EQ(Cell("rb2405", '0', Cols::Direction), "买");
  ASSERT_NE(m_view->GetSnapshot(), nullptr);
  const PositionInfo* held = m_view->GetSnapshot()->Find("cu2406", '0');
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->Volume, 6);
  EXPECT_NE(m_view->GetSnapshot()->Find("rb2405", '0'), nullptr);

  // A zero-volume push empties cu2406: its row and its snapshot copy go.
  ASSERT_TRUE(m_session.PushPosition(OperationPosition("91001", "cu", "cu2406", '0', 0, 0, 74800, 75000)));
  ASSERT_TRUE(RunUntil([&] { return m_view->FindPositionRow("cu2406", '0') == nullptr; }));
  EXPECT_EQ(PositionRows(), (std::vector<std::string>{"IF2406|卖|3|0|3|1", "rb2405|买|3|0|3|0"}));
  EXPECT_EQ(m_view->GetSnapshot()->Find("cu2406", '0'), nullptr);

  // Quotes queued to the engine: IF2406 short, 2 lots opened at 3,910 and a
  // hedge lot at 3,905, 300 a point; rb2405 long, 3 lots at 3,490, 10 a point.
  QuoteToTheEngine("IF2406", 3880);
  ASSERT_TRUE(RunUntil([&] { return EngineValuedAt("IF2406", '1', 3880); }));
  EXPECT_EQ(Cell("IF2406", '1', Cols::FloatProfit), "25500.00");
  EXPECT_EQ(Cell("IF2406", '1', Cols::PositionProfit), "18000.00");
  EXPECT_EQ(Cell("IF2406", '1', Cols::MarketValue), "3492000.00");
  QuoteToTheEngine("rb2405", 3470);
  QuoteToTheEngine("IF2406", 3920);
  ASSERT_TRUE(RunUntil([&] { return EngineValuedAt("rb2405", '0', 3470) && EngineValuedAt("IF2406", '1', 3920); }));
  EXPECT_EQ(Cell("rb2405", '0', Cols::FloatProfit), "-600.00");
  EXPECT_EQ(Cell("IF2406", '1', Cols::FloatProfit), "-10500.00");

  // The total row, at the next redraw.
  ASSERT_TRUE(m_timers.Fire(m_view->GetWnd(), View::kRedrawTimer));
  WndSystem::Queue().Pump();
  EXPECT_EQ(Total(Cols::Volume), "6");
  EXPECT_EQ(Total(Cols::Direction), "买:3 卖:3");
  EXPECT_EQ(Total(Cols::FloatProfit), "-11,100.00");
}

// The export of all panes asks the engine for its copies of the operation
// accounts: their files carry the engine's figures (revalued on a quote the
// pane never saw), the fund account's its store's positions; each with its
// cancel counts.
TEST_F(AccountInfoServerTest, AnExportOfAllPanesWritesEachAccountsFileFromTheEnginesSummary) {
  ASSERT_NO_FATAL_FAILURE(ShowTheOperationAccount());
  QuoteToTheEngine("cu2406", 75500);
  ASSERT_TRUE(RunUntil([&] { return EngineValuedAt("cu2406", '0', 75500); }));
  const std::string folder = At("exports");
  std::filesystem::create_directory(folder);

  m_frame.GetExportTracker().Start(folder);
  m_view->ExportAll(folder);
  ASSERT_TRUE(RunUntil([&] { return m_frame.GetExportTracker().IsMarkSet(ExportAllTracker::AccountInfo); }));
  EXPECT_TRUE(m_frame.GetExportTracker().GetFailedFiles().empty());

  const auto read = [&](const std::string& accountId) {
    std::istringstream in(ReadGbkFile(folder + "/" + accountId + "当前持仓 2024-03-05 09-07-03.csv"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  const std::string header =
      "合约ID,买卖,逐日浮盈,逐笔浮盈,今仓,持仓市值,昨仓,持仓量,占用保证金,冻结持仓,逐日开仓均价,逐笔开仓均价,"
      "市场持仓量,持仓占比,投机,套保,合约名\r";
  const std::vector<std::string> operation = read("91001");
  ASSERT_EQ(operation.size(), 5u) << ::testing::PrintToString(operation);
  EXPECT_EQ(operation[0], header);
  // Position lines in the store's order, which the test does not fix.
  const auto sorted = [](std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  // IF2406 as the server's records gave it; cu2406 revalued at 75,500: 4
  // lots opened at 74,800 and held at 75,000, 5 a point.
  EXPECT_EQ(sorted({operation[1], operation[2]}),
            (std::vector<std::string>{
                "IF2406,卖,0.000000,6000.000000,0,0.000000,3,3,421200.000000,0,3900.000000,3908.333333,-,-,2,1,IF2406\r",
                "cu2406,买,10000.000000,14000.000000,1,1510000.000000,3,4,150000.000000,0,75000.000000,74800.000000,-,"
                "-,4,0,cu2406\r"}));
  EXPECT_EQ(operation[3], "合约ID,当前撤单次数\r");
  EXPECT_EQ(operation[4], "IF2406,2\r");

  const std::vector<std::string> fund = read("80001");
  ASSERT_EQ(fund.size(), 6u) << ::testing::PrintToString(fund);
  EXPECT_EQ(fund[0], header);
  EXPECT_EQ(sorted({fund[1], fund[2]}),
            (std::vector<std::string>{
                "rb2405,买,0.000000,1000.000000,2,0.000000,5,7,24500.000000,0,3500.000000,3477.142857,-,-,5,2,rb2405\r",
                "sc2406,卖,0.000000,15000.000000,1,0.000000,2,3,156000.000000,0,520.000000,525.000000,-,-,3,0,sc2406\r"}));
  EXPECT_EQ(fund[3], "合约ID,当前撤单次数\r");
  EXPECT_EQ(sorted({fund[4], fund[5]}), (std::vector<std::string>{"rb2405,3\r", "sc2406,1\r"}));
}

}  // namespace
}  // namespace infotest
