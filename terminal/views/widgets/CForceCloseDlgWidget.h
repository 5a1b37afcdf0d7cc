#pragma once
// The force-close dialog's window: the account and instrument flat combo
// boxes, the two radio groups, the volume edit with its up-down arrows, the
// price edit, the hedge list and the 下单 button on the light grey
// background. Enter does nothing; Esc and the close box end it.
#include <QDialog>

#include "CForceCloseDlg.h"

class CGradientButton;
class CXTFlatComboBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

class CForceCloseDlgWidget : public QDialog {
 public:
  // Initialises the model; it must outlive the widget.
  explicit CForceCloseDlgWidget(CForceCloseDlg& model, QWidget* parent = nullptr);
  ~CForceCloseDlgWidget() override;

  CXTFlatComboBox* AccountBox() const { return m_pAccount; }
  CXTFlatComboBox* InstrumentBox() const { return m_pInstrument; }
  QRadioButton* Radio(CForceCloseDlg::Radio radio) const { return m_radios[radio]; }
  QLineEdit* VolumeEdit() const { return m_pVolume; }
  QLineEdit* PriceEdit() const { return m_pPrice; }
  QToolButton* UpArrow() const { return m_pUp; }
  QToolButton* DownArrow() const { return m_pDown; }
  QComboBox* HedgeList() const { return m_pHedge; }
  CGradientButton* OrderButton() const { return m_pOrder; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Refresh();

  CForceCloseDlg& m_model;
  CXTFlatComboBox* m_pAccount;
  CXTFlatComboBox* m_pInstrument;
  QRadioButton* m_radios[CForceCloseDlg::RadioCount];
  QLineEdit* m_pVolume;
  QToolButton* m_pUp;
  QToolButton* m_pDown;
  QLineEdit* m_pPrice;
  QComboBox* m_pHedge;
  CGradientButton* m_pOrder;
};
