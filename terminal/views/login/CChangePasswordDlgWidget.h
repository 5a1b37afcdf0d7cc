#pragma once
// The change-password dialog over its model: three password edits and the
// OK and Cancel buttons; it ends when the model does.
#include <QDialog>

class CChangePasswordDlg;
class QLineEdit;

class CChangePasswordDlgWidget : public QDialog {
 public:
  // The model is borrowed; the widget runs its OnInitDialog.
  CChangePasswordDlgWidget(CChangePasswordDlg& model, QWidget* parent = nullptr);
  ~CChangePasswordDlgWidget() override;

  QLineEdit* GetEdit(int id) const;
  void accept() override;
  void reject() override;

 private:
  CChangePasswordDlg& m_model;
  QLineEdit* m_pOld;
  QLineEdit* m_pNew;
  QLineEdit* m_pConfirm;
};
