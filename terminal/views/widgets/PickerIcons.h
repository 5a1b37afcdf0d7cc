#pragma once
// The three grid icons of the pickers, drawn here for a frame without an
// image list: 0 a ticked box, 1 an empty box, 2 a delete cross.
#include <QIcon>
#include <QVector>

QVector<QIcon> DrawnPickerIcons();
