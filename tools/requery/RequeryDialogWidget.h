#pragma once
// Dialog 102 of the re-query program, "风控工具": button 1000 "合约重查" and
// the result text 1001, over a RequeryDialog.
#include "ToolDialog.h"

class QLabel;
class QPushButton;
class RequeryDialog;

class RequeryDialogWidget : public ToolDialog {
 public:
  explicit RequeryDialogWidget(RequeryDialog& model, QWidget* parent = nullptr);
  void Refresh();
  QPushButton* RequeryButton() const { return m_requery; }
  QLabel* Result() const { return m_result; }

 private:
  RequeryDialog& m_model;
  QPushButton* m_requery;
  QLabel* m_result;
};
