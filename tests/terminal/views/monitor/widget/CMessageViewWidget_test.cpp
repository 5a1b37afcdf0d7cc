// The exception-message pane's widget, offscreen: the grid shows the view's
// rows with the level icons, the button runs the query, a right click
// builds the menu with its bitmaps, and the grid's double-click reaches the
// view.
#include "CMessageViewWidget.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFont>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include "CGradientButton.h"
#include "CKelvoReportPaintManager.h"
#include "GbkText.h"
#include "KelvoBitmaps.h"
#include "MessageViewTestSupport.h"
#include "QtConvert.h"
#include "ReportGridWidget.h"

namespace messagetest {
namespace {

// Runs the pane from pushed notice to painted row, menu and query in one pass. Each check depends
// on the state the steps before it left, so the two rows counted first are the ones the button's
// query later clears.
TEST_F(MessageViewTest, TheWidgetShowsTheRowsRunsTheQueryAndBuildsTheMenu) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  // The pictures are registered before the menu is built, because the loop over its three entries
  // wants a bitmap on each of them.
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
  // The button sits in the bottom left corner: the widget is 800 high and the button 20, so its
  // top is at 800 - 20 = 780.
  EXPECT_EQ(widget.GetQueryButton()->geometry(), QRect(0, 780, 50, 20));

  // The caller owns the returned menu, hence the unique_ptr. The target names the grid and a data
  // row, as a right click on a row would.
  std::unique_ptr<QMenu> menu(widget.BuildContextMenu({CMessageView::kGridId, PaneMenuTarget::DataRow}));
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions()[0]->data().toInt(), 32807);
  EXPECT_EQ(menu->actions()[1]->data().toInt(), 32818);
  EXPECT_EQ(menu->actions()[2]->data().toInt(), 32819);
  for (QAction* action : menu->actions()) EXPECT_FALSE(action->icon().isNull());

  widget.GetQueryButton()->click();
  // The click empties the table at once, from two rows to none, without waiting for an answer.
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(LogCount("MsgVew Qry"), 1);
}

TEST_F(MessageViewTest, TheGridsDoubleClickOpensOnlyTheExternalOrderAndItsHeaderShowsTheCaptionFont) {
  MakeView();
  CMessageViewWidget widget(m_view.get());
  widget.resize(1200, 800);
  widget.show();
  Answer(Notice("8001", 'B', "10:00:00|M"), 0);
  Answer(Notice("8001", 'A', "10:00:01|A|IF2501|0|3|5|3600"), 0);  // on top
  Tick();
  QApplication::processEvents();
  QTreeView* tree = widget.GetGridWidget()->GetTreeView();
  const QAbstractItemModel* model = tree->model();
  ASSERT_EQ(model->rowCount(), 2);
  // The column is looked up by its caption, so the test does not depend on the column order; -1
  // means it was not found.
  int message = -1;
  for (int i = 0; i < model->columnCount(); ++i)
    if (model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() == FromGbk("消息")) message = i;
  ASSERT_NE(message, -1);
  ASSERT_EQ(model->index(0, message).data().toString(), FromGbk("外部报单"));

  // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
  // tree. A failed ASSERT in here leaves the lambda, not the test.
  const auto doubleClick = [&](int row) {
    const QRect rect = tree->visualRect(model->index(row, message));
    ASSERT_TRUE(rect.isValid());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
  };
  // Row 1 is the 'B' notice answered first, which has no order to open.
  doubleClick(1);
  EXPECT_TRUE(m_frame.opened.empty());
  // The same click on the external order opens nothing while the right is '1' and opens it once
  // the right is '0'.
  m_orderRight = '1';
  doubleClick(0);
  EXPECT_TRUE(m_frame.opened.empty());
  m_orderRight = '0';
  doubleClick(0);
  ASSERT_EQ(m_frame.opened.size(), 1u);
  EXPECT_EQ(m_frame.opened[0], m_view->GetTable()->GetRow(0)->GetBookmark());

  const QFont header = model->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>();
  EXPECT_EQ(header.family(), "Arial");
  EXPECT_EQ(header, ToQFont(m_view->GetGrid()->GetPaintManager()->GetCaptionFont()));
}

}  // namespace
}  // namespace messagetest
