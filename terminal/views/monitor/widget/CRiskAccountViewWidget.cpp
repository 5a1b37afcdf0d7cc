/*
 * Fills a pane with one report grid bound to the view's grid; the zero-margin layout makes it
 * follow pane resizes.
 */
#include "CRiskAccountViewWidget.h"

#include <QVBoxLayout>

#include "CRiskAccountView.h"
#include "ReportGridWidget.h"

CRiskAccountViewWidget::CRiskAccountViewWidget(CRiskAccountView* view, QWidget* parent)
    : ReportPaneWidget(view, parent), m_pGrid(new ReportGridWidget(view->GetGrid(), this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pGrid);
}
