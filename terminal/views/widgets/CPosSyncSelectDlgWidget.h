#pragma once
// Dialog 256's window over its model: white, the boxes framed (the flat look
// off), the instrument box editable.
#include "CAccountPairSelectDlgWidget.h"

class CPosSyncSelectDlg;

class CPosSyncSelectDlgWidget : public CAccountPairSelectDlgWidget {
 public:
  // Initialises the model, which must outlive the widget.
  explicit CPosSyncSelectDlgWidget(CPosSyncSelectDlg& model, QWidget* parent = nullptr);
  // The modal run: kIdOk or kIdCancel.
  static int Run(CPosSyncSelectDlg& model, QWidget* parent = nullptr);

  CXTFlatComboBox* InstrumentBox() const { return m_pInstrument; }

 protected:
  void Refresh() override;
  void TakeTexts() override;

 private:
  CPosSyncSelectDlg& m_model;
  CXTFlatComboBox* m_pInstrument = nullptr;
};
