// The operation-account pane's menus and commands, its list style, layout
// and exports, and the account find.
#include "CKelvoReportColumn.h"
#include "CKelvoReportRow.h"
#include "CVirtualAccountView.h"
#include "CFloatInstrumentSelDlg.h"
#include "CommonHelpers.h"
#include "ExportAllTracker.h"
#include "ExportFileName.h"
#include "KelvoPrompt.h"
#include "Kelvo_Log.h"
#include "LayoutWriter.h"
#include "MainFrameServices.h"
#include "PublicData.h"
#include "ReportCell.h"
#include "ReportPaneExport.h"
#include "ReportRow.h"
#include "VirtualAccount.h"
#include "VirtualAccountQueue.h"

using namespace AccountGridColumns;

const PaneMenuItems& CVirtualAccountView::MenuItems() {
  static const PaneMenuItems items = {
      {CmdTextAndColors, "文字与颜色", 186},
      {CmdAutoFit, "自动调整列宽", 185},
      {CmdExportRecords, "导出记录", 187},
  };
  return items;
}

const PaneMenuItems& CVirtualAccountView::BatchMenuItems() {
  static const PaneMenuItems items = {
      {CmdBatchAutoFit, "自动调整列宽", 185},
      {CmdBatchTextAndColors, "文字与颜色", 186},
      {CmdBatchExportRecords, "导出记录", 187},
  };
  return items;
}

const PaneMenuItems& CVirtualAccountView::OnContextMenu() {
  LogUi("VirVew R Clk");
  return MenuItems();
}

PaneMenuItems CVirtualAccountView::OnBatchContextMenu(bool rowHit, bool totalRow) {
  LogUi("VirVewBatch R Clk");
  if (!rowHit || totalRow) {
    Log(3, "<App> virtulvew RClick Batch total");
    return {};
  }
  Log(3, "<App> virtulvew RClick Batch View");
  return BatchMenuItems();
}

PaneMenuItems CVirtualAccountView::ContextMenu(const PaneMenuTarget& target) {
  if (target.gridId == kBatchGridId) return OnBatchContextMenu(target.RowHit(), target.place == PaneMenuTarget::TotalRow);
  return OnContextMenu();
}

void CVirtualAccountView::OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) {
  if (command == CmdBatchClear) return OnBatchClear();
  if (OnReportCommand(command, {CmdTextAndColors, CmdAutoFit, CmdExportRecords}, kSettingsStartItem,
                      [this] { AutoFitColumns(); }, [&] { ExportRecords(false, picker, prompt); }))
    return;
  OnReportCommand(command, {CmdBatchTextAndColors, CmdBatchAutoFit, CmdBatchExportRecords}, kSettingsStartItem,
                  [this] { m_batchPane.GetLayout().AutoFitColumns(false); },
                  [&] { ExportRecords(true, picker, prompt); });
}

CsvExportRules CVirtualAccountView::ExportRules(bool allColumns) const {
  CsvExportRules rules = ReportCsvExport::OperationAccountRules(
      allColumns, m_ctx.publicData != nullptr && m_ctx.publicData->IsGroupPlatform());
  // The status, not the image: without the force-close right every row shows image 11.
  rules.imageKey = '0';
  return rules;
}

bool CVirtualAccountView::ExportRecords(bool batchGrid, KelvoFilePicker& picker, KelvoPrompt& prompt) {
  if (batchGrid) {
    CsvExportRules rules = ExportRules(false);
    rules.imageCaption.clear();
    return ReportPaneExport::ExportRecords(m_wndBatchGrid, m_batchPane.GetTable(), rules, picker, prompt);
  }
  return ReportPaneExport::ExportRecords(m_wndAccountGrid, m_accountPane.GetTable(), ExportRules(false), picker,
                                         prompt);
}

void CVirtualAccountView::ExportAll(const std::string& folder) {
  ReportPaneExport::LogExportBegin(m_ctx.log, "viracc");
  const std::string path =
      ExportFileName::TimedPath(folder, "操作账户 ", "%Y-%m-%d %H-%M-%S", ExportFileName::LocalNow());
  const std::string text = ReportCsvExport::BuildText(m_wndAccountGrid, m_accountPane.GetTable(), ExportRules(true));
  if (m_ctx.frame != nullptr) {
    ExportAllTracker& tracker = m_ctx.frame->GetExportTracker();
    ReportPaneExport::WriteExportAllFile(path, text, tracker, ReportPaneExport::NoticeMessageBox, m_pPrompt);
    m_ctx.frame->SetExported(ExportAllTracker::VirtualAccount);
  } else if (!ReportCsvExport::WriteFile(path, text) && m_pPrompt != nullptr) {
    m_pPrompt->Warning(ReportPaneExport::kFileBusyText, "");
  }
  if (m_ctx.log != nullptr) m_ctx.log->Trace(3, "[UI] ALLEXP end   viracc");
}

void CVirtualAccountView::ApplyStyle(const ListStyle& style) {
  m_accountPane.GetLayout().ApplyStyle(style);
  m_wndAccountGrid.RedrawControl();
  CKelvoReportColumn* oneSide = m_columns[OneSideRisk];
  if (oneSide != nullptr && oneSide->IsVisible() && m_ctx.queue != nullptr) m_ctx.queue->ReqVirAccRatiosToQueue(GetWnd());
}

void CVirtualAccountView::ApplyBatchStyle(const ListStyle& style) {
  m_batchPane.GetLayout().ApplyStyle(style);
  if (m_batchColumns[Pinned] != nullptr) m_batchColumns[Pinned]->SetVisible(false);
  m_wndBatchGrid.RedrawControl();
  if (m_ctx.db == nullptr) return;
  LayoutWriter writer(m_ctx.db, m_ctx.log);
  m_accountPane.GetLayout().WriteLayout(writer);
}

bool CVirtualAccountView::SaveLayout(LayoutWriter& writer) {
  const int failures = writer.GetFailureCount();
  m_accountPane.GetLayout().WriteLayout(writer);
  return writer.GetFailureCount() == failures;
}

void CVirtualAccountView::AutoFitColumns() { m_accountPane.GetLayout().AutoFitColumns(false); }
