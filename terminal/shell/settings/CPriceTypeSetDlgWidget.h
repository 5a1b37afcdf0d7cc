#pragma once
// The price-type page on screen: the global combo, the grid of held products
// and their instruments, and the editor over a clicked price-type cell.
#include "SettingsPageBase.h"

class CPriceTypeEditDlgWidget;
class CPriceTypeSetDlg;
class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

class CPriceTypeSetDlgWidget : public SettingsPageBase {
  Q_OBJECT

 public:
  explicit CPriceTypeSetDlgWidget(CPriceTypeSetDlg& model, QWidget* parent = nullptr);
  ~CPriceTypeSetDlgWidget() override;

  QComboBox* GlobalCombo() const { return m_pCombo; }
  QTreeWidget* Grid() const { return m_pGrid; }
  CPriceTypeEditDlgWidget* Editor() const { return m_pEditor; }
  // What a click on the item's cell in column does.
  void ClickCell(QTreeWidgetItem* item, int column);

 protected:
  void OnApply() override;

 private:
  void Refill();

  CPriceTypeSetDlg& m_model;
  QComboBox* m_pCombo;
  QTreeWidget* m_pGrid;
  CPriceTypeEditDlgWidget* m_pEditor;
};
