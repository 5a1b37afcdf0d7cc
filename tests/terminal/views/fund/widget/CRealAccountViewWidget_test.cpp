// The fund-account pane's widget, offscreen: both grids over the view's,
// the account grid shown above the disabled check button.
#include "CRealAccountViewWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QPixmap>

#include "BatchAccountGroup.h"
#include "CKelvoReportRows.h"
#include "FundViewTestSupport.h"
#include "KelvoBitmaps.h"
#include "PaneMenuProbe.h"
#include "ReportGridWidget.h"
#include "ReportNotify.h"

namespace fundtest {
namespace {

using FundWidgetTest = FundViewTest;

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
      {"account row", accounts, accounts->GetTopRow(0),
       {V::CmdNearDelivery, V::CmdPosSync, V::CmdTextAndColors, V::CmdAutoFit, V::CmdExportRecords}},
      {"account total", accounts, accounts->GetFooterRows()->GetAt(0),
       {V::CmdNearDelivery, V::CmdPosSync, V::CmdTextAndColors, V::CmdAutoFit, V::CmdExportRecords}},
      {"account grid outside the rows", accounts, nullptr,
       {V::CmdNearDelivery, V::CmdPosSync, V::CmdTextAndColors, V::CmdAutoFit, V::CmdExportRecords}},
      {"batch row", batch, batch->GetTopRow(0), {V::CmdBatchAutoFit, V::CmdBatchTextAndColors, V::CmdBatchExportRecords}},
      {"batch total", batch, batch->GetFooterRows()->GetAt(0), {}},
      {"batch grid outside the rows", batch, nullptr, {}},
  };
  for (const auto& c : cases) {
    const ShownMenu menu = RightClickMenu(click(c.grid, c.row));
    EXPECT_EQ(menu.shown, !c.commands.empty()) << c.place;
    EXPECT_EQ(menu.Commands(), c.commands) << c.place;
    for (const ShownMenu::Item& item : menu.items) {
      // The account commands have no picture; 合约持仓同步 wants an account row.
      if (item.command == V::CmdNearDelivery || item.command == V::CmdPosSync) {
        EXPECT_EQ(item.enabled, item.command == V::CmdNearDelivery || std::string(c.place) == "account row") << c.place;
        continue;
      }
      EXPECT_TRUE(item.enabled) << c.place << " " << item.command;
      EXPECT_TRUE(item.hasIcon) << c.place << " " << item.command;
    }
  }
  EXPECT_EQ(LogCount("[UI] [RealVew R Clk]"), 3);
  EXPECT_EQ(LogCount("[UI] [RealBatVew R Clk]"), 1);

  // 文字与颜色 of either grid opens the settings at the pane's item.
  RightClickMenu(click(accounts, accounts->GetTopRow(0)), V::CmdTextAndColors);
  RightClickMenu(click(batch, batch->GetTopRow(0)), V::CmdBatchTextAndColors);
  EXPECT_EQ(m_frame.CountCalls("OpenSettings 3"), 2);
}

}  // namespace
}  // namespace fundtest
