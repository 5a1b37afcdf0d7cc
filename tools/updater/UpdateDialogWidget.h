#pragma once
// Dialog 102 of the updater: the status line 1001, the progress bar 1000,
// the list heading 1005 and the sorted file list 1006, the buttons 1002
// "升级" and 1004 "关闭", all showing an UpdateDialog.
#include "ToolDialog.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class UpdateDialog;

class UpdateDialogWidget : public ToolDialog {
 public:
  explicit UpdateDialogWidget(UpdateDialog& model, QWidget* parent = nullptr);

  // Shows the model's state again.
  void Refresh();

  QLabel* Status() const { return m_status; }
  QLabel* Heading() const { return m_heading; }
  QProgressBar* ProgressBar() const { return m_progress; }
  QListWidget* FileList() const { return m_files; }
  QPushButton* UpgradeButton() const { return m_upgrade; }
  QPushButton* CloseButton() const { return m_close; }

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  UpdateDialog& m_model;
  QLabel* m_status;
  QLabel* m_heading;
  QProgressBar* m_progress;
  QListWidget* m_files;
  QPushButton* m_upgrade;
  QPushButton* m_close;
};
