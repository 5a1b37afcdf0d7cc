#pragma once
// The trade-detail pane: the view's four grids (the one its radio buttons
// chose shown, filling the pane above a 20-pixel strip) and in the strip 刷新
// and the radio buttons 明细, 合计, 同委托合计 and 同成交价合计 on white; a
// right click on a grid opens its menu.
#include "ReportPaneWidget.h"

class CGradientButton;
class CTradeDetailView;
class QRadioButton;
class ReportGridWidget;

class CTradeDetailViewWidget : public ReportPaneWidget {
 public:
  // The view must outlive the widget.
  explicit CTradeDetailViewWidget(CTradeDetailView* view, QWidget* parent = nullptr);
  ~CTradeDetailViewWidget() override;

  // The grid widget of a grid's control id, null for another id.
  ReportGridWidget* GetGridWidget(int gridId) const;
  CGradientButton* GetRefreshButton() const { return m_pRefresh; }
  // Buttons 2 to 5.
  QRadioButton* GetRadioButton(int buttonId) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayoutChildren();
  // Enables 刷新, checks the buttons and shows the grid as the view says.
  void SyncControls();

  CTradeDetailView* m_pView;
  ReportGridWidget* m_pGrids[4];
  CGradientButton* m_pRefresh;
  QRadioButton* m_pRadios[4];
};
