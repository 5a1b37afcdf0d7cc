/*
 * Paints in a fixed order: the bitmap unscaled, then the pressed or hover frame, then the text on
 * top.
 */
#include "CKelvoButton.h"

#include <QPainter>

#include "KelvoBitmaps.h"

CKelvoButton::CKelvoButton(QWidget* parent) : QAbstractButton(parent) {}

void CKelvoButton::SetBitmap(int resourceId) {
  m_bitmap = KelvoBitmaps::Load(resourceId);
  // sizeHint() follows the bitmap, so the layout has to be told to ask for it again.
  updateGeometry();
  update();
}

QSize CKelvoButton::sizeHint() const { return m_bitmap.isNull() ? QSize(60, 20) : m_bitmap.size(); }

void CKelvoButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!m_bitmap.isNull()) painter.drawPixmap(0, 0, m_bitmap);
  // The frame goes round the bitmap, or round the whole widget when there is none; the text is
  // centred in the widget either way.
  const QRect area(0, 0, m_bitmap.isNull() ? width() : m_bitmap.width(), m_bitmap.isNull() ? height() : m_bitmap.height());
  // Pressed comes before hover, and a disabled button shows no hover frame.
  if (isDown()) {
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
  } else if (m_bHover && isEnabled()) {
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
  }
  painter.setPen(Qt::black);
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void CKelvoButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  m_bHover = true;
  update();
}

void CKelvoButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  m_bHover = false;
  update();
}
