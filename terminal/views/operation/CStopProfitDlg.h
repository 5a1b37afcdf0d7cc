#pragma once
// The stop-profit dialog "止盈设置" (template 261) of one operation account:
// the line of dynamic equity above which the account is closed by hand
// (手动平仓) or by the terminal (自动平仓). The caller sets the account id,
// the line and the mode, runs it, and on OK takes the line and the mode
// back. User-interface thread.
#include <string>

class KelvoPrompt;

class CStopProfitDlg {
 public:
  static constexpr int kDialogId = 261;
  static constexpr int kLineEdit = 1076;
  static constexpr int kManualRadio = 1198;
  static constexpr int kAutoRadio = 1199;
  static constexpr int kOkButton = 1;
  static constexpr int kCancelButton = 8;
  static constexpr int kBackColor = 0xF1F1F1;
  static constexpr const char* kOkCaption = "确定 ";
  static constexpr const char* kCancelCaption = "取消 ";
  static constexpr const char* kLineLabel = "止盈线:";
  static constexpr const char* kModeLabel = "触发止盈线平仓方式";
  static constexpr const char* kManualText = "手动平仓";
  static constexpr const char* kAutoText = "自动平仓";
  static constexpr const char* kZeroLineText = "止盈线不能设置为0,请重新设置";

  // The prompt shows the refusal of a zero line (borrowed).
  explicit CStopProfitDlg(KelvoPrompt& prompt) : m_prompt(prompt) {}
  CStopProfitDlg(const CStopProfitDlg&) = delete;
  CStopProfitDlg& operator=(const CStopProfitDlg&) = delete;

  // Before OnInitDialog.
  void SetAccountId(const std::string& accountId) { m_strAccountId = accountId; }
  void SetLine(double line) { m_dLine = line; }
  void SetAutomatic(bool automatic) { m_bAutomatic = automatic; }

  // The radios from the mode; the edit shows the line without decimals, or nothing without a line.
  void OnInitDialog();
  // False (the dialog stays open) when the edit holds a zero line.
  bool OnOK();

  // "<account>-止盈设置".
  std::string GetTitle() const { return m_strAccountId + "-止盈设置"; }
  // Edit 1076 (digits only, as typed) and radio 1199.
  const std::string& GetEditText() const { return m_strEdit; }
  void SetEditText(const std::string& text) { m_strEdit = text; }
  bool IsAutoChecked() const { return m_bAutoChecked; }
  void SetAutoChecked(bool checked) { m_bAutoChecked = checked; }

  // After OK: 0 = no line.
  double GetLine() const { return m_dLine; }
  bool IsAutomatic() const { return m_bAutomatic; }

 private:
  KelvoPrompt& m_prompt;
  std::string m_strAccountId;
  double m_dLine = 0;
  bool m_bAutomatic = false;
  std::string m_strEdit;
  bool m_bAutoChecked = false;
};
