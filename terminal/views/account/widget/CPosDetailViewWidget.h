#pragma once
// The position-detail pane: its grid over a strip that holds the gradient
// button "刷新", which follows the view's enabled state and font, on the
// pane's white background; a right click on the grid opens its menu.
#include "ReportPaneWidget.h"

class CGradientButton;
class CPosDetailView;
class ReportGridWidget;

class CPosDetailViewWidget : public ReportPaneWidget {
 public:
  // The view must outlive the widget.
  explicit CPosDetailViewWidget(CPosDetailView* view, QWidget* parent = nullptr);
  ~CPosDetailViewWidget() override;

  ReportGridWidget* GetGridWidget() const { return m_pGrid; }
  CGradientButton* GetRefreshButton() const { return m_pRefresh; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayoutChildren();
  void UpdateControls();

  CPosDetailView* m_pView;
  ReportGridWidget* m_pGrid;
  CGradientButton* m_pRefresh;
};
