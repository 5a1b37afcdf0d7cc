/*
 * Puts the base class's account pair window over its model without adding a row, and runs it
 * modally through the shared RunModal.
 */
#include "CVirtualAccountSelectDlgWidget.h"

#include "CVirtualAccountSelectDlg.h"

CVirtualAccountSelectDlgWidget::CVirtualAccountSelectDlgWidget(CVirtualAccountSelectDlg& model, QWidget* parent)
    : CAccountPairSelectDlgWidget(Initialised(model), CVirtualAccountSelectDlg::kTitle, parent) {
  Finish(2);
}

int CVirtualAccountSelectDlgWidget::Run(CVirtualAccountSelectDlg& model, QWidget* parent) {
  return RunModal<CVirtualAccountSelectDlgWidget>(model, parent);
}
