#pragma once
// The stop-profit dialog's window: the line's edit (digits only), the two
// modes and 确定 / 取消 on the light grey background. 确定 keeps the dialog
// open while the model refuses the line.
#include <QDialog>

class CGradientButton;
class CStopProfitDlg;
class QLineEdit;
class QRadioButton;

class CStopProfitDlgWidget : public QDialog {
 public:
  // Initialises the model; it must outlive the widget.
  explicit CStopProfitDlgWidget(CStopProfitDlg& model, QWidget* parent = nullptr);

  QLineEdit* LineEdit() const { return m_pEdit; }
  QRadioButton* AutoRadio() const { return m_pAuto; }
  QRadioButton* ManualRadio() const { return m_pManual; }
  CGradientButton* OkButton() const { return m_pOk; }

  void accept() override;

 private:
  CStopProfitDlg& m_model;
  QLineEdit* m_pEdit;
  QRadioButton* m_pManual;
  QRadioButton* m_pAuto;
  CGradientButton* m_pOk;
  CGradientButton* m_pCancel;
};
