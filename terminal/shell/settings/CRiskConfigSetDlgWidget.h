#pragma once
// The risk alert thresholds page on screen: seven percentage edits, the
// global ratio, the product to add and the product grid.
#include "SettingsPageBase.h"

class CGradientButton;
class CRiskConfigSetDlg;
class QLineEdit;
class ReportGridWidget;

class CRiskConfigSetDlgWidget : public SettingsPageBase {
  Q_OBJECT

 public:
  explicit CRiskConfigSetDlgWidget(CRiskConfigSetDlg& model, QWidget* parent = nullptr);
  QLineEdit* ThresholdEdit(int riskId) const { return m_thresholds[riskId]; }
  QLineEdit* GlobalRatioEdit() const { return m_pGlobal; }
  QLineEdit* ProductEdit() const { return m_pProduct; }
  CGradientButton* AddButton() const { return m_pAdd; }
  ReportGridWidget* Grid() const { return m_pGrid; }

 protected:
  void OnApply() override;

 private:
  CRiskConfigSetDlg& m_model;
  QLineEdit* m_thresholds[7];
  QLineEdit* m_pGlobal;
  QLineEdit* m_pProduct;
  CGradientButton* m_pAdd;
  ReportGridWidget* m_pGrid;
};
