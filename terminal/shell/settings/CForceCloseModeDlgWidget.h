/*
 * Declares the page that edits the force-close mode through a borrowed model.
 */
#pragma once
// The force-close mode page on screen.
#include "SettingsPageBase.h"

class CForceCloseModeDlg;
class QRadioButton;

class CForceCloseModeDlgWidget : public SettingsPageBase {
  Q_OBJECT

 public:
  explicit CForceCloseModeDlgWidget(CForceCloseModeDlg& model, QWidget* parent = nullptr);
  QRadioButton* ManualButton() const { return m_pManual; }
  QRadioButton* AutomaticButton() const { return m_pAutomatic; }

 protected:
  void OnApply() override;

 private:
  // Must outlive the page, since OnApply writes to it.
  CForceCloseModeDlg& m_model;
  // Both buttons are children of the page, which deletes them.
  QRadioButton* m_pManual;
  QRadioButton* m_pAutomatic;
};
