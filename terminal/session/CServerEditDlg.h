#pragma once
// The row editor of the server settings: name, protocol, address and port of
// one server. The protocol is always "tcp" (shown read-only); the market-data
// grid edits its rows without a name. The dialog's widget shows these texts
// and hands OK to the model, which refuses to close on an empty field.
#include <string>

class KelvoPrompt;

class CServerEditDlg {
 public:
  explicit CServerEditDlg(KelvoPrompt& prompt) : m_prompt(prompt) {}

  // Set by the caller before the dialog opens.
  bool m_bWithoutName = false;
  bool m_bAddMode = false;
  std::string m_strName;
  std::string m_strProtocol;
  std::string m_strAddress;
  std::string m_strPort;  // digits only

  void OnInitDialog() { m_strProtocol = "tcp"; }
  const char* GetCaption() const { return m_bAddMode ? "增加服务器" : "修改"; }
  // The checks in order, each with its message box; true when the dialog ends with OK.
  bool OnOK();

 private:
  KelvoPrompt& m_prompt;
};
