#pragma once
// The fund-account pane: the account grid and the batch-group grid over the
// view's grids (one shown at a time), and under them the check button
// "显示分组监控", which stays disabled until batch groups can be shown; a
// right click on either grid opens its menu.
#include "ReportPaneWidget.h"

class CRealAccountView;
class QCheckBox;
class ReportGridWidget;

class CRealAccountViewWidget : public ReportPaneWidget {
 public:
  // The view must outlive the widget.
  explicit CRealAccountViewWidget(CRealAccountView* view, QWidget* parent = nullptr);

  ReportGridWidget* GetAccountGridWidget() const { return m_pAccountGrid; }
  ReportGridWidget* GetBatchGridWidget() const { return m_pBatchGrid; }
  QCheckBox* GetCheckButton() const { return m_pCheck; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayoutChildren();

  CRealAccountView* m_pView;
  ReportGridWidget* m_pAccountGrid;
  ReportGridWidget* m_pBatchGrid;
  QCheckBox* m_pCheck;
};
