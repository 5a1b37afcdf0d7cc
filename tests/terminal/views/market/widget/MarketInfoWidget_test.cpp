// The market view's widget, offscreen: scrolling or resizing posts
// 1214 and the rows that came into view are painted; a right click builds the
// menu with its bitmaps.
#include "MarketInfoWidget.h"

#include <memory>

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTreeView>

#include "KelvoBitmaps.h"
#include "MarketViewTestSupport.h"
#include "ReportCell.h"
#include "ReportGridWidget.h"
#include "ReportRow.h"

namespace markettest {
namespace {

// Puts a real MarketInfoWidget over the fixture's market view and checks which rows hold a price
// after quotes arrive. A quote for a row out of view leaves that row's cell empty; the price
// appears once scrolling or resizing brings the row in. ShownWithRows builds the starting state
// and Shown reads one last price back from the table. Qt events have to be processed first and the
// window queue pumped second, because the first step posts the message that the second delivers.
class MarketWidgetTest : public MarketViewTest {
 protected:
  // A missing cell reads as "", which is how the tests recognise a row that has not been painted.
  std::string Shown(int displayIndex) {
    ReportRow* row = m_view->GetTable()->GetRow(displayIndex);
    const ReportCell* cell = row->FindCell(m_view->GetBoundColumn(MarketGridColumns::LastPrice));
    return cell != nullptr ? cell->GetText() : "";
  }
  // A view with rows f1000, f1001... logged in, in a widget of this height on screen.
  std::unique_ptr<MarketInfoWidget> ShownWithRows(int count, int height, std::vector<std::string>& ids) {
    // The instruments exist before the view is made, and ids keeps their order, so display row i
    // belongs to ids[i].
    for (int i = 0; i < count; ++i) {
      ids.push_back("f" + std::to_string(1000 + i));
      AddInstrument(ids.back().c_str());
    }
    MakeView();
    auto widget = std::make_unique<MarketInfoWidget>(m_view.get());
    widget->resize(1200, height);
    widget->show();
    QApplication::processEvents();
    LoginSuccess();
    for (const auto& id : ids) Text(UM_MarketText, id.c_str());
    QApplication::processEvents();
    return widget;
  }
};

TEST_F(MarketWidgetTest, ScrollingPostsTheScrollMessageAndPaintsTheRowsThatCameIntoView) {
  std::vector<std::string> ids;
  std::unique_ptr<MarketInfoWidget> shown = ShownWithRows(200, 400, ids);
  MarketInfoWidget& widget = *shown;
  m_view->UpdateVisibleRange();
  ASSERT_EQ(m_view->GetFirstVisible(), 0);
  const int last = m_view->GetLastVisible();
  ASSERT_GT(last, 3);
  // The upper bound guarantees that row 150, checked below, starts out of view.
  ASSERT_LT(last, 60);
  // Row i gets the price 100 + i, so each text tells which row it belongs to.
  for (int i = 0; i < 200; ++i) Quote(mdtest::Quote(ids[i].c_str(), 100 + i));
  EXPECT_EQ(Shown(0), "100");
  EXPECT_EQ(Shown(150), "");

  QScrollBar* bar = widget.GetGridWidget()->GetTreeView()->verticalScrollBar();
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  // The grid told the view's window; the pump delivers it.
  WndSystem::Queue().Pump();
  EXPECT_GT(m_view->GetFirstVisible(), 150);
  EXPECT_EQ(m_view->GetLastVisible(), 199);
  // No quote came after the scroll, so 299 is the price that arrived while row 199 was out of
  // view.
  EXPECT_EQ(Shown(199), "299");
  EXPECT_EQ(Shown(m_view->GetFirstVisible()), std::to_string(100 + m_view->GetFirstVisible()));
}

TEST_F(MarketWidgetTest, GrowingTheWidgetPaintsTheRowsThatCameIntoViewWithoutAScroll) {
  std::vector<std::string> ids;
  std::unique_ptr<MarketInfoWidget> shown = ShownWithRows(60, 120, ids);
  MarketInfoWidget& widget = *shown;
  WndSystem::Queue().Pump();
  const int small = m_view->GetLastVisible();
  ASSERT_GE(small, 0);
  // Keeps small + 10 at 19 or less, inside the 60 rows; with small = 4, row 14 must read 114 after
  // the growth.
  ASSERT_LT(small, 10);
  for (int i = 0; i < 60; ++i) Quote(mdtest::Quote(ids[i].c_str(), 100 + i));
  EXPECT_EQ(Shown(small + 10), "");

  widget.resize(1200, 900);
  QApplication::processEvents();
  WndSystem::Queue().Pump();
  EXPECT_GT(m_view->GetLastVisible(), small + 10);
  EXPECT_EQ(Shown(small + 10), std::to_string(100 + small + 10));
}

TEST_F(MarketWidgetTest, TheContextMenuHasTheThreeCommandsWithTheirBitmaps) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  // Registered before the menu is built, so that its actions can find their icons.
  for (int id : {185, 186, 187}) KelvoBitmaps::Register(id, pixmap);
  MakeView();
  MarketInfoWidget widget(m_view.get());
  std::unique_ptr<QMenu> menu(widget.BuildContextMenu({CMarketInfoView::kGridId, PaneMenuTarget::DataRow}));
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions()[0]->data().toInt(), 32803);
  EXPECT_EQ(menu->actions()[2]->data().toInt(), 32888);
  for (QAction* action : menu->actions()) EXPECT_FALSE(action->icon().isNull());
  EXPECT_EQ(LogCount("[UI] [MkVew R Clk]"), 1);
}

}  // namespace
}  // namespace markettest
