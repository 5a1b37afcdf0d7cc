/*
 * Models two linked drop lists: the store's fund accounts, and the operation accounts whose group
 * the current fund account links to. m_pRealAccount ties them together: it filters the operation
 * list, and picking another fund account sets it and refills that list. A selected entry is turned
 * back into its account by comparing the shown text with accountId. The preset must be set before
 * OnInitDialog, since both fills read it.
 */
#include "CAccountPairSelectDlg.h"

#include <memory>

#include "KelvoPrompt.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"

CAccountPairSelectDlg::CAccountPairSelectDlg(const Services& services, KelvoPrompt& prompt)
    : m_services(services), m_prompt(prompt) {}

void CAccountPairSelectDlg::OnInitDialog() {
  FillOperationAccounts();
  FillFundAccounts();
  Changed();
}

void CAccountPairSelectDlg::FillOperationAccounts() {
  m_operationAccounts.clear();
  // Without a fund account the list and its selection stay as they were, so OnSelChangeRealAccount
  // empties both before it calls here.
  if (m_pRealAccount == nullptr) return;
  if (m_services.operationAccounts != nullptr) {
    const auto& links = m_pRealAccount->GetGroupLinks();
    for (const auto& entry : m_services.operationAccounts->GetAccounts()) {
      VirtualAccount* account = entry.second.get();
      // Once for every link that names the account's group.
      for (const auto& link : links)
        if (link != nullptr && link->groupId == account->groupId) m_operationAccounts.push_back(account);
    }
  }
  m_operationList.ResetContent();
  for (size_t i = 0; i < m_operationAccounts.size(); ++i)
    m_operationList.InsertString(static_cast<int>(i), m_operationAccounts[i]->accountId.c_str());
  m_nOperationSel = m_operationList.GetCount() > 0 ? 0 : -1;
}

void CAccountPairSelectDlg::FillFundAccounts() {
  m_fundAccounts.clear();
  m_fundList.ResetContent();
  // Index 0 stands when there is no preset or the store does not hold it. With ids A, B, C and
  // preset B it becomes 1.
  m_nPresetIndex = 0;
  bool found = false;
  if (m_services.fundAccounts != nullptr) {
    for (const auto& entry : m_services.fundAccounts->GetAccounts()) {
      RealAccount* account = entry.second.get();
      const int index = static_cast<int>(m_fundAccounts.size());
      m_fundAccounts.push_back(account);
      m_fundList.InsertString(index, account->accountId.c_str());
      if (!found && m_pRealAccount != nullptr && account->accountId == m_pRealAccount->accountId) {
        m_nPresetIndex = index;
        found = true;
      }
    }
  }
  m_bFundBoxEnabled = m_bFundChoice;
  // When the choice is allowed the selection is not touched here, so the box opens without an
  // entry unless m_nFundSel was set before.
  if (!m_bFundChoice) m_nFundSel = m_fundList.GetCount() > 0 ? m_nPresetIndex : -1;
}

void CAccountPairSelectDlg::OnSelChangeRealAccount() {
  const std::string text = GetFundText();
  for (RealAccount* account : m_fundAccounts) {
    if (text == account->accountId.c_str()) {
      m_pRealAccount = account;
      break;
    }
  }
  m_operationList.ResetContent();
  m_nOperationSel = -1;
  FillOperationAccounts();
  Changed();
}

bool CAccountPairSelectDlg::OnOK() {
  // A preset alone is enough to pass; the refusal needs both no preset and no selected entry.
  if (m_pRealAccount == nullptr && GetFundText().empty()) {
    Show(kNoFundText);
    return false;
  }
  const std::string operationText = GetOperationText();
  if (operationText.empty()) {
    Show(kNoOperationText);
    return false;
  }
  // Last check that can refuse. The two chosen accounts are stored after it, so a refused OK
  // leaves them as they were.
  if (!AcceptOtherChoices()) return false;
  const std::string fundText = GetFundText();
  for (RealAccount* account : m_fundAccounts) {
    if (fundText == account->accountId.c_str()) {
      m_pRealAccount = account;
      break;
    }
  }
  // An account listed for two links is the same account: the last match is as good as the first.
  for (VirtualAccount* account : m_operationAccounts)
    if (operationText == account->accountId.c_str()) m_pVirtualAccount = account;
  return true;
}

void CAccountPairSelectDlg::Show(const char* text) { m_prompt.Information(text, ""); }

void CAccountPairSelectDlg::Changed() {
  if (m_changed) m_changed();
}
