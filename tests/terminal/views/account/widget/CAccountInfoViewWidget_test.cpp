// The positions pane's widget, offscreen: the tabs above the grids, the
// control row at the view's rectangles on white, a tab switching the grid on
// show, the rows of a shown account, a clicked row filling the instrument box,
// the menu with 自动调整列宽 fitting the grid on show only, and the buttons
// and radios of the control row reaching the view's actions.
#include "CAccountInfoViewWidget.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include "CAccountInfoViewTestSupport.h"
#include "CGradientButton.h"
#include "GbkText.h"
#include "KelvoBitmaps.h"
#include "KelvoPrompt.h"
#include "MonitorApi.h"
#include "MonitorApiTestSupport.h"
#include "PaneMenuProbe.h"
#include "QtConvert.h"
#include "ReportGridModel.h"
#include "ReportGridWidget.h"
#include "VirtualAccountClearing.h"

namespace infotest {
namespace {

using AccountInfoWidgetTest = AccountInfoViewTest;

// The holdings are added before the view exists, and the account is shown only halfway through, so
// the first block checks the bare layout and the second the rows and the input. The widget keeps
// no account of its own here: everything it displays comes through m_view.
TEST_F(AccountInfoWidgetTest, ShowsTheTabsTheGridsAndTheControlRow) {
  RealAccount* account = AddFund("9001");
  Hold(account, {.instrument = "rb2405", .speculation = 2});
  Hold(account, {.instrument = "cu2406", .direction = '1', .speculation = 1});
  MakeView();
  CAccountInfoViewWidget widget(m_view.get());
  widget.resize(900, 400);
  // Qt reports a child as visible only when its parents are shown, so the isVisible checks below
  // need show() first; processEvents then delivers the pending resize and show events.
  widget.show();
  QApplication::processEvents();

  EXPECT_EQ(widget.palette().color(QPalette::Window), QColor(Qt::white));
  // The heights add up to the widget's 400: the tabs take 0 to 20, the grid 20 to 375, and the
  // control row runs from 377 to 400 after a gap of 2.
  EXPECT_EQ(widget.GetPositionsGridWidget()->geometry(), QRect(0, 20, 900, 355));
  EXPECT_TRUE(widget.GetPositionsGridWidget()->isVisible());
  EXPECT_FALSE(widget.GetCancelGridWidget()->isVisible());
  // GetControlWidget serves every control by id, so the caller casts to the concrete class. The
  // cast is not checked at run time: the id and the class must match.
  auto* positionsTab = static_cast<QRadioButton*>(widget.GetControlWidget(View::IdPositionsTab));
  auto* cancelTab = static_cast<QRadioButton*>(widget.GetControlWidget(View::IdCancelTab));
  EXPECT_EQ(positionsTab->geometry(), QRect(4, 0, 150, 20));
  EXPECT_EQ(positionsTab->text(), QString::fromUtf16(u"持仓信息"));
  EXPECT_TRUE(positionsTab->isChecked());
  auto* forceClose = static_cast<CGradientButton*>(widget.GetControlWidget(View::IdForceClose));
  EXPECT_EQ(forceClose->geometry(), QRect(385, 377, 50, 23));
  // The trailing space is part of the caption. This literal is narrow and goes through FromGbk,
  // while the tab's caption above is UTF-16.
  EXPECT_EQ(forceClose->text(), FromGbk("强平 "));
  EXPECT_EQ(widget.GetControlWidget(View::IdHedgeOnly)->geometry(), QRect(540, 377, 90, 23));
  EXPECT_FALSE(widget.GetControlWidget(View::IdPriceEdit)->isVisible());
  EXPECT_FALSE(widget.GetControlWidget(View::IdPriceLabel)->isVisible());
  EXPECT_TRUE(static_cast<QRadioButton*>(widget.GetControlWidget(View::IdSpeculation))->isChecked());
  EXPECT_EQ(widget.GetControlWidget(View::IdVolumeEdit)->font(), ToQFont(m_view->GetBoldFont()));
  EXPECT_TRUE(widget.GetControlWidget(View::IdVolumeEdit)->font().bold());
  EXPECT_EQ(widget.GetControlWidget(View::IdHedge)->font(), ToQFont(m_view->GetControlFont()));

  // A shown account's rows, and a click that picks one.
  Show(account);
  ReportGridModel* model = widget.GetPositionsGridWidget()->GetModel();
  EXPECT_EQ(model->rowCount(), 2);
  // Rows alone do not enable 强平: at this point no row has been clicked.
  EXPECT_FALSE(forceClose->isEnabled());
  // Rows follow the grid's order, not the order of the Hold calls: rb2405 was held first but
  // stands at row 1.
  ClickRow(1);
  EXPECT_EQ(static_cast<QLabel*>(widget.GetControlWidget(View::IdInstrumentBox))->text(), QString("rb2405"));
  // What the user types reaches the view.
  auto* volume = static_cast<QLineEdit*>(widget.GetControlWidget(View::IdVolumeEdit));
  volume->setFocus();
  // The x is dropped on the way, so the view ends up with 3 and not 3x.
  QTest::keyClicks(volume, "3x");
  EXPECT_EQ(m_view->GetControl(View::IdVolumeEdit)->text, "3");

  cancelTab->click();
  QApplication::processEvents();
  EXPECT_EQ(m_view->GetSelectedTab(), 1);
  EXPECT_TRUE(cancelTab->isChecked());
  EXPECT_FALSE(positionsTab->isChecked());
  EXPECT_TRUE(widget.GetCancelGridWidget()->isVisible());
  EXPECT_FALSE(widget.GetPositionsGridWidget()->isVisible());
  // The volume box was enabled for typing on the positions tab; switching to the cancel tab turns
  // it off.
  EXPECT_FALSE(volume->isEnabled());
}

TEST_F(AccountInfoWidgetTest, TheMenuFitsTheGridOnShow) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  // The bitmaps must be registered before the menus are built, since the positions menu is
  // expected to carry icons on its three report items.
  for (int id : {185, 186, 187}) KelvoBitmaps::Register(id, pixmap);
  MakeView();
  CAccountInfoViewWidget widget(m_view.get());
  widget.resize(900, 400);
  widget.show();
  QApplication::processEvents();
  // 第三方报单, 强平, a separator and the report items; the cancel grid's
  // go without bitmaps and its actions are off.
  std::unique_ptr<QMenu> menu(widget.BuildContextMenu({View::kCancelGridId, PaneMenuTarget::DataRow}));
  // BuildContextMenu hands the menu over to the caller, hence the unique_ptr. The assertions on
  // the pointer and the size end the test before a bad dereference or index.
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 6);
  EXPECT_TRUE(menu->actions()[2]->isSeparator());
  // The same bitmaps are registered for both menus, so the missing icons come from the choice of
  // grid and not from a missing pixmap.
  for (QAction* action : menu->actions()) EXPECT_TRUE(action->icon().isNull());
  EXPECT_FALSE(menu->actions()[0]->isEnabled());
  EXPECT_FALSE(menu->actions()[1]->isEnabled());
  menu.reset(widget.BuildContextMenu({View::kPositionsGridId, PaneMenuTarget::DataRow}));
  ASSERT_EQ(menu->actions().size(), 6);
  for (int i : {3, 4, 5}) EXPECT_FALSE(menu->actions()[i]->icon().isNull()) << i;
  EXPECT_TRUE(menu->actions()[1]->isEnabled());

  CKelvoReportColumn* positionsFirst = m_view->GetPositionsGrid()->GetColumns()->GetAt(0);
  CKelvoReportColumn* cancelFirst = m_view->GetCancelGrid()->GetColumns()->GetAt(0);
  // Width 1 serves as a marker: a column still at 1 was not fitted, a larger one was.
  positionsFirst->SetWidth(1);
  cancelFirst->SetWidth(1);
  static_cast<QRadioButton*>(widget.GetControlWidget(View::IdCancelTab))->click();
  // The cancel grid goes first while both columns are at 1, which lets the next check show that
  // the hidden positions grid was left alone. The notification is raised directly on the control,
  // and the helper picks the command from the menu it opens.
  RightClickMenu([this] { m_view->GetCancelGrid()->OnRowClick(NM_RCLICK, nullptr, nullptr, 5, 5); },
                 View::CmdAutoFit);
  EXPECT_EQ(positionsFirst->GetWidth(), 1);
  EXPECT_GT(cancelFirst->GetWidth(), 1);
  static_cast<QRadioButton*>(widget.GetControlWidget(View::IdPositionsTab))->click();
  RightClickMenu([this] { m_view->GetPositionsGrid()->OnRowClick(NM_RCLICK, nullptr, nullptr, 5, 5); },
                 View::CmdAutoFit);
  EXPECT_GT(positionsFirst->GetWidth(), 1);
}

// Stands in for the real clearing and only notes which accounts it was asked to clear. A vector
// keeps repeats, so comparing it with a single v1 also proves there was one call.
class CountingClearing : public VirtualAccountClearing {
 public:
  void ClearAccountPositions(VirtualAccount* account) override { cleared.push_back(account->accountId.c_str()); }
  std::vector<std::string> cleared;
};

TEST_F(AccountInfoWidgetTest, TheControlRowsButtonsAndRadiosReachTheViewsActions) {
  std::vector<std::unique_ptr<sessiontest::RecordingClient>> clients;
  MonitorApi api(m_log.get(), "127.0.0.1", 1);
  // Installed before Connect so that the connection is made through recording clients. The vector
  // is declared before api and therefore outlives it.
  sessiontest::RecordEveryClient(api, clients);
  api.Connect();
  RspUserLoginField login = sessiontest::LoginAnswer();
  RspInfoField ok{};
  // The login answer is delivered by hand, with a zeroed response info as the success case, so no
  // server is needed.
  api.OnRspUserLogin(&login, &ok, 2);
  CountingClearing clearing;
  m_frame.virtualAccountClearing = &clearing;
  // The api goes in through the context callback because the view takes its context when it is
  // made.
  MakeView([&](AccountInfoViewContext& context) { context.monitorApi = &api; });
  CAccountInfoViewWidget widget(m_view.get());
  widget.resize(900, 400);
  widget.show();
  QApplication::processEvents();
  ScriptedPrompt prompt;
  m_view->SetPrompt(&prompt);
  Show(AddOperation("v1"));
  // rb2405 has 3 + 2 = 5 lots and cu2406 has 1, so a volume of 9 exceeds either row, and only
  // rb2405 has hedge lots for the filter further down.
  Snapshot("v1", {{.instrument = "rb2405", .speculation = 3, .hedge = 2}, {.instrument = "cu2406", .speculation = 1}});
  ClickRow(0);

  // 强平 with more lots than the position: the box, and the volume's text selected.
  auto* volume = static_cast<QLineEdit*>(widget.GetControlWidget(View::IdVolumeEdit));
  volume->setText("9");
  // setText is a programmatic change, for which Qt does not emit textEdited, so the view is given
  // the same 9 through its own setter and both sides agree before the click.
  m_view->SetVolumeText("9");
  // click() does nothing on a disabled button, so the recorded question also shows that 强平 was
  // enabled for the picked row.
  static_cast<QAbstractButton*>(widget.GetControlWidget(View::IdForceClose))->click();
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(prompt.GetAsked()[0].text, View::kAboveTotalText);
  EXPECT_EQ(volume->selectedText(), QString("9"));

  // 套保 and 投机 as a pair, whichever is clicked twice.
  auto* hedge = static_cast<QRadioButton*>(widget.GetControlWidget(View::IdHedge));
  auto* speculation = static_cast<QRadioButton*>(widget.GetControlWidget(View::IdSpeculation));
  hedge->click();
  hedge->click();
  EXPECT_TRUE(hedge->isChecked());
  EXPECT_FALSE(speculation->isChecked());
  EXPECT_TRUE(m_view->GetControl(View::IdHedge)->checked);
  speculation->click();
  EXPECT_FALSE(hedge->isChecked());
  EXPECT_TRUE(speculation->isChecked());

  auto* hedgeOnly = static_cast<QRadioButton*>(widget.GetControlWidget(View::IdHedgeOnly));
  hedgeOnly->click();
  EXPECT_TRUE(m_view->IsHedgeOnly());
  EXPECT_TRUE(hedgeOnly->isChecked());
  EXPECT_EQ(widget.GetPositionsGridWidget()->GetModel()->rowCount(), 1);
  // Unlike the pair above, this radio works as a toggle: the second click clears it and the
  // filtered row returns, 1 row back to 2.
  hedgeOnly->click();
  EXPECT_FALSE(hedgeOnly->isChecked());
  EXPECT_EQ(widget.GetPositionsGridWidget()->GetModel()->rowCount(), 2);

  static_cast<QAbstractButton*>(widget.GetControlWidget(View::IdClearAll))->click();
  EXPECT_EQ(clearing.cleared, std::vector<std::string>{"v1"});
  // The frame belongs to the fixture and outlives the local clearing, so its pointer is dropped
  // before the test body ends.
  m_frame.virtualAccountClearing = nullptr;
}

}  // namespace
}  // namespace infotest
