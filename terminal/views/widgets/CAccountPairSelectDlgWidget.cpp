/*
 * Keeps two drop lists in step with a model. A pick writes its index into the model, and the
 * model's change handler calls Refresh, which refills both boxes. A subclass passes in an
 * initialised model, adds its rows and then calls Finish, which places the buttons and fills the
 * boxes for the first time.
 */
#include "CAccountPairSelectDlgWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "CAccountPairSelectDlg.h"
#include "CGradientButton.h"
#include "CXTFlatComboBox.h"
#include "GbkText.h"
#include "SortedComboList.h"

namespace {

CXTFlatComboBox* MakeDropList(QWidget* parent, int id) {
  auto* box = new CXTFlatComboBox(parent);
  box->setObjectName(QString::number(id));
  box->setMinimumWidth(120);
  return box;
}

void ShowList(CXTFlatComboBox& box, const SortedComboList& list, int selection) {
  // Unblocked, refilling a box for selection 2 would report -1 on clear and 0 on the first
  // addItem, and the operation box's handler would write both into the model on the way.
  const QSignalBlocker block(&box);
  box.clear();
  for (const std::string& entry : list.Entries()) box.addItem(FromGbk(entry));
  // A selection of -1 leaves the box with no current entry.
  box.setCurrentIndex(selection);
}

}  // namespace

CAccountPairSelectDlgWidget::CAccountPairSelectDlgWidget(CAccountPairSelectDlg& model, const char* title,
                                                         QWidget* parent)
    : QDialog(parent), m_model(model) {
  setWindowTitle(FromGbk(title));
  setModal(true);
  m_pGrid = new QGridLayout(this);
  m_pFund = MakeDropList(this, CAccountPairSelectDlg::kFundBox);
  m_pOperation = MakeDropList(this, CAccountPairSelectDlg::kOperationBox);
  m_pGrid->addWidget(new QLabel(FromGbk(CAccountPairSelectDlg::kFundLabel), this), 0, 0);
  m_pGrid->addWidget(m_pFund, 0, 1);
  m_pGrid->addWidget(new QLabel(FromGbk(CAccountPairSelectDlg::kOperationLabel), this), 1, 0);
  m_pGrid->addWidget(m_pOperation, 1, 1);
  m_pOk = CGradientButton::MakeDialogButton(this, CAccountPairSelectDlg::kOkButton, CAccountPairSelectDlg::kOkCaption);
  m_pCancel = CGradientButton::MakeDialogButton(this, CAccountPairSelectDlg::kCancelButton,
                                                CAccountPairSelectDlg::kCancelCaption);
  connect(m_pOk, &QPushButton::clicked, this, &CAccountPairSelectDlgWidget::accept);
  connect(m_pCancel, &QPushButton::clicked, this, &CAccountPairSelectDlgWidget::reject);
  connect(m_pFund, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    // OnSelChangeRealAccount takes no argument, so the new index has to be in the model first.
    // activated comes from the user's picks, not from setCurrentIndex, so Refresh cannot start
    // this again.
    m_model.m_nFundSel = index;
    m_model.OnSelChangeRealAccount();
  });
  connect(m_pOperation, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          [this](int index) { m_model.m_nOperationSel = index; });
  m_model.SetChangeHandler([this] { Refresh(); });
}

// The handler captures this widget and the model outlives it, so it must be withdrawn.
CAccountPairSelectDlgWidget::~CAccountPairSelectDlgWidget() { m_model.SetChangeHandler(nullptr); }

void CAccountPairSelectDlgWidget::Finish(int buttonRow) {
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(m_pOk);
  buttons->addWidget(m_pCancel);
  m_pGrid->addLayout(buttons, buttonRow, 0, 1, 2);
  // Refresh is virtual: called from a subclass's constructor through Finish it reaches that
  // subclass's version, which a call in the base constructor could not.
  Refresh();
}

void CAccountPairSelectDlgWidget::Refresh() {
  ShowList(*m_pFund, m_model.m_fundList, m_model.m_nFundSel);
  m_pFund->setEnabled(m_model.IsFundBoxEnabled());
  ShowList(*m_pOperation, m_model.m_operationList, m_model.m_nOperationSel);
}

void CAccountPairSelectDlgWidget::accept() {
  // OnOK judges what the model holds, so a subclass's texts must be handed over first; a refusal
  // leaves the dialog open.
  TakeTexts();
  if (m_model.OnOK()) QDialog::accept();
}
