#pragma once
// File and folder pickers as the toolkit's file dialogs.
#include "KelvoFilePicker.h"

class QWidget;

class QtFilePicker : public KelvoFilePicker {
 public:
  explicit QtFilePicker(QWidget* parent = nullptr) : m_pParent(parent) {}
  bool PickOpenFile(const char* caption, const char* filter, std::string& path) override;
  bool PickSaveFile(const char* caption, const char* filter, const char* suggested, std::string& path) override;
  bool PickFolder(const char* caption, std::string& folder) override;

 private:
  QWidget* m_pParent;
};
