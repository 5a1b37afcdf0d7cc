#pragma once
// The accounts-at-risk pane: the shared grid widget over the view's grid,
// filling the pane, and the context menu of a right click.
#include <QWidget>

class CRiskAccountView;
class QMenu;
class ReportGridWidget;

class CRiskAccountViewWidget : public QWidget {
 public:
  // The view must outlive the widget.
  explicit CRiskAccountViewWidget(CRiskAccountView* view, QWidget* parent = nullptr);
  ~CRiskAccountViewWidget() override;

  ReportGridWidget* GetGridWidget() const { return m_pGrid; }
  // Menu 165's popup "风险" with its bitmaps; the caller owns it.
  QMenu* BuildContextMenu();
  void ShowContextMenu();

 private:
  CRiskAccountView* m_pView;
  ReportGridWidget* m_pGrid;
};
