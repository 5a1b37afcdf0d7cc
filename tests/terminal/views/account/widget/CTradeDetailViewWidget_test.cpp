// The trade-detail pane's widget, offscreen: the detail grid shown over the
// strip of 刷新 and the radio buttons, a radio button showing its grid, 刷新
// enabled once an account is chosen, and the menus with their bitmaps.
#include "CTradeDetailViewWidget.h"

#include <QApplication>
#include <QMenu>
#include <QRadioButton>

#include "CGradientButton.h"
#include "CTradeDetailViewTestSupport.h"
#include "GbkText.h"
#include "KelvoBitmaps.h"
#include "ReportGridModel.h"
#include "ReportGridWidget.h"

namespace tradetest {
namespace {

using View = CTradeDetailView;

// Runs the widget through one session: first the start state, then an account with its query, then
// a switch of grid by radio button, and last the context menu. The view holds which grid is shown,
// and the widget's visible grid and checked button must agree with it after a click. Bitmaps are
// registered before the view and widget are built, because the closing loop expects an icon on
// each menu entry.
class TradeDetailWidgetTest : public TradeDetailViewTest {};

TEST_F(TradeDetailWidgetTest, ShowsTheChosenGridAndTheStrip) {
  QPixmap pixmap(13, 13);
  pixmap.fill(Qt::red);
  for (int id : {185, 186, 187}) KelvoBitmaps::Register(id, pixmap);
  MakeView();
  CTradeDetailViewWidget widget(m_view.get());
  widget.resize(900, 400);
  widget.show();
  QApplication::processEvents();
  EXPECT_TRUE(widget.GetGridWidget(View::kDetailGridId)->isVisible());
  EXPECT_FALSE(widget.GetGridWidget(View::kTotalsGridId)->isVisible());
  EXPECT_EQ(widget.GetGridWidget(View::kDetailGridId)->geometry(), QRect(0, 0, 900, 380));
  EXPECT_FALSE(widget.GetRefreshButton()->isEnabled());
  // The grid ends at y 380, where the refresh button and the radio buttons start.
  EXPECT_EQ(widget.GetRefreshButton()->geometry(), QRect(0, 380, 50, 20));
  EXPECT_EQ(widget.GetRadioButton(View::kOrderButtonId)->text(), FromGbk("同委托合计"));
  EXPECT_EQ(widget.GetRadioButton(View::kPriceButtonId)->geometry(), QRect(280, 380, 100, 20));
  EXPECT_TRUE(widget.GetRadioButton(View::kDetailButtonId)->isChecked());

  Select("8001");
  Query({{.time = "09:00:00"}});
  EXPECT_TRUE(widget.GetRefreshButton()->isEnabled());
  // The single record queried gives two rows in the detail grid but one in the totals grid, as
  // checked after the switch.
  EXPECT_EQ(widget.GetGridWidget(View::kDetailGridId)->GetModel()->rowCount(), 2);

  widget.GetRadioButton(View::kTotalsButtonId)->click();
  QApplication::processEvents();
  // The click must reach the view itself, not just swap the widgets, so the view's own grid id is
  // checked first.
  EXPECT_EQ(m_view->GetShownGridId(), View::kTotalsGridId);
  EXPECT_TRUE(widget.GetGridWidget(View::kTotalsGridId)->isVisible());
  EXPECT_FALSE(widget.GetGridWidget(View::kDetailGridId)->isVisible());
  EXPECT_TRUE(widget.GetRadioButton(View::kTotalsButtonId)->isChecked());
  EXPECT_FALSE(widget.GetRadioButton(View::kDetailButtonId)->isChecked());
  EXPECT_EQ(widget.GetGridWidget(View::kTotalsGridId)->GetModel()->rowCount(), 1);

  std::unique_ptr<QMenu> menu(widget.BuildContextMenu({View::kTotalsGridId, PaneMenuTarget::DataRow}));
  ASSERT_NE(menu, nullptr);
  // Stops the test on a wrong size, since the next line indexes the third action.
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions()[2]->data().toInt(), View::CmdExportRecords);
  for (QAction* action : menu->actions()) EXPECT_FALSE(action->icon().isNull());
}

}  // namespace
}  // namespace tradetest
