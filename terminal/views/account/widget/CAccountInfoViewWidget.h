#pragma once
// The positions pane: the tabs 持仓信息 and 撤单信息 along the top, the
// positions grid or the cancel grid under them, and along the bottom the
// control row of a manual force close (合约:, the instrument box, 投机, 套保,
// 数量:, the volume edit, 强平, 全部清仓 and 只显示套保), all on white. Each
// control shows the view's text and state; a right click on a grid opens its
// menu; the buttons and radios call the view's handlers, and its boxes are
// the widget's.
#include <map>

#include "ReportPaneWidget.h"

class CAccountInfoView;
class ReportGridWidget;

class CAccountInfoViewWidget : public ReportPaneWidget {
 public:
  // The view must outlive the widget.
  explicit CAccountInfoViewWidget(CAccountInfoView* view, QWidget* parent = nullptr);
  ~CAccountInfoViewWidget() override;

  ReportGridWidget* GetPositionsGridWidget() const { return m_pPositionsGrid; }
  ReportGridWidget* GetCancelGridWidget() const { return m_pCancelGrid; }
  // The child of a control id (CAccountInfoView::ControlId), null for another id.
  QWidget* GetControlWidget(int id) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayoutChildren();
  // Texts, states and the grid on show as the view has them.
  void SyncControls();

  CAccountInfoView* m_pView;
  ReportGridWidget* m_pPositionsGrid;
  ReportGridWidget* m_pCancelGrid;
  std::map<int, QWidget*> m_controls;
  // The view's last focus request that was carried out.
  int m_nFocusSerial = 0;
};
