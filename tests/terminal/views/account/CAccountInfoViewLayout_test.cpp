// The positions pane as it starts and closes: its thirteen controls and fonts,
// what it tells the risk engine and the frame, lists 7 and 8 read into the
// two grids (the "投保" row left out, the total row, the shared row height,
// both styles), WriteLayout read back, the failure texts, the tabs, the
// menus and where the widget puts everything. Fitting the columns needs the
// widget: its test shows it.
#include "CAccountInfoViewTestSupport.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "LayoutWriter.h"
#include "MonitorApi.h"
#include "MonitorWndSlot.h"
#include "PublicData.h"
#include "RecordingClient.h"
#include "ReportAlignment.h"
#include "ShadeColor.h"

namespace infotest {
namespace {

// These tests start the pane over the fixture's database, settings and recording doubles, then
// compare what it shows and sends with fixed values. Whatever the pane reads at its start has to
// be in place before MakeView: the stored lists and settings, and the context that the callback
// passed to MakeView changes. A second MakeView puts a new pane in m_view, so one test can see
// what changed stored lists lead to. Save and GridColumns serve the round trip, in which the
// grids' columns are listed, written through a LayoutWriter and compared with the stored rows and
// with the next pane's grids.
class AccountInfoLayoutTest : public AccountInfoViewTest {
 protected:
  // SaveLayout writes through a writer it is handed, so Begin and Commit are the caller's part.
  // The stored lists are read only after Commit has succeeded.
  void Save() {
    LayoutWriter writer(m_db.get(), m_log.get());
    writer.Begin();
    EXPECT_TRUE(m_view->SaveLayout(writer));
    EXPECT_TRUE(writer.Commit());
  }
  // Gives the columns in the form StoredColumns uses, so that a grid and a stored list compare
  // with one ==. The index is the column's present place in the grid, and hidden columns are
  // listed too, with 0 as their last value.
  std::vector<Stored> GridColumns(CKelvoReportControl* grid) {
    std::vector<Stored> out;
    CKelvoReportColumns* columns = grid->GetColumns();
    for (int i = 0; i < columns->GetCount(); ++i) {
      const CKelvoReportColumn* column = columns->GetAt(i);
      out.push_back({column->GetCaption(), i, column->GetWidth(), column->IsVisible() ? 1 : 0});
    }
    return out;
  }
};

TEST_F(AccountInfoLayoutTest, TheControlsAreMadeInOrderWithTheirTextsAndStates) {
  MakeView();
  struct Expected {
    int id;
    const char* text;
    bool shown;
    bool checked;
    View::ControlFont font;
  };
  using Font = View::ControlFont;
  // The rows are matched by position, so their order is part of what is tested. The two price
  // controls are made like the others but start hidden.
  const Expected expected[] = {
      {View::IdPositionsTab, "持仓信息", true, true, Font::Controls},
      {View::IdCancelTab, "撤单信息", true, false, Font::Controls},
      {View::IdForceClose, "强平 ", true, false, Font::Frame},
      {View::IdClearAll, "全部清仓 ", true, false, Font::Frame},
      {View::IdInstrumentLabel, "合约: ", true, false, Font::Controls},
      {View::IdPriceEdit, "", false, false, Font::Controls},
      {View::IdVolumeEdit, "", true, false, Font::Bold},
      {View::IdPriceLabel, "价格: ", false, false, Font::Controls},
      {View::IdVolumeLabel, "数量: ", true, false, Font::Controls},
      {View::IdInstrumentBox, "", true, false, Font::Bold},
      {View::IdHedgeOnly, "只显示套保", true, false, Font::Controls},
      {View::IdHedge, "套保", true, false, Font::Controls},
      {View::IdSpeculation, "投机", true, true, Font::Controls},
  };
  const std::vector<View::Control>& controls = m_view->GetControls();
  // An assertion that ends the test, because the loop below indexes expected by the number of
  // controls.
  ASSERT_EQ(controls.size(), std::size(expected));
  for (size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(controls[i].id, expected[i].id);
    EXPECT_EQ(controls[i].text, expected[i].text);
    EXPECT_EQ(controls[i].shown, expected[i].shown);
    // Enabled has no column in the table, since all thirteen start enabled, the hidden ones too.
    EXPECT_TRUE(controls[i].enabled);
    EXPECT_EQ(controls[i].checked, expected[i].checked);
    EXPECT_EQ(controls[i].font, expected[i].font);
  }
  // 11.5 points of a 96-dpi screen, the rest of the description 0; the bold one is fixed.
  EXPECT_EQ(m_view->GetControlFont().height, 15);
  // The height of 15 comes from 11.5 * 96 / 72 = 15.33 without its fraction.
  EXPECT_EQ(m_view->GetControlFont().weight, 0);
  EXPECT_STREQ(m_view->GetControlFont().faceName, "Arial");
  EXPECT_EQ(m_view->GetBoldFont().height, 20);
  EXPECT_EQ(m_view->GetBoldFont().weight, 700);
  EXPECT_EQ(m_view->GetBoldFont().charSet, 0);
  EXPECT_STREQ(m_view->GetBoldFont().faceName, "Arial");
  // The Frame entries of the table use this font, which is the frame's own and not one of the
  // pane's two Arial fonts.
  EXPECT_EQ(m_view->GetButtonFont(), m_frame.ctrlFont);
}

TEST_F(AccountInfoLayoutTest, TheInitialUpdateNamesTheWindowAndTheRatioAndReportsReady) {
  // The ratio is stored as text and the hide flag as a number. Both are set before MakeView, as
  // the pane acts on them while it starts.
  SetSetting(View::kGlobalProfitRatioSetting, 0, "2.5");
  SetSetting(View::kHideClearAllSetting, 1);
  // The view gets only a raw pointer to this object, so the end of the test destroys the view
  // first and the api after it. The explicit reset also lets the api go before clients, which as
  // the later local would otherwise be destroyed first.
  auto api = std::make_unique<MonitorApi>(m_log.get(), "127.0.0.1", 1);
  std::vector<std::unique_ptr<sessiontest::RecordingClient>> clients;
  sessiontest::RecordEveryClient(*api, clients);
  MakeView([&](AccountInfoViewContext& context) { context.monitorApi = api.get(); });
  // Compares the whole list, so the window has to come before the ratio and nothing else may be
  // queued during the start.
  EXPECT_EQ(m_queue.Take(), (std::vector<std::string>{"SetAccInfoWnd", "SetGlobalProfitRatio 2.5"}));
  EXPECT_EQ(m_queue.window, m_view->GetWnd());
  EXPECT_EQ(api->GetWnd(SlotAccountInfoView), m_view->GetWnd());
  EXPECT_FALSE(Shown(View::IdClearAll));
  // The ready message goes through the window queue, so the main window is checked only after a
  // pump.
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_main.messages, (std::vector<uint32_t>{UM_ViewReady}));
  EXPECT_EQ(LogCount("[UI] [AccountInfo View Init]"), 1);
  EXPECT_EQ(LogCount("[UI] [AccountInfo View Init end]"), 1);
  // The settings page shows it again.
  m_view->ShowClearAllButton(true);
  EXPECT_TRUE(Shown(View::IdClearAll));
  // The application's account-detail view is this one while it lives.
  EXPECT_EQ(GetAppAccountDetailView(), m_view.get());
  m_view.reset();
  EXPECT_EQ(GetAppAccountDetailView(), nullptr);
  api.reset();
}

TEST_F(AccountInfoLayoutTest, WithoutTheForceCloseRightOnlyTheTabsAndTheHedgeFilterStay) {
  // The missing engine queue is part of the case: the pane has to start and show an account
  // without one.
  MakeView([](AccountInfoViewContext& context) {
    context.forceCloseRight = false;
    context.queue = nullptr;
  });
  for (const View::Control& control : m_view->GetControls()) {
    // The tabs and the filter only change what is displayed, while the other visible controls
    // serve closing positions.
    const bool stays = control.id == View::IdPositionsTab || control.id == View::IdCancelTab ||
                       control.id == View::IdHedgeOnly;
    EXPECT_EQ(control.shown, stays) << control.text;
  }
  // An operation account leaves the two buttons disabled.
  Show(AddOperation("8001"));
  EXPECT_FALSE(Enabled(View::IdForceClose));
  EXPECT_FALSE(Enabled(View::IdClearAll));
}

// List 7 describes the cancel grid and list 8 the positions grid. The added row gets index 29,
// just past the places 0 to 28 of the 29 expected columns, so a pane that took it in would count
// 30.
TEST_F(AccountInfoLayoutTest, ListsSevenAndEightAsShipped) {
  // A stored "投保" row never becomes a column.
  ASSERT_EQ(m_db->Execute("insert into listscolumns(listid,columnname,columnindex,width,isvisible,ExtenName) "
                          "values(8,'投保',29,40,1,'投保')"),
            0);
  MakeView();
  EXPECT_EQ(GridColumns(m_view->GetCancelGrid()), (std::vector<Stored>{{"合约ID", 0, 100, 1}, {"当前撤单次数", 1, 118, 1}}));
  for (CKelvoReportColumn* column : {m_view->GetCancelInstrumentColumn(), m_view->GetCancelCountColumn()}) {
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetAlignment(), kAlignVCenter | kAlignLeft);
  }
  CKelvoReportColumns* columns = m_view->GetPositionsGrid()->GetColumns();
  ASSERT_EQ(columns->GetCount(), 29);
  EXPECT_EQ(columns->Find(View::kSkippedCaption), nullptr);
  for (int i = 0; i < columns->GetCount(); ++i) EXPECT_FALSE(columns->GetAt(i)->IsAutoSize()) << i;
  // Every named column is found, with its alignment.
  for (int column = 0; column < Cols::Count; ++column) {
    // GetColumns is indexed by the Cols value, not by the place in the grid, so a lookup still
    // finds its column after the user has moved it.
    const CKelvoReportColumn* found = m_view->GetColumns()[column];
    ASSERT_NE(found, nullptr) << Cols::InfoOf(column).caption;
    // The mask keeps only the horizontal bits, so a vertical flag on the column does not disturb
    // the comparison.
    EXPECT_EQ(found->GetAlignment() & (kAlignLeft | kAlignRight), Cols::InfoOf(column).right ? kAlignRight : kAlignLeft)
        << found->GetCaption();
  }
  EXPECT_EQ(m_view->GetColumnCount(), 29);
  EXPECT_EQ(m_view->GetCancelColumnCount(), 2);

  // Arial -14 bold, black on white, row heights from the font (RowHeight 0).
  for (CKelvoReportControl* grid : {m_view->GetPositionsGrid(), m_view->GetCancelGrid()}) {
    SCOPED_TRACE(grid->GetControlId());
    CKelvoReportPaintManager* paint = grid->GetPaintManager();
    EXPECT_STREQ(paint->GetTextFont().faceName, "Arial");
    EXPECT_EQ(paint->GetTextFont().height, -14);
    EXPECT_EQ(paint->GetTextFont().weight, 700);
    EXPECT_EQ(static_cast<int32_t>(paint->m_clrWindowText), 0);
    EXPECT_EQ(static_cast<int32_t>(paint->m_clrControlBack), 0xFFFFFF);
    // The shade is worked out from the background colour and so has to follow each change of it.
    EXPECT_EQ(static_cast<int32_t>(paint->m_clrShade), DarkenColor(0xFFFFFF, 0.95));
    // A stored height of 0 means the default row height plus 6 here. The positions layout's
    // default serves as the measure for both grids, as they have the same font.
    EXPECT_EQ(paint->GetRowHeight(), m_view->GetPositionsLayout().GetDefaultRowHeight() + 6);
    EXPECT_TRUE(paint->IsFixedRowHeight());
  }
  // The layout still holds the stored 0. Only the paint manager has the computed height.
  EXPECT_EQ(m_view->GetCancelLayout().GetRowHeight(), 0);

  // The total row under the positions.
  CKelvoReportRecord* total = m_view->GetTotalRecord();
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->GetItem(m_view->GetColumns()[Cols::Instrument])->GetCaption(), "合计:");
  // The total row has one item for each column of the table, so a lookup by column finds its cell.
  EXPECT_EQ(total->GetItemCount(), m_view->GetPositionsTable()->GetColumnCount());
  CKelvoReportControl* grid = m_view->GetPositionsGrid();
  EXPECT_TRUE(grid->IsFooterRowsVisible());
  EXPECT_FALSE(grid->IsFooterRowsPinned());
  EXPECT_EQ(grid->GetPaintManager()->GetFooterRowsDividerStyle(), 1);
  EXPECT_EQ(static_cast<int32_t>(grid->GetPaintManager()->m_clrFooterBack), View::kFooterColor);
  EXPECT_EQ(m_view->GetCancelGrid()->GetFooterRecords()->GetCount(), 0);
}

TEST_F(AccountInfoLayoutTest, ListSevensRowHeightIsBothGrids) {
  // List 8's own RowHeight is not read; a font of -16 pads the followed height by the former font's.
  ASSERT_EQ(m_db->Execute("update lists set RowHeight=30 where listid=7"), 0);
  ASSERT_EQ(m_db->Execute("update lists set RowHeight=44,fontsize=-16 where listid=8"), 0);
  MakeView();
  // A height other than 0 is taken as it stands, without padding: 30 from list 7 reaches both
  // grids, and list 8's 44 reaches neither.
  EXPECT_EQ(m_view->GetCancelGrid()->GetPaintManager()->GetRowHeight(), 30);
  EXPECT_EQ(m_view->GetPositionsGrid()->GetPaintManager()->GetRowHeight(), 30);
  EXPECT_EQ(m_view->GetPositionsGrid()->GetPaintManager()->GetTextFont().height, -16);

  // Only list 7 changes here. List 8 keeps its font of -16 from the first half, and the new
  // MakeView is what reads the lists again.
  ASSERT_EQ(m_db->Execute("update lists set RowHeight=0 where listid=7"), 0);
  MakeView();
  const int defaultHeight = m_view->GetPositionsLayout().GetDefaultRowHeight();
  // The positions grid's padding is that of a default-built LogFont, although its font is -16 by
  // now. The cancel grid's below is that of its own -14.
  EXPECT_EQ(m_view->GetPositionsGrid()->GetPaintManager()->GetRowHeight(),
            defaultHeight + PublicData::GetRowHeightPadding(LogFont().height));
  EXPECT_EQ(m_view->GetCancelGrid()->GetPaintManager()->GetRowHeight(),
            m_view->GetCancelLayout().GetDefaultRowHeight() + PublicData::GetRowHeightPadding(-14));
}

TEST_F(AccountInfoLayoutTest, WriteLayoutStoresBothListsAndReadsBackTheSame) {
  MakeView();
  // Starts from the style in use and changes some fields, because ApplyStyle takes a whole
  // ListStyle.
  ListStyle positions = m_view->GetPositionsLayout().GetStyle();
  positions.font.SetFaceName("Tahoma");
  positions.font.height = -16;
  positions.font.weight = 400;
  positions.foreColor = 0x112233;
  positions.backColor = 0xFFEEDD;
  // Both styles get 28. The next pane takes the height of both grids from list 7, so a different
  // value here would not read back.
  positions.rowHeight = 28;
  m_view->ApplyStyle(positions);
  ListStyle cancel = m_view->GetCancelLayout().GetStyle();
  cancel.font.SetFaceName("Verdana");
  cancel.foreColor = 0x445566;
  cancel.backColor = 0xCCDDEE;
  cancel.rowHeight = 28;
  m_view->ApplyCancelStyle(cancel);
  EXPECT_EQ(static_cast<int32_t>(m_view->GetPositionsGrid()->GetPaintManager()->m_clrShade),
            DarkenColor(0xFFEEDD, 0.95));
  LogFont cancelFont;
  m_view->GetCancelTextFont(cancelFont);
  EXPECT_STREQ(cancelFont.faceName, "Verdana");
  EXPECT_EQ(m_view->GetCancelForeColor(), 0x445566);
  // The move and the resizes go through the handlers the grid's view calls, as when a user drags a
  // header. Putting Volume at 0 also shifts the columns that stood before it, so more than one
  // stored index changes.
  m_view->GetPositionsGrid()->OnColumnMovedFromView(m_view->GetColumns()[Cols::Volume], 0);
  m_view->GetPositionsGrid()->OnColumnResizedFromView(m_view->GetColumns()[Cols::Margin], 123);
  m_view->GetColumns()[Cols::Gamma]->SetVisible(false);
  m_view->GetCancelGrid()->OnColumnResizedFromView(m_view->GetCancelCountColumn(), 90);
  // Taken before the save, since these lists are the expected value twice: for the stored rows and
  // for the next pane's grids.
  const std::vector<Stored> shownPositions = GridColumns(m_view->GetPositionsGrid());
  const std::vector<Stored> shownCancel = GridColumns(m_view->GetCancelGrid());
  Save();
  EXPECT_EQ(StoredColumns(8), shownPositions);
  EXPECT_EQ(StoredColumns(7), shownCancel);
  EXPECT_EQ(ListValue(8, "facename"), "Tahoma");
  EXPECT_EQ(ListValue(8, "fontsize"), "-16");
  EXPECT_EQ(ListValue(8, "weight"), "400");
  // Colours are stored as decimal numbers, so 0x112233 is read back as 1122867.
  EXPECT_EQ(ListValue(8, "forecolor"), std::to_string(0x112233));
  EXPECT_EQ(ListValue(8, "backgroundcolor"), std::to_string(0xFFEEDD));
  EXPECT_EQ(ListValue(7, "facename"), "Verdana");
  EXPECT_EQ(ListValue(7, "forecolor"), std::to_string(0x445566));
  EXPECT_EQ(ListValue(7, "backgroundcolor"), std::to_string(0xCCDDEE));
  for (int list : {7, 8}) EXPECT_EQ(ListValue(list, "RowHeight"), "28") << list;

  // A new pane over the stored lists shows what was saved.
  MakeView();
  // m_view is a new pane by now, so its columns can only have come from the stored lists.
  EXPECT_EQ(GridColumns(m_view->GetPositionsGrid()), shownPositions);
  EXPECT_EQ(GridColumns(m_view->GetCancelGrid()), shownCancel);
  EXPECT_STREQ(m_view->GetPositionsGrid()->GetPaintManager()->GetTextFont().faceName, "Tahoma");
  EXPECT_EQ(m_view->GetPositionsGrid()->GetPaintManager()->GetRowHeight(), 28);
  EXPECT_EQ(m_view->GetCancelForeColor(), 0x445566);
}

TEST_F(AccountInfoLayoutTest, AFailedColumnReadLeavesBothGridsEmptyAndTheRestOfTheStart) {
  // Renaming the table makes reading the columns fail, while the styles in lists can still be
  // read.
  ASSERT_EQ(m_db->Execute("alter table listscolumns rename to listscolumns_gone"), 0);
  MakeView();
  EXPECT_EQ(LogCount("<Error> Read cancel report columns Fail"), 1);
  // The cancel list is read first and its failure ends the reading of columns. The positions list
  // is then not tried, so it logs nothing and its grid stays empty as well.
  EXPECT_EQ(LogCount("<Error> Read position report columns Fail"), 0);
  EXPECT_EQ(LogCount("style Fail"), 0);
  for (CKelvoReportControl* grid : {m_view->GetPositionsGrid(), m_view->GetCancelGrid()})
    EXPECT_EQ(grid->GetColumns()->GetCount(), 0);
  // The total row needs the positions columns, so without them there is none. Code that uses it
  // has to allow for null.
  EXPECT_EQ(m_view->GetTotalRecord(), nullptr);
  // The engine is still told both things. With no ratio stored, the value sent is 0.
  EXPECT_EQ(m_queue.Take(), (std::vector<std::string>{"SetAccInfoWnd", "SetGlobalProfitRatio 0"}));
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_main.messages, (std::vector<uint32_t>{UM_ViewReady}));

  // Subjects still come and go; their rows have no cells to show.
  RealAccount* fund = AddFund("9001");
  Hold(fund, {.instrument = "rb2405", .speculation = 2});
  fund->AddCancelTimes(new CancelTimesInfo("rb2405", 3));
  Show(fund);
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(Text(0, Cols::Instrument), "<none>");
  EXPECT_EQ(m_view->GetCancelTable()->GetRowCount(), 1);
  EXPECT_EQ(m_view->GetTitle(), "当前持仓 账户:9001");
}

TEST_F(AccountInfoLayoutTest, AFailedStyleReadIsLoggedForEachListAndKeepsTheGridDefaults) {
  ASSERT_EQ(m_db->Execute("alter table lists rename to lists_gone"), 0);
  // A grid that no layout has touched supplies the expected font. It is copied, as the temporary
  // grid is gone after this statement.
  const LogFont defaults = CKelvoReportControl().GetPaintManager()->GetTextFont();
  MakeView();
  EXPECT_EQ(LogCount("<Error> Read AccountInfo cancel report style Fail"), 1);
  EXPECT_EQ(LogCount("<Error> Read Account Position retport style faile"), 1);
  // Columns and styles are read from separate tables, so the 29 columns and the total row are
  // there although no style is.
  EXPECT_EQ(m_view->GetPositionsGrid()->GetColumns()->GetCount(), 29);
  EXPECT_EQ(m_view->GetPositionsGrid()->GetPaintManager()->GetTextFont(), defaults);
  EXPECT_NE(m_view->GetTotalRecord(), nullptr);
}

TEST_F(AccountInfoLayoutTest, TheTabsShowOneGridAndSwitchTheCloseControls) {
  MakeView();
  // The price controls, the tabs and the hedge filter are left out: the filter stays enabled on
  // both tabs, as checked below.
  const int closeControls[] = {View::IdVolumeEdit,  View::IdForceClose, View::IdInstrumentBox, View::IdInstrumentLabel,
                               View::IdVolumeLabel, View::IdHedge,      View::IdSpeculation,   View::IdClearAll};
  EXPECT_EQ(m_view->GetShownGridId(), View::kPositionsGridId);
  m_view->OnSelectCancelTab();
  EXPECT_EQ(m_view->GetSelectedTab(), 1);
  EXPECT_EQ(m_view->GetShownGridId(), View::kCancelGridId);
  EXPECT_FALSE(m_view->GetControl(View::IdPositionsTab)->checked);
  EXPECT_TRUE(m_view->GetControl(View::IdCancelTab)->checked);
  for (int id : closeControls) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(View::IdHedgeOnly));
  m_view->OnSelectPositionsTab();
  EXPECT_EQ(m_view->GetShownGridId(), View::kPositionsGridId);
  EXPECT_TRUE(m_view->GetControl(View::IdPositionsTab)->checked);
  EXPECT_FALSE(m_view->GetControl(View::IdCancelTab)->checked);
  for (int id : closeControls) EXPECT_TRUE(Enabled(id)) << id;
  // One entry for each click. Starting on the positions tab logs none, so the second text is also
  // counted once.
  EXPECT_EQ(LogCount("[UI] [AccountInfo Vew Click Select Cancel Info]"), 1);
  EXPECT_EQ(LogCount("[UI] [AccountInfo Vew Click Select Position]"), 1);
}

TEST_F(AccountInfoLayoutTest, TheMenusOfBothGridsOpenTheSettingsAtThePanesItem) {
  MakeView();
  // The report items follow the actions and a separator; only the positions grid's have bitmaps.
  for (int gridId : {View::kPositionsGridId, View::kCancelGridId}) {
    const PaneMenuItems all = m_view->ContextMenu({gridId, PaneMenuTarget::DataRow});
    // The actions and the separator take places 0 to 2 and the report items 3 to 5. The assertion
    // guards the pointer to all[3] and the reads through it.
    ASSERT_EQ(all.size(), 6u);
    const PaneMenuItem* items = &all[3];
    const bool bitmaps = gridId == View::kPositionsGridId;
    EXPECT_EQ(items[0].command, View::CmdTextAndColors);
    EXPECT_EQ(items[0].bitmap, bitmaps ? 186 : 0);
    EXPECT_EQ(items[1].command, View::CmdAutoFit);
    EXPECT_EQ(items[1].bitmap, bitmaps ? 185 : 0);
    EXPECT_EQ(items[2].command, View::CmdExportRecords);
    EXPECT_EQ(std::string(items[2].text), "导出记录");
    EXPECT_EQ(items[2].bitmap, bitmaps ? 187 : 0);
  }
  EXPECT_EQ(LogCount("[UI] [AccInfoVew R Clk]"), 1);
  EXPECT_EQ(LogCount("[UI] [AccInfoVew Cancel R Clk]"), 1);

  // Nothing is scripted in either, because opening the settings asks for no file and no answer.
  ScriptedFilePicker picker;
  ScriptedPrompt prompt;
  m_view->OnCommand(View::CmdTextAndColors, picker, prompt);
  EXPECT_EQ(m_frame.CountCalls("OpenSettings 4"), 1);

}

TEST_F(AccountInfoLayoutTest, TheControlsSitUnderTheGridsAndTheTabsAbove) {
  // OnSize is called on the class, so the layout follows from the width and height alone and no
  // pane is made.
  const View::PaneLayout layout = View::OnSize(900, 400);
  using Rect = View::Rect;
  EXPECT_EQ(layout.positionsTab, (Rect{4, 0, 150, 20}));
  EXPECT_EQ(layout.cancelTab, (Rect{159, 0, 150, 20}));
  // The rectangles are x, y, width and height. Of the 400, the tabs take 20 at the top and the
  // controls 25 at the bottom, which leaves 355 and ends the grids at 375.
  EXPECT_EQ(layout.grids, (Rect{0, 20, 900, 355}));
  // Every control ends at the bottom edge: the labels at 380 + 20 = 400, the others at 377 + 23 =
  // 400. Across, a box starts where its label ends (5 + 30 = 35), and most neighbours are 10 apart
  // (35 + 120 + 10 = 165), with 20 between the hedge button and the volume label (275 to 295).
  const struct {
    Rect rect;
    Rect expected;
  } row[] = {
      {layout.instrumentLabel, {5, 380, 30, 20}},  {layout.instrumentBox, {35, 377, 120, 23}},
      {layout.speculation, {165, 377, 50, 23}},    {layout.hedge, {225, 377, 50, 23}},
      {layout.volumeLabel, {295, 380, 30, 20}},    {layout.volumeEdit, {325, 377, 50, 23}},
      {layout.forceClose, {385, 377, 50, 23}},     {layout.clearAll, {445, 377, 85, 23}},
      {layout.hedgeOnly, {540, 377, 90, 23}},
  };
  // No two controls share an x, so printing it is enough to tell which one failed.
  for (const auto& control : row) EXPECT_EQ(control.rect, control.expected) << control.expected.x;
}

}  // namespace
}  // namespace infotest
