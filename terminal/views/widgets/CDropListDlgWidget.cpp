/*
 * Shows the drop list from a picture prepared in the constructor and hands mouse input to the
 * model. Scrolling only changes the offset at which paintEvent copies from the picture, so no text
 * is drawn again. The press, move and wheel handlers ask for a repaint only when the model's
 * answer is true.
 */
#include "CDropListDlgWidget.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "GbkText.h"
#include "QtConvert.h"

CDropListDlgWidget::CDropListDlgWidget(CDropListDlg& model)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_model(model) {
  // Without tracking, Qt sends move events only while a button is held, and the model would not
  // see plain hovering.
  setMouseTracking(true);
  resize(CDropListDlg::kWidth, CDropListDlg::kViewHeight);
  DrawItems();
}

void CDropListDlgWidget::DrawItems() {
  // The picture has the full content height, and the item rectangles are used as positions in it,
  // not in the window.
  m_content = QPixmap(CDropListDlg::kWidth, m_model.GetContentHeight());
  m_content.fill(Qt::white);
  QPainter painter(&m_content);
  QFont font(QString::fromUtf16(u"\u5B8B\u4F53"));
  font.setPixelSize(15);
  font.setWeight(QFont::Thin);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  painter.setPen(QPen(ToQColor(CDropListDlg::kPenColor), 1));
  const auto& items = m_model.GetItems();
  for (size_t i = 0; i < items.size(); ++i) {
    DropListItem& item = *items[i];
    const QRect box(item.itemRect.left, item.itemRect.top, item.itemRect.right - item.itemRect.left,
                    item.itemRect.bottom - item.itemRect.top);
    if (i % 2 == 1) painter.fillRect(box, ToQColor(CDropListDlg::kOddItemColor));
    painter.drawLine(0, box.top(), 0, box.bottom());
    const QString text = FromGbk(item.text);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    // Written back into the model's item: text 130 pixels wide in a 120 pixel box counts as
    // clipped, while text exactly as wide as the box does not.
    item.clipped = metrics.horizontalAdvance(text) > box.width();
  }
}

void CDropListDlgWidget::MoveList(int x, int y, int count) {
  m_model.MoveList(x, y, count);
  const auto& rect = m_model.GetWindowRect();
  setGeometry(rect.x, rect.y, rect.width, rect.height);
}

void CDropListDlgWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  // With a view height of 200, an offset of 50 shows picture rows 50 to 249.
  painter.drawPixmap(0, 0, m_content, 0, m_model.GetContentOffset(), CDropListDlg::kWidth, CDropListDlg::kViewHeight);
  if (!m_model.HasScrollBar()) return;
  const auto track = m_model.GetTrackRect();
  const auto& thumb = m_model.GetThumbRect();
  painter.fillRect(QRect(track.left, track.top, track.right - track.left, track.bottom - track.top),
                   ToQColor(CDropListDlg::kTrackColor));
  painter.fillRect(QRect(thumb.left, thumb.top, thumb.right - thumb.left, thumb.bottom - thumb.top),
                   ToQColor(CDropListDlg::kThumbColor));
}

void CDropListDlgWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (m_model.OnLButtonDown(event->position().toPoint().x(), event->position().toPoint().y())) update();
}

void CDropListDlgWidget::mouseMoveEvent(QMouseEvent* event) {
  if (m_model.OnMouseMove(event->position().toPoint().x(), event->position().toPoint().y())) update();
}

void CDropListDlgWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_model.OnLButtonUp();
}

void CDropListDlgWidget::wheelEvent(QWheelEvent* event) {
  if (m_model.OnMouseWheel(event->angleDelta().y())) update();
  event->accept();
}
