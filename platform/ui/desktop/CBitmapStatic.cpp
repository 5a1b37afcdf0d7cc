/*
 * Paints a caption over a bitmap stretched to the widget's rectangle and records whether the
 * pointer is inside. The setters and pointer events schedule their own repaint, but m_nState and
 * m_bMark are plain fields: after changing one, the owner must cause the repaint.
 */
#include "CBitmapStatic.h"

#include <QPainter>

#include "GbkText.h"
#include "KelvoBitmaps.h"
#include "QtConvert.h"

CBitmapStatic::CBitmapStatic(QWidget* parent) : QWidget(parent) {}

void CBitmapStatic::SetText(const char* text) {
  m_strText = FromGbk(text);
  update();
}

void CBitmapStatic::SetTextFont(const LogFont& font) {
  setFont(ToQFont(font));
  update();
}

void CBitmapStatic::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  auto caption = [&] {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_strText);
  };
  // Any state other than 1 uses bitmap 241; if it does not load, the caption is still drawn.
  const QPixmap tab = KelvoBitmaps::Load(m_nState == 1 ? 247 : 241);
  if (!tab.isNull()) painter.drawPixmap(rect(), tab);
  caption();
  if (m_bMark) {
    const QPixmap mark = KelvoBitmaps::Load(248);
    if (!mark.isNull()) painter.drawPixmap(rect(), mark);
    caption();
  }
}

void CBitmapStatic::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (!m_bInside) {
    m_bInside = true;
    update();
  }
}

void CBitmapStatic::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  m_bInside = false;
  update();
}
