#pragma once
// A caption drawn over a bitmap: the tab of the account panes' group bars.
// State 0 shows bitmap 241, state 1 bitmap 247; the mark of a bar's first tab
// lays bitmap 248 over it and draws the caption again.
#include <QWidget>

#include "LogFont.h"

class CBitmapStatic : public QWidget {
 public:
  explicit CBitmapStatic(QWidget* parent = nullptr);
  // GBK.
  void SetText(const char* text);
  QString GetText() const { return m_strText; }
  void SetTextFont(const LogFont& font);
  bool IsPointerInside() const { return m_bInside; }

  // Set by the owner directly.
  int m_nState = 0;
  bool m_bMark = false;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString m_strText;
  bool m_bInside = false;
};
