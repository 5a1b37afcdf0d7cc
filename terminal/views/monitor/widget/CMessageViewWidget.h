#pragma once
// The exception-message pane: its grid over a strip that holds the gradient
// button "查询 " on the pane's white background, the four level icons of the
// grid, and the context menu of a right click.
#include <QIcon>
#include <QVector>

#include "ReportPaneWidget.h"

class CGradientButton;
class CMessageView;
class ReportGridWidget;

class CMessageViewWidget : public ReportPaneWidget {
 public:
  // The view must outlive the widget.
  explicit CMessageViewWidget(CMessageView* view, QWidget* parent = nullptr);

  ReportGridWidget* GetGridWidget() const { return m_pGrid; }
  CGradientButton* GetQueryButton() const { return m_pQuery; }
  // The level icons, drawn for a frame without an image list: 0 a yellow
  // warning triangle, 1 a red circle with an exclamation mark, 2 a green
  // tick, 3 a ticked box.
  static QVector<QIcon> DrawnLevelIcons();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayoutChildren();

  CMessageView* m_pView;
  ReportGridWidget* m_pGrid;
  CGradientButton* m_pQuery;
};
