/*
 * Fills the whole pane with one grid widget over the view's grid, using a layout without margins
 * so it follows every resize.
 */
#include "CRealGroupViewWidget.h"

#include <QVBoxLayout>

#include "CRealGroupView.h"
#include "ReportGridWidget.h"

CRealGroupViewWidget::CRealGroupViewWidget(CRealGroupView* view, QWidget* parent)
    : ReportPaneWidget(view, parent), m_pGrid(new ReportGridWidget(view->GetGrid(), this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pGrid);
}
