#pragma once
// The product-group pane: the shared grid widget over the view's grid,
// filling the pane, and the context menu of a right click.
#include "ReportPaneWidget.h"

class CRealGroupView;
class ReportGridWidget;

class CRealGroupViewWidget : public ReportPaneWidget {
 public:
  // The view must outlive the widget.
  explicit CRealGroupViewWidget(CRealGroupView* view, QWidget* parent = nullptr);

  ReportGridWidget* GetGridWidget() const { return m_pGrid; }

 private:
  ReportGridWidget* m_pGrid;
};
