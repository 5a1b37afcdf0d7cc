#include "DialogLook.h"

#include <QPalette>
#include <QWidget>

#include "CGradientButton.h"

void ApplyDialogBackground(QWidget& dialog) {
  QPalette palette = dialog.palette();
  palette.setColor(QPalette::Window, DialogBackground());
  dialog.setPalette(palette);
  dialog.setAutoFillBackground(true);
}

CGradientButton* MakeDialogButton(QWidget* parent, bool ok) {
  auto* button = new CGradientButton(parent);
  button->SetDrawMode(1);
  button->SetText(ok ? "确定 " : "取消 ");
  return button;
}
