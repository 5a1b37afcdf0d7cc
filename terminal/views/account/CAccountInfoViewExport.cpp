// The positions pane's exports: 导出记录 of the grid on show, and its share of
// the export of all panes, one file per operation and fund account with the
// account's positions and order-cancel counts.
#include <cstdio>

#include "AccountInfoQueue.h"
#include "CAccountInfoView.h"
#include "CancelTimesInfo.h"
#include "CommonHelpers.h"
#include "ExportAllTracker.h"
#include "ExportFileName.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "Kelvo_Log.h"
#include "MainFrameServices.h"
#include "PositionInfo.h"
#include "PositionSummary.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RecordText.h"
#include "ReportPaneExport.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"

namespace {

// The captions of the export-all positions section, in its order.
constexpr const char* kPositionCaptions[] = {
    "合约ID",     "买卖",       "逐日浮盈", "逐笔浮盈", "今仓",   "持仓市值", "昨仓", "持仓量", "占用保证金",
    "冻结持仓",   "逐日开仓均价", "逐笔开仓均价", "市场持仓量", "持仓占比", "投机", "套保", "合约名",
};

// Every field has its commas removed; the text's last comma becomes CR LF.
const CsvExportRules& LineRules() {
  static const CsvExportRules rules;
  return rules;
}

void AppendField(std::string& text, const std::string& field) {
  text += ReportCsvExport::CellText(field, LineRules()) + ",";
}


}  // namespace

// ---- 导出记录 ----

bool CAccountInfoView::OnExportRecords(KelvoFilePicker& picker, KelvoPrompt& prompt) {
  const CsvExportRules rules;
  if (m_nSelectedTab == 0) return ReportPaneExport::ExportRecords(m_positionsGrid, GetPositionsTable(), rules, picker, prompt);
  return ReportPaneExport::ExportRecords(m_cancelGrid, GetCancelTable(), rules, picker, prompt);
}

// ---- the lines ----

void CAccountInfoView::WriteCancelCsvHeader(std::string& text) {
  AppendField(text, "合约ID");
  AppendField(text, "当前撤单次数");
  ReportCsvExport::EndLine(text, LineRules());
}

void CAccountInfoView::AppendPositionCsvLine(std::string& text, const PositionInfo& position) const {
  const std::string instrumentId = RecordText(position.InstrumentID);
  const InstrumentInfo* instrument =
      m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(instrumentId.c_str()) : nullptr;
  const int today = position.TodayVolume + position.HedgeTodayVolume;
  AppendField(text, instrumentId);
  AppendField(text, position.Direction == '0' ? "买" : "卖");
  AppendField(text, PrintedDouble("%lf", position.PositionProfit));
  AppendField(text, PrintedDouble("%lf", position.FloatProfit));
  AppendField(text, std::to_string(today));
  AppendField(text, PrintedDouble("%lf", position.MarketValue));
  AppendField(text, std::to_string(position.Volume - today));
  AppendField(text, std::to_string(position.Volume));
  AppendField(text, PrintedDouble("%lf", position.Margin + position.HedgeMargin));
  AppendField(text, std::to_string(position.FrozenVolume + position.HedgeFrozenVolume));
  AppendField(text, PrintedDouble("%lf", position.GetAveragePrice()));
  AppendField(text, PrintedDouble("%lf", position.GetAverageOpenPrice()));
  AppendField(text, "-");
  AppendField(text, "-");
  AppendField(text, std::to_string(position.SpecVolume));
  AppendField(text, std::to_string(position.HedgeVolume));
  // An instrument the store does not know is written with an empty name.
  AppendField(text, instrument != nullptr ? RecordText(instrument->InstrumentName) : "");
  ReportCsvExport::EndLine(text, LineRules());
}

template <typename Account>
std::string CAccountInfoView::AccountExportText(const std::vector<const PositionInfo*>& positions,
                                                const Account& cancels) const {
  std::string text;
  for (const char* caption : kPositionCaptions) AppendField(text, caption);
  ReportCsvExport::EndLine(text, LineRules());
  for (const PositionInfo* position : positions) AppendPositionCsvLine(text, *position);
  WriteCancelCsvHeader(text);
  for (int i = 0; i < cancels.GetCancelTimesCount(); ++i) {
    const CancelTimesInfo* info = cancels.GetCancelTimesAt(i);
    if (info == nullptr) continue;
    AppendField(text, info->GetInstrumentId());
    AppendField(text, std::to_string(info->GetCancelTimes()));
    ReportCsvExport::EndLine(text, LineRules());
  }
  return text;
}

template std::string CAccountInfoView::AccountExportText(const std::vector<const PositionInfo*>&,
                                                         const VirtualAccount&) const;
template std::string CAccountInfoView::AccountExportText(const std::vector<const PositionInfo*>&,
                                                         const RealAccount&) const;

// ---- the export of all panes ----

void CAccountInfoView::ExportAll(const std::string& folder) {
  ReportPaneExport::LogExportBegin(m_ctx.log, kExportTag);
  if (m_ctx.queue != nullptr) {
    m_ctx.queue->ReqAllAccountToQueue(GetWnd(), folder.c_str());
    return;
  }
  // Without the risk engine nobody answers: the operation accounts are
  // written without positions, so that the export still ends.
  auto summary = std::make_unique<PositionSummary>();
  summary->Name = folder.c_str();
  OnAllAccountSnapshot(std::move(summary));
}

void CAccountInfoView::WriteExportAllFile(const std::string& path, const std::string& text) {
  MainFrameServices* frame = GetFrame();
  if (frame == nullptr) {
    ReportCsvExport::WriteFile(path, text);
    return;
  }
  // A file that cannot be written is listed and named at the export's end.
  ReportPaneExport::WriteExportAllFile(path, text, frame->GetExportTracker(), ReportPaneExport::NoticeProgressLine,
                                       nullptr);
}

void CAccountInfoView::OnAllAccountSnapshot(std::unique_ptr<PositionSummary> summary) {
  if (!summary) return;
  // One time for every file of this export.
  const std::tm local = m_ctx.localTime ? m_ctx.localTime() : ExportFileName::LocalNow();
  const std::string folder = summary->Name.c_str();
  const auto pathOf = [&](const std::string& accountId) {
    return ExportFileName::TimedPath(folder, accountId, kExportFilePattern, local);
  };

  if (m_ctx.operationAccounts != nullptr) {
    for (const auto& entry : m_ctx.operationAccounts->GetAccounts()) {
      const VirtualAccount& account = *entry.second;
      const std::string accountId = account.accountId.c_str();
      // An account the data manager did not copy has no position lines.
      std::vector<const PositionInfo*> positions;
      const auto copy = summary->Accounts.find(accountId);
      if (copy != summary->Accounts.end() && copy->second != nullptr)
        for (const auto& position : copy->second->positions) positions.push_back(position.get());
      WriteExportAllFile(pathOf(accountId), AccountExportText(positions, account));
    }
  }
  if (m_ctx.fundAccounts != nullptr) {
    for (const auto& entry : m_ctx.fundAccounts->GetAccounts()) {
      const RealAccount& account = *entry.second;
      std::vector<const PositionInfo*> positions;
      for (const auto& position : account.GetPositions()) positions.push_back(position.second.get());
      WriteExportAllFile(pathOf(account.accountId.c_str()), AccountExportText(positions, account));
    }
  }

  if (GetFrame() != nullptr) GetFrame()->SetAccountInfoExported();
  if (m_ctx.log != nullptr) m_ctx.log->Trace(3, "[UI] ALLEXP end   %s", kExportTag);
}
