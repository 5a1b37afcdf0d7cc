#pragma once
// Dialog 102 of the roll-back program: the back-up's version and time drawn
// at fixed places, and the buttons 1 "回退" (the default: Enter runs it) and
// 1001 "关闭", over a RollbackDialog.
#include "ToolDialog.h"

class HoverButton;
class RollbackDialog;

class RollbackDialogWidget : public ToolDialog {
 public:
  explicit RollbackDialogWidget(RollbackDialog& model, QWidget* parent = nullptr);

  void Refresh();
  HoverButton* RollbackButton() const { return m_rollback; }
  HoverButton* CloseButton() const { return m_close; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void reject() override;
  void accept() override;

 private:
  RollbackDialog& m_model;
  HoverButton* m_rollback;
  HoverButton* m_close;
};
