#pragma once
// An edit that takes digits only, at most a given number of them, typed by
// hand: nothing can be pasted into it (no context menu, no paste keys, no
// middle-click).
#include <QLineEdit>

class DigitEditWidget : public QLineEdit {
 public:
  explicit DigitEditWidget(int maxDigits, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};
