/*
 * Shows three password edits and moves their text into a borrowed model, which decides the
 * outcome. OK lands in accept, which copies the edits and calls OnOK; the dialog ends only when
 * the model reports a change with a non-zero result.
 */
#include "CChangePasswordDlgWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "CChangePasswordDlg.h"
#include "CGradientButton.h"
#include "DialogLook.h"
#include "GbkText.h"

CChangePasswordDlgWidget::CChangePasswordDlgWidget(CChangePasswordDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setWindowTitle(FromGbk("修改密码"));
  ApplyDialogBackground(*this);
  auto* grid = new QGridLayout(this);
  const char* labels[] = {"原密码:", "新密码:", "确认新密码:"};
  // Addresses of the members, so one loop creates each edit, stores it and places it beside label
  // i.
  QLineEdit** edits[] = {&m_pOld, &m_pNew, &m_pConfirm};
  for (int i = 0; i < 3; ++i) {
    *edits[i] = new QLineEdit(this);
    (*edits[i])->setEchoMode(QLineEdit::Password);
    grid->addWidget(new QLabel(FromGbk(labels[i]), this), i, 0);
    grid->addWidget(*edits[i], i, 1);
  }
  grid->addLayout(MakeOkCancelRow(this), 3, 0, 1, 2);
  m_model.SetChangeHandler([this] {
    if (m_model.GetResult() != 0) done(m_model.GetResult());
  });
  m_model.OnInitDialog();
}

// The handler captures this and the model outlives the widget, so it is cleared here.
CChangePasswordDlgWidget::~CChangePasswordDlgWidget() { m_model.SetChangeHandler(nullptr); }

QLineEdit* CChangePasswordDlgWidget::GetEdit(int id) const {
  return id == 1146 ? m_pOld : id == 1077 ? m_pNew : id == 1078 ? m_pConfirm : nullptr;
}

void CChangePasswordDlgWidget::accept() {
  m_model.m_strOldPassword = ToGbk(m_pOld->text());
  m_model.m_strNewPassword = ToGbk(m_pNew->text());
  m_model.m_strConfirmPassword = ToGbk(m_pConfirm->text());
  m_model.OnOK();
}

void CChangePasswordDlgWidget::reject() { m_model.OnCancel(); }
