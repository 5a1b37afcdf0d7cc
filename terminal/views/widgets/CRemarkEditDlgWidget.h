#pragma once
// The remark editor's window: a multi-line edit over the white dialog and
// 编辑完成 at the bottom right. Enter in the edit makes a new line; the
// text goes to the model with CR LF line breaks. Esc and the close box post
// nothing.
#include <QDialog>

class CGradientButton;
class CRemarkEditDlg;
class QPlainTextEdit;

class CRemarkEditDlgWidget : public QDialog {
 public:
  // Initialises the model; it must outlive the widget.
  explicit CRemarkEditDlgWidget(CRemarkEditDlg& model, QWidget* parent = nullptr);

  QPlainTextEdit* Edit() const { return m_pEdit; }
  CGradientButton* OkButton() const { return m_pOk; }

  void accept() override;

 private:
  CRemarkEditDlg& m_model;
  QPlainTextEdit* m_pEdit;
  CGradientButton* m_pOk;
};
