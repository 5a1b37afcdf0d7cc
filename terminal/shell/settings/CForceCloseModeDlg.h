#pragma once
// The force-close mode page: system setting 14, 1 when the terminal closes
// positions at the second level of price-limit risk itself, 0 when the user
// does.
class SettingsHost;

class CForceCloseModeDlg {
 public:
  static constexpr int kDialogId = 249;

  explicit CForceCloseModeDlg(SettingsHost& host);

  // Reads setting 14: automatic only when it is exactly 1, as the price-limit
  // view reads it.
  void OnInitDialog();
  bool IsAutomatic() const { return m_bAutomatic; }
  void SetAutomatic(bool automatic) { m_bAutomatic = automatic; }
  // False when the write failed.
  bool Apply();

 private:
  SettingsHost& m_host;
  bool m_bAutomatic = false;
};
