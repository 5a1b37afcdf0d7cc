/*
 * Draws the pictures of the login and query dialogs at run time and stores them in KelvoBitmaps
 * under fixed ids. A call draws the whole set again, but RegisterOnce keeps a picture that is
 * already there, so both dialogs can call it.
 */
#include "LoginBitmaps.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include "GbkText.h"
#include "KelvoBitmaps.h"

namespace {

QPixmap Gradient(int width, int height, const QColor& top, const QColor& bottom) {
  QPixmap pixmap(width, height);
  QPainter painter(&pixmap);
  QLinearGradient gradient(0, 0, 0, height);
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  painter.fillRect(pixmap.rect(), gradient);
  return pixmap;
}

QPixmap Button(int width, int height, const char* caption, const QColor& face) {
  // The face colour is at the bottom, a version 30 percent brighter at the top.
  QPixmap pixmap = Gradient(width, height, face.lighter(130), face);
  QPainter painter(&pixmap);
  painter.setPen(Qt::white);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, FromGbk(caption));
  return pixmap;
}

// Takes a null pixmap from Load as the sign that the id is still free.
void RegisterOnce(int id, const QPixmap& pixmap) {
  if (KelvoBitmaps::Load(id).isNull()) KelvoBitmaps::Register(id, pixmap);
}

}  // namespace

void RegisterLoginBitmaps() {
  RegisterOnce(181, Gradient(417, 269, QColor(241, 241, 241), QColor(214, 224, 236)));
  QPixmap logo = Gradient(96, 88, QColor(60, 110, 180), QColor(30, 70, 140));
  {
    // The inner block ends this painter before the logo is copied, since a pixmap should not be
    // copied while it is painted on.
    QPainter painter(&logo);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(QRect(18, 14, 60, 60));
    painter.drawLine(32, 56, 48, 32);
    painter.drawLine(48, 32, 64, 48);
  }
  RegisterOnce(178, logo);
  RegisterOnce(183, Gradient(414, 34, QColor(70, 120, 190), QColor(40, 85, 155)));
  RegisterOnce(179, Button(90, 28, "登 录", QColor(40, 110, 200)));
  RegisterOnce(180, Button(90, 28, "服务器设置", QColor(100, 110, 130)));
  RegisterOnce(182, Button(24, 24, "×", QColor(170, 60, 60)));
  RegisterOnce(162, Gradient(430, 222, QColor(70, 120, 190), QColor(241, 241, 241)));
}
