#pragma once
// File and folder pickers as the toolkit's file dialogs. A pick whose name has
// a character GBK lacks is refused with a notice and counts as a cancel: every
// path inside the program is GBK, and the '?' put in its place would name
// another file.
#include <memory>

#include "KelvoFilePicker.h"

class KelvoPrompt;
class QString;
class QWidget;

class QtFilePicker : public KelvoFilePicker {
 public:
  // prompt shows the refusal; null: a message box over parent.
  explicit QtFilePicker(QWidget* parent = nullptr, KelvoPrompt* prompt = nullptr);
  ~QtFilePicker() override;
  bool PickOpenFile(const char* caption, const char* filter, std::string& path) override;
  bool PickSaveFile(const char* caption, const char* filter, const char* suggested, std::string& path) override;
  bool PickFolder(const char* caption, std::string& folder) override;
  bool PickOpenFileIn(const char* caption, const char* filter, const char* folder, std::string& path) override;

 private:
  bool Take(const QString& chosen, std::string& out);

  QWidget* m_pParent;
  std::unique_ptr<KelvoPrompt> m_ownPrompt;
  KelvoPrompt* m_pPrompt;
};
