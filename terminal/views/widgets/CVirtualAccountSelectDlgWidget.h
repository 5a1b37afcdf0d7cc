#pragma once
// Dialog 224's window over its model.
#include "CAccountPairSelectDlgWidget.h"

class CVirtualAccountSelectDlg;

class CVirtualAccountSelectDlgWidget : public CAccountPairSelectDlgWidget {
 public:
  // Initialises the model, which must outlive the widget.
  explicit CVirtualAccountSelectDlgWidget(CVirtualAccountSelectDlg& model, QWidget* parent = nullptr);
  // The modal run: kIdOk or kIdCancel.
  static int Run(CVirtualAccountSelectDlg& model, QWidget* parent = nullptr);
};
