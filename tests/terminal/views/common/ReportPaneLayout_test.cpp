// A grid's columns and style read from a real config.dat, applied, changed by
// the user and written back.
#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportPaintManager.h"
#include "LayoutWriter.h"
#include "PublicData.h"
#include "ReportCell.h"
#include "ReportControlView.h"
#include "ShadeColor.h"
#include "ReportPaneLayout.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "ViewsTestSupport.h"

namespace {

using Layout = ReportPaneLayout;

// A grid with its layout, prepared but with nothing read yet. Tests that need a setting in place
// before the first read, or expect a read to fail, build it directly instead of through Read.
struct GridUnderTest {
  GridUnderTest(int listId, Layout::StyleRead read, Layout::StyleWrite write)
      : grid(std::make_unique<CKelvoReportControl>()), layout(grid.get(), listId, read, write) {
    layout.PrepareGrid();
  }
  // The order of these two members matters: the layout is constructed with the grid's pointer and
  // must be destroyed before it.
  std::unique_ptr<CKelvoReportControl> grid;
  Layout layout;
};

class ReportPaneLayoutTest : public UpgradedConfigTest {
 protected:
  // Loads columns and then style into a fresh grid, as a program start would. The checks are
  // EXPECT because ASSERT cannot be used in a function that returns a value, so a failed read
  // still hands back the pane.
  std::unique_ptr<GridUnderTest> Read(int listId, Layout::StyleRead read, Layout::StyleWrite write) {
    auto made = std::make_unique<GridUnderTest>(listId, read, write);
    made->layout.SetFailureTexts("<Error> Read test report columns Fail", "<Error> Read test report style Fail");
    EXPECT_TRUE(made->layout.ReadColumns(*m_db, m_log.get()));
    EXPECT_TRUE(made->layout.ReadStyle(*m_db, m_log.get()));
    return made;
  }
  // Uses the same struct as StoredColumns, so grid and database compare directly. The index is the
  // column's place in the grid, and hidden columns are included with visibility 0.
  static std::vector<Stored> GridColumns(const CKelvoReportControl& grid) {
    std::vector<Stored> out;
    for (int i = 0; i < grid.GetColumns()->GetCount(); ++i) {
      const CKelvoReportColumn* column = grid.GetColumns()->GetAt(i);
      out.push_back({column->GetCaption(), i, column->GetWidth(), column->IsVisible() ? 1 : 0});
    }
    return out;
  }
  // Writes one layout with a writer of its own. Depth 0 afterwards shows that nothing the layout
  // opened on the writer is left open.
  void SaveOnItsOwn(const Layout& layout) {
    LayoutWriter writer(m_db.get(), m_log.get());
    layout.WriteLayout(writer);
    EXPECT_EQ(writer.GetDepth(), 0);
    EXPECT_EQ(writer.GetFailureCount(), 0);
  }
};

// Which style fields are read and which are written is chosen per list, so each list id is tested
// with its own pair.
struct ListCase {
  int listId;
  Layout::StyleRead read;
  Layout::StyleWrite write;
};

const ListCase kLists[] = {
    {5, Layout::ReadLong, Layout::WriteWithRiskAndFlash},  // operation accounts
    {9, Layout::ReadShort, Layout::WritePlain},            // accounts at risk
    {12, Layout::ReadLong, Layout::WriteWithFlash},        // market
    {21, Layout::ReadLong, Layout::WritePlain},            // operation-account total positions
};

TEST_F(ReportPaneLayoutTest, ColumnsAndStyleAreReadAsStored) {
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.listId);
    auto pane = Read(c.listId, c.read, c.write);
    const std::vector<Stored> stored = StoredColumns(c.listId);
    // An empty list would make the column comparison pass without proof, and back() below needs at
    // least one element.
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(GridColumns(*pane->grid), stored);
    EXPECT_EQ(pane->layout.GetColumnCount(), static_cast<int>(stored.size()));
    // Searching by caption and asking by position must give the same column object, not just equal
    // ones.
    EXPECT_EQ(pane->layout.FindColumn(stored.back().caption.c_str()), pane->layout.GetColumnAt(static_cast<int>(stored.size()) - 1));
    // One past the last position gives null. List 9, for example, has three columns, so position 3
    // has none.
    EXPECT_EQ(pane->layout.GetColumnAt(static_cast<int>(stored.size())), nullptr);

    LogFont font;
    pane->layout.GetTextFont(font);
    EXPECT_EQ(std::string(font.faceName), ListValue(c.listId, "facename"));
    EXPECT_EQ(font.height, std::stoi(ListValue(c.listId, "fontsize")));
    EXPECT_EQ(font.weight, std::stoi(ListValue(c.listId, "weight")));
    EXPECT_EQ(pane->layout.GetForeColor(), std::stoi(ListValue(c.listId, "forecolor")));
    EXPECT_EQ(pane->layout.GetBackColor(), std::stoi(ListValue(c.listId, "backgroundcolor")));
    // The colour of the alternate rows follows the background, so both come from one stored value.
    EXPECT_EQ(pane->grid->GetPaintManager()->m_clrSecondBack, pane->layout.GetBackColor());
    // Only the long form reads the risk and flash values, so list 9 is left out here.
    if (c.read == Layout::ReadLong) {
      EXPECT_EQ(pane->layout.GetRiskColor(), std::stoi(ListValue(c.listId, "riskcolor")));
      EXPECT_EQ(pane->layout.GetFlickColor(), std::stoi(ListValue(c.listId, "flickcolor")));
      EXPECT_EQ(pane->layout.IsFlick(), ListValue(c.listId, "isflick") == "1");
    }
  }
}

TEST_F(ReportPaneLayoutTest, TheUsersChangesAreSavedAndReadBackEqual) {
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.listId);
    const int rowsBefore = Int("select count(*) from listscolumns where listid=" + std::to_string(c.listId));
    std::vector<Stored> changed;
    ListStyle style;
    int32_t flickRead = 0;
    {
      auto pane = Read(c.listId, c.read, c.write);
      // Kept from before the change, because lists that are not the account form must still have
      // this colour after saving.
      flickRead = pane->layout.GetFlickColor();
      // Set before ApplyStyle, because it decides whether the risk colour and flashing in the
      // style are taken over.
      pane->layout.SetAccountForm(c.write == Layout::WriteWithRiskAndFlash);
      CKelvoReportColumns* columns = pane->grid->GetColumns();
      // The move shifts the other columns by one. With three columns A, B, C the order becomes C,
      // A, B, so the next two lines resize A and toggle B.
      columns->ChangeColumnOrder(0, columns->GetAt(columns->GetCount() - 1));  // dragged to the front
      columns->GetAt(1)->SetWidth(133);
      columns->GetAt(2)->SetVisible(!columns->GetAt(2)->IsVisible());
      style.font.SetFaceName("微软雅黑");
      // A negative height means character height in the Windows font convention, so the sign has
      // to survive the round trip.
      style.font.height = -16;
      style.font.weight = 400;
      // Three different channel values would reveal red and blue being swapped on the way to the
      // database and back.
      style.foreColor = MakeColorRef(1, 2, 3);
      style.backColor = MakeColorRef(250, 240, 230);
      style.riskColor = MakeColorRef(200, 0, 0);
      style.flick = true;
      style.flickColor = MakeColorRef(0, 200, 0);
      style.rowHeight = 30;
      pane->layout.ApplyStyle(style);
      // Taken after every change and before saving, this is the state the next start has to
      // reproduce.
      changed = GridColumns(*pane->grid);
      SaveOnItsOwn(pane->layout);
    }
    // The next start, on a connection of its own: the layout was committed.
    m_db = OpenConfigDB();
    auto next = Read(c.listId, c.read, c.write);
    EXPECT_EQ(GridColumns(*next->grid), changed);
    // The comparison above goes through the layout; this one looks at the table itself and shows
    // that the dragged column now has the lowest stored position.
    EXPECT_EQ(StoredColumns(c.listId).front().caption, changed.front().caption);
    // Saving only updates rows, so the number for this list must not change.
    EXPECT_EQ(Int("select count(*) from listscolumns where listid=" + std::to_string(c.listId)), rowsBefore);
    LogFont font;
    next->layout.GetTextFont(font);
    EXPECT_EQ(font, style.font);
    EXPECT_EQ(next->layout.GetForeColor(), style.foreColor);
    EXPECT_EQ(next->layout.GetBackColor(), style.backColor);
    EXPECT_EQ(next->layout.GetRowHeight(), 30);
    EXPECT_EQ(next->grid->GetPaintManager()->GetRowHeight(), 30);
    if (c.write == Layout::WriteWithRiskAndFlash) {
      // Only the account form takes the risk colour and the flashing.
      EXPECT_TRUE(next->layout.IsFlick());
      EXPECT_EQ(next->layout.GetFlickColor(), style.flickColor);
      EXPECT_EQ(next->layout.GetRiskColor(), style.riskColor);
    } else if (c.read == Layout::ReadLong) {
      // For the other long-form lists the new flash colour was ignored, so the value read at the
      // start comes back.
      EXPECT_EQ(next->layout.GetFlickColor(), flickRead);
    }
  }
}

TEST_F(ReportPaneLayoutTest, RowHeightZeroFollowsTheFontAndAFixedOneStays) {
  // A stored height of 0 means automatic: the row is the grid's default plus a padding chosen by
  // font height, so font height -16 gives the default plus 8. For fixed heights the padding is
  // unused and holds -1.
  struct Case {
    int stored;
    int fontHeight;
    int padding;  // over the grid's default row height
  } cases[] = {{0, -16, 8}, {0, -14, 6}, {0, -19, 14}, {0, -24, 17}, {30, -16, -1}, {20, -24, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " " << c.fontHeight);
    ASSERT_EQ(m_db->ExecuteBound("update lists set RowHeight=?,fontsize=? where listid=9",
                                 {KelvoDBParam::MakeInt(c.stored), KelvoDBParam::MakeInt(c.fontHeight)}),
              0);
    auto pane = Read(9, Layout::ReadShort, Layout::WritePlain);
    // Measured on the pane itself, so the expected heights do not depend on a fixed default.
    const int base = pane->layout.GetDefaultRowHeight();
    EXPECT_EQ(pane->grid->GetPaintManager()->GetRowHeight(), c.stored > 0 ? c.stored : base + c.padding);
    // The layout reports the configured height and the paint manager the effective one. With 0
    // stored, the first stays 0 while the second is the default plus padding.
    EXPECT_EQ(pane->layout.GetRowHeight(), c.stored);
    // Applying a style with 0 keeps 0 as the configured height.
    ListStyle style = pane->layout.GetStyle();
    // This also takes the fixed cases back to automatic: the row of 30 with font height -16 ends
    // at the default plus 8.
    style.rowHeight = 0;
    pane->layout.ApplyStyle(style);
    EXPECT_EQ(pane->layout.GetRowHeight(), 0);
    EXPECT_EQ(pane->grid->GetPaintManager()->GetRowHeight(), base + PublicData::GetRowHeightPadding(c.fontHeight));
  }
}

TEST_F(ReportPaneLayoutTest, AGridWithoutStoredRowHeightFollowsItsSiblingGrid) {
  // The two lists get different heights, so the result shows which one was used.
  ASSERT_EQ(m_db->Execute("update lists set RowHeight=25 where listid=7; update lists set RowHeight=40 where listid=8"),
            0);
  auto cancels = Read(7, Layout::ReadShort, Layout::WritePlain);
  GridUnderTest positions(8, Layout::ReadShortWithoutRowHeight, Layout::WritePlain);
  // The sibling is named before ReadStyle, which settles the row height. It was also declared
  // first and therefore outlives the layout that is given its address.
  positions.layout.FollowRowHeightOf(&cancels->layout);
  ASSERT_TRUE(positions.layout.ReadStyle(*m_db, m_log.get()));
  // The 25 comes from list 7; the 40 stored for this grid's own list is not read.
  EXPECT_EQ(positions.grid->GetPaintManager()->GetRowHeight(), 25);
}

TEST_F(ReportPaneLayoutTest, FailedReadsAreLoggedOnceAndKeepTheDefaults) {
  // Without the tables the queries themselves fail, unlike a query that finds no rows. Each test
  // works on its own copy of the database, so dropping them affects no other test.
  ASSERT_EQ(m_db->Execute("drop table listscolumns; drop table lists"), 0);
  GridUnderTest pane(9, Layout::ReadShort, Layout::WritePlain);
  pane.layout.SetFailureTexts("<Error> Read Risk report columns Fail", "<Error> Read Risk report style Fail");
  // The defaults are noted after PrepareGrid has run, since those are the values a failed read
  // must leave alone.
  const LogFont before = pane.grid->GetPaintManager()->GetTextFont();
  const int32_t back = pane.layout.GetBackColor();
  EXPECT_FALSE(pane.layout.ReadColumns(*m_db, m_log.get()));
  EXPECT_FALSE(pane.layout.ReadStyle(*m_db, m_log.get()));
  EXPECT_EQ(pane.grid->GetColumns()->GetCount(), 0);
  EXPECT_EQ(pane.grid->GetPaintManager()->GetTextFont(), before);
  EXPECT_EQ(pane.layout.GetBackColor(), back);
  m_log->FFlush();
  EXPECT_EQ(LogCount("<Error> Read Risk report columns Fail\n"), 1);
  EXPECT_EQ(LogCount("<Error> Read Risk report style Fail\n"), 1);
}

TEST_F(ReportPaneLayoutTest, AListWithoutRowsIsNoFailure) {
  GridUnderTest pane(17, Layout::ReadLong, Layout::WriteWithFlash);  // there is no list 17
  const LogFont before = pane.grid->GetPaintManager()->GetTextFont();
  // No column rows still counts as a successful read, while ReadStyle returns false because there
  // is no style row to apply. In both cases the grid keeps its prepared state.
  EXPECT_TRUE(pane.layout.ReadColumns(*m_db, m_log.get()));
  EXPECT_FALSE(pane.layout.ReadStyle(*m_db, m_log.get()));
  EXPECT_EQ(pane.grid->GetColumns()->GetCount(), 0);
  EXPECT_EQ(pane.grid->GetPaintManager()->GetTextFont(), before);
  // Writing it stores nothing: rows are only updated.
  SaveOnItsOwn(pane.layout);
  EXPECT_EQ(Int("select count(*) from lists where listid=17"), 0);
}

TEST_F(ReportPaneLayoutTest, TheCaptionFontIsArialAtTwelveAndAHalfPoints) {
  // The height is 12.5 points times pixels per inch over 72, cut to a whole number: 96 gives 16.67
  // and so 16, 120 gives 20.83 and so 20, and 144 gives exactly 25. Rounding to the nearest would
  // break the first two.
  struct Case {
    int pixelsPerInch;
    int height;
  } cases[] = {{96, 16}, {120, 20}, {144, 25}};
  for (const Case& c : cases) {
    GridUnderTest pane(9, Layout::ReadShort, Layout::WritePlain);
    pane.layout.SetCaptionFont(c.pixelsPerInch);
    const LogFont& font = pane.grid->GetPaintManager()->GetCaptionFont();
    EXPECT_EQ(font.height, c.height) << c.pixelsPerInch;
    EXPECT_STREQ(font.faceName, "Arial");
    EXPECT_EQ(font.weight, 400);
  }
}

TEST_F(ReportPaneLayoutTest, TheOpenStateColumnShowsItsHeaderImage) {
  GridUnderTest pane(5, Layout::ReadLong, Layout::WriteWithRiskAndFlash);
  // The icon is registered by caption before any column exists; ReadColumns then gives it to the
  // matching column.
  pane.layout.SetHeaderIcon("开仓状态", 3);
  ASSERT_TRUE(pane.layout.ReadColumns(*m_db, m_log.get()));
  const CKelvoReportColumns* columns = pane.grid->GetColumns();
  // Without this check the loop would also pass if no column had that caption, as every icon would
  // then be -1.
  ASSERT_NE(columns->Find("开仓状态"), nullptr);
  for (int i = 0; i < columns->GetCount(); ++i)
    EXPECT_EQ(columns->GetAt(i)->GetIconIndex(), columns->GetAt(i)->GetCaption() == "开仓状态" ? 3 : -1);
}

TEST_F(ReportPaneLayoutTest, AColumnWithoutAStoredRowIsNotStored) {
  auto pane = Read(9, Layout::ReadShort, Layout::WritePlain);
  // The column exists only in the grid; the database has no row for it.
  pane->grid->AddColumn(new CKelvoReportColumn(3, "新增列", 50));
  pane->grid->GetColumns()->ChangeColumnOrder(0, pane->layout.FindColumn("新增列"));
  SaveOnItsOwn(pane->layout);
  EXPECT_EQ(Int("select count(*) from listscolumns where listid=9"), 3);
  EXPECT_EQ(StoredColumns(9).front().caption, "账户类别");
  // Positions count every grid column, so with the new one at 0 the first stored column is saved
  // at 1 and no row holds position 0.
  EXPECT_EQ(StoredColumns(9).front().index, 1);
}

TEST_F(ReportPaneLayoutTest, CaptionsAndFacesWithQuotesAreStoredAsTheyAre) {
  // Position 2 is the last of the list's three columns. The caption is bound as a parameter, so
  // its quote does not end the SQL text.
  ASSERT_EQ(m_db->ExecuteBound("update listscolumns set ExtenName=? where listid=9 and columnindex=2",
                               {KelvoDBParam::MakeText("详细'信息")}),
            0);
  auto pane = Read(9, Layout::ReadShort, Layout::WritePlain);
  ASSERT_NE(pane->layout.FindColumn("详细'信息"), nullptr);
  pane->layout.FindColumn("详细'信息")->SetWidth(222);
  ListStyle style = pane->layout.GetStyle();
  style.font.SetFaceName("Bob's Font");
  pane->layout.ApplyStyle(style);
  SaveOnItsOwn(pane->layout);
  // The new width arrived in the row with the quoted caption, so the quote broke neither the
  // reading nor the saving.
  EXPECT_EQ(StoredColumns(9).back(), (Stored{"详细'信息", 2, 222, 1}));
  EXPECT_EQ(ListValue(9, "facename"), "Bob's Font");
}

TEST_F(ReportPaneLayoutTest, AccountStyleRecoloursRiskRowsAndKeepsTheFlashColourWhenFlashingStops) {
  auto pane = Read(5, Layout::ReadLong, Layout::WriteWithRiskAndFlash);
  ReportTable table;
  pane->layout.SetAccountForm(true);
  // The layout needs the table and the key column's caption to find the rows it has to repaint
  // when the risk colour changes.
  pane->layout.SetRiskRows(&table, "账号");
  const int32_t oldRisk = pane->layout.GetRiskColor();
  const int32_t oldFlick = pane->layout.GetFlickColor();
  CKelvoReportColumns* columns = pane->grid->GetColumns();
  // The first row has the current risk colour in all its cells and the second is white, so one
  // must be repainted and the other left alone.
  for (int32_t back : {oldRisk, MakeColorRef(255, 255, 255)}) {
    auto* row = new ReportRow();
    for (int i = 0; i < columns->GetCount(); ++i) {
      auto* cell = new ReportCell();
      cell->SetBackColor(back);
      row->SetCell(columns->GetAt(i), cell);
    }
    table.AddRow(row);
  }
  ListStyle style = pane->layout.GetStyle();
  style.riskColor = MakeColorRef(9, 9, 9);
  style.flick = false;
  // Flashing is switched off in the same style, so this colour must be ignored and the old one
  // kept, in the layout as well as in the database.
  style.flickColor = MakeColorRef(1, 1, 1);
  pane->layout.ApplyStyle(style);
  EXPECT_EQ(table.GetRow(0)->FindCell(columns->Find("账号"))->GetBackColor(), MakeColorRef(9, 9, 9));
  // The last column is checked too, because the whole row is recoloured and not just its key cell.
  EXPECT_EQ(table.GetRow(0)->FindCell(columns->GetAt(columns->GetCount() - 1))->GetBackColor(), MakeColorRef(9, 9, 9));
  EXPECT_EQ(table.GetRow(1)->FindCell(columns->Find("账号"))->GetBackColor(), MakeColorRef(255, 255, 255));
  EXPECT_FALSE(pane->layout.IsFlick());
  EXPECT_EQ(pane->layout.GetFlickColor(), oldFlick);
  SaveOnItsOwn(pane->layout);
  EXPECT_EQ(ListValue(5, "isflick"), "0");
  EXPECT_EQ(ListValue(5, "flickcolor"), std::to_string(oldFlick));
  EXPECT_EQ(ListValue(5, "riskcolor"), std::to_string(MakeColorRef(9, 9, 9)));
}

TEST_F(ReportPaneLayoutTest, TheOrderAndPositionGridsShadeFromTheBackground) {
  GridUnderTest pane(8, Layout::ReadShortWithoutRowHeight, Layout::WritePlain);
  // Switched on before ReadStyle so that the shade is already worked out from the background being
  // read.
  pane.layout.SetShadeFromBackground(true);
  ASSERT_TRUE(pane.layout.ReadStyle(*m_db, m_log.get()));
  EXPECT_EQ(pane.grid->GetPaintManager()->m_clrShade, DarkenColor(pane.layout.GetBackColor(), 0.95));
  ListStyle style = pane.layout.GetStyle();
  style.backColor = MakeColorRef(255, 0, 0);
  pane.layout.ApplyStyle(style);
  // ApplyStyle works the shade out again: 255 times 0.95 is 242.25, cut to 242, and the zero
  // channels stay 0.
  EXPECT_EQ(pane.grid->GetPaintManager()->m_clrShade, MakeColorRef(242, 0, 0));
}

// A widget that fits a column to ten pixels per caption byte.
class FittingView : public ReportControlView {
 public:
  // The interface requires all these overrides, but the test relies only on BestFitWidth, so the
  // others do nothing.
  void BeginResetRows() override {}
  void EndResetRows() override {}
  void ColumnsChanged() override {}
  void StyleChanged() override {}
  void SortChanged() override {}
  void Redraw() override {}
  void RedrawRow(CKelvoReportRow*) override {}
  void FocusRow(CKelvoReportRow*, CKelvoReportColumn*) override {}
  void ExpandRow(CKelvoReportRow*, bool) override {}
  void EnsureVisible(CKelvoReportRow*) override {}
  bool HitTest(int, int, ReportHitInfo&) override { return false; }
  // size() counts bytes, not characters, so a caption of four bytes gets a width of 40.
  int BestFitWidth(CKelvoReportColumn* column) override { return static_cast<int>(column->GetCaption().size()) * 10; }
  void ControlDestroyed() override {}
};

TEST_F(ReportPaneLayoutTest, AutoFitTakesEveryColumnOrTheShownOnes) {
  for (bool visibleOnly : {true, false}) {
    auto pane = Read(5, Layout::ReadLong, Layout::WriteWithRiskAndFlash);
    FittingView view;
    // The view has to be attached before fitting, since the fitted widths come from its
    // BestFitWidth.
    pane->grid->AttachView(&view);
    pane->layout.AutoFitColumns(visibleOnly);
    const CKelvoReportColumns* columns = pane->grid->GetColumns();
    const std::vector<Stored> stored = StoredColumns(5);
    for (int i = 0; i < columns->GetCount(); ++i) {
      const CKelvoReportColumn* column = columns->GetAt(i);
      // With visibleOnly set, hidden columns must keep their stored width; otherwise every column
      // is fitted.
      const bool fitted = !visibleOnly || column->IsVisible();
      // Nothing was moved, and the stored rows are sorted by position, so index i means the same
      // column on both sides.
      EXPECT_EQ(column->GetWidth(), fitted ? static_cast<int>(column->GetCaption().size()) * 10 : stored[i].width)
          << column->GetCaption();
    }
    // The view is declared after the pane and destroyed before it, so it is detached here;
    // otherwise the grid would still point to it while being destroyed.
    pane->grid->AttachView(nullptr);
  }
}

}  // namespace
