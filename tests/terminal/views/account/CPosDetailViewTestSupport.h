#pragma once
// What the position-detail pane's tests share: config.dat as the upgrader
// makes it (list 13 as shipped), two instruments, the operation accounts of
// the export, a real risk-monitor wrapper over a recording client (its
// requests wait in its queue until a login is accepted), prices a test sets,
// the recording frame with the pane's docking pane, and the view made and
// initialised as the frame makes it. Messages are handed to the view by hand.
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AccountKey.h"
#include "ApplicationObjects.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CPosDetailView.h"
#include "CommonHelpers.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KVMonitorRecords.h"
#include "MarketPriceSource.h"
#include "MonitorApi.h"
#include "OsFiles.h"
#include "PublicData.h"
#include "RecordingClient.h"
#include "RecordingMainFrame.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "TitledDockingPane.h"
#include "ViewsTestSupport.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

namespace posdetailtest {

using namespace PosDetailColumns;
using sessiontest::ClientCall;
using sessiontest::RecordingClient;

// The bytes of a file named in GBK, empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(OsLayer::ToSystemPath(path.c_str()).c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename T>
std::string Bytes(const T& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// The view's docking pane, keeping its title.
class TitledPane : public TitledDockingPane {
 public:
  TitledPane() : TitledDockingPane(CPosDetailView::kPaneId) {}
};

class FixedPrices : public MarketPriceSource {
 public:
  bool GetLastPrice(const char* instrumentId, double& lastPrice) const override {
    const auto found = prices.find(instrumentId);
    if (found == prices.end()) return false;
    lastPrice = found->second;
    return true;
  }
  std::map<std::string, double> prices;
};

class PosDetailFrame : public RecordingMainFrame {
 public:
  CKelvoDockingPane* FindPane(int paneId) const override {
    return paneId == CPosDetailView::kPaneId ? const_cast<TitledPane*>(&pane) : nullptr;
  }
  LogFont GetCtrlFont() const override { return ctrlFont; }
  TitledPane pane;
  LogFont ctrlFont;
};

// One detail of the trading day 2024-03-05 on SHFE's rb2405 unless changed.
inline InvestorPositionDetailField Detail(const char* account, const char* tradeId, char direction = '0',
                                          int volume = 1, double openPrice = 3500) {
  InvestorPositionDetailField detail;
  std::memset(&detail, 0, sizeof detail);
  CopyText(detail.InvestorID, account);
  CopyText(detail.TradeID, tradeId);
  CopyText(detail.InstrumentID, "rb2405");
  CopyText(detail.ExchangeID, "SHFE");
  CopyText(detail.OpenDate, "20240305");
  detail.HedgeFlag = '1';
  detail.Direction = direction;
  detail.Volume = volume;
  detail.OpenPrice = openPrice;
  detail.Margin = 1234.5;
  detail.LastSettlementPrice = 3490;
  detail.TASFlag = '1';
  return detail;
}

class PosDetailViewTest : public UpgradedConfigTest {
 protected:
  static constexpr int kTradingDay = 20240305;

  void SetUp() override {
    UpgradedConfigTest::SetUp();
    SetTerminalLog(m_log.get());
    m_instruments = std::make_unique<InstrumentManager>(m_db.get(), m_log.get(), nullptr);
    m_instruments->AddInstrument(MakeFutures("rb2405", "rb", "SHFE", 1, 10));
    m_instruments->AddInstrument(MakeFutures("IF2406", "IF", "CFFEX", 0.2, 300));
    m_public.TradingDay = kTradingDay;
    SetApplicationObjects(m_instruments.get(), &m_public, nullptr);
    m_accounts = std::make_unique<VirtualAccountManager>(m_log.get(), m_db.get());
    m_api = std::make_unique<MonitorApi>(m_log.get(), "127.0.0.1", 1);
    sessiontest::RecordEveryClient(*m_api, m_clients);
  }
  void TearDown() override {
    m_view.reset();
    m_api.reset();
    m_clients.clear();
    m_accounts.reset();
    m_instruments.reset();
    WndSystem::Queue().Clear();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    SetTerminalLog(nullptr);
    UpgradedConfigTest::TearDown();
  }

  VirtualAccount* AddAccount(const char* id) {
    auto* account = new VirtualAccount(nullptr, m_log.get());
    account->accountId = id;
    m_accounts->AddVirtualAccount(account);
    return m_accounts->GetVirtualAccount(id);
  }

  void MakeView() {
    m_view.reset();
    PosDetailViewContext context;
    context.frame = &m_frame;
    context.monitorApi = m_api.get();
    context.instruments = m_instruments.get();
    context.accounts = m_accounts.get();
    context.db = m_db.get();
    context.publicData = &m_public;
    context.log = m_log.get();
    context.cacheCenter = m_cacheCenter;
    context.prices = &m_prices;
    context.localTime = m_localTime;
    m_view = std::make_unique<CPosDetailView>(context);
    m_view->OnInitialUpdate();
  }

  // ---- messages as the frame's neighbours and the cache centre post them ----
  void Deliver(uint32_t number, WndPayload record = WndPayload(), intptr_t wParam = 0, intptr_t lParam = 0) {
    WndMessage message;
    message.wnd = m_view->GetWnd();
    message.message = number;
    message.wParam = wParam;
    message.lParam = lParam;
    message.record = std::move(record);
    m_view->OnWndMessage(message);
  }
  void Select(const char* account, bool operation = true) {
    Deliver(UM_SelectAccount, WndPayload(std::make_unique<AccountKey>(account, operation ? "" : "0001")), 0,
            operation ? CPosDetailView::kOperationAccountKind : CPosDetailView::kFundAccountKind);
  }
  void Begin(VirtualAccount* account) {
    Deliver(UM_BeginQryPositionDetail, WndPayload(), reinterpret_cast<intptr_t>(account));
  }
  // Answers are not told apart by request id outside an export.
  void Answer(const InvestorPositionDetailField& detail, int requestId = 0) {
    Deliver(UM_RspQryInvestorPositionDetail, WndPayload(std::make_unique<InvestorPositionDetailField>(detail)), 0,
            requestId);
  }
  void Finish(int requestId = 0) { Deliver(UM_RspQryInvestorPositionDetailFinish, WndPayload(), 0, requestId); }

  // ---- what the pane shows ----
  // The first cell's text of every row, top to bottom.
  std::vector<std::string> FirstCells() const {
    std::vector<std::string> out;
    CKelvoReportColumn* first = m_view->GetGrid()->GetColumns()->Find(0);
    ReportTable* table = m_view->GetTable();
    for (int i = 0; i < table->GetRowCount(); ++i) {
      const ReportCell* cell = table->GetRow(i)->FindCell(first);
      out.push_back(cell != nullptr ? cell->GetText() : "");
    }
    return out;
  }
  ReportCell* Cell(int row, int column) const {
    ReportRow* shown = m_view->GetTable()->GetRow(row);
    return shown != nullptr ? shown->FindCell(m_view->GetColumn(column)) : nullptr;
  }
  std::string Text(int row, int column) const {
    const ReportCell* cell = Cell(row, column);
    return cell != nullptr ? cell->GetText() : "<none>";
  }
  size_t QueuedRequests() const { return m_api->GetQueuedRequestCount(); }

  // Every queued request, as the client is given it once the login is accepted.
  std::vector<ClientCall> SentRequests() {
    const size_t queued = m_api->GetQueuedRequestCount();
    m_api->Connect();
    RspUserLoginField login{};
    std::strcpy(login.UserID, "risk01");
    std::strcpy(login.TradingDay, "20240305");
    std::strcpy(login.LoginTime, "09:30:15");
    RspInfoField ok{};
    m_api->OnRspUserLogin(&login, &ok, 2);
    EXPECT_TRUE(m_clients.back()->WaitForCalls(queued + 1));  // the server-information query first
    std::vector<ClientCall> calls = m_clients.back()->Named("ReqQryInvestorPositionDetail");
    return calls;
  }

  std::unique_ptr<InstrumentManager> m_instruments;
  std::unique_ptr<VirtualAccountManager> m_accounts;
  PublicData m_public;
  PosDetailFrame m_frame;
  FixedPrices m_prices;
  CTradeCacheCenter* m_cacheCenter = nullptr;
  std::function<std::tm()> m_localTime;
  std::unique_ptr<MonitorApi> m_api;
  // Released by the wrapper, kept for the test, freed after the wrapper.
  std::vector<std::unique_ptr<RecordingClient>> m_clients;
  std::unique_ptr<CPosDetailView> m_view;
};

}  // namespace posdetailtest
