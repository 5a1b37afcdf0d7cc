#pragma once
// The name input "输入" (template 222) of the batch-group settings: one name
// for a new group or the new name of a group. It trims the typed text and
// refuses an empty one; whether the name is free is the caller's business.
// Texts are GBK. User-interface thread.
#include <cstdint>
#include <string>

class KelvoPrompt;

class CNameInputDlg {
 public:
  static constexpr int kDialogId = 222;
  static constexpr int kEdit = 1161;
  static constexpr int kIdOk = 1;
  static constexpr int kIdCancel = 2;
  static constexpr const char* kTitle = "输入";
  static constexpr const char* kNameLabel = "名称:";
  static constexpr const char* kOkCaption = "确认 ";
  static constexpr const char* kCancelCaption = "取消 ";
  static constexpr const char* kEmptyNameText = "请输入名称!";
  static constexpr int32_t kBackColor = 0x00F1F1F1;

  // The prompt is borrowed.
  explicit CNameInputDlg(KelvoPrompt& prompt) : m_prompt(prompt) {}
  CNameInputDlg(const CNameInputDlg&) = delete;
  CNameInputDlg& operator=(const CNameInputDlg&) = delete;

  // The preset before the dialog runs; the accepted, trimmed name after kIdOk.
  void SetName(const std::string& name) { m_strName = name; }
  const std::string& GetName() const { return m_strName; }

  // The edit shows the preset.
  void OnInitDialog() { m_strEdit = m_strName; }
  // 确认 or Enter: true (closed with kIdOk) when the trimmed edit is not
  // empty; otherwise "请输入名称!" and the dialog stays open.
  bool OnOK();
  // 取消, Esc or the close box.
  void OnCancel() { m_nResult = kIdCancel; }
  // 0 while open.
  int GetResult() const { return m_nResult; }

  // Edit 1161, as typed.
  const std::string& GetEditText() const { return m_strEdit; }
  void SetEditText(const std::string& text) { m_strEdit = text; }

  // The text without white space at either end.
  static std::string Trim(const std::string& text);

 private:
  KelvoPrompt& m_prompt;
  std::string m_strName;
  std::string m_strEdit;
  int m_nResult = 0;
};
