#pragma once
// The start-up query dialog over its model: its picture stretched over the
// window and the status line along the bottom; no close control, Enter and
// Esc do nothing. After a failure it shows the model's 重试 and 退出.
#include <QDialog>

class CQryInfoDlg;
class QLabel;
class QPushButton;

class CQryInfoDlgWidget : public QDialog {
 public:
  // The model is borrowed; the widget runs its OnInitDialog.
  CQryInfoDlgWidget(CQryInfoDlg& model, QWidget* parent = nullptr);
  ~CQryInfoDlgWidget() override;

  QLabel* GetStatusLabel() const { return m_pStatus; }
  QPushButton* GetRetryButton() const { return m_pRetry; }
  QPushButton* GetExitButton() const { return m_pExit; }

  void accept() override {}
  void reject() override {}

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Refresh();

  CQryInfoDlg& m_model;
  QLabel* m_pStatus;
  QPushButton* m_pRetry;
  QPushButton* m_pExit;
};
