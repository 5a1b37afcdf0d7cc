#pragma once
// What the two pickers of one fund account and one of its operation accounts
// share: box 1075 lists every fund account of the store (disabled, showing
// the preset, unless the fund choice is allowed), box 1074 the operation
// accounts of the fund account's groups, in store order and once for each
// of the fund account's group links that names the account's group. OK
// refuses a missing fund account or operation account and otherwise hands
// back both; Cancel keeps what was chosen before.
//
// No Qt: the widget shows the boxes and reports the user's choices.
// The accounts stay owned by their stores. User-interface thread.
#include <functional>
#include <string>
#include <vector>

#include "SortedComboList.h"

class KelvoPrompt;
class RealAccount;
class RealAccountManager;
class VirtualAccount;
class VirtualAccountManager;

class CAccountPairSelectDlg {
 public:
  static constexpr int kIdOk = 1;
  static constexpr int kIdCancel = 2;
  static constexpr int kOkButton = 1168;
  static constexpr int kCancelButton = 1167;
  static constexpr int kOperationBox = 1074;
  static constexpr int kFundBox = 1075;
  static constexpr const char* kOkCaption = "确定 ";
  static constexpr const char* kCancelCaption = "取消 ";
  static constexpr const char* kFundLabel = "选择资金账户:";
  static constexpr const char* kOperationLabel = "选择操作账户:";
  static constexpr const char* kNoFundText = "请选择资金账户!";
  static constexpr const char* kNoOperationText = "请选择操作账户!";

  // All borrowed; a missing store lists nothing.
  struct Services {
    VirtualAccountManager* operationAccounts = nullptr;
    RealAccountManager* fundAccounts = nullptr;
  };

  CAccountPairSelectDlg(const Services& services, KelvoPrompt& prompt);
  virtual ~CAccountPairSelectDlg() = default;
  CAccountPairSelectDlg(const CAccountPairSelectDlg&) = delete;
  CAccountPairSelectDlg& operator=(const CAccountPairSelectDlg&) = delete;

  // Before the run.
  void SetRealAccount(RealAccount* account) { m_pRealAccount = account; }
  // The preset or chosen fund account, or null.
  RealAccount* GetRealAccount() const { return m_pRealAccount; }
  // The chosen operation account: null until OK, or when none was found.
  VirtualAccount* GetVirtualAccount() const { return m_pVirtualAccount; }

  virtual void OnInitDialog();
  // CBN_SELCHANGE of box 1075, after the widget set m_nFundSel.
  void OnSelChangeRealAccount();
  // 1168; true ends the run with kIdOk, false showed a refusal and stays.
  bool OnOK();

  // ---- the boxes as the widget shows and sets them ----
  SortedComboList m_operationList;  // 1074, a drop list in list order
  int m_nOperationSel = -1;
  SortedComboList m_fundList;  // 1075, a drop list in store order
  int m_nFundSel = -1;
  bool IsFundBoxEnabled() const { return m_bFundBoxEnabled; }
  // The drop lists' texts: the selected entry, "" with none.
  std::string GetOperationText() const { return m_operationList.GetText(m_nOperationSel); }
  std::string GetFundText() const { return m_fundList.GetText(m_nFundSel); }
  const std::vector<VirtualAccount*>& GetOfferedAccounts() const { return m_operationAccounts; }
  const std::vector<RealAccount*>& GetFundAccounts() const { return m_fundAccounts; }
  // Called after the model changed a box (null: nobody listens).
  void SetChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

 protected:
  // Whether the fund account may be chosen in box 1075.
  void SetFundChoice(bool allowed) { m_bFundChoice = allowed; }
  // Between the account checks and taking the choices: false refuses (after telling the user).
  virtual bool AcceptOtherChoices() { return true; }
  void FillOperationAccounts();
  void FillFundAccounts();
  void Show(const char* text);
  void Changed();

  Services m_services;
  KelvoPrompt& m_prompt;
  std::vector<VirtualAccount*> m_operationAccounts;
  std::vector<RealAccount*> m_fundAccounts;
  int m_nPresetIndex = 0;
  bool m_bFundChoice = false;
  bool m_bFundBoxEnabled = true;
  VirtualAccount* m_pVirtualAccount = nullptr;
  RealAccount* m_pRealAccount = nullptr;
  std::function<void()> m_changed;
};
