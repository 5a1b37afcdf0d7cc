// The account on show and its trade queries: choosing an account, 刷新, the
// operation-account view's query, the answers and their end, the rows of the
// detail grid and the trades by order for the account-orders view.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "AccountKey.h"
#include "AveragePriceView.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CTradeCacheCenter.h"
#include "CTradeDetailView.h"
#include "CommonHelpers.h"
#include "ExportAllTracker.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KVMonitorQueryRecords.h"
#include "MainFrameServices.h"
#include "MarketGridColumns.h"
#include "MonitorApi.h"
#include "RecordText.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "SystemConfigManager.h"
#include "TradeDetailTexts.h"
#include "VirtualAccount.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace {

// A text read as an integer, kept inside 32 bits.
int32_t IntegerOf(const std::string& text) {
  // Reading stops at the first character that is no digit, and a text without leading digits gives
  // 0. "3000000000" is clamped to 2147483647, so larger ids share one sort key but keep their own
  // text.
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Takes the null that shownCell in AddTradeRow returns for a hidden or missing column, so callers
// need no test of their own.
void SetText(ReportCell* cell, const std::string& text) {
  if (cell != nullptr) cell->SetText(text);
}

}  // namespace

void CTradeDetailView::OnWndMessage(WndMessage& message) {
  switch (message.message) {
    case UM_SelectAccount:
      // Take hands the record over, so the key is freed when this branch ends; a message without
      // one changes nothing.
      if (auto key = message.record.Take<AccountKey>()) OnSelectAccount(*key, static_cast<int>(message.lParam));
      break;
    case UM_BeginQryTrade:
      // The operation-account view's own account: read, never freed here.
      if (auto* account = reinterpret_cast<const VirtualAccount*>(message.wParam))
        OnReciveBeginQryTradeDetail(*account);
      break;
    case UM_RspQryTrade:
      // Acknowledged before the record is looked at, so an answer that is then dropped, for
      // another account or with no trade, is acknowledged as well.
      Acknowledge(UM_RspQryTrade);
      OnRspQryTrade(message.record.Take<TradeField>(), static_cast<int>(message.lParam));
      break;
    case UM_RspQryTradeFinish:
      Acknowledge(UM_RspQryTradeFinish);
      OnRspQryTradeFinish(static_cast<int>(message.lParam));
      break;
    default:
      break;
  }
}

void CTradeDetailView::Acknowledge(uint32_t message) {
  if (m_ctx.cacheCenter != nullptr) m_ctx.cacheCenter->SetNeedSend(message);
}

// ---- the trades and the grids ----

void CTradeDetailView::DropTrades() {
  // The rows point at the trades: they go first.
  ClearTablesAndStores();
  // Frees the trades. A row still in the table would keep a dangling bookmark from here on.
  m_trades.clear();
}

// Leaves m_trades alone, which lets OnRspQryTradeFinish empty the pane and rebuild it from the
// trades still held.
void CTradeDetailView::ClearTablesAndStores() {
  for (ReportPaneGrid* pane : {&m_detailPane, &m_totalsPane, &m_orderPane, &m_pricePane}) pane->GetTable()->Clear();
  ClearTotals();
  ClearOrderTotals();
  ClearPriceTotals();
}

void CTradeDetailView::RefreshGrids() {
  if (!m_bGrids) return;
  for (ReportPaneGrid* pane : {&m_detailPane, &m_totalsPane, &m_orderPane, &m_pricePane}) pane->Refresh();
}

ReportRow* CTradeDetailView::NewDetailRow(const std::string& firstText) {
  auto* row = new ReportRow();
  CKelvoReportColumns* columns = m_detailGrid.GetColumns();
  // Hidden columns get a cell too. AddEndRow and the amount in AddTradeRow use FindCell's result
  // without a null test and rely on this.
  for (int i = 0; i < columns->GetCount(); ++i) row->SetCell(columns->GetAt(i), new ReportCell());
  if (!firstText.empty() && columns->GetCount() > 0) row->FindCell(columns->GetAt(0))->SetText(firstText);
  return row;
}

// The request id alone does not decide: once the frame is no longer exporting, an answer is
// handled as one for the shown account.
bool CTradeDetailView::IsExportAnswer(int requestId) {
  return m_ctx.frame != nullptr && m_ctx.frame->GetExportTracker().IsExportingAll() && IsExportRequest(requestId);
}

bool CTradeDetailView::IsShownAccount(const TradeField& trade) const {
  // The flag matters before the first selection: the account id is still empty then, and a trade
  // with an empty investor id would otherwise match it.
  return m_bAccountShown && RecordText(trade.InvestorID) == m_strAccountId;
}

// ---- choosing the account and querying ----

void CTradeDetailView::OnSelectAccount(const AccountKey& key, int kind) {
  // The flag is tested too, so the first selection always takes this branch. For the same account
  // only the broker id, the title and the button state are set again.
  if (!m_bAccountShown || key.accountId != m_strAccountId) {
    // Another account: its trades are not these. A query still running for
    // the old one no longer blocks 刷新; its trades are dropped as they come.
    DropTrades();
    RefreshGrids();
    m_bQuerying = false;
  }
  m_bRefreshEnabled = true;
  m_bAccountShown = true;
  m_strAccountId = key.accountId;
  // An empty broker id marks an operation account; OnRefresh then sends none, and the average
  // prices are asked for by account id alone.
  m_strBrokerId = kind == kOperationAccountKind ? std::string() : key.brokerId;
  SetTitle(std::string(kTitle) + " 账户: " + m_strAccountId);
  ControlsChanged();
}

void CTradeDetailView::OnRefresh() {
  LogUi("TradeDetail Vew Click Refresh");
  // A query still running is left to finish; starting another would mix two sets of answers in
  // m_trades.
  if (m_bQuerying) return;
  // Dropped before the account is tested, so a refresh without an account leaves an empty pane.
  // That path must repaint itself, since StartShownQuery is not reached.
  DropTrades();
  if (!m_bAccountShown || m_strAccountId.empty()) {
    RefreshGrids();
    return;
  }
  QryTradeField query;
  std::memset(&query, 0, sizeof query);
  CopyText(query.InvestorID, m_strAccountId.c_str());
  if (!m_strBrokerId.empty()) CopyText(query.BrokerID, m_strBrokerId.c_str());
  if (m_ctx.monitorApi != nullptr) m_ctx.monitorApi->ReqQryTrade(&query, m_ctx.monitorApi->GetRequestID());
  StartShownQuery();
}

// Sends nothing, as the query is already on its way; it only puts the pane in the state OnRefresh
// would leave it in. While another query runs the call is ignored and the pane keeps its account.
void CTradeDetailView::OnReciveBeginQryTradeDetail(const VirtualAccount& account) {
  Log(3, "<App>[TrdVew] OnReciveBeginQryTradeDetail");
  if (m_bQuerying) return;
  DropTrades();
  m_bAccountShown = true;
  m_strAccountId = account.accountId.c_str();
  // An operation account has no broker id: 刷新 and the average prices name it alone.
  m_strBrokerId.clear();
  SetTitle(std::string(kTitle) + " 账户: " + m_strAccountId);
  StartShownQuery();
}

// Needs m_strAccountId set and the old trades dropped. The progress row it adds stays until the
// first trade arrives or, when there are none, until the end of the answer.
void CTradeDetailView::StartShownQuery() {
  m_bQuerying = true;
  m_bFirstAnswerPending = true;
  if (m_bGrids) m_detailPane.GetTable()->AddRow(NewDetailRow(kProgressText + m_strAccountId));
  RefreshGrids();
}

void CTradeDetailView::OnRspQryTrade(std::unique_ptr<TradeField> trade, int requestId) {
  if (trade == nullptr) return;
  // Tested before the account: an export query may be for the very account on show, and its trades
  // would otherwise join those of the pane and be counted twice.
  if (IsExportAnswer(requestId)) {
    AddExportTrade(requestId, std::move(trade));
    return;
  }
  if (!IsShownAccount(*trade)) {
    Log(2, "<Warn> TradeDetail trade of [%s] dropped: the pane shows [%s]", RecordText(trade->InvestorID).c_str(),
        m_strAccountId.c_str());
    return;
  }
  // Takes the progress row away once per query. No trade row is added here; rows and summaries
  // wait for OnRspQryTradeFinish.
  if (m_bFirstAnswerPending) {
    ClearTablesAndStores();
    RefreshGrids();
    m_bFirstAnswerPending = false;
  }
  // Worked out once on arrival, so sorting compares integers and need not parse the time texts
  // again.
  const int32_t key = TradeTimeKey(RecordText(trade->TradeTime).c_str());
  m_trades.push_back({key, std::move(trade)});
}

void CTradeDetailView::OnRspQryTradeFinish(int requestId) {
  if (IsExportAnswer(requestId)) {
    EndExportRequest(requestId);
    return;
  }
  // Sorted before the loop below, because both the detail rows and the lines of the totals are
  // made in the order of m_trades: the latest trade's line comes first.
  SortTrades();
  // The rows and summaries are made from the trades held, so an end that
  // comes twice never shows a trade twice.
  ClearTablesAndStores();
  for (const ReceivedTrade& received : m_trades) {
    AddTradeRow(received.trade.get());
    AddToTotals(*received.trade);
    AddToOrderTotals(*received.trade);
    AddToPriceTotals(*received.trade);
  }
  // Still set when the query brought no trade, so it is cleared here as well.
  m_bFirstAnswerPending = false;
  m_bQuerying = false;
  AddEndRow();
  if (m_bGrids) {
    m_detailPane.Refresh();
    FillTotalsGrid();
    FillOrderTotalsGrid();
    FillPriceTotalsGrid();
  }
  // Comes last: the query flag is down and the trades are sorted, so a view that now calls
  // IsQuerying or CollectTradesByOrder meets the finished state.
  if (m_ctx.frame != nullptr)
    if (AveragePriceView* orders = m_ctx.frame->GetAveragePriceView())
      orders->RefreshAveragePrices(m_strAccountId, m_strBrokerId);
}

void CTradeDetailView::SortTrades() {
  // The stable sort keeps trades of the same second in arrival order. The morning's 09:00:00
  // (90000) comes above the night's 21:00:00 (-30000), which opened the same trading day.
  std::stable_sort(m_trades.begin(), m_trades.end(),
                   [](const ReceivedTrade& a, const ReceivedTrade& b) { return a.key > b.key; });
}

void CTradeDetailView::AddEndRow() {
  if (!m_bGrids) return;
  ReportRow* row = NewDetailRow(kEndText);
  // It stays last when the rows are sorted by time, latest first.
  CKelvoReportColumn* time = m_columns[TradeTime];
  // The key is (20 - 24) * 10000, the lowest a well-formed time can give, so no such trade sorts
  // below this row.
  if (time != nullptr && time->IsVisible()) row->FindCell(time)->SetIntKey(kEndRowTimeKey);
  m_detailPane.GetTable()->AddRow(row);
}

void CTradeDetailView::CollectTradesByOrder(TradesByOrder& trades) {
  // Whatever the caller passes in is replaced. The trades are copied, so the result outlives a
  // later DropTrades; those without an order id share the empty key.
  trades.clear();
  for (const ReceivedTrade& received : m_trades)
    trades[RecordText(received.trade->OrderSysID)].push_back(*received.trade);
}

// ---- a trade's row ----

int32_t CTradeDetailView::TradeTimeKey(const char* text) {
  if (text == nullptr) return 0;
  int32_t parts[3] = {0, 0, 0};
  int count = 0;
  const char* start = text;
  for (const char* at = text;; ++at) {
    // The terminating zero closes a part just as a colon does, so the last part is read too.
    if (*at != ':' && *at != '\0') continue;
    // Further parts are counted but not stored: "1:2:3:4" stays within the array and then fails
    // the test for three. An empty text counts as one part and gives 0 as well.
    if (count < 3) parts[count] = IntegerOf(std::string(start, at));
    ++count;
    if (*at == '\0') break;
    start = at + 1;
  }
  if (count != 3) return 0;
  // "21:05:30" gives -3 * 10000 + 500 + 30 = -29470 and "09:15:02" gives 91502, so the night
  // session sorts before the day that follows it.
  const int32_t hour = parts[0] >= 20 ? parts[0] - 24 : parts[0];
  return hour * 10000 + parts[1] * 100 + parts[2];
}

void CTradeDetailView::AddTradeRow(TradeField* trade) {
  if (!m_bGrids || trade == nullptr) return;
  const InstrumentInfo* instrument =
      m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(RecordText(trade->InstrumentID).c_str()) : nullptr;
  // Returns before the row is created, so nothing has to be freed.
  if (instrument == nullptr) return;
  ReportRow* row = NewDetailRow(std::string());
  // A cell is written only under a shown column; 成交金额 also while hidden.
  const auto shownCell = [&](int column) -> ReportCell* {
    // Null stands both for a caption that list 15 lacks and for a hidden column; the callers treat
    // the two alike.
    CKelvoReportColumn* found = m_columns[column];
    return found != nullptr && found->IsVisible() ? row->FindCell(found) : nullptr;
  };
  SetText(shownCell(Instrument), RecordText(trade->InstrumentID));
  SetText(shownCell(InstrumentName), RecordText(instrument->InstrumentName));
  if (ReportCell* cell = shownCell(Direction)) {
    cell->SetText(TradeDetailTexts::DetailDirection(trade->Direction));
    // Any other direction keeps the cell's default colour and draw style.
    if (trade->Direction == '0') {
      cell->SetForeColor(kRed);
      cell->SetDrawStyle(kBuyDrawStyle);
    } else if (trade->Direction == '1') {
      cell->SetForeColor(kGreen);
      cell->SetDrawStyle(kSellDrawStyle);
    }
  }
  if (ReportCell* cell = shownCell(Offset)) {
    cell->SetText(TradeDetailTexts::DetailOffset(trade->OffsetFlag));
    // An offset flag without a text gets no colour; otherwise only '0' is red and every other flag
    // is green.
    if (!cell->GetText().empty()) cell->SetForeColor(trade->OffsetFlag == '0' ? kRed : kGreen);
  }
  if (ReportCell* cell = shownCell(Price)) {
    cell->SetText(MarketGridColumns::PriceText(trade->Price, instrument, true));
    cell->SetIntKey(MarketGridColumns::PriceKey(trade->Price));
  }
  if (ReportCell* cell = shownCell(Volume)) {
    cell->SetText(std::to_string(trade->Volume));
    // The key carries the number itself, since as text "10" would come before "9".
    cell->SetIntKey(trade->Volume);
  }
  SetText(shownCell(Hedge), TradeDetailTexts::DetailHedge(trade->HedgeFlag));
  if (ReportCell* cell = shownCell(TradeId)) {
    const std::string id = TradeDetailTexts::TrimBlanks(RecordText(trade->TradeID));
    cell->SetText(id);
    cell->SetIntKey(IntegerOf(id));
  }
  if (ReportCell* cell = shownCell(OrderSysId)) {
    const std::string id = RecordText(trade->OrderSysID);
    cell->SetText(id);
    cell->SetIntKey(IntegerOf(id));
  }
  if (ReportCell* cell = shownCell(TradeTime)) {
    const std::string time = RecordText(trade->TradeTime);
    cell->SetText(time);
    cell->SetIntKey(TradeTimeKey(time.c_str()));
  }
  if (m_columns[Amount] != nullptr) {
    // The multiple times the volume is a whole number, then times the price.
    const int64_t units = static_cast<int64_t>(instrument->VolumeMultiple) * trade->Volume;
    const double amount = static_cast<double>(units) * trade->Price;
    std::string text;
    ReportCell* cell = row->FindCell(m_columns[Amount]);
    cell->SetText(FormatAmount(amount, text));
    cell->SetDoubleKey(amount);
  }
  // A borrowed pointer into m_trades. Sorting moves only the owning pointers, not the trades, so
  // it stays good until DropTrades frees them.
  row->SetBookmark(trade);
  m_detailPane.GetTable()->AddRow(row);
}
