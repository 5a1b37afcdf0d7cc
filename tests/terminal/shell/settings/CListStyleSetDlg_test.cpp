// The list-style page over real layouts of the upgraded file: operation and
// fund accounts (lists 5 and 6, each with its batch-group grid), the account
// detail pane's two grids (lists 7 and 8), position details (list 13) and
// the product groups (list 16).
#include "CListStyleSetDlg.h"

#include <algorithm>

#include "CKelvoReportColumn.h"
#include "CKelvoReportControl.h"
#include "LayoutPaneStyle.h"
#include "LayoutWriter.h"
#include "ReportPaneLayout.h"
#include "SettingsTestSupport.h"

namespace {

using Layout = ReportPaneLayout;

// One list's layout over a report control of its own. The constructor prepares the grid, sets the
// account form and only then reads the columns and the style from the database, so each test
// starts from the stored layout and not from defaults. The read and write functions are passed in
// because the lists differ in which style values they load and store.
struct Grid {
  Grid(ConfigDB& db, Kelvo_Log* log, int listId, Layout::StyleRead read, Layout::StyleWrite write, bool account)
      : layout(&control, listId, read, write) {
    layout.PrepareGrid();
    layout.SetAccountForm(account);
    layout.ReadColumns(db, log);
    layout.ReadStyle(db, log);
  }
  // Declared before the layout on purpose: members are built in declaration order and the layout's
  // constructor takes the address of this control. Destruction runs the other way round, so the
  // control also outlives the layout that points at it.
  CKelvoReportControl control;
  Layout layout;
};

// A pane over its grids that also records the calls a view adds.
struct Pane : LayoutPaneStyle {
  // The batch and second grids are optional, and a null grid is handed to the base class as a null
  // layout. The pane owns none of its grids and keeps pointers into them, so they have to outlive
  // it.
  Pane(CallLog& log, int id, Grid* main, Grid* batch = nullptr, Grid* second = nullptr)
      : LayoutPaneStyle(&main->layout, batch != nullptr ? &batch->layout : nullptr,
                        second != nullptr ? &second->layout : nullptr),
        calls(log),
        paneId(id) {}
  // Bound to the host's own log, so calls from several panes and from the host land in one
  // sequence whose order can be compared.
  CallLog& calls;
  int paneId;
  // Set by a test to make the pane claim that it shows a fund account.
  bool fundAccount = false;
  void ApplyStyle(const ListStyle& style) override {
    // The call is recorded first and then passed to the base class, so the tests can check both
    // the order of the calls and their effect on the real layouts.
    calls.push_back("pane" + std::to_string(paneId) + ".ApplyStyle");
    LayoutPaneStyle::ApplyStyle(style);
  }
  void ApplyBatchStyle(const ListStyle& style) override {
    calls.push_back("pane" + std::to_string(paneId) + ".ApplyBatchStyle");
    LayoutPaneStyle::ApplyBatchStyle(style);
  }
  void ApplyCancelStyle(const ListStyle& style) override {
    calls.push_back("pane" + std::to_string(paneId) + ".ApplyCancelStyle");
    LayoutPaneStyle::ApplyCancelStyle(style);
  }
  // Only recorded and not forwarded to the base class, unlike the style calls above.
  void UpdateAllRows() override { calls.push_back("pane" + std::to_string(paneId) + ".UpdateAllRows"); }
  bool ShowsFundAccount() const override { return fundAccount; }
};

// Builds the grids from the database, wraps them in panes and registers these with the host under
// their pane ids. Pane ids are not list ids: pane 1 shows list 5, pane 2 list 6, pane 4 lists 7
// and 8, pane 8 list 13 and pane 13 list 16.
class CListStyleSetDlgTest : public SettingsTest {
 protected:
  void SetUp() override {
    // Has to run first, since the database, the log and the host used below belong to the base
    // fixture.
    SettingsTest::SetUp();
    ConfigDB& db = *m_db;
    Kelvo_Log* log = m_log.get();
    operation = std::make_unique<Grid>(db, log, 5, Layout::ReadLong, Layout::WriteWithRiskAndFlash, true);
    // The batch grid reads the same list 5 as the main grid, which gives every column a twin of
    // the same caption, but it gets the writer that stores nothing.
    operationBatch = std::make_unique<Grid>(db, log, 5, Layout::ReadLong, Layout::WriteNothing, true);
    fund = std::make_unique<Grid>(db, log, 6, Layout::ReadLong, Layout::WriteWithRiskAndFlash, true);
    fundBatch = std::make_unique<Grid>(db, log, 6, Layout::ReadLong, Layout::WriteNothing, true);
    cancels = std::make_unique<Grid>(db, log, 7, Layout::ReadShort, Layout::WritePlain, false);
    positions = std::make_unique<Grid>(db, log, 8, Layout::ReadShortWithoutRowHeight, Layout::WritePlain, false);
    details = std::make_unique<Grid>(db, log, 13, Layout::ReadLong, Layout::WriteWithFlash, false);
    groups = std::make_unique<Grid>(db, log, 16, Layout::ReadLong, Layout::WriteWithFlash, false);
    panes[1] = std::make_unique<Pane>(host->calls, 1, operation.get(), operationBatch.get());
    panes[2] = std::make_unique<Pane>(host->calls, 2, fund.get(), fundBatch.get());
    // Pane 4 has no batch grid. Its position grid goes in as the second one, hence the null in
    // between.
    panes[4] = std::make_unique<Pane>(host->calls, 4, cancels.get(), nullptr, positions.get());
    panes[8] = std::make_unique<Pane>(host->calls, 8, details.get());
    panes[13] = std::make_unique<Pane>(host->calls, 13, groups.get());
    // The host receives plain pointers while the map keeps the ownership. Pane 3 gets no entry,
    // and the last test depends on that gap.
    for (auto& [id, pane] : panes) host->styles[id] = pane.get();
  }
  // Opens a fresh page in the order the page needs: initialise, then select a view, which fills
  // rows and style values from that pane's layouts. Calling it again after an apply therefore
  // shows what the layouts now hold.
  std::unique_ptr<CListStyleSetDlg> Open(int paneId) {
    auto page = std::make_unique<CListStyleSetDlg>(*host);
    page->OnInitDialog();
    page->SelectView(paneId);
    return page;
  }
  static std::vector<std::string> Captions(const CListStyleSetDlg& page) {
    std::vector<std::string> captions;
    for (const CListStyleSetDlg::Row& row : page.GetRows()) captions.push_back(row.caption);
    return captions;
  }
  // The captions the page is expected to list: the stored columns of the list in stored order,
  // less those named in the second argument.
  std::vector<std::string> StoredCaptions(int listId, const std::vector<std::string>& without = {}) const {
    std::vector<std::string> captions;
    for (const Stored& column : StoredColumns(listId))
      if (std::find(without.begin(), without.end(), column.caption) == without.end())
        captions.push_back(column.caption);
    return captions;
  }
  // Returns the number of rows when the caption is not found, so a caller must compare the result
  // with the row count before using it as an index.
  static size_t RowOf(const CListStyleSetDlg& page, const std::string& caption, size_t from = 0) {
    for (size_t i = from; i < page.GetRows().size(); ++i)
      if (page.GetRows()[i].caption == caption) return i;
    return page.GetRows().size();
  }

  // Declared before the panes so that the panes, which point into these grids, are destroyed
  // first.
  std::unique_ptr<Grid> operation, operationBatch, fund, fundBatch, cancels, positions, details, groups;
  std::map<int, std::unique_ptr<Pane>> panes;
};

// Each arrangement is checked from both sides, by controls that must show and by controls of the
// other arrangements that must not.
TEST_F(CListStyleSetDlgTest, ThreeLayouts) {
  using Page = CListStyleSetDlg;
  struct Case {
    int pane;
    Page::Arrangement arrangement;
    std::vector<int> shown;
    std::vector<int> hidden;
  };
  const Case cases[] = {
      {2, Page::kAccountLayout, {Page::kListFont, Page::kRiskColor, Page::kFlashColor, Page::kFlashCheck},
       {Page::kFirstGridFont, Page::kSecondGridBack}},
      {8, Page::kPlainLayout, {Page::kListFont, Page::kTextColor, Page::kBackColor},
       {Page::kRiskColor, Page::kFlashCheck, Page::kFirstGridFont}},
      {4, Page::kTwoGridLayout,
       {Page::kFirstGridFont, Page::kFirstGridText, Page::kFirstGridBack, Page::kSecondGridFont, Page::kSecondGridText,
        Page::kSecondGridBack},
       {Page::kListFont, Page::kTextColor, Page::kRiskColor, Page::kFlashCheck}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pane);
    auto page = Open(c.pane);
    EXPECT_EQ(page->GetArrangement(), c.arrangement);
    EXPECT_EQ(page->IsPane4(), c.pane == 4);
    for (const int control : c.shown) EXPECT_TRUE(page->IsControlShown(control)) << control;
    for (const int control : c.hidden) EXPECT_FALSE(page->IsControlShown(control)) << control;
    // The row height box is common to all three arrangements.
    EXPECT_TRUE(page->IsControlShown(Page::kRowHeightCheck));
  }
  // Pane 4 puts two lists into one: a heading row, the columns of list 7, a second heading, then
  // the columns of list 8. The first position column thus sits at index 2 plus the number of
  // columns in list 7.
  auto page = Open(4);
  std::vector<std::string> expected = {"撤单信息列"};
  for (const std::string& caption : StoredCaptions(7)) expected.push_back(caption);
  expected.push_back("持仓信息列");
  for (const std::string& caption : StoredCaptions(8)) expected.push_back(caption);
  EXPECT_EQ(Captions(*page), expected);
  // A heading stands for no column, so it carries no bookmark.
  EXPECT_EQ(page->GetRows()[0].bookmark, nullptr);

  auto fundPage = Open(2);
  EXPECT_EQ(fundPage->GetColor(CListStyleSetDlg::kRisk), fund->layout.GetRiskColor());
  EXPECT_EQ(fundPage->IsFlick(), fund->layout.IsFlick());
}

// Which columns a pane leaves out depends on the pane and on the platform type. The captions are
// compared in order, so a moved column fails as well as a missing one.
TEST_F(CListStyleSetDlgTest, ColumnsLeftOutPerPaneAndPlatform) {
  const std::vector<std::string> operationGroup = {"单位净值", "总净值", "最大回撤", "最大回撤(相对昨日)",
                                                   "利润",     "利润率", "敞口市值", "份额"};
  const std::vector<std::string> fundGroup = {"最大回撤", "最大回撤(相对昨日)"};
  const std::vector<std::string> productGroup = {"选择",       "绝对敞口市值/总净值", "产品别名",
                                                 "产品总资产", "前日单位净值",        "前日总净值"};
  EXPECT_EQ(Captions(*Open(1)), StoredCaptions(5));
  EXPECT_EQ(Captions(*Open(13)), StoredCaptions(16));
  EXPECT_EQ(Captions(*Open(8)), StoredCaptions(13, {"持盈", "浮盈"}));
  // Proves that the two captions really occur in list 13. Otherwise the filter would remove
  // nothing and the comparison above would pass without testing the omission.
  EXPECT_LT(StoredCaptions(13, {"持盈", "浮盈"}).size(), StoredCaptions(13).size());
  // The pages opened below are new ones, so they are filled under the changed platform type.
  host->publicData.PlatformType = 1;
  EXPECT_EQ(Captions(*Open(1)), StoredCaptions(5, operationGroup));
  EXPECT_EQ(Captions(*Open(2)), StoredCaptions(6, fundGroup));
  EXPECT_EQ(Captions(*Open(13)), StoredCaptions(16, productGroup));
  EXPECT_LT(StoredCaptions(16, productGroup).size(), StoredCaptions(16).size());
  EXPECT_LT(StoredCaptions(5, operationGroup).size(), StoredCaptions(5).size());
}

// A row's bookmark links the main grid's column to the batch grid's column of the same caption,
// and applying the tick has to move both.
TEST_F(CListStyleSetDlgTest, UntickingHidesTheColumnAndItsBatchTwin) {
  auto page = Open(1);
  const size_t row = 1;
  const std::string caption = page->GetRows()[row].caption;
  CKelvoReportColumn* column = operation->layout.FindColumn(caption.c_str());
  CKelvoReportColumn* twin = operationBatch->layout.FindColumn(caption.c_str());
  // Both columns must start visible, or finding them hidden later would prove nothing.
  ASSERT_TRUE(column != nullptr && twin != nullptr && column->IsVisible() && twin->IsVisible());
  EXPECT_EQ(page->GetRows()[row].bookmark->twin, twin);
  page->SetChecked(row, false);
  // Empties the log, so that the next look at it holds only what the apply itself caused.
  host->TakeCalls();
  page->Apply();
  EXPECT_FALSE(column->IsVisible());
  EXPECT_FALSE(twin->IsVisible());
  // The main grid is styled first, then the batch grid, and the rows are refreshed last.
  EXPECT_EQ(host->TakeCalls(), (CallLog{"pane1.ApplyStyle", "pane1.ApplyBatchStyle", "pane1.UpdateAllRows"}));
  EXPECT_EQ(host->LastNotice(), "完成设置");
  // The same page is used again, which shows that its rows still reach their columns after an
  // apply.
  page->SetChecked(row, true);
  page->Apply();
  EXPECT_TRUE(column->IsVisible());
  EXPECT_TRUE(twin->IsVisible());
}

TEST_F(CListStyleSetDlgTest, Pane4KeepsPositionColumnsHiddenForAFundAccount) {
  CKelvoReportColumn* today = nullptr;
  // The caption is looked up in the cancel grid first and in the position grid next, and the first
  // hit is kept.
  for (Grid* grid : {cancels.get(), positions.get()})
    if (today == nullptr) today = grid->layout.FindColumn("今仓");
  ASSERT_NE(today, nullptr);
  // Hidden before the page opens, so that only the tick set below could make the column visible.
  today->SetVisible(false);
  panes[4]->fundAccount = true;
  auto page = Open(4);
  const size_t row = RowOf(*page, "今仓");
  ASSERT_LT(row, page->GetRows().size());
  page->SetChecked(row, true);
  host->TakeCalls();
  page->Apply();
  EXPECT_FALSE(today->IsVisible());
  // Pane 4 gets neither a batch style nor a row refresh, only the style of its two grids.
  EXPECT_EQ(host->TakeCalls(), (CallLog{"pane4.ApplyStyle", "pane4.ApplyCancelStyle"}));
  // The tick is still held by the page. Whether a fund account is shown is asked on apply, so
  // applying once more without touching the row now shows the column.
  panes[4]->fundAccount = false;
  page->Apply();
  EXPECT_TRUE(today->IsVisible());
}

// A height of 0 means that no row height is set. The second half checks the font button with a
// cancelled and an accepted picker.
TEST_F(CListStyleSetDlgTest, RowHeightIsClampedAndFontsComeFromThePicker) {
  struct Case {
    bool ticked;
    const char* text;
    int applied;
  };
  // Unticked, empty, non-numeric and negative entries all give 0, 500 is cut to the upper limit of
  // 100, and "12px" counts by its leading digits as 12.
  const Case cases[] = {{true, "30", 30},  {false, "30", 0}, {true, "", 0},      {true, "abc", 0},
                        {true, "-5", 0},   {true, "500", 100}, {true, "12px", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto page = Open(8);
    page->SetRowHeightChecked(c.ticked);
    page->SetRowHeightText(c.text);
    EXPECT_EQ(page->RowHeightToApply(), c.applied);
    page->Apply();
    EXPECT_EQ(details->layout.GetRowHeight(), c.applied);
    // A new page reads the height back from the layout: 0 comes back as an unticked box with empty
    // text, not as "0".
    auto again = Open(8);
    EXPECT_EQ(again->IsRowHeightChecked(), c.applied != 0);
    EXPECT_EQ(again->GetRowHeightText(), c.applied != 0 ? std::to_string(c.applied) : "");
  }

  LogFont bold;
  bold.SetFaceName("Arial");
  bold.weight = 700;
  // The picker's answers are used up in the order they are added, so the first click is cancelled
  // and the second returns the bold font.
  host->fonts.AddCancel();
  host->fonts.AddFont(bold);
  auto page = Open(8);
  const LogFont before = page->GetListFont();
  page->OnListFont();
  EXPECT_EQ(page->GetListFont(), before);
  page->OnListFont();
  EXPECT_EQ(page->GetListFont(), bold);
  page->Apply();
  LogFont applied;
  details->layout.GetTextFont(applied);
  EXPECT_STREQ(applied.faceName, "Arial");
  EXPECT_EQ(applied.weight, 700);
}

// Applying twice must leave the layout as one apply left it, and only then is the layout written
// out and the tables read back.
TEST_F(CListStyleSetDlgTest, ASecondApplyChangesNothingAndTheWriterStoresTheChange) {
  auto page = Open(8);
  const size_t row = 0;
  const std::string caption = page->GetRows()[row].caption;
  page->SetChecked(row, false);
  page->SetColor(CListStyleSetDlg::kBack, MakeColorRef(1, 2, 3));
  page->SetRowHeightChecked(true);
  page->SetRowHeightText("28");
  page->Apply();
  // A copy taken before the second apply, so that the two states can be compared.
  const ListStyle once = details->layout.GetStyle();
  // Visibility is remembered by column position, so the comparison below also relies on the second
  // apply leaving the column order alone.
  std::vector<bool> shown;
  for (int i = 0; i < details->layout.GetColumnCount(); ++i) shown.push_back(details->layout.GetColumnAt(i)->IsVisible());
  page->Apply();
  const ListStyle twice = details->layout.GetStyle();
  EXPECT_EQ(twice.font, once.font);
  EXPECT_EQ(twice.backColor, once.backColor);
  EXPECT_EQ(twice.rowHeight, once.rowHeight);
  for (int i = 0; i < details->layout.GetColumnCount(); ++i)
    EXPECT_EQ(details->layout.GetColumnAt(i)->IsVisible(), shown[static_cast<size_t>(i)]);

  LayoutWriter writer(m_db.get(), m_log.get());
  // The layout is written out here, and the checks after it read the tables and not the grid.
  details->layout.WriteLayout(writer);
  for (const Stored& column : StoredColumns(13)) {
    if (column.caption == caption) {
      EXPECT_EQ(column.visible, 0);
    }
  }
  EXPECT_EQ(ListValue(13, "RowHeight"), "28");
  EXPECT_EQ(ListValue(13, "backgroundcolor"), std::to_string(MakeColorRef(1, 2, 3)));
}

// Selecting a pane the host has no style for empties the rows but leaves the colours of the pane
// selected before.
TEST_F(CListStyleSetDlgTest, APaneTheFrameLacksKeepsThePageValuesAndOffersNoRows) {
  auto page = Open(8);
  const int32_t text = page->GetColor(CListStyleSetDlg::kText);
  page->SelectView(3);  // no such view in this frame
  EXPECT_TRUE(page->GetRows().empty());
  EXPECT_EQ(page->GetColor(CListStyleSetDlg::kText), text);
  // With no pane to style, the apply still has to run through to its notice.
  page->Apply();
  EXPECT_EQ(host->LastNotice(), "完成设置");
}

}  // namespace
