// The pane's share of the export of all panes: a trade query per operation
// account, its answers collected apart from what the pane shows, and a file
// per account ("<account> 成交明细 y-m-d h-m-s.csv") in the detail grid's
// shown columns once its query ends.
#include <cstdio>
#include <cstring>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CTradeDetailView.h"
#include "CommonHelpers.h"
#include "ExportAllTracker.h"
#include "ExportFileName.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KVMonitorQueryRecords.h"
#include "Kelvo_Log.h"
#include "MainFrameServices.h"
#include "MonitorApi.h"
#include "RecordText.h"
#include "ReportCsvExport.h"
#include "ReportPaneExport.h"
#include "TradeDetailTexts.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"

namespace {

constexpr const char* kExportTag = "TrdDet";
const char kLineEnd[] = "\r\n";

// Two decimals whatever the instrument's tick: 3500.5 gives "3500.50". The buffer bounds the text,
// so an extremely large value is cut rather than written past the end.
std::string TwoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

// The context's clock, when set, fixes the time in the file names; otherwise the local time is
// read at each call, so files of one export may carry different times.
std::tm CTradeDetailView::Now() const { return m_ctx.clock ? m_ctx.clock() : ExportFileName::LocalNow(); }

// The folder argument is not used: WriteExportFile asks the frame's tracker for the directory when
// each file is written. Requests and trades left from an earlier export are forgotten first, so
// the emptiness test at the end counts this export alone.
void CTradeDetailView::ExportAll(const std::string& /*folder*/) {
  ReportPaneExport::LogExportBegin(m_ctx.log, kExportTag);
  m_exportRequests.Clear();
  m_exportBuckets.clear();
  if (m_ctx.accounts != nullptr && m_ctx.monitorApi != nullptr) {
    for (const auto& entry : m_ctx.accounts->GetAccounts()) {
      if (entry.second == nullptr) continue;
      QryTradeField query;
      // Zeroed so that the fields not filled here, the broker id among them, go out empty; the
      // query names the operation account alone.
      std::memset(&query, 0, sizeof query);
      CopyText(query.InvestorID, entry.second->accountId.c_str());
      const int requestId = m_ctx.monitorApi->GetRequestID();
      m_ctx.monitorApi->ReqQryTrade(&query, requestId);
      // The request id is the only link from an answer back to its account: IsExportAnswer
      // recognises answers by it and EndExportRequest looks up the file's account under it.
      m_exportRequests.Add(requestId, entry.second->accountId.c_str());
    }
  }
  // Without an operation account nothing will answer: the pane's export ends now.
  if (m_exportRequests.IsEmpty()) FinishExportAll();
}

// The first trade of a request creates its bucket, so an account without trades has none, which
// WriteExportFile has to allow for.
void CTradeDetailView::AddExportTrade(int requestId, std::unique_ptr<TradeField> trade) {
  if (trade != nullptr) m_exportBuckets[requestId].push_back(std::move(trade));
}

// Runs once per request: the id is removed at the end, so a second end for it finds nothing and
// returns. The request that leaves the map empty also ends the pane's whole export.
void CTradeDetailView::EndExportRequest(int requestId) {
  const std::string* found = m_exportRequests.Find(requestId);
  if (found == nullptr) return;
  const std::string accountId = *found;
  WriteExportFile(requestId, accountId);
  // Written: an export over many accounts keeps no account's trades longer.
  m_exportBuckets.erase(requestId);
  if (m_ctx.frame != nullptr)
    m_ctx.frame->GetExportTracker().AppendExportMessage("已导完 " + accountId + " 的成交明细");
  // Removed only after the file is written and the message is out, so the pane's export cannot be
  // reported as finished while an account is still in work.
  m_exportRequests.Remove(requestId);
  if (m_exportRequests.IsEmpty()) FinishExportAll();
}

size_t CTradeDetailView::GetExportTradeCount() const {
  size_t count = 0;
  for (const auto& bucket : m_exportBuckets) count += bucket.second.size();
  return count;
}

void CTradeDetailView::FinishExportAll() {
  if (m_ctx.frame != nullptr) m_ctx.frame->SetTradeDetailExported();
  if (m_ctx.log != nullptr) m_ctx.log->Trace(3, "[UI] ALLEXP end   %s", kExportTag);
}

// Builds the whole file in memory, a header and then a line per trade in arrival order, and writes
// it in one go. An account without trades gets a log line and no file, yet its request still
// counts as done.
void CTradeDetailView::WriteExportFile(int requestId, const std::string& accountId) {
  const auto bucket = m_exportBuckets.find(requestId);
  if (bucket == m_exportBuckets.end() || bucket->second.empty()) {
    Log(1, "<Error> [%s] no order", accountId.c_str());
    return;
  }
  // Columns are taken as the detail grid has them now, so hiding one changes the files still to be
  // written in a running export.
  std::vector<const CKelvoReportColumn*> shown;
  const CKelvoReportColumns* columns = m_detailGrid.GetColumns();
  for (int i = 0; i < columns->GetCount(); ++i)
    if (columns->GetAt(i)->IsVisible()) shown.push_back(columns->GetAt(i));
  // Every line ends with a comma before its line end, the header too.
  std::string text;
  for (const CKelvoReportColumn* column : shown) text += column->GetCaption() + ",";
  text += kLineEnd;
  const CsvExportRules rules;
  // Unlike the detail grid, a trade of an unknown instrument is not left out: its values are all
  // empty, so its line is commas only.
  for (const auto& trade : bucket->second) {
    for (const CKelvoReportColumn* column : shown)
      text += ReportCsvExport::CellText(FormatExportValue(*column, *trade), rules) + ",";
    text += kLineEnd;
  }
  // Without a frame the folder is empty and the file is written directly, with no tracker to
  // report to.
  const std::string folder = m_ctx.frame != nullptr ? m_ctx.frame->GetExportTracker().GetExportDir() : std::string();
  const std::string path = ExportFileName::NumberedPath(folder, accountId, " 成交明细", Now());
  if (m_ctx.frame != nullptr)
    ReportPaneExport::WriteExportAllFile(path, text, m_ctx.frame->GetExportTracker(),
                                         ReportPaneExport::NoticeProgressLine, nullptr);
  else
    ReportCsvExport::WriteFile(path, text);
}

std::string CTradeDetailView::FormatExportValue(const CKelvoReportColumn& column, const TradeField& trade) const {
  const InstrumentInfo* instrument =
      m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(RecordText(trade.InstrumentID).c_str()) : nullptr;
  if (instrument == nullptr) return std::string();
  // DetailColumnCount stands for "no match" and leads to the default text. Matching by caption
  // keeps this independent of where the column stands in the grid.
  int which = DetailColumnCount;
  for (int i = 0; i < DetailColumnCount; ++i)
    if (column.GetCaption() == DetailCaption(i)) which = i;
  switch (which) {
    case Instrument: return RecordText(trade.InstrumentID);
    case Direction: return TradeDetailTexts::ExportDirection(trade.Direction);
    case Offset: return TradeDetailTexts::ExportOffset(trade.OffsetFlag);
    case Price: return TwoDecimals(trade.Price);
    case Volume: return std::to_string(trade.Volume);
    case Hedge: return TradeDetailTexts::ExportHedge(trade.HedgeFlag);
    case TradeId: return TradeDetailTexts::TrimBlanks(RecordText(trade.TradeID));
    case OrderSysId: return RecordText(trade.OrderSysID);
    case TradeTime: return RecordText(trade.TradeTime);
    case InstrumentName: return RecordText(instrument->InstrumentName);
    // Multiple times price times volume: 10 * 3500.5 * 2 gives "70010.00".
    case Amount: return TwoDecimals(instrument->VolumeMultiple * trade.Price * trade.Volume);
    default: return "未知列";
  }
}
