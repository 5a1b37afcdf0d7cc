/*
 * Shows a modal window over a name model and moves the text between the two. The constructor runs
 * the model's OnInitDialog before it reads the edit text, accept writes the text back before it
 * asks OnOK, and reject reports to OnCancel. The model holds GBK and Qt holds Unicode, so the text
 * passes through FromGbk on the way in and ToGbk on the way out.
 */
#include "CNameInputDlgWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "CGradientButton.h"
#include "CNameInputDlg.h"
#include "GbkText.h"

CNameInputDlgWidget::CNameInputDlgWidget(CNameInputDlg& model, QWidget* parent) : QDialog(parent), m_model(model) {
  m_model.OnInitDialog();
  setWindowTitle(FromGbk(CNameInputDlg::kTitle));
  // 167 x 101 dialog units of 宋体 10.
  resize(250, 164);
  QPalette palette = this->palette();
  const int32_t back = CNameInputDlg::kBackColor;
  // The low byte is red and the third byte is blue: a value of 0x302010 would give red 0x10, green
  // 0x20, blue 0x30.
  palette.setColor(QPalette::Window, QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF));
  setPalette(palette);
  setAutoFillBackground(true);
  m_pEdit = new QLineEdit(FromGbk(m_model.GetEditText()), this);
  m_pEdit->setObjectName(QString::number(CNameInputDlg::kEdit));
  m_pOk = CGradientButton::MakeDialogButton(this, CNameInputDlg::kIdOk, CNameInputDlg::kOkCaption);
  m_pCancel = CGradientButton::MakeDialogButton(this, CNameInputDlg::kIdCancel, CNameInputDlg::kCancelCaption);
  // Enter in the edit is 确认.
  m_pOk->setDefault(true);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel(FromGbk(CNameInputDlg::kNameLabel), this));
  nameRow->addWidget(m_pEdit, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_pOk);
  buttons->addWidget(m_pCancel);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addStretch(1);
  layout->addLayout(nameRow);
  layout->addStretch(1);
  layout->addLayout(buttons);
  connect(m_pOk, &QPushButton::clicked, this, &CNameInputDlgWidget::accept);
  connect(m_pCancel, &QPushButton::clicked, this, &CNameInputDlgWidget::reject);
}

int CNameInputDlgWidget::Run(CNameInputDlg& model, QWidget* parent) {
  CNameInputDlgWidget dialog(model, parent);
  return dialog.exec() == QDialog::Accepted ? CNameInputDlg::kIdOk : CNameInputDlg::kIdCancel;
}

void CNameInputDlgWidget::accept() {
  // OnOK judges the model's copy, so the text has to be stored first. When OnOK returns false the
  // base accept is skipped and the modal loop goes on.
  m_model.SetEditText(ToGbk(m_pEdit->text()));
  if (m_model.OnOK()) QDialog::accept();
}

void CNameInputDlgWidget::reject() {
  m_model.OnCancel();
  QDialog::reject();
}
