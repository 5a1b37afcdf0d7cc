// The context menus' report items of both grids, the export of one grid and
// the pane's share of the export of all panes.
#include <algorithm>

#include "CRealAccountView.h"
#include "CommonHelpers.h"
#include "ExportAllTracker.h"
#include "ExportFileName.h"
#include "Kelvo_Log.h"
#include "MainFrameServices.h"
#include "PublicData.h"
#include "ReportPaneExport.h"

// The items that need an account under the mouse, remark editing and position sync, pass onDataRow
// as their fourth value; the others leave it at its default, so the menu opens on the empty area
// too. The list is built anew on each call, so the cut made for the group platform lasts for one
// menu only.
PaneMenuItems CRealAccountView::OnContextMenu(bool onDataRow) {
  LogUi("RealVew R Clk");
  PaneMenuItems items = {
      {CmdBatchSettings, "批量监控设置", 0},
      {CmdEditRemark, "备注编辑", 0, onDataRow},
      {CmdNearDelivery, "近交割月非交割单位整数倍持仓查询", 0},
      {CmdPosSync, "合约持仓同步", 0, onDataRow},
      {0, "", 0},
      {CmdTextAndColors, "文字与颜色", 186},
      {CmdAutoFit, "自动调整列宽", 185},
      {CmdExportRecords, "导出记录", 187},
  };
  // The group platform keeps only the report items.
  if (m_ctx.publicData != nullptr && m_ctx.publicData->IsGroupPlatform()) {
    // Finds the first item with command 0, the separator, and erases up to and including it: five
    // of the eight items go and the three report items stay. The "+ 1" relies on the list holding
    // a separator, so keep one ahead of the report items when editing the list.
    const auto separator = std::find_if(items.begin(), items.end(), [](const PaneMenuItem& i) { return i.command == 0; });
    items.erase(items.begin(), separator + 1);
  }
  return items;
}

PaneMenuItems CRealAccountView::OnBatchContextMenu(bool onDataRow) {
  // The total row and the empty area get no menu.
  if (!onDataRow) return {};
  LogUi("RealBatVew R Clk");
  PaneMenuItems items = {
      {CmdBatchMenuSettings, "批量监控设置", 0},
      {CmdExpand, "展开", 0, !m_bGroupPageMode},
      {CmdExpandAll, "展开所有", 0, !m_bGroupPageMode},
      {0, "", 0},
      {CmdBatchAutoFit, "自动调整列宽", 185},
      {CmdBatchTextAndColors, "文字与颜色", 186},
      {CmdBatchExportRecords, "导出记录", 187},
  };
  // Indexes 1 and 2 are the places of CmdExpand and CmdExpandAll in the list above; an item
  // inserted before them shifts both. In group page mode neither gets a tick.
  items[1].checked = !m_bGroupPageMode && IsExpandChecked();
  items[2].checked = !m_bGroupPageMode && IsExpandAllChecked();
  return items;
}

PaneMenuItems CRealAccountView::ContextMenu(const PaneMenuTarget& target) {
  if (target.gridId == kBatchGridId) return OnBatchContextMenu(target.place == PaneMenuTarget::DataRow);
  return OnContextMenu(target.place == PaneMenuTarget::DataRow);
}

// Tabs are matched by id range before the switch, so an id between kFirstTab and kLastTab never
// reaches a case below. What the switch does not know is offered to the account grid's report
// commands first, then to those of the batch grid; each grid has its own three ids for this.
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
    case CmdEditRemark:
      return OnEditRemark();
    case CmdPosSync:
      return OnPosSync(prompt);
    case CmdNearDelivery:
      if (m_ctx.frame != nullptr) m_ctx.frame->OpenNearDeliveryDialog(true);
      return;
    case CmdBatchSettings:
    case CmdBatchMenuSettings:
      // The dialog calls ReloadBatchGroups on this pane after it saved the groups.
      return RunBatchGroupSettingsDialog();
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
  // Reached only when the account grid did not take the command. Nothing follows, so the result is
  // not looked at.
  OnReportCommand(
      command, {CmdBatchTextAndColors, CmdBatchAutoFit, CmdBatchExportRecords}, kSettingsStartItem,
      [this] { GetBatchLayout().AutoFitColumns(false); },
      [&] { ReportPaneExport::ExportRecords(m_batchGrid, GetBatchTable(), ExportRules(false, false), picker, prompt); });
}

// One set of rules serves the menu exports and the export of all panes, which differ only in the
// two flags. Columns are left out by caption, so the texts here must match the captions used in
// the grids.
CsvExportRules CRealAccountView::ExportRules(bool allColumns, bool accountGrid) const {
  CsvExportRules rules;
  rules.lineEnd = CsvExportRules::EndAlways;
  rules.allColumns = allColumns;
  rules.replaceSlash = true;
  rules.excludedCaptions = {"置顶"};
  if (m_ctx.publicData != nullptr && m_ctx.publicData->IsGroupPlatform())
    for (const char* caption : {"最大回撤", "最大回撤(相对昨日)"}) rules.excludedCaptions.push_back(caption);
  // Only the account grid has its status image put into words: icon 3 becomes 允许开仓 and anything
  // else 不允许开仓.
  if (accountGrid) {
    rules.imageCaption = "状态";
    rules.imageIcon = 3;
    rules.imageText = "允许开仓";
    rules.otherwiseText = "不允许开仓";
  }
  return rules;
}

// The stamp goes down to the second, so 14:07:09 appears as 14-07-09; Windows file names cannot
// hold colons.
std::string CRealAccountView::ExportAllPath(const std::string& folder) {
  return ExportFileName::TimedPath(folder, "资金账户 ", "%Y-%m-%d %H-%M-%S", ExportFileName::LocalNow());
}

// Writes the account grid alone, with allColumns set, and asks the user nothing. Without a frame
// there is no tracker to report to, and the file is written directly.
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
