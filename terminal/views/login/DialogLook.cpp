/*
 * Gives dialogs a common background and builds their OK and Cancel row.
 */
#include "DialogLook.h"

#include <QDialog>
#include <QHBoxLayout>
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

QHBoxLayout* MakeOkCancelRow(QDialog* dialog) {
  // The row has no parent yet; the caller's addLayout takes it over, while the buttons already
  // belong to the dialog.
  auto* row = new QHBoxLayout();
  CGradientButton* ok = MakeDialogButton(dialog, true);
  CGradientButton* cancel = MakeDialogButton(dialog, false);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  // accept and reject are virtual, so the dialog's own overrides run.
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return row;
}
