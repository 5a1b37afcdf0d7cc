#pragma once
// What the dialogs of the session share in their look: the light grey
// background RGB(241, 241, 241) and the OK and Cancel gradient buttons.
#include <QColor>

class CGradientButton;
class QHBoxLayout;
class QWidget;

inline QColor DialogBackground() { return QColor(241, 241, 241); }
// The dialog's background brush; labels then draw their text on it.
void ApplyDialogBackground(QWidget& dialog);
// "确定 " or "取消 " in draw mode 1.
CGradientButton* MakeDialogButton(QWidget* parent, bool ok);
// The row of OK and Cancel at the right, connected to the dialog's accept and reject.
QHBoxLayout* MakeOkCancelRow(class QDialog* dialog);
