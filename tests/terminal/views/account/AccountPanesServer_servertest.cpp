// The three account-detail panes against the scripted risk server: a small
// book of one fund account (and the same id at another broker) and two
// operation accounts, served through the real client library, the
// risk-monitor wrapper and the cache centre into the trade-detail, the
// account-orders and the position-detail panes, wired to each other as the
// main frame wires them. The trades of 刷新 and of the operation-account
// pane's own query, the orders with their average prices, the untraded and
// exercise orders, the details, a forced cancel as the server receives it and
// the push it brings, and the export of all panes compared file by file.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "AccountOrderViewTestSupport.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CPosDetailViewTestSupport.h"
#include "CTradeDetailViewTestSupport.h"
#include "CacheCenterMessage.h"
#include "ConfigObject.h"
#include "DemoBook.h"
#include "ExportAllTracker.h"
#include "FastMonitorClient.h"
#include "PostWndMessage.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "ReportNotify.h"
#include "ScriptedRiskServer.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

namespace accountserver {
namespace {

using OrderColumn = AccountOrderColumns::Column;
using TradeView = CTradeDetailView;

constexpr uint32_t MsgQryTrade = 0x40012;
constexpr uint32_t MsgOrderAction = 0x4000F;
constexpr uint32_t MsgQryPositionDetail = 0x40010;
constexpr int kTradingDay = 20240305;

// The day of the desk. 80001 at broker 9999: an order filled at two prices
// over the night and its close-today, a partly filled order, a queued one
// and a cancelled one; 80001 at broker 8888 is another account of the same
// id. The operation account 91001: a filled and a queued order, two
// exercise orders, details opened before and on the trading day. 91002 has
// nothing.
const char kBook[] =
    "user demo demo priority=0 OrderRight=0\n"
    "order BrokerID=9999 InvestorID=80001 InstrumentID=rb2405 OrderRef=1 UserID=80001 Direction=0 CombOffsetFlag=0 "
    "CombHedgeFlag=1 LimitPrice=3503 VolumeTotalOriginal=3 RequestID=11 ExchangeID=SHFE OrderSysID=100001 "
    "OrderStatus=0 VolumeTraded=3 VolumeTotal=0 InsertTime=21:05:30 UpdateTime=23:59:59 FrontID=1 SessionID=1001\n"
    "trade BrokerID=9999 InvestorID=80001 InstrumentID=rb2405 OrderRef=1 ExchangeID=SHFE TradeID=500001 Direction=0 "
    "OrderSysID=100001 OffsetFlag=0 HedgeFlag=1 Price=3500 Volume=1 TradeTime=21:05:30\n"
    "trade BrokerID=9999 InvestorID=80001 InstrumentID=rb2405 OrderRef=1 ExchangeID=SHFE TradeID=500002 Direction=0 "
    "OrderSysID=100001 OffsetFlag=0 HedgeFlag=1 Price=3503 Volume=2 TradeTime=23:59:59\n"
    "order BrokerID=9999 InvestorID=80001 InstrumentID=rb2405 OrderRef=2 UserID=80001 Direction=1 CombOffsetFlag=3 "
    "CombHedgeFlag=1 LimitPrice=3501 VolumeTotalOriginal=3 RequestID=12 ExchangeID=SHFE OrderSysID=100002 "
    "OrderStatus=0 VolumeTraded=3 VolumeTotal=0 InsertTime=00:30:00 UpdateTime=09:00:00 FrontID=1 SessionID=1001\n"
    "trade BrokerID=9999 InvestorID=80001 InstrumentID=rb2405 OrderRef=2 ExchangeID=SHFE TradeID=500003 Direction=1 "
    "OrderSysID=100002 OffsetFlag=3 HedgeFlag=1 Price=3501 Volume=1 TradeTime=00:30:00\n"
    "trade BrokerID=9999 InvestorID=80001 InstrumentID=rb2405 OrderRef=2 ExchangeID=SHFE TradeID=500004 Direction=1 "
    "OrderSysID=100002 OffsetFlag=3 HedgeFlag=1 Price=3501 Volume=2 TradeTime=09:00:00\n"
    "order BrokerID=9999 InvestorID=80001 InstrumentID=IF2406 OrderRef=3 UserID=80001 Direction=0 CombOffsetFlag=0 "
    "CombHedgeFlag=1 LimitPrice=3900.2 VolumeTotalOriginal=2 RequestID=13 ExchangeID=CFFEX OrderSysID=100003 "
    "OrderStatus=1 VolumeTraded=1 VolumeTotal=1 InsertTime=09:30:00 UpdateTime=09:30:00 FrontID=1 SessionID=1001\n"
    "trade BrokerID=9999 InvestorID=80001 InstrumentID=IF2406 OrderRef=3 ExchangeID=CFFEX TradeID=500005 Direction=0 "
    "OrderSysID=100003 OffsetFlag=0 HedgeFlag=1 Price=3900.2 Volume=1 TradeTime=09:30:00\n"
    "order BrokerID=9999 InvestorID=80001 InstrumentID=rb2405 OrderRef=4 UserID=80001 Direction=0 CombOffsetFlag=0 "
    "CombHedgeFlag=1 LimitPrice=3450 VolumeTotalOriginal=1 RequestID=14 ExchangeID=SHFE OrderSysID=100004 "
    "OrderStatus=3 VolumeTraded=0 VolumeTotal=1 InsertTime=10:00:00 UpdateTime=10:00:00 FrontID=1 SessionID=1001\n"
    "order BrokerID=9999 InvestorID=80001 InstrumentID=rb2405 OrderRef=5 UserID=80001 Direction=1 CombOffsetFlag=0 "
    "CombHedgeFlag=1 LimitPrice=3560 VolumeTotalOriginal=2 RequestID=15 ExchangeID=SHFE OrderSysID=100005 "
    "OrderStatus=5 VolumeTraded=0 VolumeTotal=2 InsertTime=21:30:00 UpdateTime=21:31:00 CancelTime=21:31:00 "
    "FrontID=1 SessionID=1001\n"
    "order BrokerID=8888 InvestorID=80001 InstrumentID=rb2405 OrderRef=1 UserID=80001 Direction=0 CombOffsetFlag=0 "
    "CombHedgeFlag=1 LimitPrice=3500 VolumeTotalOriginal=1 RequestID=31 ExchangeID=SHFE OrderSysID=100101 "
    "OrderStatus=0 VolumeTraded=1 VolumeTotal=0 InsertTime=11:00:00 UpdateTime=11:00:00 FrontID=1 SessionID=1003\n"
    "trade BrokerID=8888 InvestorID=80001 InstrumentID=rb2405 OrderRef=1 ExchangeID=SHFE TradeID=500101 Direction=0 "
    "OrderSysID=100101 OffsetFlag=0 HedgeFlag=1 Price=3500 Volume=1 TradeTime=11:00:00\n"
    "order InvestorID=91001 InstrumentID=IF2406 OrderRef=1 UserID=91001 Direction=1 CombOffsetFlag=0 CombHedgeFlag=1 "
    "LimitPrice=3901 VolumeTotalOriginal=2 RequestID=21 ExchangeID=CFFEX OrderSysID=100201 OrderStatus=0 "
    "VolumeTraded=2 VolumeTotal=0 InsertTime=13:00:00 UpdateTime=13:00:00 FrontID=1 SessionID=1002\n"
    "trade InvestorID=91001 InstrumentID=IF2406 OrderRef=1 ExchangeID=CFFEX TradeID=500201 Direction=1 "
    "OrderSysID=100201 OffsetFlag=0 HedgeFlag=1 Price=3901 Volume=2 TradeTime=13:00:00\n"
    "order InvestorID=91001 InstrumentID=rb2405 OrderRef=2 UserID=91001 Direction=0 CombOffsetFlag=0 CombHedgeFlag=1 "
    "LimitPrice=3440 VolumeTotalOriginal=1 RequestID=22 ExchangeID=SHFE OrderSysID=100202 OrderStatus=3 "
    "VolumeTraded=0 VolumeTotal=1 InsertTime=13:05:00 UpdateTime=13:05:00 FrontID=1 SessionID=1002\n"
    "execorder InvestorID=91001 InstrumentID=IO2406-C-3900 ExecOrderRef=1 UserID=91001 Volume=1 OffsetFlag=1 "
    "HedgeFlag=1 ActionType=1 PosiDirection=0 InsertTime=09:45:00 ExecResult=n StatusMsg=未执行\n"
    "execorder InvestorID=91001 InstrumentID=IO2406-P-3800 ExecOrderRef=2 UserID=91001 Volume=2 OffsetFlag=1 "
    "HedgeFlag=1 ActionType=1 PosiDirection=0 InsertTime=21:10:00 ExecResult=n StatusMsg=未执行\n"
    "posdetail InstrumentID=rb2405 InvestorID=91001 HedgeFlag=1 Direction=0 OpenDate=20240301 TradeID=300001 "
    "Volume=2 OpenPrice=3480 ExchangeID=SHFE Margin=6960 LastSettlementPrice=3490 PositionProfitByTrade=400\n"
    "posdetail InstrumentID=IF2406 InvestorID=91001 HedgeFlag=1 Direction=1 OpenDate=20240304 TradeID=300002 "
    "Volume=1 OpenPrice=3910.4 ExchangeID=CFFEX Margin=140774.4 LastSettlementPrice=3905 PositionProfitByTrade=1620\n"
    "posdetail InstrumentID=rb2405 InvestorID=91001 HedgeFlag=1 Direction=0 OpenDate=20240305 TradeID=300003 "
    "Volume=1 OpenPrice=3502 ExchangeID=SHFE Margin=3502 LastSettlementPrice=3490\n";

// The frame's docking panes of the three views.
class PanesFrame : public RecordingMainFrame {
 public:
  CKelvoDockingPane* FindPane(int paneId) const override {
    switch (paneId) {
      case CTradeDetailView::kPaneId: return &tradePane;
      case CAccountOrderView::kPaneId: return &orderPane;
      case CPosDetailView::kPaneId: return &detailPane;
      default: return nullptr;
    }
  }
  mutable tradetest::TitledPane tradePane;
  mutable ordertest::TitledPane orderPane;
  mutable posdetailtest::TitledPane detailPane;
};

// The main frame's window as far as these panes go: every message of the
// cache centre acknowledged, each pushed order handed to the orders pane.
class FrameWindow : public WndReceiver {
 public:
  FrameWindow() : m_registration(std::make_unique<WndRegistration>(this)) {}
  WndHandle Handle() const { return m_registration->GetHandle(); }
  void OnWndMessage(WndMessage& message) override {
    AcknowledgeCacheMessage(message);
    if (message.message != UM_RtnOrder) return;
    std::unique_ptr<OrderField> order = message.record.Take<OrderField>();
    if (order != nullptr && orders != nullptr) orders->OnRtnOrder(*order);
  }
  CAccountOrderView* orders = nullptr;

 private:
  std::unique_ptr<WndRegistration> m_registration;
};

// A row's texts under columns, joined by "|"; "<none>" where it has no cell.
std::string RowText(ReportTable* table, int row, const std::vector<CKelvoReportColumn*>& columns) {
  ReportRow* shown = table->GetRow(row);
  std::string text;
  for (size_t i = 0; i < columns.size(); ++i) {
    const ReportCell* cell = shown != nullptr && columns[i] != nullptr ? shown->FindCell(columns[i]) : nullptr;
    text += (i > 0 ? "|" : "") + (cell != nullptr ? cell->GetText() : std::string("<none>"));
  }
  return text;
}

std::vector<std::string> RowTexts(ReportTable* table, const std::vector<CKelvoReportColumn*>& columns) {
  std::vector<std::string> rows;
  for (int i = 0; i < table->GetRowCount(); ++i) rows.push_back(RowText(table, i, columns));
  return rows;
}

// Every column of a grid, in its order.
std::vector<CKelvoReportColumn*> AllColumns(CKelvoReportControl* grid) {
  std::vector<CKelvoReportColumn*> columns;
  for (int i = 0; i < grid->GetColumns()->GetCount(); ++i) columns.push_back(grid->GetColumns()->GetAt(i));
  return columns;
}

class AccountPanesServerTest : public UpgradedConfigTest {
 protected:
  void SetUp() override {
    UpgradedConfigTest::SetUp();
    SetTerminalLog(m_log.get());
    riskpeer::DemoBook book;
    std::string error;
    ASSERT_TRUE(book.Parse(kBook, &error)) << error;
    book.Serve(m_server);
    ASSERT_TRUE(m_server.Start());

    m_instruments = std::make_unique<InstrumentManager>(m_db.get(), m_log.get(), nullptr);
    InstrumentInfo* rebar = MakeFutures("rb2405", "rb", "SHFE", 1, 10);
    CopyText(rebar->InstrumentName, "螺纹钢2405");
    m_instruments->AddInstrument(rebar);
    m_instruments->AddInstrument(MakeFutures("IF2406", "IF", "CFFEX", 0.2, 300));
    m_public.TradingDay = kTradingDay;
    SetApplicationObjects(m_instruments.get(), &m_public, nullptr);
    m_operationAccounts = std::make_unique<VirtualAccountManager>(m_log.get(), m_db.get());
    for (const char* id : {"91001", "91002"}) {
      auto* account = new VirtualAccount(nullptr, m_log.get());
      account->accountId = id;
      m_operationAccounts->AddVirtualAccount(account);
    }
    m_fundAccounts = std::make_unique<RealAccountManager>(m_instruments.get(), m_db.get());
    auto* fund = new RealAccount(m_instruments.get());
    fund->accountId = "80001";
    fund->brokerId = "9999";
    m_fundAccounts->AddRealAccount(fund);
    m_prices.prices = {{"rb2405", 3512}, {"IF2406", 3899.8}};

    m_config = std::make_unique<ConfigObject>(nullptr, nullptr);
    SetAppConfigObject(m_config.get());
    m_center = std::make_unique<CTradeCacheCenter>();
    m_center->Start(m_log.get());
    SetAppCacheCenter(m_center.get());
    m_api = std::make_unique<MonitorApi>(m_log.get(), "127.0.0.1", m_server.Port());
    m_api->SetClientFactory(MakeFastMonitorClient);
    m_api->RegisterWnd(m_loginDlg.Handle(), SlotLoginDlg);
    m_api->RegisterWnd(m_marker.Handle(), SlotQryInfoDlg);
    m_api->RegisterWnd(m_frameWindow.Handle(), SlotMainFrame);
    MakeViews();
    SetAllWindowsReady();
    ASSERT_NO_FATAL_FAILURE(Login());
  }
  void TearDown() override {
    m_frameWindow.orders = nullptr;
    m_details.reset();
    m_orders.reset();
    m_trades.reset();
    m_api.reset();
    SetAppCacheCenter(nullptr);
    m_center.reset();
    SetAppConfigObject(nullptr);
    m_server.Stop();
    m_fundAccounts.reset();
    m_operationAccounts.reset();
    m_instruments.reset();
    WndSystem::Queue().Clear();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    SetTerminalLog(nullptr);
    UpgradedConfigTest::TearDown();
  }

  // What every view takes alike: the frame, the session, the instruments,
  // config.dat and the log.
  template <class Context>
  Context Wired() {
    Context context;
    context.frame = &m_frame;
    context.monitorApi = m_api.get();
    context.cacheCenter = m_center.get();
    context.instruments = m_instruments.get();
    context.db = m_db.get();
    context.log = m_log.get();
    return context;
  }

  // The three views as the frame makes them, each knowing the others through it.
  void MakeViews() {
    TradeDetailViewContext trade = Wired<TradeDetailViewContext>();
    trade.accounts = m_operationAccounts.get();
    m_trades = std::make_unique<CTradeDetailView>(trade);
    AccountOrderViewContext order = Wired<AccountOrderViewContext>();
    order.operationAccounts = m_operationAccounts.get();
    order.fundAccounts = m_fundAccounts.get();
    order.forceCloseRight = true;
    order.prompt = &m_prompt;
    m_orders = std::make_unique<CAccountOrderView>(order);
    PosDetailViewContext detail = Wired<PosDetailViewContext>();
    detail.accounts = m_operationAccounts.get();
    detail.publicData = &m_public;
    detail.prices = &m_prices;
    m_details = std::make_unique<CPosDetailView>(detail);

    m_frame.tradeDetailWnd = m_trades->GetWnd();
    m_frame.accountOrderWnd = m_orders->GetWnd();
    m_frame.posDetailWnd = m_details->GetWnd();
    m_frame.tradeDetailSource = m_trades.get();
    m_frame.averagePriceView = m_orders.get();
    m_frame.accountOrderQueries = m_orders.get();
    m_frameWindow.orders = m_orders.get();
    m_trades->OnInitialUpdate();
    m_orders->OnInitialUpdate();
    m_details->OnInitialUpdate();
  }

  void Login() {
    m_api->Connect();
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_loginDlg.Count(UM_FrontConnected) >= 1; }));
    ReqUserLoginField login{};
    std::strcpy(login.UserID, "demo");
    std::strcpy(login.Password, "demo");
    ASSERT_EQ(m_api->ReqUserLogin(&login, m_api->GetRequestID()), 0);
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_loginDlg.Count(UM_RspUserLoginSuccess) == 1; }));
    ASSERT_TRUE(m_api->IsLoggedIn());
  }

  // The key of an account posted to the three views, as the fund-account
  // pane posts it (kind 4, with its broker id) or the operation-account
  // pane (kind 3); true once each has it.
  bool SelectAccount(const char* account, const char* broker, int kind) {
    for (WndHandle wnd : {m_frame.posDetailWnd, m_frame.accountOrderWnd, m_frame.tradeDetailWnd}) {
      auto key = std::make_unique<AccountKey>(account, broker);
      if (!PostWndMessage(wnd, UM_SelectAccount, key, kind)) return false;
    }
    return sessiontest::PumpUntil([&] {
      return m_trades->GetAccountId() == account && m_orders->GetAccountId() == account &&
             m_details->GetAccountId() == (kind == TradeView::kOperationAccountKind ? account : "");
    });
  }

  // Every answer to what was asked so far has been handled: a query queued
  // behind it goes out after it on the one connection, and its end reaches
  // the marker window only after the cache centre handed over (and the
  // views acknowledged) every answer before it.
  bool Settle() {
    const size_t seen = m_marker.Count(UM_RspQryInvestorFinish);
    QryInvestorField marker{};
    if (m_api->ReqQryInvestor(&marker, m_api->GetRequestID()) != 0) return false;
    return sessiontest::PumpUntil([&] { return m_marker.Count(UM_RspQryInvestorFinish) > seen; });
  }

  // ---- what the panes show ----
  // The detail grid's 合约, 成交编号, 委托编号 and 成交时间, row by row.
  std::vector<std::string> TradeRows() {
    std::vector<CKelvoReportColumn*> columns;
    for (int column : {TradeView::Instrument, TradeView::TradeId, TradeView::OrderSysId, TradeView::TradeTime})
      columns.push_back(m_trades->GetDetailColumn(column));
    return RowTexts(m_trades->GetTable(TradeView::kDetailGridId), columns);
  }
  std::vector<std::string> SummaryRows(int gridId) {
    return RowTexts(m_trades->GetTable(gridId), AllColumns(m_trades->GetGrid(gridId)));
  }
  std::vector<std::string> OrderRows(const std::vector<int>& columns) {
    std::vector<CKelvoReportColumn*> slots;
    for (int column : columns) slots.push_back(m_orders->GetSlot(column));
    return RowTexts(m_orders->GetOrdersTable(), slots);
  }
  std::vector<std::string> ExecRows() {
    std::vector<CKelvoReportColumn*> slots;
    for (int column = 0; column < AccountOrderColumns::ExecCount; ++column)
      slots.push_back(m_orders->GetExecSlot(column));
    return RowTexts(m_orders->GetExecTable(), slots);
  }
  std::vector<std::string> DetailRows() {
    using namespace PosDetailColumns;
    std::vector<CKelvoReportColumn*> columns;
    for (int column : {TradeId, Instrument, Direction, Volume, OpenPrice, Margin, PositionType, Exchange})
      columns.push_back(m_details->GetColumn(column));
    return RowTexts(m_details->GetTable(), columns);
  }
  // The row of the orders grid that shows an order, -1 when none does.
  int OrderRowOf(const char* orderSysId) {
    ReportTable* table = m_orders->GetOrdersTable();
    for (int i = 0; i < table->GetRowCount(); ++i) {
      const OrderField* order = CAccountOrderView::OrderOf(table->GetRow(i));
      if (order != nullptr && std::strcmp(order->OrderSysID, orderSysId) == 0) return i;
    }
    return -1;
  }
  std::string OrderStatusText(const char* orderSysId) {
    const int row = OrderRowOf(orderSysId);
    return row < 0 ? "<no row>" : RowText(m_orders->GetOrdersTable(), row, {m_orders->GetSlot(OrderColumn::Status)});
  }
  std::string TotalCaption() {
    CKelvoReportRecord* total = m_orders->GetTotalRecord();
    return total != nullptr && total->GetItem(0) != nullptr ? total->GetItem(0)->GetCaption() : "<none>";
  }

  riskpeer::ScriptedRiskServer m_server;
  std::unique_ptr<InstrumentManager> m_instruments;
  PublicData m_public;
  std::unique_ptr<VirtualAccountManager> m_operationAccounts;
  std::unique_ptr<RealAccountManager> m_fundAccounts;
  posdetailtest::FixedPrices m_prices;
  std::unique_ptr<ConfigObject> m_config;
  std::unique_ptr<CTradeCacheCenter> m_center;
  std::unique_ptr<MonitorApi> m_api;
  sessiontest::TestWindow m_loginDlg;
  sessiontest::TestWindow m_marker;
  FrameWindow m_frameWindow;
  PanesFrame m_frame;
  ScriptedPrompt m_prompt;
  std::unique_ptr<CTradeDetailView> m_trades;
  std::unique_ptr<CAccountOrderView> m_orders;
  std::unique_ptr<CPosDetailView> m_details;
};

// The account at offset 11 of a trade query the server received, and the broker id at 0.
std::string QueriedAccount(const riskpeer::Frame& query) {
  return std::string(query.body.c_str() + offsetof(QryTradeField, InvestorID));
}
std::string QueriedBroker(const riskpeer::Frame& query) {
  return std::string(query.body.c_str() + offsetof(QryTradeField, BrokerID));
}

TEST_F(AccountPanesServerTest, RefreshShowsTheBooksTradesOfTheAccountLatestFirstWithTheirSummaries) {
  const struct {
    const char* name;
    const char* account;
    const char* broker;
    int kind;
    std::vector<std::string> rows;
  } cases[] = {
      // Not the trade of 80001 at broker 8888: the query names the broker.
      {"fund account", "80001", "9999", TradeView::kFundAccountKind,
       {"IF2406|500005|100003|09:30:00", "rb2405|500004|100002|09:00:00", "rb2405|500003|100002|00:30:00",
        "rb2405|500002|100001|23:59:59", "rb2405|500001|100001|21:05:30", "查询结束|||"}},
      {"operation account", "91001", "", TradeView::kOperationAccountKind,
       {"IF2406|500201|100201|13:00:00", "查询结束|||"}},
  };
  size_t queries = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SelectAccount(c.account, c.broker, c.kind));
    m_trades->OnRefresh();
    ASSERT_TRUE(m_trades->IsQuerying());
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return !m_trades->IsQuerying(); }));
    riskpeer::Frame query;
    ASSERT_TRUE(m_server.WaitFor(MsgQryTrade, ++queries, 10000, &query));
    EXPECT_EQ(query.body.size(), sizeof(QryTradeField));
    EXPECT_EQ(QueriedAccount(query), c.account);
    EXPECT_EQ(QueriedBroker(query), c.broker);
    EXPECT_EQ(TradeRows(), c.rows);
    EXPECT_EQ(m_frame.tradePane.title, std::string("成交明细 账户: ") + c.account);
  }

  // The fund account's summaries, from the same book.
  ASSERT_TRUE(SelectAccount("80001", "9999", TradeView::kFundAccountKind));
  m_trades->OnRefresh();
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !m_trades->IsQuerying(); }));
  EXPECT_EQ(SummaryRows(TradeView::kTotalsGridId),
            (std::vector<std::string>{"IF2406|买|开仓|3900.2000|1|投机", "rb2405|卖|平今|3501.0000|3|投机",
                                      "rb2405|买|开仓|3502.0000|3|投机"}));
  EXPECT_EQ(SummaryRows(TradeView::kOrderGridId),
            (std::vector<std::string>{"rb2405|买|开仓|3502.0000|3|投机|100001",
                                      "rb2405|卖|平今|3501.0000|3|投机|100002",
                                      "IF2406|买|开仓|3900.2000|1|投机|100003"}));
  EXPECT_EQ(SummaryRows(TradeView::kPriceGridId),
            (std::vector<std::string>{"IF2406|买|3900.2000|1", "rb2405|买|3500.0000|1", "rb2405|买|3503.0000|2",
                                      "rb2405|卖|3501.0000|3"}));
}

// The operation-account pane's 查询成交: it sends the query (the account at
// offset 11, no broker id) and tells the pane, which shows the answer.
TEST_F(AccountPanesServerTest, TheOperationAccountPanesQueryIsShownThroughBeginQuery) {
  ASSERT_TRUE(SelectAccount("80001", "9999", TradeView::kFundAccountKind));
  QryTradeField query;
  std::memset(&query, 0, sizeof query);
  CopyText(query.InvestorID, "91001");
  ASSERT_EQ(m_api->ReqQryTrade(&query, m_api->GetRequestID()), 0);
  VirtualAccount* account = m_operationAccounts->GetVirtualAccount("91001");
  ASSERT_TRUE(PostWndMessage(m_frame.tradeDetailWnd, UM_BeginQryTrade, reinterpret_cast<intptr_t>(account), 0));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_trades->GetAccountId() == "91001"; }));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !m_trades->IsQuerying(); }));
  EXPECT_EQ(TradeRows(), (std::vector<std::string>{"IF2406|500201|100201|13:00:00", "查询结束|||"}));
  EXPECT_EQ(m_trades->GetBrokerId(), "");
  EXPECT_EQ(m_frame.tradePane.title, "成交明细 账户: 91001");
  // The pane sent nothing of its own.
  EXPECT_EQ(m_server.Count(MsgQryTrade), 1u);
}

TEST_F(AccountPanesServerTest, RefreshShowsTheBooksOrdersWithTheAveragePricesOfTheirTrades) {
  ASSERT_TRUE(SelectAccount("80001", "9999", TradeView::kFundAccountKind));
  m_orders->OnRefresh();
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(m_trades->IsQuerying());
  // Latest first over the night; the trade pane's answer gives the average
  // fill prices (3500 once and 3503 twice make 3502).
  using namespace AccountOrderColumns;
  EXPECT_EQ(OrderRows({OrderSysId, Instrument, Direction, Status, VolumeTraded, InsertTime, AveragePrice}),
            (std::vector<std::string>{
                "100004|rb2405|买|未成交还在队列中|0手|10:00:00|0",
                "100003|IF2406|买|部分成交还在队列中|1手|09:30:00|3900.2",
                "100002|rb2405|卖|全部成交|3手|00:30:00|3501",
                "100005|rb2405|卖|撤单|0手|21:30:00|0",
                "100001|rb2405|买|全部成交|3手|21:05:30|3502",
            }));
  EXPECT_EQ(TotalCaption(), "合计:");

  // 未成交: the server's untraded orders of the account.
  m_orders->SetStatusFilter(CAccountOrderView::FilterUntraded);
  m_orders->OnRefresh();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(OrderRows({OrderSysId, Status}),
            (std::vector<std::string>{"100004|未成交还在队列中", "100003|部分成交还在队列中"}));
}

TEST_F(AccountPanesServerTest, AnOperationAccountsExerciseOrdersLatestFirst) {
  ASSERT_TRUE(SelectAccount("91001", "", TradeView::kOperationAccountKind));
  m_orders->OnExecCheck();
  m_orders->OnRefresh();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(ExecRows(), (std::vector<std::string>{
                            "1|IO2406-C-3900|平仓|投机|买|1|执行|09:45:00||没有执行|未执行",
                            "2|IO2406-P-3800|平仓|投机|买|2|执行|21:10:00||没有执行|未执行",
                        }));
}

// A confirmed double click on a queued order: the server receives exactly
// the forced cancel of that order, cancels it and pushes it, and the push
// turns the row "撤单".
TEST_F(AccountPanesServerTest, AConfirmedDoubleClickReachesTheServerAndItsPushCancelsTheRow) {
  ASSERT_TRUE(SelectAccount("91001", "", TradeView::kOperationAccountKind));
  m_orders->OnRefresh();
  ASSERT_TRUE(Settle());
  const int row = OrderRowOf("100202");
  ASSERT_GE(row, 0);
  EXPECT_EQ(OrderStatusText("100202"), "未成交还在队列中");
  m_prompt.AddAnswer(KelvoPrompt::kYes);
  CKelvoReportControl* grid = m_orders->GetOrdersGrid();
  grid->OnRowClick(NM_DBLCLK, grid->GetTopRow(row), nullptr, 5, 5);
  ASSERT_EQ(m_prompt.GetAsked().size(), 1u);
  EXPECT_EQ(m_prompt.GetAsked()[0].text, CAccountOrderView::kCancelQuestion);

  ASSERT_TRUE(m_server.WaitFor(MsgOrderAction, 1, 10000));
  InputOrderActionField expected;
  std::memset(&expected, 0, sizeof expected);
  std::strcpy(expected.InvestorID, "91001");
  std::strcpy(expected.OrderRef, "2");
  expected.RequestID = 22;
  expected.FrontID = 1;
  expected.SessionID = 1002;
  std::strcpy(expected.ExchangeID, "SHFE");
  std::strcpy(expected.OrderSysID, "100202");
  expected.ActionFlag = 'F';
  std::strcpy(expected.UserID, "91001");
  std::strcpy(expected.InstrumentID, "rb2405");
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return OrderStatusText("100202") == "撤单"; }));
  EXPECT_EQ(OrderStatusText("100201"), "全部成交");
  std::vector<riskpeer::Frame> actions;
  for (const riskpeer::Frame& frame : m_server.Received())
    if (frame.header.messageId == MsgOrderAction) actions.push_back(frame);
  ASSERT_EQ(actions.size(), 1u);
  ASSERT_EQ(actions[0].body.size(), 456u);
  EXPECT_EQ(actions[0].body, riskpeer::Bytes(expected));
  EXPECT_NE(actions[0].header.requestId, 22u);
}

// 刷新 in the pane, or the operation-account pane's own query followed by
// its begin message: the book's details in arrival order.
TEST_F(AccountPanesServerTest, TheDetailsOfAnOperationAccountFromRefreshAndFromTheOperationPanesQuery) {
  const std::vector<std::string> rows = {
      "300001|rb2405|买|2|3480|6960.00|昨仓|上海期货交易所",
      "300002|IF2406|卖|1|3910.4|140774.40|昨仓|中国金融交易所",
      "300003|rb2405|买|1|3502|3502.00|今仓|上海期货交易所",
      "查询结束|<none>|<none>|<none>|<none>|<none>|<none>|<none>",
  };
  ASSERT_TRUE(SelectAccount("91001", "", TradeView::kOperationAccountKind));
  m_details->OnClickRefresh();
  ASSERT_TRUE(m_details->IsQuerying());
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !m_details->IsQuerying(); }));
  EXPECT_EQ(DetailRows(), rows);

  ASSERT_TRUE(SelectAccount("80001", "9999", TradeView::kFundAccountKind));
  EXPECT_EQ(m_details->GetTable()->GetRowCount(), 0);
  QryInvestorPositionDetailField query{};
  CopyText(query.InvestorID, "91001");
  ASSERT_EQ(m_api->ReqQryInvestorPositionDetail(&query, m_api->GetRequestID()), 0);
  VirtualAccount* account = m_operationAccounts->GetVirtualAccount("91001");
  ASSERT_TRUE(
      PostWndMessage(m_frame.posDetailWnd, UM_BeginQryPositionDetail, reinterpret_cast<intptr_t>(account), 0));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_details->GetAccountId() == "91001"; }));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !m_details->IsQuerying(); }));
  EXPECT_EQ(DetailRows(), rows);
  EXPECT_EQ(m_server.Count(MsgQryPositionDetail), 2u);
}

// The three panes' share of the export of all panes over the book: every
// operation account asked for its trades, exercise orders, orders and
// details, the fund account for its orders; a file for each answer with
// records, the progress lines in the order the answers came, each pane's mark.
TEST_F(AccountPanesServerTest, TheExportOfAllPanesWritesTheBooksFiles) {
  const std::string folder = At("exports");
  std::filesystem::create_directory(folder);
  ExportAllTracker& tracker = m_frame.GetExportTracker();
  tracker.Start(folder);
  m_trades->ExportAll(folder);
  m_orders->ExportAll(folder);
  m_details->ExportAll(folder);
  ASSERT_TRUE(sessiontest::PumpUntil([&] {
    return tracker.IsMarkSet(ExportAllTracker::TradeDetail) && tracker.IsMarkSet(ExportAllTracker::AccountOrder) &&
           tracker.IsMarkSet(ExportAllTracker::PosDetail);
  }));
  EXPECT_EQ(tracker.GetProgressLines(),
            (std::vector<std::string>{"已导完 91001 的成交明细", "已导完 91002 的成交明细", "已导完 91001 行权单",
                                      "已导完 91002 行权单", "已导完 91001 的报单明细", "已导完 91002 的报单明细",
                                      "已导完 80001 的报单明细", "已导完 91001 持仓明细", "已导完 91002 持仓明细"}));
  EXPECT_TRUE(tracker.GetFailedFiles().empty());

  // File names (UTF-8 on the disk) without the time they are named by.
  std::map<std::string, std::string> files;
  const std::regex timed(R"((.*) \d{4}-\d{1,2}-\d{1,2} \d{1,2}-\d{1,2}-\d{1,2}\.csv)");
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    std::smatch parts;
    EXPECT_TRUE(std::regex_match(name, parts, timed)) << name;
    files[parts.empty() ? name : parts[1].str()] = ordertest::ReadFile(entry.path().string());
  }
  const auto u8 = [](const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); };
  const std::string orderHeader =
      "合约,买卖,投保,价格,开平,成交量,报单编号,报单状态,未成交量,总报单量,报单时间,最后更新时间,交易所,合约名,\r\n";
  const std::map<std::string, std::string> expected = {
      {u8(u8"91001 成交明细"),
       "合约,买卖,开平,成交价格,成交数量,投保,成交编号,委托编号,成交时间,合约名,\r\n"
       "IF2406,卖,开仓,3901.00,2,投机,500201,100201,13:00:00,IF2406,\r\n"},
      {u8(u8"91001 行权单"),
       "报单编号,合约,开平,投保,方向,数量,执行类型,插入时间,撤销时间,执行结果,状态信息,\r\n"
       "1,IO2406-C-3900,平仓,投机,买,1,执行,09:45:00,,没有执行,未执行,\r\n"
       "2,IO2406-P-3800,平仓,投机,买,2,执行,21:10:00,,没有执行,未执行,\r\n"},
      // Orders in the order the server lists them.
      {u8(u8"91001 所有委托"),
       orderHeader +
           "IF2406,卖,投机,3901.00,开仓,2,100201,全部成交,0,2,13:00:00,13:00:00,中国金融交易所,IF2406,\r\n"
           "rb2405,买,投机,3440.00,开仓,0,100202,未成交还在队列中,1,1,13:05:00,13:05:00,上海期货交易所,"
           "螺纹钢2405,\r\n"},
      {u8(u8"80001 所有委托"),
       orderHeader +
           "rb2405,买,投机,3503.00,开仓,3,100001,全部成交,0,3,21:05:30,23:59:59,上海期货交易所,螺纹钢2405,\r\n"
           "rb2405,卖,投机,3501.00,平今,3,100002,全部成交,0,3,00:30:00,09:00:00,上海期货交易所,螺纹钢2405,\r\n"
           "IF2406,买,投机,3900.20,开仓,1,100003,部分成交还在队列中,1,2,09:30:00,09:30:00,中国金融交易所,IF2406,\r\n"
           "rb2405,买,投机,3450.00,开仓,0,100004,未成交还在队列中,1,1,10:00:00,10:00:00,上海期货交易所,螺纹钢2405,\r\n"
           "rb2405,卖,投机,3560.00,开仓,0,100005,撤单,2,2,21:30:00,21:31:00,上海期货交易所,螺纹钢2405,\r\n"},
      {u8(u8"91001 持仓明细"),
       "成交编号,合约,方向,手数,开仓价,占用保证金,持仓类型,投保,交易所,昨结算,最新价,合约名,TAS\r\n"
       "300001,rb2405,买,2,3480.000000,6960.000000,昨仓,投机,上海期货交易所,3490.000000,3512.000000,螺纹钢2405,,\r\n"
       "300002,IF2406,卖,1,3910.400000,140774.400000,昨仓,投机,中国金融交易所,3905.000000,3899.800000,IF2406,,\r\n"
       "300003,rb2405,买,1,3502.000000,3502.000000,今仓,投机,上海期货交易所,3490.000000,3512.000000,螺纹钢2405,,\r\n"},
  };
  EXPECT_EQ(files, expected);
}

}  // namespace
}  // namespace accountserver
