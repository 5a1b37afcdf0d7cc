// The account-orders pane's widget, offscreen: the controls along the top,
// the buttons of the force-close right or its label, 所有行权 switching the
// grids, the status list and 刷新 reaching the pane, and the grids' menus
// with 自动调整列宽 of the grid on show.
#include "CAccountOrderViewWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>

#include "AccountOrderViewTestSupport.h"
#include "CGradientButton.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "KelvoBitmaps.h"
#include "PaneMenuProbe.h"
#include "ReportGridWidget.h"
#include "ReportNotify.h"

namespace ordertest {
namespace {

using AccountOrderWidgetTest = AccountOrderViewTest;

// Clicks go to the widget's own controls and the results are read from m_view, so each check
// covers the path from the Qt signal to the pane and, for the grids, back to what is visible.
TEST_F(AccountOrderWidgetTest, ShowsTheControlsAboveTheOrdersGridAndSwitchesToTheExerciseGrid) {
  MakeView();
  CAccountOrderViewWidget widget(m_view.get());
  widget.resize(900, 400);
  widget.show();
  QApplication::processEvents();
  // The grid fills all that is left under the controls: 23 + 377 = 400, the widget's height.
  EXPECT_EQ(widget.GetOrdersGridWidget()->geometry(), QRect(0, 23, 900, 377));
  EXPECT_EQ(widget.GetRefreshButton()->geometry(), QRect(160, 0, 50, 20));
  EXPECT_EQ(widget.GetAllCancelButton()->geometry(), QRect(375, 0, 50, 20));
  EXPECT_TRUE(widget.GetForceCancelButton()->isVisible());
  EXPECT_TRUE(widget.GetAllCancelButton()->isEnabled());
  EXPECT_FALSE(widget.GetNoRightLabel()->isVisible());
  // Asserted and not merely expected, because the next check reads item 2.
  ASSERT_EQ(widget.GetStatusList()->count(), 4);
  // UTF-16 texts, which the GBK execution character set leaves alone.
  EXPECT_EQ(widget.GetStatusList()->itemText(2), QString::fromUtf16(u"未成交"));
  EXPECT_EQ(widget.GetRefreshButton()->text(), QString::fromUtf16(u"刷新"));
  EXPECT_TRUE(widget.GetOrdersGridWidget()->isVisible());
  EXPECT_FALSE(widget.GetExecGridWidget()->isVisible());

  widget.GetExecCheckBox()->click();
  QApplication::processEvents();
  EXPECT_TRUE(m_view->IsExecChecked());
  EXPECT_TRUE(widget.GetExecCheckBox()->isChecked());
  EXPECT_TRUE(widget.GetExecGridWidget()->isVisible());
  EXPECT_FALSE(widget.GetOrdersGridWidget()->isVisible());
  // The second click must undo the first completely, leaving the pane unchecked and the orders
  // grid back on show.
  widget.GetExecCheckBox()->click();
  QApplication::processEvents();
  EXPECT_FALSE(m_view->IsExecChecked());
  EXPECT_TRUE(widget.GetOrdersGridWidget()->isVisible());

  // The list's choice and 刷新 reach the pane: an untraded query for the account.
  Select("8001");
  // The filter value is used directly as the list index, so the items must stay in the order of
  // the pane's filter values.
  widget.GetStatusList()->setCurrentIndex(CAccountOrderView::FilterUntraded);
  EXPECT_EQ(m_view->GetStatusFilter(), CAccountOrderView::FilterUntraded);
  widget.GetRefreshButton()->click();
  // A request id other than 0 shows that a query was issued.
  EXPECT_NE(m_view->GetUntradedRequestId(), 0);
  // The count covers the whole test, so it also proves that selecting the account and changing the
  // filter did not refresh by themselves.
  EXPECT_EQ(m_trades.refreshes, 1);
}

TEST_F(AccountOrderWidgetTest, WithoutTheRightTheLabelStandsWhereTheButtonsWere) {
  // The false argument makes the view without the force-close right; the size is the same as in
  // the test above, so positions can be compared.
  MakeView(false);
  CAccountOrderViewWidget widget(m_view.get());
  widget.resize(900, 400);
  widget.show();
  QApplication::processEvents();
  EXPECT_FALSE(widget.GetForceCancelButton()->isVisible());
  EXPECT_FALSE(widget.GetAllCancelButton()->isVisible());
  // The button is disabled as well as hidden, so a click() from code would have no effect either.
  EXPECT_FALSE(widget.GetForceCancelButton()->isEnabled());
  EXPECT_TRUE(widget.GetNoRightLabel()->isVisible());
  // The label starts at x 375, where 全撤's button stands when the right is there, but is 100 wide
  // instead of 50.
  EXPECT_EQ(widget.GetNoRightLabel()->geometry(), QRect(375, 0, 100, 20));
  EXPECT_EQ(widget.GetNoRightLabel()->text(), QString::fromUtf16(u"无撤单权限"));
}

TEST_F(AccountOrderWidgetTest, ARightClickOnEitherGridOpensTheMenuAndTheCommandReachesThePane) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  for (int id : {185, 186, 187}) KelvoBitmaps::Register(id, pixmap);
  MakeView();
  CAccountOrderViewWidget widget(m_view.get());
  widget.resize(900, 400);
  widget.show();
  QApplication::processEvents();
  // The orders grid is on show throughout this loop. The exercise grid is hidden, yet its
  // notification must open the same menu, because the call goes to the control and not through the
  // mouse.
  for (CKelvoReportControl* grid : {m_view->GetOrdersGrid(), m_view->GetExecGrid()}) {
    const ShownMenu menu = RightClickMenu([grid] { grid->OnRowClick(NM_RCLICK, nullptr, nullptr, 5, 5); },
                                          CAccountOrderView::CmdTextAndColors);
    EXPECT_TRUE(menu.shown);
    // The vectors are compared whole, so an extra, missing or reordered command fails the test.
    EXPECT_EQ(menu.Commands(), (std::vector<int>{CAccountOrderView::CmdTextAndColors, CAccountOrderView::CmdAutoFit,
                                                 CAccountOrderView::CmdExportRecords}));
    for (const ShownMenu::Item& item : menu.items) EXPECT_TRUE(item.hasIcon) << item.command;
  }
  // One call for each pass of the loop, so the command from either grid's menu reached the frame.
  EXPECT_EQ(m_frame.CountCalls("OpenSettings 7"), 2);

  // 自动调整列宽 fits the grid on show only.
  for (CKelvoReportControl* grid : {m_view->GetOrdersGrid(), m_view->GetExecGrid()})
    grid->GetColumns()->GetAt(0)->SetWidth(1);
  // Brings the exercise grid on show before the fit. Both first columns were just set to 1, so the
  // orders column staying at 1 shows that the hidden grid was not touched.
  widget.GetExecCheckBox()->click();
  RightClickMenu([this] { m_view->GetExecGrid()->OnRowClick(NM_RCLICK, nullptr, nullptr, 5, 5); },
                 CAccountOrderView::CmdAutoFit);
  EXPECT_EQ(m_view->GetOrdersGrid()->GetColumns()->GetAt(0)->GetWidth(), 1);
  EXPECT_GT(m_view->GetExecGrid()->GetColumns()->GetAt(0)->GetWidth(), 1);
}

}  // namespace
}  // namespace ordertest
