// The position-detail pane's menu and commands, its layout, the one-grid
// export and the export of all panes.
#include <cstdio>

#include "CKelvoReportColumn.h"
#include "CPosDetailView.h"
#include "CommonHelpers.h"
#include "ExportAllTracker.h"
#include "ExportFileName.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KVMonitorTradingRecords.h"
#include "Kelvo_Log.h"
#include "LayoutWriter.h"
#include "MainFrameServices.h"
#include "PublicData.h"
#include "RecordText.h"
#include "ReportPaneExport.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"

using namespace PosDetailColumns;

const PaneMenuItems& CPosDetailView::MenuItems() {
  static const PaneMenuItems items = {
      {CmdTextAndColors, "文字与颜色", 186},
      {CmdAutoFit, "自动调整列宽", 185},
      {CmdExportRecords, "导出记录", 187},
  };
  return items;
}

// The log line is written on each call, so ask for the items once per right click; MenuItems gives
// the same list without logging.
const PaneMenuItems& CPosDetailView::OnContextMenu() {
  LogUi("PosDetVew R Clk");
  return MenuItems();
}

PaneMenuItems CPosDetailView::ContextMenu(const PaneMenuTarget&) { return OnContextMenu(); }

void CPosDetailView::OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) {
  OnReportCommand(command, {CmdTextAndColors, CmdAutoFit, CmdExportRecords}, kSettingsStartItem,
                  [this] { AutoFitColumns(); }, [&] { ExportRecords(picker, prompt); });
}

// Both the one-grid export and AccountFileText start from these rules, so a caption excluded here
// is left out of both kinds of file.
CsvExportRules CPosDetailView::ExportRules() {
  CsvExportRules rules;
  rules.excludedCaptions = {InfoOf(PositionProfit).caption, InfoOf(FloatProfit).caption};
  return rules;
}

bool CPosDetailView::ExportRecords(KelvoFilePicker& picker, KelvoPrompt& prompt) {
  return ReportPaneExport::ExportRecords(m_grid, m_pane.GetTable(), ExportRules(), picker, prompt);
}

// The writer's failure count runs on across calls, so success means that it did not grow here.
// With 2 failures before and 2 after, this pane succeeded.
bool CPosDetailView::SaveLayout(LayoutWriter& writer) {
  const int failures = writer.GetFailureCount();
  m_pane.GetLayout().WriteLayout(writer);
  return writer.GetFailureCount() == failures;
}

void CPosDetailView::AutoFitColumns() { m_pane.GetLayout().AutoFitColumns(false); }

// ---- the export of all panes ----

void CPosDetailView::ExportAll(const std::string&) {
  ReportPaneExport::LogExportBegin(m_ctx.log, kExportTag);
  // Requests and details left from an earlier run go first; otherwise a leftover request would
  // keep the map from becoming empty and the export from ending.
  m_exportRequests.Clear();
  m_collections.clear();
  if (m_ctx.accounts != nullptr && m_ctx.monitorApi != nullptr) {
    for (const auto& entry : m_ctx.accounts->GetAccounts()) {
      const std::string accountId = entry.second->accountId.c_str();
      // The account is kept under its request id, which is how an answer is later matched to the
      // account it belongs to.
      m_exportRequests.Add(SendQuery(accountId), accountId);
    }
  }
  // Nothing to ask: the part is done at once.
  if (m_exportRequests.IsEmpty()) EndExportAll();
}

// Tells an answer of the export of all panes from one of the pane's own query. True also promises
// a frame and a stored account, both of which FinishExportRequest uses unchecked.
bool CPosDetailView::IsExportRequest(int requestId) const {
  MainFrameServices* frame = GetFrame();
  return frame != nullptr && frame->GetExportTracker().IsExportingAll() && m_exportRequests.Find(requestId) != nullptr;
}

// Call only when IsExportRequest holds for requestId. The progress message follows even for an
// account without details, for which no file is written.
void CPosDetailView::FinishExportRequest(int requestId) {
  const std::string accountId = *m_exportRequests.Find(requestId);
  WriteAccountFile(requestId, accountId);
  GetFrame()->GetExportTracker().AppendExportMessage("已导完 " + accountId + " 持仓明细");
  m_exportRequests.Remove(requestId);
  // Removal comes before this test, so the answer that empties the map ends the whole export, in
  // whatever order the answers arrive.
  if (m_exportRequests.IsEmpty()) EndExportAll();
}

void CPosDetailView::EndExportAll() {
  if (GetFrame() != nullptr) GetFrame()->SetPosDetailExported();
  if (m_ctx.log != nullptr) m_ctx.log->Trace(3, "[UI] ALLEXP end   %s", kExportTag);
}

// An account for which no details were collected gets a log line and no file. The file is named by
// the account id kept in the collection; requestedAccount serves only the log.
void CPosDetailView::WriteAccountFile(int requestId, const std::string& requestedAccount) {
  const auto found = m_collections.find(requestId);
  if (found == m_collections.end()) {
    Log(1, "<warn> [%s] no order", requestedAccount.c_str());
    return;
  }
  ExportAllTracker& tracker = GetFrame()->GetExportTracker();
  const std::tm local = m_ctx.localTime ? m_ctx.localTime() : ExportFileName::LocalNow();
  const std::string path = ExportFileName::NumberedPath(tracker.GetExportDir(), found->second.accountId, " 持仓明细", local);
  ReportPaneExport::WriteExportAllFile(path, AccountFileText(found->second), tracker,
                                       ReportPaneExport::NoticeProgressLine, nullptr);
  // The collection owns its detail copies, so this frees them once the file text has been made and
  // handed over.
  m_collections.erase(found);
}

// Builds the file from the collected records, not from grid rows; the grid supplies only which
// columns there are and their order.
std::string CPosDetailView::AccountFileText(const ExportCollection& collection) const {
  CsvExportRules rules = ExportRules();
  rules.allColumns = true;
  rules.lineEnd = CsvExportRules::EndAlways;
  const std::vector<CKelvoReportColumn*> columns = ReportCsvExport::ExportedColumns(m_grid, rules);
  // Count marks a grid column that matches none of the known ones. GetDetailCellText answers it
  // with empty text, so later cells stay under their own captions.
  std::vector<int> known(columns.size(), Count);
  std::string text;
  for (size_t i = 0; i < columns.size(); ++i) {
    text += columns[i]->GetCaption() + ",";
    for (int column = 0; column < Count; ++column)
      if (m_columns[column] == columns[i]) known[i] = column;
  }
  ReportCsvExport::EndLine(text, rules);
  for (const auto& detail : collection.details) {
    std::string line;
    for (int column : known) line += ReportCsvExport::CellText(GetDetailCellText(column, *detail), rules) + ",";
    // The comma after the last cell stays.
    text += line + "\r\n";
  }
  return text;
}

// Gives one cell's text from the record. Columns without a case, such as Tas, come out empty, as
// does the name of an instrument that is not found.
std::string CPosDetailView::GetDetailCellText(int column, const InvestorPositionDetailField& detail) const {
  const InstrumentInfo* instrument =
      m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(RecordText(detail.InstrumentID).c_str())
                                   : nullptr;
  switch (column) {
    case TradeId:
      return RecordText(detail.TradeID);
    case Instrument:
      return RecordText(detail.InstrumentID);
    case Direction:
      // Any direction other than '0' reads as a sale; likewise any hedge flag other than '1' or
      // '2' reads as 套保 below.
      return detail.Direction == '0' ? "买" : "卖";
    case Volume:
      return std::to_string(detail.Volume);
    case OpenPrice:
      return PrintedDouble("%lf", detail.OpenPrice);
    case Margin:
      return PrintedDouble("%lf", detail.Margin);
    case PositionType:
      return PositionTypeText(detail);
    case Hedge:
      return detail.HedgeFlag == '1' ? "投机" : detail.HedgeFlag == '2' ? "套利" : "套保";
    case Exchange: {
      Kelvo_String exchange;
      PublicData::GetExchangeName(RecordText(detail.ExchangeID).c_str(), exchange);
      return exchange.c_str();
    }
    case LastSettlement:
      return PrintedDouble("%lf", detail.LastSettlementPrice);
    case LastPrice: {
      const double price = LatestPrice(RecordText(detail.InstrumentID).c_str());
      // A price outside 0.0000001 to 10000000 counts as no price and prints as zero: 3500.5 is
      // kept, while 0 or a huge filler value gives 0.
      return PrintedDouble("%lf", price > 10000000 || price < 0.0000001 ? 0 : price);
    }
    case InstrumentName:
      return instrument != nullptr ? instrument->InstrumentName : "";
    default:
      return "";
  }
}
