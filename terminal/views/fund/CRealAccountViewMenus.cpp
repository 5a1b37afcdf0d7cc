// The context menus' report items of both grids, the export of one grid and
// the pane's share of the export of all panes.
#include "CRealAccountView.h"
#include "CommonHelpers.h"
#include "ExportAllTracker.h"
#include "ExportFileName.h"
#include "Kelvo_Log.h"
#include "MainFrameServices.h"
#include "PublicData.h"
#include "ReportPaneExport.h"

const PaneMenuItems& CRealAccountView::OnContextMenu() {
  LogUi("RealVew R Clk");
  static const PaneMenuItems items = {
      {CmdTextAndColors, "文字与颜色", 186},
      {CmdAutoFit, "自动调整列宽", 185},
      {CmdExportRecords, "导出记录", 187},
  };
  return items;
}

const PaneMenuItems& CRealAccountView::OnBatchContextMenu(bool onDataRow) {
  static const PaneMenuItems none;
  static const PaneMenuItems items = {
      {CmdBatchAutoFit, "自动调整列宽", 185},
      {CmdBatchTextAndColors, "文字与颜色", 186},
      {CmdBatchExportRecords, "导出记录", 187},
  };
  // The total row and the empty area get no menu.
  if (!onDataRow) return none;
  LogUi("RealBatVew R Clk");
  return items;
}

PaneMenuItems CRealAccountView::ContextMenu(const PaneMenuTarget& target) {
  if (target.gridId == kBatchGridId) return OnBatchContextMenu(target.place == PaneMenuTarget::DataRow);
  return OnContextMenu();
}

void CRealAccountView::OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) {
  if (command >= kFirstTab && command <= kLastTab) return OnTabClick(command);
  switch (command) {
    case CmdShowBatch:
      return OnCheckButton();
    case kPickerButton:
      return OnPickerButton();
    case CmdExpand:
      return OnExpand();
    case CmdExpandAll:
      return OnExpandAll();
    case CmdBatchSettings:
    case CmdBatchMenuSettings:
      // The dialog calls ReloadBatchGroups on this pane after it saved the groups.
      if (m_ctx.frame != nullptr) m_ctx.frame->RunBatchGroupSettingsDlg(1);
      return;
    default:
      break;
  }
  // 自动调整列宽 of the account grid fits both grids.
  if (OnReportCommand(command, {CmdTextAndColors, CmdAutoFit, CmdExportRecords}, kSettingsStartItem,
                      [this] { AutoFitColumns(); },
                      [&] {
                        ReportPaneExport::ExportRecords(m_accountGrid, GetAccountTable(), ExportRules(false, true),
                                                        picker, prompt);
                      }))
    return;
  OnReportCommand(
      command, {CmdBatchTextAndColors, CmdBatchAutoFit, CmdBatchExportRecords}, kSettingsStartItem,
      [this] { GetBatchLayout().AutoFitColumns(false); },
      [&] { ReportPaneExport::ExportRecords(m_batchGrid, GetBatchTable(), ExportRules(false, false), picker, prompt); });
}

CsvExportRules CRealAccountView::ExportRules(bool allColumns, bool accountGrid) const {
  CsvExportRules rules;
  rules.lineEnd = CsvExportRules::EndAlways;
  rules.allColumns = allColumns;
  rules.replaceSlash = true;
  rules.excludedCaptions = {"置顶"};
  if (m_ctx.publicData != nullptr && m_ctx.publicData->IsGroupPlatform())
    for (const char* caption : {"最大回撤", "最大回撤(相对昨日)"}) rules.excludedCaptions.push_back(caption);
  if (accountGrid) {
    rules.imageCaption = "状态";
    rules.imageIcon = 3;
    rules.imageText = "允许开仓";
    rules.otherwiseText = "不允许开仓";
  }
  return rules;
}

std::string CRealAccountView::ExportAllPath(const std::string& folder) {
  return ExportFileName::TimedPath(folder, "资金账户 ", "%Y-%m-%d %H-%M-%S", ExportFileName::LocalNow());
}

void CRealAccountView::ExportAll(const std::string& folder) {
  ReportPaneExport::LogExportBegin(m_ctx.log, "reaacc");
  const std::string text = ReportCsvExport::BuildText(m_accountGrid, GetAccountTable(), ExportRules(true, true));
  const std::string path = ExportAllPath(folder);
  if (m_ctx.frame != nullptr) {
    // A file that cannot be written is listed; the mark is set all the same.
    ReportPaneExport::WriteExportAllFile(path, text, m_ctx.frame->GetExportTracker(),
                                         ReportPaneExport::NoticeProgressLine, nullptr);
    m_ctx.frame->SetExported(ExportAllTracker::RealAccount);
  } else {
    ReportCsvExport::WriteFile(path, text);
  }
  if (m_ctx.log != nullptr) m_ctx.log->Trace(3, "[UI] ALLEXP end   reaacc");
}
