#pragma once
// The list-style page on screen: the pane's columns with a tick each, and
// beside them the font buttons, colour pickers and row height of the layout
// the pane takes. Reload after the model selected another pane.
#include <map>

#include "SettingsPageBase.h"

class CListStyleSetDlg;
class CXTColorPicker;
class QCheckBox;
class QLineEdit;
class QTableWidget;

class CListStyleSetDlgWidget : public SettingsPageBase {
  Q_OBJECT

 public:
  explicit CListStyleSetDlgWidget(CListStyleSetDlg& model, QWidget* parent = nullptr);

  void Reload();
  QTableWidget* Grid() const { return m_pGrid; }
  // The control (or its label and control) of a control id of the model.
  QWidget* ControlOf(int control) const;
  QCheckBox* RowHeightCheck() const { return m_pRowHeightCheck; }
  QLineEdit* RowHeightEdit() const { return m_pRowHeightEdit; }

 protected:
  void OnApply() override;

 private:
  void AddSlot(int control, QWidget* slot);

  CListStyleSetDlg& m_model;
  QTableWidget* m_pGrid;
  std::map<int, QWidget*> m_slots;
  std::map<int, CXTColorPicker*> m_pickers;  // colour slot -> picker
  QCheckBox* m_pFlick;
  QCheckBox* m_pRowHeightCheck;
  QLineEdit* m_pRowHeightEdit;
};
