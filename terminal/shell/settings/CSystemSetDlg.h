#pragma once
// The system settings page: fifteen system settings as check boxes, two
// choices and the lock minutes. Apply stores them together in one
// transaction and makes the frame and the views reload what they hold.
#include <map>
#include <string>
#include <vector>

class SettingsHost;

class CSystemSetDlg {
 public:
  static constexpr int kDialogId = 144;

  struct CheckBox {
    int control;
    int settingId;
    const char* text;
  };
  // In the page's order.
  static const std::vector<CheckBox>& CheckBoxes();
  static const std::vector<const char*>& RiskDegreeItems();  // setting 5
  static const std::vector<const char*>& MoneyUnitItems();   // setting 7
  static constexpr int kLockMinutesLimit = 6;

  explicit CSystemSetDlg(SettingsHost& host);

  // Reads the store into the page.
  void OnInitDialog();

  bool IsChecked(int settingId) const;
  void SetChecked(int settingId, bool checked);
  // The group platform hides the boxes of settings 12 and 18.
  bool IsBoxShown(int settingId) const;
  int GetRiskDegreeIndex() const { return m_nRiskDegree; }
  void SetRiskDegreeIndex(int index) { m_nRiskDegree = index; }
  int GetMoneyUnitIndex() const { return m_nMoneyUnit; }
  void SetMoneyUnitIndex(int index) { m_nMoneyUnit = index; }
  const std::string& GetLockMinutesText() const { return m_strLockMinutes; }
  // Keeps the digits only, at most six of them.
  void SetLockMinutesText(const std::string& text);

  // The box of setting 18 was ticked or unticked by the user.
  void OnTradeValuePlanToggled(bool checked);

  // Stores and reloads; false when the writes were rolled back.
  bool Apply();

 private:
  SettingsHost& m_host;
  std::map<int, bool> m_checked;
  int m_nRiskDegree = 1;
  int m_nMoneyUnit = 0;
  std::string m_strLockMinutes;
  bool m_bGroupPlatform = false;
};
