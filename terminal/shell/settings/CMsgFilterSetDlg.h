#pragma once
// The message keyword page: the keywords that hide messages from the
// exception-message pane. Apply replaces table riskmessage in one
// transaction; the pane then reads the keywords again and resets its messages.
#include <string>
#include <vector>

class SettingsHost;

class CMsgFilterSetDlg {
 public:
  static constexpr int kDialogId = 257;
  static constexpr int kKeywordLimit = 80;  // characters of the keyword edit

  explicit CMsgFilterSetDlg(SettingsHost& host);

  // Reads table riskmessage once, when the page is made.
  void LoadKeywords();
  const std::vector<std::string>& GetKeywords() const { return m_keywords; }
  // An empty text or a single blank is no keyword; a listed one is refused
  // with a notice. True when it was added.
  bool AddKeyword(const std::string& text);
  // The "删除" cell of a row was clicked.
  void RemoveKeyword(size_t row);
  // False when the table kept its old rows.
  bool SaveKeywords();
  bool Apply();

 private:
  SettingsHost& m_host;
  std::vector<std::string> m_keywords;
  bool m_bReadFailed = false;
};
