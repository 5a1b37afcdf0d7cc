// How the pane is built and kept: the orders grid from list 11 and the fixed
// exercise grid with list 11's style and the shaded sort column, a failed
// column read that leaves both grids bare, the style and layout it stores,
// its menus, the controls' places, and every answer acknowledged to the cache
// centre so the next message to any window follows at once.
#include "AccountOrderViewTestSupport.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CacheCentreProbe.h"
#include "KelvoFilePicker.h"
#include "LayoutWriter.h"
#include "ReportAlignment.h"
#include "ShadeColor.h"

namespace ordertest {
namespace {

using namespace AccountOrderColumns;

// Each test calls MakeView itself, because some must change the database or set the cache centre
// before the pane is built.
class AccountOrderGridTest : public AccountOrderViewTest {};

TEST_F(AccountOrderGridTest, TheOrdersGridTakesList11AndTheExerciseGridItsFixedColumns) {
  MakeView();
  EXPECT_EQ(m_frame.pane.GetTitle(), "所有报单");
  EXPECT_EQ(m_api->GetWnd(SlotAccountOrderView), m_view->GetWnd());
  EXPECT_NE(m_view->GetWnd(), 0u);
  CKelvoReportColumns* columns = m_view->GetOrdersGrid()->GetColumns();
  ASSERT_EQ(columns->GetCount(), 17);
  // Slots go by the pane's own column numbers; as shipped, each column stands at the index equal
  // to its number. The pointer is asserted because the next check uses it.
  for (int column = 0; column < Count; ++column) {
    CKelvoReportColumn* slot = m_view->GetSlot(column);
    ASSERT_NE(slot, nullptr) << InfoOf(column).caption;
    EXPECT_EQ(slot->GetIndex(), column) << InfoOf(column).caption;
  }
  // As shipped: the two amounts hidden and right aligned, the direction in the grid's default.
  for (int column : {OrderAmount, TradeAmount}) {
    EXPECT_FALSE(m_view->GetSlot(column)->IsVisible());
    EXPECT_EQ(m_view->GetSlot(column)->GetAlignment(), kAlignVCenter | kAlignRight);
    EXPECT_EQ(m_view->GetSlot(column)->GetHeaderAlignment(), kAlignRight);
  }
  EXPECT_EQ(m_view->GetSlot(Instrument)->GetAlignment(), kAlignVCenter | kAlignLeft);
  EXPECT_EQ(m_view->GetSlot(Direction)->GetAlignment(), 0);
  EXPECT_EQ(m_view->GetSlot(AveragePrice)->GetWidth(), 45);

  CKelvoReportControl* exec = m_view->GetExecGrid();
  ASSERT_EQ(exec->GetColumns()->GetCount(), ExecCount);
  // These columns come from the table in the code, each 60 wide, and not from list 11.
  for (int column = 0; column < ExecCount; ++column) {
    EXPECT_EQ(exec->GetColumns()->GetAt(column)->GetCaption(), ExecColumns()[column].caption);
    EXPECT_EQ(exec->GetColumns()->GetAt(column)->GetWidth(), 60);
  }
  // List 11's font, colours and row height in both, each with its shade.
  for (CKelvoReportControl* grid : {m_view->GetOrdersGrid(), exec}) {
    // The shade is derived from each grid's own back colour with the factor 0.95, so it has to
    // follow whenever that colour changes.
    CKelvoReportPaintManager* paint = grid->GetPaintManager();
    EXPECT_EQ(static_cast<int32_t>(paint->m_clrControlBack), std::stoi(ListValue(11, "backgroundcolor")));
    EXPECT_EQ(static_cast<int32_t>(paint->m_clrShade), DarkenColor(paint->m_clrControlBack, 0.95));
    EXPECT_EQ(paint->GetTextFont().faceName, ListValue(11, "facename"));
    EXPECT_EQ(paint->GetRowHeight(), m_view->GetOrdersGrid()->GetPaintManager()->GetRowHeight());
    EXPECT_FALSE(grid->IsInitialSelectionEnabled());
  }
  EXPECT_FALSE(m_view->IsExecChecked());
  m_view->OnExecCheck();
  EXPECT_TRUE(m_view->IsExecChecked());
  EXPECT_EQ(LogCount("[UI] [AccountOrder Vew Click Check Exe order]"), 1);
  EXPECT_EQ(LogCount("[UI] [AccountOrder View Init end]"), 1);
}

TEST_F(AccountOrderGridTest, AFailedColumnReadLeavesBothGridsBareAndAnswersAreStillFreed) {
  // Has to come before MakeView, which reads the columns. The exercise grid's columns are fixed,
  // yet the one failed read leaves that grid without columns too.
  ASSERT_EQ(m_db->Execute("drop table listscolumns"), 0);
  MakeView();
  EXPECT_EQ(m_view->GetOrdersGrid()->GetColumns()->GetCount(), 0);
  EXPECT_EQ(m_view->GetExecGrid()->GetColumns()->GetCount(), 0);
  EXPECT_EQ(LogCount("<Error> Read virtual report columns Fail"), 1);
  Select("8001");
  m_view->OnExecCheck();
  m_view->OnRefresh();
  // With no columns there is nothing to draw in, but the records must still reach the queues: one
  // exercise order and one order.
  AnswerExec({Exec("e1")});
  AnswerOrders({Order("1", '3')});
  EXPECT_EQ(m_view->GetOrderCount(), 1u);
  EXPECT_EQ(m_view->GetExecCount(), 1u);
}

TEST_F(AccountOrderGridTest, AStyleGoesToTheOrdersGridOnlyAndIsStoredWithItsColumns) {
  MakeView();
  // Starts from the current style, so that just two values differ. The shade must be worked out
  // again from the new colour, or the sort column would keep the old one.
  ListStyle style = m_view->GetOrdersLayout().GetStyle();
  style.backColor = 0x112233;
  style.rowHeight = 30;
  m_view->ApplyStyle(style);
  EXPECT_EQ(m_view->GetBackColor(), 0x112233);
  EXPECT_NE(static_cast<int32_t>(m_view->GetExecGrid()->GetPaintManager()->m_clrControlBack), 0x112233);
  EXPECT_EQ(static_cast<int32_t>(m_view->GetOrdersGrid()->GetPaintManager()->m_clrShade),
            DarkenColor(0x112233, 0.95));
  // Changed in the grid only; SaveLayout has to take the width from there.
  m_view->GetSlot(Status)->SetWidth(140);
  LayoutWriter writer(m_db.get(), m_log.get());
  EXPECT_TRUE(m_view->SaveLayout(writer));
  // The database gives the colour back as decimal text: 0x112233 is 1122867.
  EXPECT_EQ(ListValue(11, "backgroundcolor"), std::to_string(0x112233));
  EXPECT_EQ(ListValue(11, "RowHeight"), "30");
  EXPECT_EQ(Int("select width from listscolumns where listid=11 and ExtenName='报单状态'"), 140);
}

TEST_F(AccountOrderGridTest, EachGridsMenuNamesItInTheLog) {
  MakeView();
  // The target's grid id decides which log line is written; the three commands are the same for
  // both grids.
  for (int grid : {CAccountOrderView::kOrdersGridId, CAccountOrderView::kExecGridId}) {
    PaneMenuTarget target;
    target.gridId = grid;
    const PaneMenuItems items = m_view->ContextMenu(target);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].command, CAccountOrderView::CmdTextAndColors);
    EXPECT_EQ(items[1].command, CAccountOrderView::CmdAutoFit);
    EXPECT_EQ(items[2].command, CAccountOrderView::CmdExportRecords);
    EXPECT_EQ(items[0].bitmap, 186);
  }
  EXPECT_EQ(LogCount("[UI] [AccOrdVew R Clk]"), 1);
  EXPECT_EQ(LogCount("[UI] [AccOrdVew Exe R Clk]"), 1);
  ScriptedFilePicker picker;
  // The pane asks the frame to open the settings, and the frame records the call.
  m_view->OnCommand(CAccountOrderView::CmdTextAndColors, picker, m_prompt);
  EXPECT_EQ(m_frame.CountCalls("OpenSettings 7"), 1);
}

TEST_F(AccountOrderGridTest, TheControlsLieAlongTheTopAndTheGridsBelow) {
  // OnSize is static, so no view is needed. The grids take the full width and the height left
  // under the top 23: 300 - 23 = 277.
  const CAccountOrderView::PaneLayout layout = CAccountOrderView::OnSize(800, 300);
  // All cancel and no right both start at 375, 0 and so overlap; moving one means looking at the
  // other.
  const struct {
    const char* name;
    CAccountOrderView::Rect rect;
    int x, y, width, height;
  } cases[] = {
      {"status label", layout.statusLabel, 10, 2, 60, 20},  {"status list", layout.statusList, 71, 0, 80, 20},
      {"refresh", layout.refresh, 160, 0, 50, 20},          {"force cancel", layout.forceCancel, 215, 0, 50, 20},
      {"exercise", layout.execCheck, 270, 0, 100, 20},      {"all cancel", layout.allCancel, 375, 0, 50, 20},
      {"no right", layout.noRightLabel, 375, 0, 100, 20},   {"grids", layout.grids, 0, 23, 800, 277},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.rect.x, c.x) << c.name;
    EXPECT_EQ(c.rect.y, c.y) << c.name;
    EXPECT_EQ(c.rect.width, c.width) << c.name;
    EXPECT_EQ(c.rect.height, c.height) << c.name;
  }
}

TEST_F(AccountOrderGridTest, EveryAnswerIsAcknowledgedAlsoWhenItIsDropped) {
  CacheCentreProbe probe;
  // Two messages for each of the three queries: the record and the finish.
  for (uint32_t message : {UM_RspQryOrder, UM_RspQryOrderFinish, UM_RspQryUnTradeOrder, UM_RspQryUnTradeOrderFinish,
                           UM_RspQryExecOrder, UM_RspQryExecOrderFinish}) {
    SCOPED_TRACE(message);
    // Request id 12345 is none of the pane's: the record is dropped.
    EXPECT_TRUE(probe.SecondMessageFollows(m_log.get(),
                                           [this](CTradeCacheCenter* centre) {
                                             m_cacheCenter = centre;
                                             MakeView();
                                             return m_view->GetWnd();
                                           },
                                           message, 12345));
    // The view goes while its centre is still set. Clearing the queue keeps messages of this turn
    // from reaching the next turn's view.
    m_view.reset();
    m_cacheCenter = nullptr;
    WndSystem::Queue().Clear();
  }
}

}  // namespace
}  // namespace ordertest
