#pragma once
// The batch-group drop list's window: every item is drawn once into a
// picture; a repaint copies the visible 120 x 200 slice of it and draws the
// scroll bar over the right edge when there are more than 8 names.
#include <QPixmap>
#include <QWidget>

#include "CDropListDlg.h"

class CDropListDlgWidget : public QWidget {
 public:
  explicit CDropListDlgWidget(CDropListDlg& model);

  // Moves and sizes the window as the model says.
  void MoveList(int x, int y, int count);
  const QPixmap& ContentPicture() const { return m_content; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void DrawItems();

  CDropListDlg& m_model;
  QPixmap m_content;
};
