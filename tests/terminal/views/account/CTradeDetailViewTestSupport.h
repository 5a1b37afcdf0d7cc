#pragma once
// What the trade-detail pane's tests share: config.dat as the upgrader makes
// it (list 15 as shipped), two instruments, the operation-account store, a
// frame whose pane 10 keeps its title and whose account-orders view records
// its calls, and trades made as the server sends them. The view is started
// as the frame starts it; a test hands it messages itself or, over
// TradeRoadTest, sends them the program's way.
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AccountKey.h"
#include "ApplicationObjects.h"
#include "AveragePriceView.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CTradeCacheCenter.h"
#include "CTradeDetailView.h"
#include "CommonHelpers.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KVMonitorTradingRecords.h"
#include "MonitorApi.h"
#include "OsFiles.h"
#include "MonitorApiTestSupport.h"
#include "PublicData.h"
#include "RecordingClient.h"
#include "RecordingMainFrame.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "SessionObjects.h"
#include "SessionTestSupport.h"
#include "TitledDockingPane.h"
#include "ViewsTestSupport.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

namespace tradetest {

// The bytes of a file (a GBK path), empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(OsLayer::ToSystemPath(path.c_str()).c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A docking pane that keeps the title it is given.
class TitledPane : public TitledDockingPane {
 public:
  TitledPane() : TitledDockingPane(CTradeDetailView::kPaneId) {}
};

// The account-orders view as the pane reaches it: "account|broker" per call.
class RecordingAveragePrices : public AveragePriceView {
 public:
  void RefreshAveragePrices(const std::string& accountId, const std::string& brokerId) override {
    calls.push_back(accountId + "|" + brokerId);
  }
  std::vector<std::string> calls;
};

class TradeFrame : public RecordingMainFrame {
 public:
  CKelvoDockingPane* FindPane(int paneId) const override {
    return paneId == CTradeDetailView::kPaneId ? &pane : nullptr;
  }
  mutable TitledPane pane;
};

// One trade as the server answers it (the fields the pane reads).
struct ServerTrade {
  const char* account = "8001";
  const char* instrument = "rb2405";
  const char* tradeId = "1";
  const char* orderSysId = "100";
  char direction = '0';
  char offset = '0';
  char hedge = '1';
  double price = 3500;
  int32_t volume = 1;
  const char* time = "09:30:00";
};

inline TradeField Trade(const ServerTrade& from) {
  TradeField trade;
  std::memset(&trade, 0, sizeof trade);
  CopyText(trade.BrokerID, "0001");
  CopyText(trade.InvestorID, from.account);
  CopyText(trade.InstrumentID, from.instrument);
  CopyText(trade.ExchangeID, "SHFE");
  CopyText(trade.TradeID, from.tradeId);
  trade.Direction = from.direction;
  CopyText(trade.OrderSysID, from.orderSysId);
  trade.OffsetFlag = from.offset;
  trade.HedgeFlag = from.hedge;
  trade.Price = from.price;
  trade.Volume = from.volume;
  CopyText(trade.TradeTime, from.time);
  return trade;
}

class TradeDetailViewTest : public UpgradedConfigTest {
 protected:
  void SetUp() override {
    UpgradedConfigTest::SetUp();
    SetTerminalLog(m_log.get());
    m_instruments = std::make_unique<InstrumentManager>(m_db.get(), m_log.get(), nullptr);
    InstrumentInfo* rebar = MakeFutures("rb2405", "rb", "SHFE", 1, 10);
    CopyText(rebar->InstrumentName, "螺纹钢2405");
    m_instruments->AddInstrument(rebar);
    m_instruments->AddInstrument(MakeFutures("IF2406", "IF", "CFFEX", 0.2, 300));
    SetApplicationObjects(m_instruments.get(), &m_public, nullptr);
    m_accounts = std::make_unique<VirtualAccountManager>(m_log.get(), m_db.get());
    m_frame.averagePriceView = &m_averagePrices;
  }
  void TearDown() override {
    m_view.reset();
    m_accounts.reset();
    m_instruments.reset();
    WndSystem::Queue().Clear();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    SetTerminalLog(nullptr);
    UpgradedConfigTest::TearDown();
  }

  void AddOperationAccount(const char* id) {
    auto* account = new VirtualAccount(nullptr, m_log.get());
    account->accountId = id;
    m_accounts->AddVirtualAccount(account);
  }

  // configure adds what a test wires besides (the session, the cache centre, a clock).
  void MakeView(const std::function<void(TradeDetailViewContext&)>& configure = nullptr) {
    TradeDetailViewContext context;
    context.frame = &m_frame;
    context.instruments = m_instruments.get();
    context.accounts = m_accounts.get();
    context.db = m_db.get();
    context.log = m_log.get();
    if (configure) configure(context);
    m_view = std::make_unique<CTradeDetailView>(context);
    m_view->OnInitialUpdate();
  }

  // ---- messages handed to the view itself ----
  void Deliver(uint32_t message, WndPayload record = WndPayload(), intptr_t wParam = 0, intptr_t lParam = 0) {
    WndMessage posted{m_view->GetWnd(), message, wParam, lParam, std::move(record)};
    m_view->OnWndMessage(posted);
  }
  void Select(const char* account, const char* broker = "0001") {
    const int kind = *broker != '\0' ? CTradeDetailView::kFundAccountKind : CTradeDetailView::kOperationAccountKind;
    Deliver(UM_SelectAccount, WndPayload(std::make_unique<AccountKey>(account, broker)), 0, kind);
  }
  // 刷新, the trades answered and the end of the answer.
  void Query(const std::vector<ServerTrade>& trades, int requestId = 0) {
    m_view->OnRefresh();
    for (const ServerTrade& answered : trades)
      Deliver(UM_RspQryTrade, WndPayload(std::make_unique<TradeField>(Trade(answered))), 0, requestId);
    Deliver(UM_RspQryTradeFinish, WndPayload(), 0, requestId);
  }

  // ---- what a grid shows ----
  // A row's cell texts in the grid's column order, joined by "|".
  std::string RowText(int gridId, int row) {
    ReportRow* shown = m_view->GetTable(gridId)->GetRow(row);
    if (shown == nullptr) return "<none>";
    std::string text;
    CKelvoReportColumns* columns = m_view->GetGrid(gridId)->GetColumns();
    for (int i = 0; i < columns->GetCount(); ++i) {
      if (i > 0) text += "|";
      const ReportCell* cell = shown->FindCell(columns->GetAt(i));
      text += cell != nullptr ? cell->GetText() : "<no cell>";
    }
    return text;
  }
  std::vector<std::string> Rows(int gridId) {
    std::vector<std::string> rows;
    for (int i = 0; i < m_view->GetTable(gridId)->GetRowCount(); ++i) rows.push_back(RowText(gridId, i));
    return rows;
  }
  // The detail row's cell under one of the pane's columns; null when it has none.
  ReportCell* DetailCell(int row, int column) {
    ReportRow* shown = m_view->GetTable(CTradeDetailView::kDetailGridId)->GetRow(row);
    CKelvoReportColumn* found = m_view->GetDetailColumn(column);
    return shown != nullptr && found != nullptr ? shown->FindCell(found) : nullptr;
  }
  // The texts of one detail column, row by row.
  std::vector<std::string> DetailColumnTexts(int column) {
    std::vector<std::string> texts;
    for (int i = 0; i < m_view->GetTable(CTradeDetailView::kDetailGridId)->GetRowCount(); ++i) {
      ReportCell* cell = DetailCell(i, column);
      texts.push_back(cell != nullptr ? cell->GetText() : "<none>");
    }
    return texts;
  }

  std::unique_ptr<InstrumentManager> m_instruments;
  std::unique_ptr<VirtualAccountManager> m_accounts;
  PublicData m_public;
  TradeFrame m_frame;
  RecordingAveragePrices m_averagePrices;
  std::unique_ptr<CTradeDetailView> m_view;
};

// The session as the program wires it: the wrapper over a recording client,
// logged in, and a cache centre whose clock stands still, so that a message
// follows the one before only once the view has acknowledged it.
class TradeRoadTest : public TradeDetailViewTest {
 protected:
  void SetUp() override {
    TradeDetailViewTest::SetUp();
    m_center = std::make_unique<CTradeCacheCenter>([] { return 1000u; });
    m_center->Start(m_log.get());
    SetAppCacheCenter(m_center.get());
    m_api = std::make_unique<MonitorApi>(m_log.get(), "127.0.0.1", 1);
    m_api->SetClientFactory([this] {
      m_clients.push_back(std::make_unique<sessiontest::RecordingClient>());
      return m_clients.back().get();
    });
    m_api->Connect();
    RspUserLoginField login = sessiontest::LoginAnswer();
    RspInfoField ok{};
    m_api->OnRspUserLogin(&login, &ok, 2);
    // The server-information query goes first once the login is accepted.
    ASSERT_TRUE(m_clients.back()->WaitForCalls(1));
  }
  void TearDown() override {
    m_view.reset();
    m_center->Stop();
    m_api.reset();
    m_clients.clear();
    SetAppCacheCenter(nullptr);
    m_center.reset();
    TradeDetailViewTest::TearDown();
  }
  void MakeRoadView(const std::function<void(TradeDetailViewContext&)>& configure = nullptr) {
    MakeView([&](TradeDetailViewContext& context) {
      context.monitorApi = m_api.get();
      context.cacheCenter = m_center.get();
      if (configure) configure(context);
    });
  }

  // The trade queries the client library was given, once count of them came
  // (after the login's server-information query nothing else is sent).
  std::vector<sessiontest::ClientCall> TradeQueries(size_t count) {
    EXPECT_TRUE(m_clients.back()->WaitForCalls(1 + count));
    return m_clients.back()->Named("ReqQryTrade");
  }
  int LastTradeQueryId() {
    const std::vector<sessiontest::ClientCall> queries = m_clients.back()->Named("ReqQryTrade");
    return queries.empty() ? -1 : queries.back().requestId;
  }

  // An answer as the client library hands it over: its rows, then the last
  // (an answer without trades is one empty last row).
  void Answer(int requestId, const std::vector<ServerTrade>& trades) {
    RspInfoField ok{};
    for (size_t i = 0; i < trades.size(); ++i) {
      TradeField trade = Trade(trades[i]);
      m_api->OnRspQryTrade(&trade, &ok, requestId, i + 1 == trades.size());
    }
    if (trades.empty()) m_api->OnRspQryTrade(nullptr, &ok, requestId, true);
  }
  // Delivers everything queued at the centre: a marker behind it arrives
  // only once the view has acknowledged each message before it.
  bool Settle() {
    const size_t seen = m_marker.Count(UM_ViewReady);
    m_center->PostToQueue(m_marker.Handle(), UM_ViewReady, 0, 0);
    return sessiontest::PumpUntil([&] { return m_marker.Count(UM_ViewReady) > seen; });
  }

  std::unique_ptr<CTradeCacheCenter> m_center;
  std::unique_ptr<MonitorApi> m_api;
  // Released by the wrapper, kept for the test, freed after the wrapper.
  std::vector<std::unique_ptr<sessiontest::RecordingClient>> m_clients;
  sessiontest::TestWindow m_marker;
};

}  // namespace tradetest
