/*
 * Draws a push button without the style's help: the setters and events store state, and
 * paintEvent() layers border, face, frame, focus rectangle and caption from it. The face is filled
 * row by row, each row's brush number coming from BrushOfRow() and its colour from
 * GradientColor(). Clicking, focus and the pressed state stay with QPushButton, so every event
 * handler also calls the base class.
 */
#include "CGradientButton.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ColorRef.h"
#include "GbkText.h"
#include "QtConvert.h"

namespace {
constexpr int kEdge = 2;  // the system edge size the inner face is inset by

struct Pen {
  int width;
  QColor color;
};
const Pen kOuter{1, QColor(0, 60, 110)};
// Both tables are indexed in the order DrawFrame() draws the sides: left, right, top, bottom.
const Pen kHover[4] = {{3, QColor(250, 196, 88)}, {3, QColor(251, 202, 106)}, {2, QColor(252, 210, 121)}, {2, QColor(229, 151, 0)}};
const Pen kFocus[4] = {{3, QColor(153, 198, 252)}, {3, QColor(162, 189, 252)}, {2, QColor(162, 201, 255)}, {2, QColor(162, 201, 255)}};
}  // namespace

CGradientButton* CGradientButton::MakeDialogButton(QWidget* parent, int id, const char* caption) {
  auto* button = new CGradientButton(parent);
  button->setObjectName(QString::number(id));
  button->SetDrawMode(1);
  button->SetText(caption);
  button->setAutoDefault(false);
  return button;
}

CGradientButton::CGradientButton(QWidget* parent) : QPushButton(parent) {
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
}

void CGradientButton::SetDrawMode(int mode) {
  m_nDrawMode = mode;
  update();
}

void CGradientButton::SetText(const char* text) {
  m_strCaption = FromGbk(text);
  // The base class gets the text too, so text() agrees with the caption that paintEvent() draws.
  setText(m_strCaption);
  update();
}

void CGradientButton::SetTextColor(int32_t color) {
  m_nTextColor = color;
  update();
}

// Brush 0 is the lightest. Base 255 with i = 63, neither hovered nor raised, takes 63 / 3 = 21
// from red and green and 63 / 5 = 12 from blue, giving 234, 232, 238; under the pointer red and
// green lose only 63 / 4 = 15.
int32_t CGradientButton::GradientColor(int base, int i, bool hover, bool raised) {
  const int redGreen = hover ? i / 4 : i / 3;
  const int blue = hover ? (raised ? i / 3 : i / 5) : (raised ? i / 4 : i / 5);
  return MakeColorRef((base - redGreen) & 0xFF, (base - 2 - redGreen) & 0xFF, (base - 5 - blue) & 0xFF);
}

// Rows count from the item's top, not the face's, so a face 21 high that starts at row 2 begins
// with brush 2 * 63 / 21 = 6. Its last row, 23, would give 69 and is held at 63. A height of zero
// or less also gives 63, which avoids the division.
int CGradientButton::BrushOfRow(int y, int height) {
  if (height <= 0) return 63;
  return std::min(63, y * 63 / height);
}

void CGradientButton::DrawFrame(QPainter& painter, const QRect& inner, bool focusPens) {
  const Pen* pens = focusPens ? kFocus : kHover;
  // Inclusive rectangle edges as the drawing record gives them: right and bottom lie outside.
  const int left = inner.left(), top = inner.top(), right = inner.right() + 1, bottom = inner.bottom() + 1;
  auto line = [&](const Pen& pen, int x1, int y1, int x2, int y2) {
    painter.setPen(QPen(pen.color, pen.width));
    painter.drawLine(x1, y1, x2, y2);
  };
  line(pens[0], left, bottom - 1, left, top + 1);
  line(pens[1], right - 1, bottom - 1, right - 1, top);
  line(pens[2], left - 1, top, right - 1, top);
  line(pens[3], left, bottom, right - 1, bottom);
}

void CGradientButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect item = rect();
  painter.setPen(QPen(kOuter.color, kOuter.width));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(item.adjusted(0, 0, -1, -1), 2.5, 2.5);
  // Both flags are worked out afresh on each paint and must be set before face() runs, because it
  // reads m_bRaised.
  m_bFocused = hasFocus();
  m_bRaised = m_bFocused || isDown() || isDefault();
  const QRect inner = item.adjusted(kEdge, kEdge, -kEdge, -kEdge);

  auto face = [&](int base) {
    const int height = inner.height();
    // Down to row height + 2 of the item: the face takes the bottom edge row too.
    for (int y = inner.top(); y <= inner.top() + height; ++y) {
      painter.fillRect(QRect(inner.left(), y, inner.width(), 1),
                       ToQColor(GradientColor(base, BrushOfRow(y, height), m_bHover, m_bRaised)));
    }
  };
  // A disabled button gets the darker base and neither frame nor focus rectangle; its caption
  // keeps the normal colour.
  if (!isEnabled()) {
    face(230);
  } else {
    if (m_bHover) {
      face(isDown() ? 230 : 255);
      // m_bButtonDown lasts as long as the left button is held, whereas isDown() turns false when
      // the pointer is dragged off.
      if (!m_bButtonDown) DrawFrame(painter, inner, false);
    } else {
      face(255);
    }
    if (m_bFocused) {
      // The hover frame wins over the focus frame, but the dotted rectangle marks focus in both
      // cases.
      if (!m_bHover) DrawFrame(painter, inner, true);
      painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(inner.adjusted(0, 0, -1, -1));
    }
  }
  if (m_nDrawMode == 1) {
    painter.setPen(ToQColor(m_nTextColor));
    // Taking 10 pixels off the left only moves the centred caption 5 pixels right of the face's
    // centre.
    painter.drawText(QRect(inner.left() + 10, inner.top(), inner.width() - 10, inner.height()),
                     Qt::AlignCenter | Qt::TextSingleLine, m_strCaption);
  }
}

void CGradientButton::enterEvent(QEnterEvent* event) {
  QPushButton::enterEvent(event);
  m_bHover = true;
  update();
}

void CGradientButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  m_bHover = false;
  update();
}

void CGradientButton::focusInEvent(QFocusEvent* event) {
  QPushButton::focusInEvent(event);
  update();
}

void CGradientButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  update();
}

void CGradientButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_bButtonDown = true;
  QPushButton::mousePressEvent(event);
}

void CGradientButton::mouseReleaseEvent(QMouseEvent* event) {
  // Cleared before the base class emits clicked(), so a slot that asks IsButtonDown() gets false.
  if (event->button() == Qt::LeftButton) m_bButtonDown = false;
  QPushButton::mouseReleaseEvent(event);
}
