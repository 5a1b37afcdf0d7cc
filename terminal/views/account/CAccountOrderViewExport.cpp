// 导出记录 of the grid on show, and the pane's share of the export of all
// panes: the exercise orders of every operation account, then the orders of
// every operation and fund account, one file per answered query.
#include <cstdio>
#include <cstring>

#include "AccountOrderCells.h"
#include "CAccountOrderView.h"
#include "CKelvoReportColumn.h"
#include "CommonHelpers.h"
#include "ExportAllTracker.h"
#include "ExportFileName.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KVMonitorQueryRecords.h"
#include "Kelvo_Log.h"
#include "Kelvo_String.h"
#include "MainFrameServices.h"
#include "MonitorApi.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RecordText.h"
#include "ReportCsvExport.h"
#include "ReportPaneExport.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"

using namespace AccountOrderCells;

namespace {

// Builds export files from order records rather than from grid cells, and runs the pane's part of
// an export of all panes as a chain of asynchronous queries. ExportAll sends the queries and notes
// each request id with its account in m_exportRequests; the row handlers then gather the answers
// under that id. OnExportFinish turns the gathered rows into text, writes the file and drops the
// request. The export ends when the request map is empty, so each request has to reach its finish.
// OnCommand stands apart from this and exports the grid on show from its table.
constexpr const char* kExportTag = "AccOrd";
// Written when neither value function has a case for a caption, so the row still has a cell there
// and later values stay under their own headers.
constexpr const char* kUnknownColumn = "未知列";


std::string ExchangeName(const std::string& exchangeId) {
  Kelvo_String name;
  PublicData::GetExchangeName(exchangeId.c_str(), name);
  return name.c_str();
}

// The value of an order under a caption of the orders grid.
std::string OrderValue(const std::string& caption, const OrderField& order, const InstrumentInfo& instrument) {
  // Cases are matched on the exact caption text, so a caption changed in the column list needs the
  // same change here or its cells become 未知列.
  if (caption == "合约") return RecordText(order.InstrumentID);
  if (caption == "买卖") return FileDirectionText(order.Direction);
  if (caption == "开平") return FileOffsetText(order);
  if (caption == "投保") return FileHedgeText(order.CombHedgeFlag[0]);
  if (caption == "价格") return PrintedDouble("%.2f", order.LimitPrice);
  if (caption == "成交量") return std::to_string(order.VolumeTraded);
  if (caption == "报单编号") return RecordText(order.OrderSysID);
  if (caption == "报单状态") return StatusOf(order.OrderStatus).text;
  if (caption == "未成交量") return std::to_string(order.VolumeTotal);
  if (caption == "总报单量") return std::to_string(order.VolumeTotalOriginal);
  if (caption == "报单时间") return RecordText(order.InsertTime);
  if (caption == "最后更新时间") return ShownUpdateTime(order);
  if (caption == "交易所") return ExchangeName(RecordText(order.ExchangeID));
  if (caption == "合约名") return RecordText(instrument.InstrumentName);
  // The amount ordered, not the amount traded: 10 lots originally at 3500.50 with a multiplier of
  // 10 give 350050.00, however many lots are filled.
  if (caption == "委托金额")
    return PrintedDouble("%.2f", order.VolumeTotalOriginal * order.LimitPrice * instrument.VolumeMultiple);
  return kUnknownColumn;
}

std::string ExecValue(const std::string& caption, const ExecOrderField& order) {
  // The number column of the exercise file is filled from ExecOrderRef, while the orders file
  // takes OrderSysID under the same caption.
  if (caption == "报单编号") return RecordText(order.ExecOrderRef);
  if (caption == "合约") return RecordText(order.InstrumentID);
  if (caption == "开平") return OffsetText(order.OffsetFlag);
  if (caption == "投保") return FileHedgeText(order.HedgeFlag);
  if (caption == "方向") return FileDirectionText(order.PosiDirection);
  if (caption == "数量") return std::to_string(order.Volume);
  if (caption == "执行类型") return ActionTypeText(order.ActionType);
  if (caption == "插入时间") return RecordText(order.InsertTime);
  if (caption == "撤销时间") return RecordText(order.CancelTime);
  if (caption == "执行结果") return ExecResultText(order.ExecResult, "未知");
  if (caption == "状态信息") return RecordText(order.StatusMsg);
  return kUnknownColumn;
}

// The header of the files: every caption followed by ",", the last comma kept.
std::string HeaderLine(const std::vector<CKelvoReportColumn*>& columns) {
  // For the captions 合约 and 买卖 this gives "合约,买卖," and a line end. The value lines also end in a
  // comma, so header and rows have the same number of fields.
  std::string line;
  for (const CKelvoReportColumn* column : columns) line += column->GetCaption() + ",";
  return line + "\r\n";
}

void AppendValue(std::string& line, const std::string& value) {
  line += ReportCsvExport::CellText(value, CsvExportRules()) + ",";
}

}  // namespace

void CAccountOrderView::OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) {
  // The check box decides which grid is exported. The export callback refers to this local choice
  // and to the picker and prompt, so it must run before OnCommand returns.
  ReportPaneGrid& shown = m_bExecChecked ? m_execPane : m_ordersPane;
  OnReportCommand(command, {CmdTextAndColors, CmdAutoFit, CmdExportRecords}, kSettingsStartItem,
                  [this] { AutoFitColumns(); },
                  [&] {
                    ReportPaneExport::ExportRecords(*shown.GetGrid(), shown.GetTable(), CsvExportRules(), picker,
                                                    prompt);
                  });
}

std::string CAccountOrderView::OrderFileText(const std::vector<std::unique_ptr<OrderField>>& orders) const {
  CsvExportRules rules;
  // OrderValue has no case for these two captions; if they were left in, their cells would all
  // read 未知列.
  rules.excludedCaptions = {"成交均价", "成交金额"};
  const std::vector<CKelvoReportColumn*> columns = ReportCsvExport::ExportedColumns(m_ordersGrid, rules);
  std::string text = HeaderLine(columns);
  for (const auto& order : orders) {
    const std::string instrumentId = RecordText(order->InstrumentID);
    // Looked up per order, because the contract name and the multiplier come from the instrument
    // and not from the order record.
    const InstrumentInfo* instrument =
        m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(instrumentId.c_str()) : nullptr;
    std::string line;
    // An order of an unknown instrument keeps its place with empty values.
    for (const CKelvoReportColumn* column : columns)
      AppendValue(line, instrument != nullptr ? OrderValue(column->GetCaption(), *order, *instrument) : "");
    text += line + "\r\n";
  }
  return text;
}

std::string CAccountOrderView::ExecFileText(const std::vector<std::unique_ptr<ExecOrderField>>& orders) const {
  const std::vector<CKelvoReportColumn*> columns = ReportCsvExport::ExportedColumns(m_execGrid, CsvExportRules());
  std::string text = HeaderLine(columns);
  for (const auto& order : orders) {
    std::string line;
    for (const CKelvoReportColumn* column : columns) AppendValue(line, ExecValue(column->GetCaption(), *order));
    text += line + "\r\n";
  }
  return text;
}

void CAccountOrderView::ExportAll(const std::string& folder) {
  ReportPaneExport::LogExportBegin(m_ctx.log, kExportTag);
  // A new run forgets the requests and rows of an earlier one, so rows already gathered cannot end
  // up in the new files.
  m_exportRequests.Clear();
  m_exportOrders.clear();
  m_exportExecOrders.clear();
  // Kept in a member because the files are written later, as the answers finish.
  m_strExportFolder = folder;
  if (MonitorApi* api = m_ctx.monitorApi) {
    if (m_ctx.operationAccounts != nullptr) {
      for (const auto& entry : m_ctx.operationAccounts->GetAccounts()) {
        QryExecOrderField query;
        std::memset(&query, 0, sizeof query);
        CopyText(query.InvestorID, entry.second->accountId.c_str());
        // One id serves both the query and the map entry; the rows and the finish of the answer
        // are matched to the account by it.
        const int requestId = api->GetRequestID();
        api->ReqQryExecOrder(&query, requestId);
        m_exportRequests.Add(requestId, entry.second->accountId.c_str());
      }
    }
    // Shared by both kinds of account: operation accounts pass an empty broker id, fund accounts
    // their own. Two operation accounts and one fund account make five requests in all, two for
    // exercise orders and three for orders.
    auto queryOrders = [&](const std::string& accountId, const std::string& brokerId) {
      QryOrderField query;
      std::memset(&query, 0, sizeof query);
      CopyText(query.InvestorID, accountId.c_str());
      CopyText(query.BrokerID, brokerId.c_str());
      const int requestId = api->GetRequestID();
      api->ReqQryOrder(&query, requestId);
      m_exportRequests.Add(requestId, accountId);
    };
    if (m_ctx.operationAccounts != nullptr)
      for (const auto& entry : m_ctx.operationAccounts->GetAccounts()) queryOrders(entry.second->accountId.c_str(), "");
    if (m_ctx.fundAccounts != nullptr)
      for (const auto& entry : m_ctx.fundAccounts->GetAccounts())
        queryOrders(entry.second->accountId.c_str(), entry.second->brokerId.c_str());
  }
  // Nothing to ask: the part is done at once, or the export would never end.
  if (m_exportRequests.IsEmpty()) FinishExportAll();
}

void CAccountOrderView::FinishExportAll() {
  if (GetFrame() != nullptr) GetFrame()->SetAccountOrderExported();
  Log(3, "[UI] ALLEXP end   %s", kExportTag);
}

// Takes ownership of the row, so a rejected one is freed on return.
void CAccountOrderView::OnExportRow(int requestId, std::unique_ptr<OrderField> order) {
  // The zeroed end of an empty answer makes no file.
  if (!order || order->InvestorID[0] == '\0') return;
  // The entry is first made here, after the check above; OnExportFinish takes a missing entry to
  // mean an answer without rows.
  OrderCollection& collection = m_exportOrders[requestId];
  if (collection.orders.empty()) collection.accountId = RecordText(order->InvestorID);
  collection.orders.push_back(std::move(order));
}

void CAccountOrderView::OnExportExecRow(int requestId, std::unique_ptr<ExecOrderField> order) {
  if (!order || order->InvestorID[0] == '\0') return;
  ExecCollection& collection = m_exportExecOrders[requestId];
  if (collection.orders.empty()) collection.accountId = RecordText(order->InvestorID);
  collection.orders.push_back(std::move(order));
}

void CAccountOrderView::OnExportFinish(int requestId, bool exec) {
  // The id must still be in the request map, as the result of Find is dereferenced at once.
  const std::string accountId = *m_exportRequests.Find(requestId);
  // An answer without rows makes no file.
  std::string text;
  bool rows = false;
  if (exec) {
    const auto found = m_exportExecOrders.find(requestId);
    rows = found != m_exportExecOrders.end();
    if (rows) text = ExecFileText(found->second.orders);
  } else {
    const auto found = m_exportOrders.find(requestId);
    rows = found != m_exportOrders.end();
    if (rows) text = OrderFileText(found->second.orders);
  }
  if (rows) {
    // An operation account can get both files, and the suffix keeps their names apart.
    const std::string path = ExportFileName::NumberedPath(m_strExportFolder, accountId, exec ? " 行权单" : " 所有委托",
                                                          ExportFileName::LocalNow());
    ReportPaneExport::WriteExportAllFile(path, text, GetFrame()->GetExportTracker(),
                                         ReportPaneExport::NoticeProgressLine, nullptr);
  } else {
    Log(2, "<warn> [%s] no order", accountId.c_str());
  }
  // snprintf cuts the line to 127 bytes and the terminator if the account id is very long.
  char line[128];
  // The progress line is added for an account without rows too, although no file was written for
  // it.
  std::snprintf(line, sizeof line, exec ? "已导完 %s 行权单" : "已导完 %s 的报单明细", accountId.c_str());
  GetFrame()->GetExportTracker().AppendExportMessage(line);
  m_exportRequests.Remove(requestId);
  // An id belongs to one of the two collections; erasing it from the other does nothing.
  m_exportOrders.erase(requestId);
  m_exportExecOrders.erase(requestId);
  // Tested after the removal above: with two requests open, the first finish leaves one and goes
  // on waiting, the second leaves none and ends the pane's part.
  if (m_exportRequests.IsEmpty()) FinishExportAll();
}
