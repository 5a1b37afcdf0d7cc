/*
 * Carries a line number's text and a two-way mode between a model and its controls. The
 * constructor initialises the model and then fills the controls from it; edits stay in the
 * controls until accept writes them back. The cancel button uses the inherited reject, which
 * closes without that write.
 */
#include "CStopProfitDlgWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "CGradientButton.h"
#include "CStopProfitDlg.h"
#include "GbkText.h"

CStopProfitDlgWidget::CStopProfitDlgWidget(CStopProfitDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  m_model.OnInitDialog();
  setWindowTitle(FromGbk(m_model.GetTitle()));
  // 187 x 100 dialog units of 宋体 10.
  setFixedSize(280, 163);
  // Padded to six hex digits: 0xF0F0 becomes #00f0f0, where four digits alone would not be a valid
  // colour.
  setStyleSheet(QString("QDialog, QLabel, QRadioButton { background-color: #%1; }")
                    .arg(CStopProfitDlg::kBackColor, 6, 16, QChar('0')));
  auto* lineLabel = new QLabel(FromGbk(CStopProfitDlg::kLineLabel), this);
  lineLabel->setGeometry(20, 20, 60, 20);
  m_pEdit = new QLineEdit(this);
  m_pEdit->setObjectName(QString::number(CStopProfitDlg::kLineEdit));
  // The pattern also matches an empty text and sets no length limit, so the model has to judge
  // both.
  m_pEdit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_pEdit));
  m_pEdit->setText(FromGbk(m_model.GetEditText()));
  m_pEdit->setGeometry(80, 18, 170, 22);
  auto* modeLabel = new QLabel(FromGbk(CStopProfitDlg::kModeLabel), this);
  modeLabel->setGeometry(20, 55, 230, 20);
  m_pManual = new QRadioButton(FromGbk(CStopProfitDlg::kManualText), this);
  m_pManual->setObjectName(QString::number(CStopProfitDlg::kManualRadio));
  m_pManual->setGeometry(30, 80, 100, 20);
  m_pAuto = new QRadioButton(FromGbk(CStopProfitDlg::kAutoText), this);
  m_pAuto->setObjectName(QString::number(CStopProfitDlg::kAutoRadio));
  m_pAuto->setGeometry(140, 80, 100, 20);
  (m_model.IsAutoChecked() ? m_pAuto : m_pManual)->setChecked(true);
  m_pOk = CGradientButton::MakeDialogButton(this, CStopProfitDlg::kOkButton, CStopProfitDlg::kOkCaption);
  m_pOk->setGeometry(110, 125, 70, 24);
  m_pCancel = CGradientButton::MakeDialogButton(this, CStopProfitDlg::kCancelButton, CStopProfitDlg::kCancelCaption);
  m_pCancel->setGeometry(190, 125, 70, 24);
  connect(m_pOk, &QPushButton::clicked, this, &CStopProfitDlgWidget::accept);
  connect(m_pCancel, &QPushButton::clicked, this, &CStopProfitDlgWidget::reject);
}

void CStopProfitDlgWidget::accept() {
  m_model.SetEditText(ToGbk(m_pEdit->text()));
  // Radio buttons with the same parent exclude each other, so one of them tells the mode.
  m_model.SetAutoChecked(m_pAuto->isChecked());
  // On a refusal the model already holds the entered values; the next press overwrites them.
  if (m_model.OnOK()) QDialog::accept();
}
