/*
 * Builds the modal lock window and passes each typed attempt to the CLockDlg model, whose answer
 * alone closes it.
 */
#include "CLockDlgWidget.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "CGradientButton.h"
#include "GbkText.h"

CLockDlgWidget::CLockDlgWidget(CLockDlg& model) : QDialog(nullptr), m_model(model) {
  setWindowTitle(FromGbk(CLockDlg::kTitle));
  setWindowModality(Qt::ApplicationModal);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  auto* label = new QLabel(FromGbk(CLockDlg::kLabel), this);
  label->setObjectName(QString::number(CLockDlg::kPasswordLabel));
  m_pEdit = new QLineEdit(this);
  m_pEdit->setObjectName(QString::number(CLockDlg::kPasswordEdit));
  m_pEdit->setEchoMode(QLineEdit::Password);
  m_pOk = new CGradientButton(this);
  m_pOk->setObjectName("1");
  m_pOk->SetDrawMode(1);
  m_pOk->SetText(CLockDlg::kButton);
  // As the default button it also takes Enter from the edit, so both ways end in accept().
  m_pOk->setDefault(true);
  connect(m_pOk, &QPushButton::clicked, this, &CLockDlgWidget::accept);

  auto* layout = new QGridLayout(this);
  layout->addWidget(label, 0, 0);
  layout->addWidget(m_pEdit, 0, 1);
  layout->addWidget(m_pOk, 1, 1, Qt::AlignRight);
  setFixedSize(280, 110);
  m_pEdit->setFocus();
}

void CLockDlgWidget::accept() {
  QString text = m_pEdit->text();
  std::string typed = ToGbk(text);
  text.fill(QChar(0));
  // Emptied before the check, so a refused attempt leaves a blank field for the next one.
  m_pEdit->clear();
  // The base class is named because a plain accept() would call this override again; the base call
  // makes exec() return Accepted.
  if (m_model.OnOK(typed)) QDialog::accept();
}

void CLockDlgWidget::closeEvent(QCloseEvent* event) { event->ignore(); }

bool CLockDlgWidget::RunLock(KelvoPrompt& prompt, CLockDlg::PasswordCheck check) {
  // The dialog keeps a reference to the model, so the model is declared first and destroyed last.
  CLockDlg model(prompt, std::move(check));
  CLockDlgWidget dialog(model);
  return dialog.exec() == QDialog::Accepted;
}
