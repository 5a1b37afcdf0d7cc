/*
 * Shows the open position details of one account in a grid and lets the user ask for them again. A
 * query, sent from the refresh button or announced by UM_BeginQryPositionDetail, puts up a
 * placeholder row; the first matching record replaces it, and the finish message adds a closing
 * text row. Answers are matched by account id, while those of export requests are recognised by
 * request id and collected apart from the grid. m_bQuerying holds back a second query until the
 * finish message or a change of account. Columns must be bound before rows are filled, because
 * cells are placed through the bound columns.
 */
#include "CPosDetailView.h"

#include <cstdio>
#include <cstdlib>

#include "AccountKey.h"
#include "CKelvoDockingPane.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CMarketInfoView.h"
#include "CacheCenterMessage.h"
#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KVMonitorQueryRecords.h"
#include "KVMonitorTradingRecords.h"
#include "MainFrameServices.h"
#include "MarketPriceSource.h"
#include "MonitorApi.h"
#include "MonitorWndSlot.h"
#include "PublicData.h"
#include "RecordText.h"
#include "ReportAlignment.h"
#include "ReportCell.h"
#include "ReportNotify.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "VirtualAccount.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

using namespace PosDetailColumns;

namespace {

// A row of one detail; it owns the pane's copy of the record.
class DetailRow : public ReportRow {
 public:
  // The bookmark is taken from m_detail, because the parameter is already empty after the move. It
  // stays valid as long as the row lives, and DetailOf reads it back.
  explicit DetailRow(std::unique_ptr<InvestorPositionDetailField> detail) : m_detail(std::move(detail)) {
    SetBookmark(m_detail.get());
  }

 private:
  std::unique_ptr<InvestorPositionDetailField> m_detail;
};

// The format must take exactly one double; FillCells passes the instrument's own price format
// here. snprintf cuts a longer result to 63 characters and still ends it.
std::string Formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

CPosDetailView::CPosDetailView(const PosDetailViewContext& context)
    : ReportPaneView("PosDet View", context.frame, context.log),
      LayoutPaneStyle(&m_pane.GetLayout()),
      m_ctx(context),
      m_pane(&m_grid, kListId, ReportPaneLayout::ReadLong, ReportPaneLayout::WriteWithFlash) {
  m_grid.SetControlId(kGridId);
  // The font height is 11.5 points turned into pixels: at 96 pixels per inch that is 15.33, cut to
  // 15. BuildPane replaces this font when there is a frame.
  m_buttonFont.height = static_cast<int32_t>(kPixelsPerInch * 11.5 / 72);
  m_buttonFont.SetFaceName("Arial");
}

// The window is released here, while the grid and the pane still exist. A base class destructor
// would run only after these members are gone.
CPosDetailView::~CPosDetailView() { ReleaseWindow(); }

// The cast relies on DetailRow being the row type here that sets a bookmark, and on that bookmark
// being an InvestorPositionDetailField.
const InvestorPositionDetailField* CPosDetailView::DetailOf(const ReportRow* row) {
  return row != nullptr ? static_cast<const InvestorPositionDetailField*>(row->GetBookmark()) : nullptr;
}

// ---- the initial update ----

void CPosDetailView::BuildPane(int pixelsPerInch) {
  MainFrameServices* frame = GetFrame();
  if (frame != nullptr) {
    // The docking pane has to be found before SetTitle, which does nothing while the pointer is
    // null.
    m_pDockingPane = frame->FindPane(kPaneId);
    SetTitle(kTitle);
  }
  if (m_ctx.monitorApi != nullptr) m_ctx.monitorApi->RegisterWnd(GetWnd(), SlotPosDetailView);
  BuildGrid(pixelsPerInch);
  if (frame != nullptr) m_buttonFont = frame->GetCtrlFont();
  NotifyControls();
}

void CPosDetailView::BuildGrid(int pixelsPerInch) {
  ReportPaneLayout& layout = m_pane.GetLayout();
  layout.PrepareGrid();
  layout.SetFailureTexts("<Error> Read PosDetail report columns Fail", "<Error> Read PosDetail report style Fail");
  // The pane has no flashing; its stored flash settings are written fixed.
  layout.SetStoredFlash(0, true);
  WatchGrid(m_grid, [this](const ReportNotify& notify) { OnGridNotify(notify); });
  // Without a database or readable columns the method stops before binding, and the stored style
  // is not read either.
  if (m_ctx.db == nullptr || !layout.ReadColumns(*m_ctx.db, m_ctx.log)) return;
  BindColumns();
  layout.SetCaptionFont(pixelsPerInch);
  layout.ReadStyle(*m_ctx.db, m_ctx.log);
  m_pane.Refresh();
}

// Columns are matched by caption, so a caption in the column table must equal the stored one. A
// column that is not found is kept as null, and NewCell then leaves its cell out.
void CPosDetailView::BindColumns() {
  for (int column = 0; column < Count; ++column) {
    const Info& info = InfoOf(column);
    CKelvoReportColumn* found = m_pane.GetLayout().FindColumn(info.caption);
    m_columns[column] = found;
    if (found == nullptr) continue;
    if (info.right) {
      found->SetAlignment(kAlignVCenter | kAlignRight);
      found->SetHeaderAlignment(kAlignRight);
    } else {
      found->SetAlignment(kAlignVCenter | kAlignLeft);
    }
    if (info.hidden) found->SetVisible(false);
  }
}

// Reacts only to a click on the header of a sorted column, which arrives with a column but no row.
// The sort column and direction set on the table here are what AddRow later uses to place new
// rows.
void CPosDetailView::OnGridNotify(const ReportNotify& notify) {
  if (notify.code != NM_CLICK || notify.pRow != nullptr || notify.pColumn == nullptr || !notify.pColumn->IsSorted())
    return;
  ReportTable* table = m_pane.GetTable();
  table->Sort(notify.pColumn);
  table->SetAscending(notify.pColumn->IsSortedIncreasing());
  m_grid.RedrawControl();
}

// ---- controls ----

CPosDetailView::PaneLayout CPosDetailView::OnSize(int width, int height) {
  constexpr int kStrip = 20;
  PaneLayout layout;
  // A height of 300 gives a grid of 280 with the button strip starting at 280. At 20 or less the
  // grid gets height 0 instead of a negative one, and the strip starts at the top.
  layout.grid = {0, 0, width, height > kStrip ? height - kStrip : 0};
  layout.refresh = {0, layout.grid.height, 50, kStrip};
  return layout;
}

void CPosDetailView::SetTitle(const std::string& title) {
  if (m_pDockingPane != nullptr) m_pDockingPane->SetTitle(title.c_str());
}

void CPosDetailView::NotifyControls() {
  if (m_controlsHandler) m_controlsHandler();
}

void CPosDetailView::OnClickRefresh() {
  Log(3, "<App> CPosDetailView::OnClickRefresh");
  // The id is empty after an account of another kind was selected, so a click then does nothing
  // even if the button could be pressed.
  if (m_bQuerying || m_strAccountId.empty()) return;
  SendQuery(m_strAccountId);
  m_bQuerying = true;
  ShowPlaceholder(m_strAccountId);
  m_bPlaceholder = true;
}

// Returns the request id, or 0 when there is no interface to ask. The refresh button ignores it,
// since the pane's own answers are matched by account.
int CPosDetailView::SendQuery(const std::string& accountId) {
  if (m_ctx.monitorApi == nullptr) return 0;
  QryInvestorPositionDetailField query{};
  CopyText(query.InvestorID, accountId.c_str());
  const int requestId = m_ctx.monitorApi->GetRequestID();
  m_ctx.monitorApi->ReqQryInvestorPositionDetail(&query, requestId);
  return requestId;
}

// ---- messages ----

void CPosDetailView::OnWndMessage(WndMessage& message) {
  switch (message.message) {
    case UM_SelectAccount:
      OnSelectAccount(message.record.Take<AccountKey>(), message.lParam);
      break;
    case UM_BeginQryPositionDetail:
      // The operation-account pane's own account: read, never freed here.
      OnBeginQryPositionDetail(reinterpret_cast<const VirtualAccount*>(message.wParam));
      break;
    case UM_RspQryInvestorPositionDetail:
      // Ownership of the record passes straight into the handler, which frees it on each path that
      // does not keep it.
      OnRspPositionDetail(TakeCacheRecord<InvestorPositionDetailField>(message, m_ctx.cacheCenter),
                          static_cast<int>(message.lParam));
      break;
    case UM_RspQryInvestorPositionDetailFinish:
      AcknowledgeCacheMessage(message, m_ctx.cacheCenter);
      OnQryPositionDetailFinish(static_cast<int>(message.lParam));
      break;
    default:
      message.record.Reset();
      break;
  }
}

// Only an account of the operation kind is kept and can be refreshed. Any other kind leaves the id
// empty, so the selection after it clears the grid whatever its account is.
void CPosDetailView::OnSelectAccount(std::unique_ptr<AccountKey> key, intptr_t kind) {
  if (key == nullptr) return;
  if (m_strAccountId.empty() || m_strAccountId != key->accountId) {
    m_pane.ClearRows();
    // A query for the account left behind must not block the next one.
    m_bQuerying = false;
  }
  const bool operation = kind == kOperationAccountKind;
  m_strAccountId = operation ? key->accountId : std::string();
  m_bRefreshEnabled = operation;
  SetTitle(kAccountTitle + m_strAccountId);
  NotifyControls();
}

// Only prepares the pane for answers and sends no query itself. The id is copied out, so the
// account is not needed after the return.
void CPosDetailView::OnBeginQryPositionDetail(const VirtualAccount* account) {
  if (m_bQuerying || account == nullptr) return;
  m_strAccountId = account->accountId.c_str();
  m_bQuerying = true;
  ShowPlaceholder(m_strAccountId);
  SetTitle(kAccountTitle + m_strAccountId);
  m_bPlaceholder = true;
}

void CPosDetailView::OnRspPositionDetail(std::unique_ptr<InvestorPositionDetailField> detail, int requestId) {
  // The zeroed record that ends an empty answer is no detail.
  if (detail == nullptr || detail->InvestorID[0] == '\0') return;
  // Export records are set aside before the account test, because an export may cover accounts
  // other than the one shown. Each request id has its own collection, which takes its account id
  // from the first record.
  if (IsExportRequest(requestId)) {
    ExportCollection& collection = m_collections[requestId];
    if (collection.details.empty()) collection.accountId = RecordText(detail->InvestorID);
    collection.details.push_back(std::move(detail));
    return;
  }
  // A late answer for an account shown before is not this account's.
  if (RecordText(detail->InvestorID) != m_strAccountId) return;
  // The placeholder stays until a record of this account arrives, so late records of another
  // account do not remove it.
  if (m_bPlaceholder) {
    m_pane.GetTable()->Clear();
    m_bPlaceholder = false;
  }
  const InstrumentInfo* instrument =
      m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(RecordText(detail->InstrumentID).c_str())
                                   : nullptr;
  // A detail of an unknown instrument gets no row, as its price format is needed, and it is freed
  // on return.
  if (instrument != nullptr) {
    auto* row = new DetailRow(std::move(detail));
    // The detail now belongs to the row and must be read through it. The cells are filled before
    // AddRow, which compares them to find the row's place in a sorted grid.
    FillCells(row, *DetailOf(row), *instrument);
    AddRow(row);
  }
  m_pane.Refresh();
}

void CPosDetailView::OnQryPositionDetailFinish(int requestId) {
  if (IsExportRequest(requestId)) {
    FinishExportRequest(requestId);
    return;
  }
  // A placeholder still standing here means that no detail of this account came, so the grid ends
  // up with the closing row alone.
  if (m_bPlaceholder) {
    m_pane.GetTable()->Clear();
    m_bPlaceholder = false;
  }
  m_bQuerying = false;
  AddRow(MakeTextRow(kEndText));
  m_pane.Refresh();
}

// ---- rows ----

void CPosDetailView::ShowPlaceholder(const std::string& accountId) {
  // Callers set m_bPlaceholder themselves. Without that flag the first answer would be added below
  // the waiting text instead of replacing it.
  m_pane.GetTable()->Clear();
  AddRow(MakeTextRow((kQueryingText + accountId).c_str()));
  m_pane.Refresh();
}

ReportRow* CPosDetailView::MakeTextRow(const char* text) const {
  auto* row = new ReportRow();
  const CKelvoReportColumns* columns = m_grid.GetColumns();
  CKelvoReportColumn* first = columns->Find(0);
  // If no column is found under 0, the first one in the list is used. A grid without columns gives
  // a row without cells.
  if (first == nullptr) first = columns->GetAt(0);
  if (first != nullptr) {
    auto* cell = new ReportCell();
    cell->SetText(text);
    row->SetCell(first, cell);
  }
  return row;
}

// An unsorted grid gets the row at its end. In a sorted one a binary search finds the place, which
// needs the rows already there to be in order.
void CPosDetailView::AddRow(ReportRow* row) {
  ReportTable* table = m_pane.GetTable();
  if (table->GetSortColumn() == nullptr) {
    table->AddRow(row);
    return;
  }
  // A sorted grid keeps its order, as a grid of records re-sorts on every change.
  const bool ascending = table->IsAscending();
  int low = 0;
  int high = table->GetRowCount();
  while (low < high) {
    const int middle = (low + high) / 2;
    const ReportRow* shown = table->GetRow(middle);
    // Swapping the arguments turns the test round for a descending grid. A row equal to shown ones
    // goes after them either way: with 1, 3, 3, 5 ascending, a new 3 is inserted at index 3.
    const bool before = ascending ? ReportTable::CompareRows(row, shown) : ReportTable::CompareRows(shown, row);
    if (before)
      high = middle;
    else
      low = middle + 1;
  }
  table->InsertRow(low, row);
}

// Callers must accept null, the result for a column that BindColumns did not find.
ReportCell* CPosDetailView::NewCell(ReportRow* row, int column) {
  if (m_columns[column] == nullptr) return nullptr;
  auto* cell = new ReportCell();
  row->SetCell(m_columns[column], cell);
  return cell;
}

// Uses the price source given in the context, or else the frame's market view. With neither of
// them the price is 0.
double CPosDetailView::LatestPrice(const char* instrumentId) const {
  const MarketPriceSource* prices = m_ctx.prices;
  if (prices == nullptr && GetFrame() != nullptr) prices = GetFrame()->GetMarketView();
  double price = 0;
  if (prices != nullptr) prices->GetLastPrice(instrumentId, price);
  return price;
}

std::string CPosDetailView::PositionTypeText(const InvestorPositionDetailField& detail) const {
  const int tradingDay = m_ctx.publicData != nullptr ? m_ctx.publicData->TradingDay : 0;
  // Dates are compared as numbers, so an OpenDate equal to the trading day is 今仓 and a smaller one
  // 昨仓. An empty date counts as 0, and without public data the trading day is 0, which makes an
  // empty date 今仓.
  return std::atoi(RecordText(detail.OpenDate).c_str()) < tradingDay ? "昨仓" : "今仓";
}

void CPosDetailView::FillCells(ReportRow* row, const InvestorPositionDetailField& detail,
                               const InstrumentInfo& instrument) {
  const char* priceFormat = instrument.PriceFormat;
  // Returns the new cell so that a caller can add a colour or a key, or null when the column is
  // missing.
  const auto text = [&](int column, const std::string& value) {
    ReportCell* cell = NewCell(row, column);
    if (cell != nullptr) cell->SetText(value);
    return cell;
  };
  // A number shown in a format, sorted by a hundred times its value.
  const auto amount = [&](int column, const char* format, double value) {
    // A margin of 12.5 shows as "12.50" and gets the key 1250, so the column sorts by value and
    // not by its text.
    if (ReportCell* cell = text(column, Formatted(format, value))) cell->SetDoubleKey(value * 100);
  };
  text(TradeId, RecordText(detail.TradeID));
  text(Instrument, RecordText(detail.InstrumentID));
  if (ReportCell* cell = text(Direction, detail.Direction == '0' ? "买" : "卖")) {
    cell->SetForeColor(detail.Direction == '0' ? kBuyColor : kSellColor);
    // A sell is set to the right and a buy keeps the column's own alignment, so the two stand
    // apart within the column.
    if (detail.Direction != '0') cell->SetAlignment(kAlignVCenter | kAlignRight);
  }
  if (ReportCell* cell = text(Volume, std::to_string(detail.Volume))) cell->SetIntKey(detail.Volume);
  amount(OpenPrice, priceFormat, detail.OpenPrice);
  amount(Margin, "%.2lf", detail.Margin);
  text(PositionType, PositionTypeText(detail));
  const char hedge = detail.HedgeFlag;
  text(Hedge, hedge == '1' ? "投机" : hedge == '2' ? "套利" : hedge == '3' ? "套保" : "");
  amount(PositionProfit, "%.2lf", detail.PositionProfitByDate);
  Kelvo_String exchange;
  PublicData::GetExchangeName(RecordText(detail.ExchangeID).c_str(), exchange);
  text(Exchange, exchange.c_str());
  amount(LastSettlement, priceFormat, detail.LastSettlementPrice);
  amount(FloatProfit, "%.2lf", detail.PositionProfitByTrade);
  // The price is read once, when the row is filled. This cell does not follow the market
  // afterwards by itself.
  amount(LastPrice, priceFormat, LatestPrice(instrument.InstrumentID));
  text(InstrumentName, instrument.InstrumentName);
  text(Tas, detail.TASFlag == '0' ? "TAS" : "-");
}
