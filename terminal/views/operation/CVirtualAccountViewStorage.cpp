// The operation-account pane's stored settings of its accounts: the pinned
// rows (at close), the remarks and the stop-profit lines (at each edit), and
// the two dialogs that edit the latter.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CRemarkEditDlg.h"
#include "CStopProfitDlg.h"
#include "CVirtualAccountView.h"
#include "ConfigDB.h"
#include "ConfigTransaction.h"
#include "KelvoPrompt.h"
#include "Kelvo_Log.h"
#include "LayoutWriter.h"
#include "RemarkEditBuffer.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"

using namespace AccountGridColumns;

namespace {

// Key of this pane's rows in AccountSort. Both the delete and the inserts of SaveAccountSort bind
// it, so rows stored under another panelid are left alone.
constexpr int kPanelId = 5;
// The dialog's result of OK.
constexpr int kIdOk = 1;

}  // namespace

// Replaces the panel's stored rows as a whole: the old ones are deleted first, so an account that
// is no longer pinned simply gets no new row.
bool CVirtualAccountView::SaveAccountSort(LayoutWriter& writer) {
  // Taken before the first statement, so that failures the writer had already counted do not make
  // this save report false.
  const int failures = writer.GetFailureCount();
  writer.Begin();
  writer.Execute("delete from AccountSort where panelid = ?;", {KelvoDBParam::MakeInt(kPanelId)});
  ReportTable* table = m_accountPane.GetTable();
  for (int i = 0; i < table->GetRowCount(); ++i) {
    const auto* account = static_cast<const VirtualAccount*>(table->GetRow(i)->GetBookmark());
    // Rows without an account are passed over. The stored number is the row's index among all
    // rows, not a count of pinned ones: pins at rows 0 and 3 are stored as 0 and 3.
    if (account == nullptr || account->pinned == 0) continue;
    writer.Execute("insert into AccountSort(panelid,accountid,number) values(?,?,?);",
                   {KelvoDBParam::MakeInt(kPanelId), KelvoDBParam::MakeText(account->accountId.c_str()),
                    KelvoDBParam::MakeInt(i)});
  }
  // Commit stands first so that it is called even after a failed statement; the unchanged count is
  // the second condition of success.
  return writer.Commit() && writer.GetFailureCount() == failures;
}

// Replaces one account's row by a delete and an insert inside one transaction, for SaveRemark and
// SaveStopProfit. A step runs only while rc is 0, and failed is set together with rc, so the log
// names the step that gave the code. Without a database it returns false with neither log nor
// message.
bool CVirtualAccountView::SaveAccountRow(const char* what, const char* deleteSql, const char* insertSql,
                                         const std::vector<KelvoDBParam>& insertParams, const char* accountId) {
  if (m_ctx.db == nullptr) return false;
  ConfigTransaction transaction(m_ctx.db);
  int rc = transaction.GetBeginResult();
  const char* failed = ConfigTransaction::kBegin;
  if (rc == 0) {
    rc = m_ctx.db->ExecuteBound(deleteSql, {KelvoDBParam::MakeText(accountId)});
    failed = deleteSql;
  }
  if (rc == 0) {
    // The parameters must match the placeholders of insertSql in number and order: two for a
    // remark, three for a stop-profit line, whose ID is a literal NULL.
    rc = m_ctx.db->ExecuteBound(insertSql, insertParams.data(), static_cast<int>(insertParams.size()));
    failed = insertSql;
  }
  if (rc == 0) {
    rc = transaction.Commit();
    failed = ConfigTransaction::kCommit;
  }
  if (rc == 0) return true;
  // The old row stays: the level goes back with the transaction.
  transaction.Rollback();
  if (m_ctx.log != nullptr) m_ctx.log->Trace(1, "<Error> Save %s of %s fail(%d): %s", what, accountId, rc, failed);
  ShowBox(kSaveFailedText);
  return false;
}

// An empty remark is saved like any other: the account then has a row with empty text, not a
// missing row.
bool CVirtualAccountView::SaveRemark(VirtualAccount* account) {
  if (account == nullptr) return false;
  return SaveAccountRow("remark", "delete from VirtualAccountremark where accountid = ?;",
                        "insert into VirtualAccountremark(accountid,remark) values(?,?);",
                        {KelvoDBParam::MakeText(account->accountId.c_str()),
                         KelvoDBParam::MakeText(account->remark.c_str())},
                        account->accountId.c_str());
}

bool CVirtualAccountView::SaveStopProfit(VirtualAccount* account) {
  if (account == nullptr) return false;
  // The line as six decimals give it.
  char line[64];
  // Printed and read back by strtod, 3.14159265 is stored as 3.141593; the account in memory keeps
  // its own digits.
  std::snprintf(line, sizeof line, "%.6f", account->stopProfitLine);
  return SaveAccountRow("stop profit", "delete from AccountStopProfit where accountid = ?;",
                        "insert into AccountStopProfit(ID,accountid,value,IsAuto) values(NULL,?,?,?);",
                        {KelvoDBParam::MakeText(account->accountId.c_str()),
                         KelvoDBParam::MakeDouble(std::strtod(line, nullptr)),
                         KelvoDBParam::MakeInt(account->stopProfitAuto != 0 ? 1 : 0)},
                        account->accountId.c_str());
}

// The right is checked before the account, so a user without it gets the message even with no
// account focused. The other missing conditions end the call silently.
void CVirtualAccountView::OnStopProfitSetting() {
  if (!m_ctx.forceCloseRight) return ShowBox(kStopProfitNoRightText);
  VirtualAccount* account = GetFocusedAccount();
  if (account == nullptr || !m_ctx.runStopProfitDlg || m_pPrompt == nullptr) return;
  CStopProfitDlg dialog(*m_pPrompt);
  dialog.SetAccountId(account->accountId.c_str());
  dialog.SetLine(account->stopProfitLine);
  dialog.SetAutomatic(account->stopProfitAuto != 0);
  if (m_ctx.runStopProfitDlg(dialog) != kIdOk) return;
  // SaveStopProfit reads both values from the account, so they must be set before the call. Until
  // OK is returned only the dialog's copies change.
  account->stopProfitLine = dialog.GetLine();
  account->stopProfitAuto = dialog.IsAutomatic() ? 1 : 0;
  SaveStopProfit(account);
}

// Only starts the edit; OnRemarkEdited receives the text and saves it. What links the two is the
// account's id, not a pointer, so the account is looked up afresh when the text arrives.
void CVirtualAccountView::OnEditRemark() {
  VirtualAccount* account = GetFocusedAccount();
  if (account == nullptr) return;
  // Must be set before the dialog runs, because OnRemarkEdited gives up when the id is empty.
  m_strRemarkAccount = account->accountId.c_str();
  if (m_pPrompt == nullptr) return;
  CRemarkEditDlg::RunForAccount(m_ctx.runRemarkEditDlg, m_ctx.frame, *m_pPrompt, CRemarkEditDlg::kVirtualMode,
                                account->remark.c_str());
}

void CVirtualAccountView::OnRemarkEdited(std::unique_ptr<RemarkEditBuffer> buffer) {
  if (buffer == nullptr || m_strRemarkAccount.empty()) return;
  VirtualAccount* account = m_ctx.accounts->GetVirtualAccount(m_strRemarkAccount.c_str());
  if (account == nullptr) return;
  // Ends the text inside the array whatever the sender wrote: a text filling all kSize bytes loses
  // its last byte instead of being read past the end.
  buffer->text[RemarkEditBuffer::kSize - 1] = '\0';
  account->remark = buffer->text;
  auto* row = static_cast<ReportRow*>(account->viewRow);
  if (row == nullptr) return;
  if (ReportCell* cell = CellOf(row, Remark)) cell->SetText(buffer->text);
  SaveRemark(account);
  m_wndAccountGrid.RedrawControl();
}
