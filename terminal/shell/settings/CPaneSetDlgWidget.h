#pragma once
// The pane visibility page on screen: a name and a tick per pane.
#include "SettingsPageBase.h"

class CPaneSetDlg;
class QTableWidget;

class CPaneSetDlgWidget : public SettingsPageBase {
  Q_OBJECT

 public:
  explicit CPaneSetDlgWidget(CPaneSetDlg& model, QWidget* parent = nullptr);
  QTableWidget* Grid() const { return m_pGrid; }

 protected:
  void OnApply() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  CPaneSetDlg& m_model;
  QTableWidget* m_pGrid;
};
