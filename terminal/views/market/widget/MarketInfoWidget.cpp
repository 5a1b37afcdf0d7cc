/*
 * Puts the view's grid on screen and lends the view two callbacks that measure it: the grid's
 * height and the point where its rows begin.
 */
#include "MarketInfoWidget.h"

#include <QTreeView>
#include <QVBoxLayout>

#include "CMarketInfoView.h"
#include "ReportGridWidget.h"

MarketInfoWidget::MarketInfoWidget(CMarketInfoView* view, QWidget* parent)
    : ReportPaneWidget(view, parent), m_pView(view), m_pGrid(new ReportGridWidget(view->GetGrid(), this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pGrid);
  view->SetGridHeightSource([this] { return m_pGrid->height(); });
  // The header is taller than a row here: the first row begins under it.
  view->SetRowsOriginSource([this] {
    const QPoint topLeft = m_pGrid->GetTreeView()->viewport()->mapTo(m_pGrid, QPoint(0, 0));
    return CMarketInfoView::RowsOrigin{topLeft.x(), topLeft.y()};
  });
}

MarketInfoWidget::~MarketInfoWidget() {
  // Both callbacks capture this widget, so the view must drop them before the widget is gone.
  m_pView->SetGridHeightSource(nullptr);
  m_pView->SetRowsOriginSource(nullptr);
}
