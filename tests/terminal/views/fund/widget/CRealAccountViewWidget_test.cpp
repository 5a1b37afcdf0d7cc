// The fund-account pane's widget, offscreen: both grids over the view's,
// the account grid shown above the disabled check button.
#include "CRealAccountViewWidget.h"

#include "CBitmapStatic.h"
#include "CDropListDlgWidget.h"
#include "CRealGroupInfoDlg.h"
#include "CRealGroupInfoDlgWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include <functional>
#include <memory>

#include "BatchAccountGroup.h"
#include "CKelvoReportRows.h"
#include "FundViewTestSupport.h"
#include "KelvoBitmaps.h"
#include "PaneMenuProbe.h"
#include "ReportGridWidget.h"
#include "ReportNotify.h"

namespace fundtest {
namespace {

class FundWidgetTest : public FundViewTest {
 protected:
  // The view and its widget, 1200 x 800, shown; in page mode with the batch
  // grid shown through the check button.
  std::unique_ptr<CRealAccountViewWidget> ShowPages() {
    SetSystemValue(13, 1);
    MakeView();
    auto widget = std::make_unique<CRealAccountViewWidget>(m_view.get());
    widget->resize(1200, 800);
    widget->show();
    QApplication::processEvents();
    EXPECT_TRUE(widget->GetCheckButton()->isEnabled());
    widget->GetCheckButton()->click();
    QApplication::processEvents();
    return widget;
  }
};

TEST_F(FundWidgetTest, ShowsTheAccountGridAboveTheDisabledCheckButton) {
  AddAccount("8001");
  AddAccount("8002");
  MakeView();
  CRealAccountViewWidget widget(m_view.get());
  widget.resize(1200, 800);
  widget.show();
  QApplication::processEvents();
  EXPECT_TRUE(widget.GetAccountGridWidget()->isVisible());
  EXPECT_FALSE(widget.GetBatchGridWidget()->isVisible());
  EXPECT_EQ(widget.GetAccountGridWidget()->geometry(), QRect(0, 0, 1200, 780));
  EXPECT_EQ(widget.GetCheckButton()->geometry(), QRect(5, 780, 200, 20));
  EXPECT_FALSE(widget.GetCheckButton()->isEnabled());
  // UTF-16 text, which the GBK execution character set leaves alone.
  EXPECT_EQ(widget.GetCheckButton()->text(), QString::fromUtf16(u"显示分组监控"));
  // Arial at 11.5 points, as the operation pane's bottom bar.
  EXPECT_EQ(widget.GetCheckButton()->font().family(), QString("Arial"));
  EXPECT_DOUBLE_EQ(widget.GetCheckButton()->font().pointSizeF(), 11.5);
  widget.resize(600, 300);
  QApplication::processEvents();
  EXPECT_EQ(widget.GetAccountGridWidget()->geometry(), QRect(0, 0, 600, 280));
}

// Both grids open their menus on a right click through the widget the frame
// makes; the chosen command reaches the pane.
TEST_F(FundWidgetTest, ARightClickOpensEachGridsMenuAndTheChosenCommandReachesThePane) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  for (int id : {185, 186, 187}) KelvoBitmaps::Register(id, pixmap);
  RealAccount* a = AddAccount("8001");
  BatchAccountGroup group;
  group.name = "A组";
  m_accounts->AddBatchGroup(group);
  m_accounts->GetBatchGroups().begin()->second->members = {a};
  MakeView();
  CRealAccountViewWidget widget(m_view.get());
  widget.resize(1200, 800);
  widget.show();
  QApplication::processEvents();

  using V = CRealAccountView;
  CKelvoReportControl* accounts = m_view->GetAccountGrid();
  CKelvoReportControl* batch = m_view->GetBatchGrid();
  ASSERT_GT(batch->GetTopRowCount(), 0);
  auto click = [](CKelvoReportControl* grid, CKelvoReportRow* row) {
    return [grid, row] { grid->OnRowClick(NM_RCLICK, row, nullptr, 5, 5); };
  };
  const struct {
    const char* place;
    CKelvoReportControl* grid;
    CKelvoReportRow* row;
    std::vector<int> commands;  // empty: no menu
  } cases[] = {
      {"account row", accounts, accounts->GetTopRow(0), {V::CmdBatchSettings, V::CmdEditRemark, V::CmdNearDelivery, V::CmdPosSync, V::CmdTextAndColors, V::CmdAutoFit, V::CmdExportRecords}},
      {"account total", accounts, accounts->GetFooterRows()->GetAt(0),
       {V::CmdBatchSettings, V::CmdEditRemark, V::CmdNearDelivery, V::CmdPosSync, V::CmdTextAndColors, V::CmdAutoFit, V::CmdExportRecords}},
      {"account grid outside the rows", accounts, nullptr,
       {V::CmdBatchSettings, V::CmdEditRemark, V::CmdNearDelivery, V::CmdPosSync, V::CmdTextAndColors, V::CmdAutoFit, V::CmdExportRecords}},
      {"batch row", batch, batch->GetTopRow(0), {V::CmdBatchMenuSettings, V::CmdExpand, V::CmdExpandAll, V::CmdBatchAutoFit, V::CmdBatchTextAndColors,
                   V::CmdBatchExportRecords}},
      {"batch total", batch, batch->GetFooterRows()->GetAt(0), {}},
      {"batch grid outside the rows", batch, nullptr, {}},
  };
  for (const auto& c : cases) {
    const ShownMenu menu = RightClickMenu(click(c.grid, c.row));
    EXPECT_EQ(menu.shown, !c.commands.empty()) << c.place;
    EXPECT_EQ(menu.Commands(), c.commands) << c.place;
    for (const ShownMenu::Item& item : menu.items) {
      // 备注编辑 and 合约持仓同步 need a data row; the report items carry their pictures.
      if (item.command == V::CmdEditRemark || item.command == V::CmdPosSync) {
        EXPECT_EQ(item.enabled, std::string(c.place) == "account row") << c.place << " " << item.command;
      } else {
        EXPECT_TRUE(item.enabled) << c.place << " " << item.command;
      }
      const bool report = item.command == V::CmdTextAndColors || item.command == V::CmdAutoFit ||
                          item.command == V::CmdExportRecords || item.command == V::CmdBatchAutoFit ||
                          item.command == V::CmdBatchTextAndColors || item.command == V::CmdBatchExportRecords;
      EXPECT_EQ(item.hasIcon, report) << c.place << " " << item.command;
    }
  }
  EXPECT_EQ(LogCount("[UI] [RealVew R Clk]"), 3);
  EXPECT_EQ(LogCount("[UI] [RealBatVew R Clk]"), 1);

  // 文字与颜色 of either grid opens the settings at the pane's item.
  RightClickMenu(click(accounts, accounts->GetTopRow(0)), V::CmdTextAndColors);
  RightClickMenu(click(batch, batch->GetTopRow(0)), V::CmdBatchTextAndColors);
  EXPECT_EQ(m_frame.CountCalls("OpenSettings 3"), 2);
}

// Page mode: the tabs over the batch grid, the picker under button 100 and a
// group's dialog as a window of its own, gone once it was closed.
TEST_F(FundWidgetTest, PageTabsThePickerAndAGroupDialog) {
  RealAccount* a = AddAccount("8001");
  RealAccount* b = AddAccount("8002");
  for (const char* name : {"G1", "G2"}) {
    BatchAccountGroup group;
    group.name = name;
    m_accounts->AddBatchGroup(group);
  }
  m_accounts->GetBatchGroups().find("G1")->second->members = {a};
  m_accounts->GetBatchGroups().find("G2")->second->members = {b};
  const std::unique_ptr<CRealAccountViewWidget> shown = ShowPages();
  CRealAccountViewWidget& widget = *shown;
  EXPECT_TRUE(widget.GetBatchGridWidget()->isVisible());
  ASSERT_EQ(widget.GetTabs().size(), 3u);
  EXPECT_EQ(widget.GetBatchGridWidget()->geometry().y(), 23);
  EXPECT_EQ(widget.GetTabs()[1]->GetText(), QString("G1"));
  // Button 100: the picker under it.
  m_view->OnPickerButton();
  QApplication::processEvents();
  ASSERT_NE(widget.GetPickerWidget(), nullptr);
  EXPECT_TRUE(widget.GetPickerWidget()->isVisible());
  m_view->HideBatchGroupPicker();
  QApplication::processEvents();
  EXPECT_FALSE(widget.GetPickerWidget()->isVisible());
  // A double-click on G2's tab after its click opens G2's dialog.
  m_view->OnTabClick(1002);
  CRealAccountView::PaneInput input;
  input.kind = CRealAccountView::PaneInput::LButtonDblClk;
  input.controlId = 1002;
  EXPECT_TRUE(m_view->PreTranslateMessage(input));
  QApplication::processEvents();
  ASSERT_EQ(m_view->GetGroupDialogs().size(), 1u);
  CRealGroupInfoDlgWidget* dialog = widget.GetGroupDialog(m_view->GetGroupDialogs()[0].get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QString("G2"));
  EXPECT_EQ(widget.GetTabs().size(), 2u);
  dialog->close();
  WndSystem::Queue().Pump();
  QApplication::processEvents();
  EXPECT_TRUE(m_view->GetGroupDialogs().empty());
  EXPECT_EQ(widget.GetTabs().size(), 3u);
}

// Enter, Escape and a double-click on the title bar each close a group's
// dialog: 1168 reaches the view, which destroys the dialog and brings the tab
// back. Offscreen there is no title bar to click: the window system's event
// is sent to the dialog as it would arrive.
TEST_F(FundWidgetTest, EnterEscapeAndATitleBarDoubleClickCloseAGroupDialog) {
  RealAccount* a = AddAccount("8001");
  BatchAccountGroup group;
  group.name = "G1";
  m_accounts->AddBatchGroup(group);
  m_accounts->GetBatchGroups().begin()->second->members = {a};
  const std::unique_ptr<CRealAccountViewWidget> shown = ShowPages();
  CRealAccountViewWidget& widget = *shown;
  ASSERT_EQ(widget.GetTabs().size(), 2u);

  auto key = [](Qt::Key k) {
    return [k](QWidget* dialog) {
      QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
      QApplication::sendEvent(dialog, &press);
    };
  };
  const struct {
    const char* how;
    std::function<void(QWidget*)> close;
  } cases[] = {
      {"Enter", key(Qt::Key_Return)},
      {"Enter of the keypad", key(Qt::Key_Enter)},
      {"Escape", key(Qt::Key_Escape)},
      {"title-bar double-click", [](QWidget* dialog) {
         QMouseEvent dbl(QEvent::NonClientAreaMouseButtonDblClick, QPointF(40, -10), QPointF(40, -10),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(dialog, &dbl);
       }},
  };
  for (const auto& c : cases) {
    m_view->OnTabClick(1001);
    CRealAccountView::PaneInput input;
    input.kind = CRealAccountView::PaneInput::LButtonDblClk;
    input.controlId = 1001;
    ASSERT_TRUE(m_view->PreTranslateMessage(input)) << c.how;
    QApplication::processEvents();
    ASSERT_EQ(m_view->GetGroupDialogs().size(), 1u) << c.how;
    CRealGroupInfoDlg* model = m_view->GetGroupDialogs()[0].get();
    CRealGroupInfoDlgWidget* dialog = widget.GetGroupDialog(model);
    ASSERT_NE(dialog, nullptr) << c.how;
    EXPECT_EQ(widget.GetTabs().size(), 1u) << c.how;
    c.close(dialog);
    EXPECT_TRUE(model->IsHidden()) << c.how;
    EXPECT_FALSE(dialog->isVisible()) << c.how;
    WndSystem::Queue().Pump();
    QApplication::processEvents();
    EXPECT_TRUE(m_view->GetGroupDialogs().empty()) << c.how;
    EXPECT_EQ(widget.GetGroupDialog(model), nullptr) << c.how;
    EXPECT_EQ(widget.GetTabs().size(), 2u) << c.how;
  }
}

}  // namespace
}  // namespace fundtest
