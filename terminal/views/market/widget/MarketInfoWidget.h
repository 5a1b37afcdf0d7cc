#pragma once
// The market view's pane: the shared grid widget over the view's grid,
// filling the pane. It gives the view its height (the visible range) and
// shows the context menu when the grid is right-clicked.
#include <memory>

#include <QWidget>

class CMarketInfoView;
class KelvoFilePicker;
class KelvoPrompt;
class QMenu;
class ReportGridWidget;

class MarketInfoWidget : public QWidget {
 public:
  // The view must outlive the widget.
  explicit MarketInfoWidget(CMarketInfoView* view, QWidget* parent = nullptr);
  ~MarketInfoWidget() override;

  ReportGridWidget* GetGridWidget() const { return m_pGrid; }
  // Menu 165's popup "行情" with its bitmaps; the caller owns it.
  QMenu* BuildContextMenu();
  void ShowContextMenu();

 private:
  CMarketInfoView* m_pView;
  ReportGridWidget* m_pGrid;
  std::unique_ptr<KelvoPrompt> m_prompt;
  std::unique_ptr<KelvoFilePicker> m_picker;
};
