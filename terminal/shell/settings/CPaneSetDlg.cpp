/*
 * Loads the panes with their visibility flags, lets the page change the flags in memory, and on
 * Apply writes them to the table and carries them out on the frame. m_rows links the steps: a pane
 * skipped while loading is neither updated nor shown or closed later.
 */
#include "CPaneSetDlg.h"

#include "ConfigDB.h"
#include "ConfigTransaction.h"
#include "DockedView.h"
#include "FramePanes.h"
#include "KelvoPrompt.h"
#include "KelvoRecordSet.h"
#include "Kelvo_Log.h"
#include "PublicData.h"
#include "SettingsHost.h"
#include "SettingsStore.h"

namespace {
// These panes are left out of the list when the platform is a group platform.
bool ClosedOnGroupPlatform(int paneId) {
  return paneId == 14 || paneId == 15 || paneId == 21 || paneId == 22 || paneId == 23;
}
}  // namespace

CPaneSetDlg::CPaneSetDlg(SettingsHost& host) : m_host(host) {}

void CPaneSetDlg::LoadPanes() {
  m_rows.clear();
  KelvoRecordSet* rows = nullptr;
  if (m_host.GetConfigDB()->Query("select paneid,name,isvisible from panes;", &rows) != 0 || rows == nullptr) {
    if (rows != nullptr) rows->Release();
    m_host.GetLog()->Trace(1, "<Error> Read All lists Fail");
    return;
  }
  const bool group = m_host.GetPublicData()->IsGroupPlatform();
  for (; !rows->IsEOF(); rows->Next()) {
    const int paneId = rows->GetInt(0);
    // The risk trial and its positions keep their own visibility.
    if (paneId == 19 || paneId == 20) continue;
    if (group && ClosedOnGroupPlatform(paneId)) continue;
    const char* name = rows->GetText(1);
    std::string shown = name != nullptr ? name : "";
    // Changes the caption on the page only; Apply updates isvisible by paneid and never writes the
    // name back.
    if (group && shown == "产品") shown = "资金账户分组";
    // A stored value other than 1 loads as unticked, and Apply then writes it as 0.
    m_rows.push_back({paneId, shown, rows->GetInt(2) == 1});
  }
  rows->Release();
}

void CPaneSetDlg::SetVisible(size_t row, bool visible) {
  if (row < m_rows.size()) m_rows[row].visible = visible;
}

bool CPaneSetDlg::Apply() {
  ConfigDB* db = m_host.GetConfigDB();
  bool stored;
  {
    ConfigTransaction transaction(db);
    stored = transaction.GetBeginResult() == 0;
    for (const Row& row : m_rows) {
      // Stops at the first failure, including a failed begin, so no update runs outside a
      // transaction and the rollback below covers them all.
      if (!stored) break;
      if (db->ExecuteBound("update panes set isvisible=? where paneid=?;",
                           {KelvoDBParam::MakeInt(row.visible ? 1 : 0), KelvoDBParam::MakeInt(row.paneId)}) != 0) {
        m_host.GetLog()->Trace(1, "<Error> Update panes fail");
        stored = false;
      }
    }
    if (stored)
      stored = transaction.Commit() == 0;
    else
      transaction.Rollback();
  }
  FramePanes* panes = m_host.GetFramePanes();
  for (const Row& row : m_rows) {
    if (row.visible)
      panes->ShowPane(row.paneId, false);
    else
      panes->ClosePane(row.paneId);
  }
  for (const int monitor : {22, 23, 25})
    if (DockedView* view = m_host.GetDockedView(monitor)) view->ReloadData();
  m_host.GetPrompt()->Information(stored ? "完成" : kSaveFailedText, "");
  return stored;
}
