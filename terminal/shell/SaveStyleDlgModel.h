#pragma once
// The style dialog without widgets: the named styles in the folder style
// (each "style/<name>.dat"), saving the current arrangement under a name and
// deleting one. A name is refused when it could leave the folder or is not a
// usable file name. Texts are GBK. User-interface thread.
#include <functional>
#include <string>
#include <vector>

class KelvoPrompt;

class SaveStyleDlgModel {
 public:
  static constexpr size_t kMaxNameBytes = 64;

  // save writes the arrangement to a path (PaneLayout::SaveLayoutAs); prompt
  // is borrowed and shows the refusals and failures.
  SaveStyleDlgModel(std::function<bool(const char* path)> save, KelvoPrompt* prompt);

  // The names of the style files in the search's order.
  void LoadNames();
  const std::vector<std::string>& GetNames() const { return m_names; }
  // "删除" is enabled while the text equals a listed name (case counts).
  bool IsDeleteEnabled(const std::string& text) const;
  // The refusal text for a name that cannot be a style, or "" when it can.
  static std::string CheckName(const std::string& name);
  static std::string PathOf(const std::string& name) { return "style/" + name + ".dat"; }

  // "保存": true when written; the name is listed once.
  bool Save(const std::string& name);
  // "删除": true when the file went; the entry to select next, or "" when none.
  bool Delete(const std::string& name, std::string& next);

 private:
  std::function<bool(const char*)> m_save;
  KelvoPrompt* m_pPrompt;
  std::vector<std::string> m_names;
};
