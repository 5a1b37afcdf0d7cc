#pragma once
// The bitmaps of the shared controls by resource number. The program may
// register its own; the tab bitmaps 241 (normal), 247 (selected) and 248
// (the mark of a bar's first tab) have drawn defaults.
#include <QPixmap>

class KelvoBitmaps {
 public:
  static void Register(int id, const QPixmap& pixmap);
  // A null pixmap for an id without a bitmap.
  static QPixmap Load(int id);
};
