// The exception-message pane's widget, offscreen: the grid shows the view's
// rows with the level icons, the button runs the query, and a right click
// builds the menu with its bitmaps.
#include "CMessageViewWidget.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QMenu>
#include <QTreeView>

#include "CGradientButton.h"
#include "KelvoBitmaps.h"
#include "MessageViewTestSupport.h"
#include "ReportGridWidget.h"

namespace messagetest {
namespace {

TEST_F(MessageViewTest, TheWidgetShowsTheRowsRunsTheQueryAndBuildsTheMenu) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  for (int id : {185, 186, 187}) KelvoBitmaps::Register(id, pixmap);
  MakeView();
  CMessageViewWidget widget(m_view.get());
  widget.resize(1200, 800);
  widget.show();
  QApplication::processEvents();
  Push(Notice("8001", 'A', "10:00:00|A|IF2501|0|3|5|3600"));
  Push(Notice("8001", 'B', "10:00:01|M\\P"));
  Tick();
  QApplication::processEvents();
  EXPECT_EQ(widget.GetGridWidget()->GetTreeView()->model()->rowCount(), 2);
  EXPECT_EQ(CMessageViewWidget::DrawnLevelIcons().size(), 4);
  EXPECT_EQ(widget.GetQueryButton()->geometry(), QRect(0, 780, 50, 20));

  std::unique_ptr<QMenu> menu(widget.BuildContextMenu({CMessageView::kGridId, PaneMenuTarget::DataRow}));
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions()[0]->data().toInt(), 32807);
  EXPECT_EQ(menu->actions()[1]->data().toInt(), 32818);
  EXPECT_EQ(menu->actions()[2]->data().toInt(), 32819);
  for (QAction* action : menu->actions()) EXPECT_FALSE(action->icon().isNull());

  widget.GetQueryButton()->click();
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(LogCount("MsgVew Qry"), 1);
}

}  // namespace
}  // namespace messagetest
