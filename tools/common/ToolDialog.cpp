/*
 * Builds the frameless window's look and moves it by hand, as there is no caption to drag. A left
 * press records the grab point, moves follow it while the button is held, and the release ends the
 * drag.
 */
#include "ToolDialog.h"

#include <QMouseEvent>

#include "GbkText.h"

namespace {
QFont SongFont() {
  QFont font;
  font.setFamilies({FromGbk("宋体"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
  return font;
}
}  // namespace

ToolDialog::ToolDialog(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
  setFont(DialogFont());
  setAutoFillBackground(true);
  QPalette face = palette();
  face.setColor(QPalette::Window, QColor(241, 241, 241));
  setPalette(face);
}

QFont ToolDialog::DialogFont() {
  QFont font = SongFont();
  font.setPointSize(9);
  return font;
}

QFont ToolDialog::PixelFont(int pixels) {
  QFont font = SongFont();
  font.setPixelSize(pixels);
  return font;
}

void ToolDialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_dragging = true;
    // With the window at (300, 200), a press at (310, 220) stores (10, 20); a pointer at (350,
    // 260) then moves the window to (340, 240).
    m_grab = event->globalPosition().toPoint() - frameGeometry().topLeft();
  }
  QDialog::mousePressEvent(event);
}

void ToolDialog::mouseMoveEvent(QMouseEvent* event) {
  if (m_dragging && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - m_grab);
  QDialog::mouseMoveEvent(event);
}

void ToolDialog::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_dragging = false;
  QDialog::mouseReleaseEvent(event);
}
