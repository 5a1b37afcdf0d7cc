#pragma once
// The command button of the dialogs: a rounded border, a face that darkens
// downwards in 64 steps (lighter under the pointer, darker when pressed or
// disabled), an orange frame under the pointer, a blue one when focused, and
// a one-line caption. A double click counts as two clicks.
#include <QPushButton>
#include <cstdint>

class CGradientButton : public QPushButton {
 public:
  explicit CGradientButton(QWidget* parent = nullptr);
  // A dialog's command button: the control id as its object name, drawing
  // mode 1, the caption (GBK), not the default button on its own.
  static CGradientButton* MakeDialogButton(QWidget* parent, int id, const char* caption);

  // 1: the single-line caption every dialog uses.
  void SetDrawMode(int mode);
  int GetDrawMode() const { return m_nDrawMode; }
  // GBK.
  void SetText(const char* text);
  void SetTextColor(int32_t color);

  bool IsHover() const { return m_bHover; }
  bool IsButtonDown() const { return m_bButtonDown; }

  // Brush i (0..63) of the face for base 255 or 230, as 0x00BBGGRR.
  static int32_t GradientColor(int base, int i, bool hover, bool raised);
  // The brush of pixel row y (item coordinates) of an inner face height high.
  static int BrushOfRow(int y, int height);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void DrawFrame(class QPainter& painter, const QRect& inner, bool focusPens);

  QString m_strCaption;
  int m_nDrawMode = 0;
  int32_t m_nTextColor = 0;
  bool m_bHover = false;
  bool m_bButtonDown = false;
  bool m_bFocused = false;
  bool m_bRaised = false;
};
