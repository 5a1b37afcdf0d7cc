/*
 * Edits one server row held in a borrowed model. The constructor reads the model's fields once,
 * and accept writes all four back and asks OnOK whether the dialog may close. Cancel goes to the
 * base class and writes nothing back.
 */
#include "CServerEditDlgWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "CGradientButton.h"
#include "CServerEditDlg.h"
#include "DialogLook.h"
#include "GbkText.h"

CServerEditDlgWidget::CServerEditDlgWidget(CServerEditDlg& model, QWidget* parent) : QDialog(parent), m_model(model) {
  setWindowTitle(FromGbk(model.GetCaption()));
  ApplyDialogBackground(*this);
  auto* grid = new QGridLayout(this);
  m_pNameLabel = new QLabel(FromGbk("名称:"), this);
  m_pName = new QLineEdit(FromGbk(model.m_strName), this);
  m_pProtocol = new QLineEdit(FromGbk(model.m_strProtocol), this);
  m_pProtocol->setReadOnly(true);
  m_pAddress = new QLineEdit(FromGbk(model.m_strAddress), this);
  m_pPort = new QLineEdit(FromGbk(model.m_strPort), this);
  // The validator belongs to the port edit and goes with it; its pattern also accepts an empty
  // field.
  m_pPort->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_pPort));
  if (model.m_bWithoutName) {
    m_pNameLabel->setEnabled(false);
    m_pName->setEnabled(false);
  }
  const QString labels[] = {FromGbk("协议:"), FromGbk("地址:"), FromGbk("端口:")};
  grid->addWidget(m_pNameLabel, 0, 0);
  grid->addWidget(m_pName, 0, 1);
  QLineEdit* edits[] = {m_pProtocol, m_pAddress, m_pPort};
  // Row 0 holds the name, so edit i lands in row i + 1 and the buttons follow in row 4.
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(labels[i], this), i + 1, 0);
    grid->addWidget(edits[i], i + 1, 1);
  }
  grid->addLayout(MakeOkCancelRow(this), 4, 0, 1, 2);
}

QLineEdit* CServerEditDlgWidget::GetEdit(int id) const {
  switch (id) {
    case 1079:
      return m_pName;
    case 1076:
      return m_pProtocol;
    case 1044:
      return m_pAddress;
    case 1045:
      return m_pPort;
    default:
      return nullptr;
  }
}

void CServerEditDlgWidget::accept() {
  m_model.m_strName = ToGbk(m_pName->text());
  m_model.m_strProtocol = ToGbk(m_pProtocol->text());
  m_model.m_strAddress = ToGbk(m_pAddress->text());
  m_model.m_strPort = ToGbk(m_pPort->text());
  // When OnOK refuses, the dialog stays open, though the model already holds the typed text.
  if (m_model.OnOK()) QDialog::accept();
}
