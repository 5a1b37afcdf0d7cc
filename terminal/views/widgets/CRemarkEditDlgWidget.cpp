/*
 * Edits a remark in a window over its model. The constructor initialises the model and loads its
 * text, and accept stores the text back and closes only if OnOK agrees. Line breaks are LF in the
 * edit and CR LF in the model, so both directions convert them.
 */
#include "CRemarkEditDlgWidget.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "CGradientButton.h"
#include "CRemarkEditDlg.h"
#include "GbkText.h"

CRemarkEditDlgWidget::CRemarkEditDlgWidget(CRemarkEditDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  m_model.OnInitDialog();
  setWindowTitle(FromGbk(CRemarkEditDlg::kTitle));
  // 187 x 106 dialog units of 宋体 10.
  resize(280, 172);
  setStyleSheet("QDialog { background-color: #FFFFFF; }");
  m_pEdit = new QPlainTextEdit(this);
  m_pEdit->setObjectName(QString::number(CRemarkEditDlg::kEdit));
  QString text = FromGbk(m_model.GetEditText());
  text.replace("\r\n", "\n");
  m_pEdit->setPlainText(text);
  m_pOk = CGradientButton::MakeDialogButton(this, CRemarkEditDlg::kOkButton, CRemarkEditDlg::kOkCaption);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pEdit, 1);
  layout->addWidget(m_pOk, 0, Qt::AlignRight);
  connect(m_pOk, &QPushButton::clicked, this, &CRemarkEditDlgWidget::accept);
}

void CRemarkEditDlgWidget::accept() {
  // A typed line break is CR LF, as the remark is stored.
  QString text = m_pEdit->toPlainText();
  // toPlainText separates lines with a bare LF, so this cannot double a CR: "a", LF, "b" grows
  // from three characters to four.
  text.replace("\n", "\r\n");
  m_model.SetEditText(ToGbk(text));
  if (m_model.OnOK()) QDialog::accept();
}
