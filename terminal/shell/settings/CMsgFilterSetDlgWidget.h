#pragma once
// The message keyword page on screen: the edit, "添加" and the keyword list
// with a red "删除" cell per row.
#include "SettingsPageBase.h"

class CGradientButton;
class CMsgFilterSetDlg;
class QLineEdit;
class QTableWidget;

class CMsgFilterSetDlgWidget : public SettingsPageBase {
  Q_OBJECT

 public:
  explicit CMsgFilterSetDlgWidget(CMsgFilterSetDlg& model, QWidget* parent = nullptr);
  QLineEdit* KeywordEdit() const { return m_pEdit; }
  CGradientButton* AddButton() const { return m_pAdd; }
  QTableWidget* Grid() const { return m_pGrid; }

 protected:
  void OnApply() override;

 private:
  void Refill();

  CMsgFilterSetDlg& m_model;
  QLineEdit* m_pEdit;
  CGradientButton* m_pAdd;
  QTableWidget* m_pGrid;
};
