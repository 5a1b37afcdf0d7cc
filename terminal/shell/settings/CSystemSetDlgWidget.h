/*
 * Declares the widget that shows a CSystemSetDlg and writes the user's choices back to it when the
 * base class reports a click on apply.
 */
#pragma once
// The system settings page on screen.
#include <map>

#include "SettingsPageBase.h"

class CSystemSetDlg;
class DigitEditWidget;
class QCheckBox;
class QComboBox;

class CSystemSetDlgWidget : public SettingsPageBase {
  Q_OBJECT

 public:
  // The model has read the store already; borrowed.
  explicit CSystemSetDlgWidget(CSystemSetDlg& model, QWidget* parent = nullptr);

  // Null for a setting id that has no check box.
  QCheckBox* CheckBoxOf(int settingId) const;
  QComboBox* RiskDegreeBox() const { return m_pRiskDegree; }
  QComboBox* MoneyUnitBox() const { return m_pMoneyUnit; }
  DigitEditWidget* LockMinutesEdit() const { return m_pLockMinutes; }

 protected:
  void OnApply() override;

 private:
  CSystemSetDlg& m_model;
  // Keyed by setting id, not by control id; the boxes belong to the widget as their Qt parent.
  std::map<int, QCheckBox*> m_boxes;
  QComboBox* m_pRiskDegree;
  QComboBox* m_pMoneyUnit;
  DigitEditWidget* m_pLockMinutes;
};
