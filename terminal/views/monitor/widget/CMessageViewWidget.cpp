/*
 * Builds a Qt pane around a message view that it borrows: a report grid and a query button, both
 * owned through Qt parenting. The constructor gives the grid's model the painted icons, passes
 * button clicks on to the view and places the children once. Each later resize places them again
 * with rectangles from the view's static OnSize, so the geometry rule stays in the view.
 */
#include "CMessageViewWidget.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QResizeEvent>

#include "CGradientButton.h"
#include "CMessageView.h"
#include "QtConvert.h"
#include "ReportGridModel.h"
#include "ReportGridWidget.h"

namespace {

QIcon DrawLevel(int kind) {
  QPixmap pixmap(16, 16);
  // A new QPixmap has undefined pixels, so it is cleared first; otherwise the area outside the
  // shape could show garbage.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  switch (kind) {
    case 0: {
      painter.setPen(QPen(QColor(160, 120, 0), 1));
      painter.setBrush(QColor(255, 210, 0));
      painter.drawPolygon(QPolygon({QPoint(8, 1), QPoint(15, 14), QPoint(1, 14)}));
      painter.setPen(QPen(Qt::black, 2));
      painter.drawLine(8, 5, 8, 9);
      painter.drawPoint(8, 12);
      break;
    }
    case 1:
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(220, 30, 30));
      painter.drawEllipse(1, 1, 14, 14);
      painter.setPen(QPen(Qt::white, 2));
      painter.drawLine(8, 4, 8, 9);
      painter.drawPoint(8, 12);
      break;
    case 2:
      painter.setPen(QPen(QColor(0, 160, 60), 2));
      painter.drawLine(3, 8, 7, 12);
      painter.drawLine(7, 12, 13, 3);
      break;
    default:
      painter.setPen(QPen(QColor(120, 120, 120), 1));
      painter.setBrush(Qt::white);
      painter.drawRect(2, 2, 11, 11);
      painter.setPen(QPen(QColor(30, 120, 220), 2));
      painter.drawLine(4, 8, 7, 11);
      painter.drawLine(7, 11, 12, 4);
      break;
  }
  return QIcon(pixmap);
}

}  // namespace

// A position in the vector is the icon's index in the grid, so this order must match the kinds of
// DrawLevel.
QVector<QIcon> CMessageViewWidget::DrawnLevelIcons() { return {DrawLevel(0), DrawLevel(1), DrawLevel(2), DrawLevel(3)}; }

CMessageViewWidget::CMessageViewWidget(CMessageView* view, QWidget* parent)
    : ReportPaneWidget(view, parent),
      m_pView(view),
      m_pGrid(new ReportGridWidget(view->GetGrid(), this)),
      m_pQuery(new CGradientButton(this)) {
  // Without auto fill a child widget does not paint its own Window colour, and the white palette
  // would have no effect.
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  m_pGrid->GetModel()->SetDrawnIcons(DrawnLevelIcons());
  m_pQuery->SetDrawMode(1);
  m_pQuery->SetText(CMessageView::kQueryText);
  m_pQuery->setFont(ToQFont(view->GetButtonFont()));
  connect(m_pQuery, &QPushButton::clicked, this, [this] { m_pView->OnClickQuery(); });
  LayoutChildren();
}

void CMessageViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutChildren();
}

void CMessageViewWidget::LayoutChildren() {
  // Qt has already applied the new size when resizeEvent runs, so width() and height() are current
  // here.
  const CMessageView::PaneLayout layout = CMessageView::OnSize(width(), height());
  m_pGrid->setGeometry(layout.grid.x, layout.grid.y, layout.grid.width, layout.grid.height);
  m_pQuery->setGeometry(layout.query.x, layout.query.y, layout.query.width, layout.query.height);
}
