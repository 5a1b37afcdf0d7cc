// The main frame's commands.
#include "CMainFrame.h"
#include "CommonHelpers.h"
#include "ConfigObject.h"
#include "DockedView.h"
#include "LoginSharedFields.h"

// Holds the table of the frame's commands and carries them out. OnCommand looks the number up in
// the table first, logs the entry's line and then switches to the pane, dialog or check behind it.
// A new command therefore needs both a table entry and a case, since a case alone is never
// reached. The table is built on the first call and shared afterwards.
const std::vector<CMainFrame::Command>& CMainFrame::Commands() {
  static const std::vector<Command> commands = {
      {32869, "导出全部数据", "MainFrm Export All"},
      {32833, "全部自动调整列宽", "MainFrm AutoSize All"},
      {32890, "刷新日志等级", "MainFrm Change Log Level"},
      {32848, "修改密码", "MainFrm Change password"},
      {32891, "锁定", "MainFrm Lock"},
      {32772, "配置", "MainFrm Open Config"},
      {32777, "保存界面布局", "MainFrm SaveStyle"},
      {32845, "检查持仓", "MainFrm Check Position"},
      {32846, "检查资金", "MainFrm Check Money"},
      {32798, "第三方报单", "MainFrm Open 3rdinsert for vir"},
      {32856, "批量第三方报单", "MainFrm Vir 3rd All order"},
      {32894, "风险试算", "MainFrm Try Risk"},
      {32782, "", "MainFrm Open realaccount View"},
      {32783, "", "MainFrm Open VirAccount View"},
      {32784, "", "MainFrm Open Ris View"},
      {32785, "", "MainFrm Open AccountInfo View"},
      {32796, "", "MainFrm Open OrderInfo View"},
  };
  return commands;
}

// The two third-party order commands need login fields whose order right is the character '0';
// with no login fields they are disabled. Any other number counts as enabled, even one outside the
// table.
bool CMainFrame::IsCommandEnabled(int command) const {
  if (command == 32798 || command == 32856) return m_ctx.login != nullptr && m_ctx.login->m_chOrderRight == '0';
  return true;
}

bool CMainFrame::OnCommand(int command) {
  const Command* found = nullptr;
  for (const Command& entry : Commands())
    if (entry.id == command) found = &entry;
  // The table alone decides the return value: 32777 is found, logged and answered with true
  // although the switch does nothing for it.
  if (found == nullptr) return false;
  // The lock writes its own line, also when its timer runs it.
  if (command != kCommandLock) LogUi(found->logText);
  switch (command) {
    case 32772:
      OpenSettings(0);
      break;
    case 32848:
      if (m_neighbours.runChangePasswordDlg) m_neighbours.runChangePasswordDlg();
      break;
    case 32890:
      if (m_ctx.config != nullptr) m_ctx.config->RefreshLogLevel();
      break;
    case 32891:
      OnLock();
      break;
    // Pane ids do not follow the command numbers: 32782 opens pane 2 and 32783 pane 1.
    case 32782: ShowPane(2, true); break;
    case 32783: ShowPane(1, true); break;
    case 32784: ShowPane(3, true); break;
    case 32785: ShowPane(4, true); break;
    case 32796: ShowPane(5, true); break;
    case 32833:
      // A pane with no view at the moment is skipped.
      for (int id : {1, 2, 3, 4, 8, 6, 16, 7, 5, 9, 10, 13, 14})
        if (DockedView* view = GetView(id)) view->AutoFitColumns();
      break;
    case 32798:
      OnProxyOrder();
      break;
    case 32894:
      OnTryRisk();
      break;
    case 32869:
      OnExportAll();
      break;
    case 32845:
      // Only sends the request; the result shows when the snapshot message arrives.
      OnCheckPosition();
      break;
    case 32846:
      OnCheckMoney();
      break;
    case 32856:
      if (DockedView* view = GetView(1)) view->OnBatchThirdOrder();
      break;
    default:
      // The window runs the style dialog (32777); the rest follow with
      // their subjects.
      break;
  }
  return true;
}
