/*
 * Looks bitmaps up in one shared map and draws a few defaults on demand. A registered bitmap comes
 * before a drawn one, and a drawn one is stored, so it is made once.
 */
#include "KelvoBitmaps.h"

#include <QLinearGradient>
#include <QPainter>
#include <map>

namespace {
// Made on first use, so it exists however early Register is called.
std::map<int, QPixmap>& Registered() {
  static std::map<int, QPixmap> bitmaps;
  return bitmaps;
}

QPixmap Tab(const QColor& top, const QColor& bottom, const QColor& border) {
  QPixmap pixmap(60, 20);
  QPainter painter(&pixmap);
  QLinearGradient gradient(0, 0, 0, 20);
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  painter.fillRect(pixmap.rect(), gradient);
  painter.setPen(border);
  painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
  return pixmap;
}

QPixmap Mark() {
  QPixmap pixmap(120, 60);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(QColor(229, 151, 0), 4));
  // The pen is 4 wide and centred on the line, so an inset of 2 keeps the whole stroke inside the
  // pixmap.
  painter.drawRect(pixmap.rect().adjusted(2, 2, -2, -2));
  return pixmap;
}
}  // namespace

void KelvoBitmaps::Register(int id, const QPixmap& pixmap) { Registered()[id] = pixmap; }

QPixmap KelvoBitmaps::Load(int id) {
  auto it = Registered().find(id);
  if (it != Registered().end()) return it->second;
  QPixmap made;
  switch (id) {
    case 241: made = Tab(QColor(250, 250, 250), QColor(214, 214, 214), QColor(160, 160, 160)); break;
    case 247: made = Tab(QColor(162, 201, 255), QColor(37, 118, 187), QColor(0, 60, 110)); break;
    case 248: made = Mark(); break;
    // Not stored, so an unknown id stays unknown until it is registered.
    default: return QPixmap();
  }
  Registered()[id] = made;
  return made;
}
