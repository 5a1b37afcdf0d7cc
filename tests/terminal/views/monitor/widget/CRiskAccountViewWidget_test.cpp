// The accounts-at-risk pane's widget, offscreen: the grid shows the view's
// rows, and a right click builds the menu with its bitmaps.
#include "CRiskAccountViewWidget.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QMenu>
#include <QTreeView>

#include "AccountRiskKind.h"
#include "KelvoBitmaps.h"
#include "ReportGridWidget.h"
#include "RiskAccountViewTestSupport.h"

namespace risktest {
namespace {

// Raises one account of each of two risk kinds and expects a row for each, then checks the menu of
// a data row.
TEST_F(RiskAccountViewTest, TheWidgetShowsTheRowsAndBuildsTheMenu) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  // Two ids for the two menu entries, registered before the menu is built so that both find their
  // bitmap.
  for (int id : {185, 186}) KelvoBitmaps::Register(id, pixmap);
  MakeView();
  CRiskAccountViewWidget widget(m_view.get());
  widget.resize(1200, 800);
  widget.show();
  QApplication::processEvents();
  // The rows are raised after the widget is shown, so the count also proves that a live grid
  // follows the view's table.
  Raise(Operation("op1"), AccountRiskKind::MarginCall);
  Raise(Operation("op2"), AccountRiskKind::ForceClose);
  QApplication::processEvents();
  EXPECT_EQ(widget.GetGridWidget()->GetTreeView()->model()->rowCount(), 2);

  std::unique_ptr<QMenu> menu(widget.BuildContextMenu({CRiskAccountView::kGridId, PaneMenuTarget::DataRow}));
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->data().toInt(), 32794);
  EXPECT_EQ(menu->actions()[1]->data().toInt(), 32834);
  for (QAction* action : menu->actions()) EXPECT_FALSE(action->icon().isNull());
  // Building the menu is what logs the right click, once per menu.
  EXPECT_EQ(LogCount("[UI] [RiskAccVew R Clk]"), 1);
}

}  // namespace
}  // namespace risktest
