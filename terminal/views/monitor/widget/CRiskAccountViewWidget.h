#pragma once
// The accounts-at-risk pane: the shared grid widget over the view's grid,
// filling the pane, and the context menu of a right click.
#include "ReportPaneWidget.h"

class CRiskAccountView;
class ReportGridWidget;

class CRiskAccountViewWidget : public ReportPaneWidget {
 public:
  // The view must outlive the widget.
  explicit CRiskAccountViewWidget(CRiskAccountView* view, QWidget* parent = nullptr);

  ReportGridWidget* GetGridWidget() const { return m_pGrid; }

 private:
  ReportGridWidget* m_pGrid;
};
