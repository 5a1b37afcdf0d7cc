/*
 * Paints the 16 x 16 picker icons in memory. An icon's position in the returned list is the kind
 * given to Draw, so the order must stay.
 */
#include "PickerIcons.h"

#include <QPainter>
#include <QPixmap>

namespace {

QIcon Draw(int kind) {
  QPixmap pixmap(16, 16);
  // A new pixmap's contents are undefined until it is filled.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  if (kind == 2) {
    painter.setPen(QPen(QColor(200, 40, 40), 2));
    painter.drawLine(4, 4, 12, 12);
    painter.drawLine(12, 4, 4, 12);
  } else {
    painter.setPen(QPen(QColor(120, 120, 120), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(2, 2, 11, 11);
    if (kind == 0) {
      painter.setPen(QPen(QColor(30, 120, 220), 2));
      painter.drawLine(4, 8, 7, 11);
      painter.drawLine(7, 11, 12, 4);
    }
  }
  return QIcon(pixmap);
}

}  // namespace

QVector<QIcon> DrawnPickerIcons() { return {Draw(0), Draw(1), Draw(2)}; }
