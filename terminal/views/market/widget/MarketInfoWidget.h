#pragma once
// The market view's pane: the shared grid widget over the view's grid,
// filling the pane. It gives the view its height (the visible range) and
// shows the context menu when the grid is right-clicked.
#include "ReportPaneWidget.h"

class CMarketInfoView;
class ReportGridWidget;

class MarketInfoWidget : public ReportPaneWidget {
 public:
  // The view must outlive the widget.
  explicit MarketInfoWidget(CMarketInfoView* view, QWidget* parent = nullptr);
  ~MarketInfoWidget() override;

  ReportGridWidget* GetGridWidget() const { return m_pGrid; }

 private:
  CMarketInfoView* m_pView;
  ReportGridWidget* m_pGrid;
};
