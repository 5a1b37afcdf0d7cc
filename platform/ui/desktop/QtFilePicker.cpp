/*
 * Shows Qt's dialogs with captions, filters and start paths converted from GBK, and passes each
 * result to Take. Take alone decides whether a pick counts, so the pick methods treat a cancel and
 * a refused name alike.
 */
#include "QtFilePicker.h"

#include <QFileDialog>

#include "GbkText.h"
#include "QtPrompt.h"

// m_pPrompt reads m_ownPrompt, so m_ownPrompt must stay declared before it. The own prompt is made
// only when the caller gives none; a given one is not owned and must outlive the picker.
QtFilePicker::QtFilePicker(QWidget* parent, KelvoPrompt* prompt)
    : m_pParent(parent),
      m_ownPrompt(prompt == nullptr ? std::make_unique<QtPrompt>(parent) : nullptr),
      m_pPrompt(prompt != nullptr ? prompt : m_ownPrompt.get()) {}

QtFilePicker::~QtFilePicker() = default;

bool QtFilePicker::Take(const QString& chosen, std::string& out) {
  // Qt returns an empty string when the user cancels.
  if (chosen.isEmpty()) return false;
  bool lost = false;
  std::string path = ToGbk(chosen, &lost);
  if (lost) {
    m_pPrompt->Warning("所选文件或目录的名称含有本程序无法使用的字符，请改名或另选一个。", "提示");
    return false;
  }
  // The caller's string is written only on success, so a cancel or refusal leaves its old value.
  out = std::move(path);
  return true;
}

bool QtFilePicker::PickOpenFile(const char* caption, const char* filter, std::string& path) {
  return Take(QFileDialog::getOpenFileName(m_pParent, FromGbk(caption), QString(), FromGbk(filter)), path);
}

bool QtFilePicker::PickSaveFile(const char* caption, const char* filter, const char* suggested, std::string& path) {
  return Take(QFileDialog::getSaveFileName(m_pParent, FromGbk(caption), FromGbkPath(suggested), FromGbk(filter)),
              path);
}

bool QtFilePicker::PickFolder(const char* caption, std::string& folder) {
  return Take(QFileDialog::getExistingDirectory(m_pParent, FromGbk(caption)), folder);
}

bool QtFilePicker::PickOpenFileIn(const char* caption, const char* filter, const char* folder, std::string& path) {
  // A null folder becomes an empty start path, which leaves the starting folder to Qt.
  return Take(QFileDialog::getOpenFileName(m_pParent, FromGbk(caption), FromGbkPath(folder != nullptr ? folder : ""), FromGbk(filter)),
              path);
}
