#pragma once
// The window of a small tool: a dialog without caption or frame that a press
// anywhere on its face drags, on a plain background, with the dialog font
// ("宋体" 9 pt, the installed CJK font standing in). Its children are placed
// in dialog units (1 unit = 1.5 px).
#include <QDialog>
#include <QPoint>
#include <QRect>

class ToolDialog : public QDialog {
 public:
  explicit ToolDialog(QWidget* parent = nullptr);

  static int Du(int units) { return units * 3 / 2; }
  static QRect DuRect(int x, int y, int width, int height) { return QRect(Du(x), Du(y), Du(width), Du(height)); }
  static QFont DialogFont();
  // The font of "宋体" at a pixel height.
  static QFont PixelFont(int pixels);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool m_dragging = false;
  QPoint m_grab;
};
