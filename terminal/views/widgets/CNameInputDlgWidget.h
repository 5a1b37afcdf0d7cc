#pragma once
// The name input's window: "名称:" and the edit over the light grey dialog,
// 确认 and 取消 below. 确认 and Enter ask the model, which keeps the window
// open on an empty name; 取消, Esc and the close box end it with 取消.
#include <QDialog>

class CGradientButton;
class CNameInputDlg;
class QLineEdit;

class CNameInputDlgWidget : public QDialog {
 public:
  // Initialises the model; it must outlive the widget.
  explicit CNameInputDlgWidget(CNameInputDlg& model, QWidget* parent = nullptr);

  // Runs the window modally over the model: CNameInputDlg::kIdOk or kIdCancel.
  static int Run(CNameInputDlg& model, QWidget* parent);

  QLineEdit* Edit() const { return m_pEdit; }
  CGradientButton* OkButton() const { return m_pOk; }
  CGradientButton* CancelButton() const { return m_pCancel; }

  void accept() override;
  void reject() override;

 private:
  CNameInputDlg& m_model;
  QLineEdit* m_pEdit;
  CGradientButton* m_pOk;
  CGradientButton* m_pCancel;
};
