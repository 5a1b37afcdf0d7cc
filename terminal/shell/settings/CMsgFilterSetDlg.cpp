/*
 * Edits the keyword list in memory and writes it out as a whole. LoadKeywords fills the list and
 * records whether the read worked; AddKeyword and RemoveKeyword change only the list. SaveKeywords
 * replaces the stored rows, and Apply calls it before telling the message view to load them again.
 */
#include "CMsgFilterSetDlg.h"

#include <algorithm>

#include "ConfigDB.h"
#include "ConfigTransaction.h"
#include "KelvoPrompt.h"
#include "KelvoRecordSet.h"
#include "Kelvo_Log.h"
#include "MessageViewSettings.h"
#include "SettingsHost.h"
#include "SettingsStore.h"

CMsgFilterSetDlg::CMsgFilterSetDlg(SettingsHost& host) : m_host(host) {}

void CMsgFilterSetDlg::LoadKeywords() {
  m_keywords.clear();
  KelvoRecordSet* rows = nullptr;
  // A zero result with no record set counts as a failure too. The flag outlives this call and
  // blocks SaveKeywords until a later load succeeds.
  m_bReadFailed = m_host.GetConfigDB()->Query("select riskID,message from riskmessage", &rows) != 0 || rows == nullptr;
  if (m_bReadFailed) {
    if (rows != nullptr) rows->Release();
    m_host.GetLog()->Trace(1, "<Error>Read Riskconfig fail");
    return;
  }
  for (; !rows->IsEOF(); rows->Next()) {
    const char* message = rows->GetText(1);
    m_keywords.push_back(message != nullptr ? message : "");
  }
  rows->Release();
}

bool CMsgFilterSetDlg::AddKeyword(const std::string& text) {
  if (text.empty() || text == " ") return false;
  // Compares the exact text, so keywords differing in case or in a trailing blank count as
  // different.
  if (std::find(m_keywords.begin(), m_keywords.end(), text) != m_keywords.end()) {
    m_host.GetPrompt()->Information("该关键词已存在!", "");
    return false;
  }
  m_keywords.push_back(text);
  return true;
}

void CMsgFilterSetDlg::RemoveKeyword(size_t row) {
  if (row < m_keywords.size()) m_keywords.erase(m_keywords.begin() + static_cast<std::ptrdiff_t>(row));
}

bool CMsgFilterSetDlg::SaveKeywords() {
  // A list that could not be read is not the stored one: storing it would
  // empty the table.
  if (m_bReadFailed) return false;
  ConfigDB* db = m_host.GetConfigDB();
  ConfigTransaction transaction(db);
  // Each return between here and Commit leaves the delete and inserts uncommitted.
  if (transaction.GetBeginResult() != 0) return false;
  if (db->Execute("delete from riskmessage") != 0) {
    m_host.GetLog()->Trace(1, "<Error>Delete riskmessage fail");
    return false;
  }
  for (size_t i = 0; i < m_keywords.size(); ++i) {
    const std::string& keyword = m_keywords[i];
    // riskID is the position in the list, renumbered from 0 at each save: with three keywords
    // stored, removing the second moves the third from 2 to 1.
    if (db->ExecuteBound("insert into riskmessage(riskID,message) values(?,?)",
                         {KelvoDBParam::MakeInt(static_cast<int32_t>(i)),
                          KelvoDBParam::MakeText(keyword.c_str(), static_cast<int32_t>(keyword.size()))}) != 0) {
      m_host.GetLog()->Trace(1, "<Error>Insert riskmessage fail");
      return false;
    }
  }
  return transaction.Commit() == 0;
}

bool CMsgFilterSetDlg::Apply() {
  const bool stored = SaveKeywords();
  // Done after a failed save as well; the view then reads whatever the table holds. The keywords
  // are loaded before the messages are reset.
  if (MessageViewSettings* messages = m_host.GetMessageView()) {
    messages->LoadKeyWords();
    messages->ResetMsg();
  }
  m_host.GetPrompt()->Information(stored ? " 设置完成" : kSaveFailedText, "");
  return stored;
}
