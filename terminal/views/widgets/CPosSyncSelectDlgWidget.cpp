/*
 * Adds a third row with an editable instrument box to the account pair window of the base class.
 * Refresh carries the model's instrument text to the box and TakeTexts carries the typed text
 * back, as GBK on the model's side.
 */
#include "CPosSyncSelectDlgWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "CPosSyncSelectDlg.h"
#include "CXTFlatComboBox.h"
#include "GbkText.h"

CPosSyncSelectDlgWidget::CPosSyncSelectDlgWidget(CPosSyncSelectDlg& model, QWidget* parent)
    : CAccountPairSelectDlgWidget(Initialised(model), CPosSyncSelectDlg::kTitle, parent), m_model(model) {
  setStyleSheet("QDialog { background-color: #FFFFFF; }");
  m_pInstrument = new CXTFlatComboBox(this);
  m_pInstrument->setObjectName(QString::number(CPosSyncSelectDlg::kInstrumentBox));
  m_pInstrument->setEditable(true);
  m_pInstrument->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& entry : m_model.m_instrumentList.Entries()) m_pInstrument->addItem(FromGbk(entry));
  // Adding to an empty combo box selects its first entry, so the index is cleared to start with
  // none chosen.
  m_pInstrument->setCurrentIndex(-1);
  for (CXTFlatComboBox* box : {FundBox(), OperationBox(), m_pInstrument}) box->DisableFlatLook(true);
  Grid()->addWidget(new QLabel(FromGbk(CPosSyncSelectDlg::kInstrumentLabel), this), 2, 0);
  Grid()->addWidget(m_pInstrument, 2, 1);
  Finish(3);
}

int CPosSyncSelectDlgWidget::Run(CPosSyncSelectDlg& model, QWidget* parent) {
  return RunModal<CPosSyncSelectDlgWidget>(model, parent);
}

void CPosSyncSelectDlgWidget::Refresh() {
  CAccountPairSelectDlgWidget::Refresh();
  // The box is made in the constructor body; a refresh before that ends with the base's part.
  if (m_pInstrument == nullptr) return;
  const QSignalBlocker block(m_pInstrument);
  // Equal text is left alone because setting it again would move the cursor while the user types.
  if (ToGbk(m_pInstrument->currentText()) != m_model.m_strInstrumentText)
    m_pInstrument->setEditText(FromGbk(m_model.m_strInstrumentText));
}

void CPosSyncSelectDlgWidget::TakeTexts() { m_model.m_strInstrumentText = ToGbk(m_pInstrument->currentText()); }
