#include "QtFilePicker.h"

#include <QFileDialog>

#include "GbkText.h"

namespace {
bool Take(const QString& chosen, std::string& out) {
  if (chosen.isEmpty()) return false;
  out = ToGbk(chosen);
  return true;
}
}  // namespace

bool QtFilePicker::PickOpenFile(const char* caption, const char* filter, std::string& path) {
  return Take(QFileDialog::getOpenFileName(m_pParent, FromGbk(caption), QString(), FromGbk(filter)), path);
}

bool QtFilePicker::PickSaveFile(const char* caption, const char* filter, const char* suggested, std::string& path) {
  return Take(QFileDialog::getSaveFileName(m_pParent, FromGbk(caption), FromGbk(suggested), FromGbk(filter)), path);
}

bool QtFilePicker::PickFolder(const char* caption, std::string& folder) {
  return Take(QFileDialog::getExistingDirectory(m_pParent, FromGbk(caption)), folder);
}
