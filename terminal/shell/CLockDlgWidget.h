#pragma once
// The lock window: application-modal but not transient for the frame, so it
// stays on the screen while the frame is minimised; window messages are still
// handled while it runs. Escape and the close box do nothing.
#include <QDialog>

#include "CLockDlg.h"

class CGradientButton;
class QLabel;
class QLineEdit;

class CLockDlgWidget : public QDialog {
 public:
  explicit CLockDlgWidget(CLockDlg& model);

  // Runs the lock; returns true once the right password was typed (false
  // only when the event loop is ending).
  static bool RunLock(KelvoPrompt& prompt, CLockDlg::PasswordCheck check = &CheckLoginPassword);

  QLineEdit* PasswordEdit() const { return m_pEdit; }
  CGradientButton* OkButton() const { return m_pOk; }

  void accept() override;
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CLockDlg& m_model;
  QLineEdit* m_pEdit;
  CGradientButton* m_pOk;
};
