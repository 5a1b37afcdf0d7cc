// The product-group pane's widget, offscreen: the grid over the view's,
// filling the pane, one row per group.
#include "CRealGroupViewWidget.h"

#include <QApplication>

#include "GroupViewTestSupport.h"
#include "ReportGridWidget.h"

namespace grouptest {
namespace {

using GroupWidgetTest = GroupViewTest;

TEST_F(GroupWidgetTest, TheGridFillsThePaneWithTheGroupRows) {
  AddAccount("A1", {{"G1", 1}, {"G2", 2}}, 1000);
  MakeView();
  CRealGroupViewWidget widget(m_view.get());
  widget.resize(1200, 800);
  widget.show();
  QApplication::processEvents();
  EXPECT_TRUE(widget.GetGridWidget()->isVisible());
  EXPECT_EQ(widget.GetGridWidget()->geometry(), QRect(0, 0, 1200, 800));
  EXPECT_EQ(m_view->GetTable()->GetRowCount(), 2);
  widget.resize(600, 300);
  QApplication::processEvents();
  EXPECT_EQ(widget.GetGridWidget()->geometry(), QRect(0, 0, 600, 300));
}

}  // namespace
}  // namespace grouptest
