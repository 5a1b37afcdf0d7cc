// The main frame's export of all panes: the folder, the views' exports in a
// fixed order, the progress window and its end.
#include "CMainFrame.h"
#include "DockedView.h"
#include "KelvoFilePicker.h"
#include "PublicData.h"

void CMainFrame::OnExportAll() {
  std::string folder;
  if (m_ctx.picker == nullptr || !m_ctx.picker->PickFolder("请选择需要保存的目录：", folder) || folder.empty()) return;
  if (m_nViewsReady < kViewsForReady || m_ctx.virtualAccounts == nullptr) return;
  if (m_pWindow != nullptr) m_pWindow->DestroyExportProgress();
  m_export.Start(folder);
  if (m_pWindow != nullptr) m_pWindow->ShowExportProgress();
  auto exportView = [this, &folder](int paneId) {
    if (DockedView* view = GetView(paneId)) view->ExportAll(folder);
  };
  for (int id : {1, 2, 16}) exportView(id);
  if (m_ctx.publicData != nullptr && m_ctx.publicData->IsGroupPlatform()) {
    // Their views are closed on a group platform.
    for (int mark : {ExportAllTracker::Check, ExportAllTracker::RiskPlan, ExportAllTracker::RealPosFloatMonitor,
                     ExportAllTracker::RealTradeMonitor})
      SetExported(mark);
  } else {
    for (int id : {14, 15, 22, 23}) exportView(id);
  }
  for (int id : {11, 12, 13, 5, 7, 4, 10, 8, 6, 9, 25}) exportView(id);
}

void CMainFrame::SetExported(int mark) { m_export.SetExported(mark); }

void CMainFrame::AppendExportMessage(const char* text) {
  if (text != nullptr) m_export.AppendExportMessage(text);
}

void CMainFrame::EndExportAll() {
  if (m_pWindow != nullptr) m_pWindow->DestroyExportProgress();
}
