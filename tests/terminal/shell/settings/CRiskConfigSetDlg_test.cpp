// The risk alert thresholds page: its checks of typed text, the product list,
// and what apply stores and hands on, in order.
#include "CRiskConfigSetDlg.h"

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CRatioRecordItem.h"
#include "ReportNotify.h"
#include "SettingsTestSupport.h"

namespace {

// Starts with an empty product table and three known products. Tests that need stored products
// insert them before the page is initialised, which is when the list is read.
class CRiskConfigSetDlgTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    Exec("delete from riskProductconfig");
    host->instruments.AddInstrument(MakeFutures("cu2409", "cu", "SHFE"));
    host->instruments.AddInstrument(MakeFutures("rb2410", "rb", "SHFE"));
    host->instruments.AddInstrument(MakeFutures("IF2409", "IF", "CFFEX"));
  }
  // The product codes from column 0 in record order.
  std::vector<std::string> Codes(const CRiskConfigSetDlg& page) {
    std::vector<std::string> codes;
    CKelvoReportRecords* records = page.GetGrid()->GetRecords();
    for (int i = 0; i < records->GetCount(); ++i) codes.push_back(records->GetAt(i)->GetItem(0)->GetCaption());
    return codes;
  }
  // The cast relies on column 1 of each product record holding a ratio item. The row counts
  // records, which matches the visible rows as long as the grid is not sorted or filtered.
  CRatioRecordItem* RatioCell(const CRiskConfigSetDlg& page, int row) {
    return static_cast<CRatioRecordItem*>(page.GetGrid()->GetRecords()->GetAt(row)->GetItem(1));
  }
  // What the grid does for a click on a row's ratio cell, then an edit that ends with text.
  void EditRatio(CRiskConfigSetDlg& page, int row, const std::vector<std::string>& typed) {
    CKelvoReportControl* grid = page.GetGrid();
    CKelvoReportRow* shown = grid->GetRows()->GetAt(row);
    CKelvoReportColumn* column = grid->GetColumns()->GetAt(1);
    // The click comes first because the page remembers the clicked row and uses it when the edit
    // is reported.
    grid->OnRowClick(NM_CLICK, shown, column, 0, 0);
    KELVO_REPORTRECORDITEM_ARGS args;
    args.pControl = grid;
    args.pRow = shown;
    args.pColumn = column;
    args.pItem = RatioCell(page, row);
    std::string last;
    for (std::string text : typed)
      if (RatioCell(page, row)->OnEditChanging(&args, text)) last = text;
    RatioCell(page, row)->OnEditChanged(&args, last.c_str());
    // The end of the edit reaches the page as a queued message, so the pump is needed before the
    // result can be checked.
    Pump();
  }
};

// A letter or a leading dot clears the field, while a second dot raises the notice but leaves the
// text. So "2a" becomes empty and "2.5." stays.
TEST_F(CRiskConfigSetDlgTest, GlobalRatioChecks) {
  struct Case {
    const char* typed;
    const char* kept;
    bool notice;
  };
  const Case cases[] = {{"", "", false},          {"2.5", "2.5", false},   {"2.5.", "2.5.", true},
                        {"2a", "", true},         {".5", "", true},        {"12", "12", false},
                        {"1..", "1..", true}};
  CRiskConfigSetDlg page(*host);
  page.OnInitDialog();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Notices are counted for each case, since the last text alone could come from an earlier one.
    const size_t before = host->Notices().size();
    page.OnGlobalRatioChange(c.typed);
    EXPECT_EQ(page.GetGlobalRatioText(), c.kept);
    EXPECT_EQ(host->Notices().size(), before + (c.notice ? 1 : 0));
  }
  EXPECT_EQ(host->LastNotice(), "非数字字符");
}

// The same handler answers for both columns, and the column in the arguments decides which rules
// apply.
TEST_F(CRiskConfigSetDlgTest, RatioCellAnswersEveryChange) {
  CRiskConfigSetDlg page(*host);
  page.OnInitDialog();
  ASSERT_TRUE(page.AddProduct("cu"));
  CRatioRecordItem* cell = RatioCell(page, 0);
  KELVO_REPORTRECORDITEM_ARGS args;
  args.pColumn = page.GetGrid()->GetColumns()->GetAt(1);
  KELVO_REPORTRECORDITEM_ARGS codeArgs;
  codeArgs.pColumn = page.GetGrid()->GetColumns()->GetAt(0);
  struct Case {
    const char* text;
    bool ratioColumn;
    bool answer;
    bool notice;
  };
  // In both columns seven characters pass and eight are refused without a notice: "1234567" is
  // accepted, "2.500000" is not. The ratio column also refuses an empty text silently, and a
  // letter, a leading dot or a second dot with a notice. The code column accepts letters.
  const Case cases[] = {
      {"2.5", true, true, false},       {"", true, false, false},        {"2.500000", true, false, false},
      {"1234567", true, true, false},   {"a", true, false, true},        {".5", true, false, true},
      {"1.2.3", true, false, true},     {"abc", false, true, false},     {"abcdefgh", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const size_t before = host->Notices().size();
    // A fresh copy for each case, because the handler takes a string and the table holds literals.
    std::string text = c.text;
    EXPECT_EQ(cell->OnEditChanging(c.ratioColumn ? &args : &codeArgs, text), c.answer);
    EXPECT_EQ(host->Notices().size(), before + (c.notice ? 1 : 0));
  }
}

TEST_F(CRiskConfigSetDlgTest, EditsReachTheRecordUnlessRefused) {
  Exec("insert into riskProductconfig values(0,'cu',2.5)");
  CRiskConfigSetDlg page(*host);
  page.OnInitDialog();
  // A stored ratio is shown with six decimals, whereas an edited one keeps the text as typed.
  EXPECT_EQ(RatioCell(page, 0)->GetCaption(), "2.500000");
  // Two accepted changes in a row, of which the last one counts.
  EditRatio(page, 0, {"3", "3.7"});
  EXPECT_EQ(RatioCell(page, 0)->GetCaption(), "3.7");
  // A refused character keeps the old text when the edit ends, whatever follows.
  EditRatio(page, 0, {".", "9"});
  EXPECT_EQ(RatioCell(page, 0)->GetCaption(), "3.7");
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(Text("select value from riskProductconfig where pruductid='cu'"), "3.7");
}

TEST_F(CRiskConfigSetDlgTest, AddingProducts) {
  Exec("insert into riskProductconfig values(0,'rb',1)");
  CRiskConfigSetDlg page(*host);
  page.OnInitDialog();
  struct Case {
    const char* typed;
    bool added;
    const char* notice;
  };
  // The cases run on one page and depend on their order: "CU" is added under the catalogue's
  // spelling "cu", which makes the "cu" after it a duplicate. The stored "rb" refuses "RB" in the
  // same way.
  const Case cases[] = {{"", false, ""},
                        {" ", false, ""},
                        {"rb", false, "该品种已存在!"},
                        {"zz", false, "该品种不存在!"},
                        {"CU", true, ""},
                        {"cu", false, "该品种已存在!"},
                        {"RB", false, "该品种已存在!"}};  // the catalogue's "rb" is listed
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const size_t before = host->Notices().size();
    EXPECT_EQ(page.AddProduct(c.typed), c.added);
    if (*c.notice != '\0')
      EXPECT_EQ(host->LastNotice(), c.notice);
    else
      EXPECT_EQ(host->Notices().size(), before);
  }
  EXPECT_EQ(Codes(page), (std::vector<std::string>{"rb", "cu"}));
  // A newly added product starts with a ratio of "0".
  EXPECT_EQ(RatioCell(page, 1)->GetCaption(), "0");
}

TEST_F(CRiskConfigSetDlgTest, RemovingRowsWritesTheRest) {
  Exec("insert into riskProductconfig values(0,'cu',1),(1,'rb',2),(2,'IF',3)");
  CRiskConfigSetDlg page(*host);
  page.OnInitDialog();
  CKelvoReportControl* grid = page.GetGrid();
  CKelvoReportRow* second = grid->GetRows()->GetAt(1);
  // Makes the second row the last clicked one, so that its removal below also tests what the page
  // does with the row it remembered.
  grid->OnRowClick(NM_CLICK, second, grid->GetColumns()->GetAt(1), 0, 0);
  // Selects the row that the double click is to remove.
  grid->OnSelectionFromView({second});
  // Only a double click on the code column removes a product. In the ratio column it has to leave
  // all three rows.
  grid->OnRowClick(NM_DBLCLK, second, grid->GetColumns()->GetAt(1), 0, 0);  // not the code column
  EXPECT_EQ(Codes(page).size(), 3u);
  grid->OnRowClick(NM_DBLCLK, second, grid->GetColumns()->GetAt(0), 0, 0);
  EXPECT_EQ(Codes(page), (std::vector<std::string>{"cu", "IF"}));
  page.OnCellEdited();  // the removed row was the last clicked one: nothing changes
  EXPECT_TRUE(page.Apply());
  // The remaining products are numbered anew from 0, so "IF" moves from 2 to 1.
  EXPECT_EQ(Column("select riskID||':'||pruductid||':'||value from riskProductconfig order by riskID"),
            (std::vector<std::string>{"0:cu:1.0", "1:IF:3.0"}));
}

TEST_F(CRiskConfigSetDlgTest, ApplyStoresAndHandsOnInOrder) {
  // Without a stored row for setting 15 the page starts with an empty global ratio, and the apply
  // has to create the row.
  Exec("delete from systemconfig where id=15");
  ReloadHost();
  // The host was reloaded, so the product has to be registered again before it can be added.
  host->instruments.AddInstrument(MakeFutures("cu2409", "cu", "SHFE"));
  // Changes one value in the operation double to show that the page takes its thresholds from
  // there.
  host->operation.tips[3] = 77;
  CRiskConfigSetDlg page(*host);
  page.OnInitDialog();
  EXPECT_EQ(page.GetThresholdText(3), "77");
  EXPECT_EQ(page.GetGlobalRatioText(), "");
  // Characters that are not digits are dropped, so "8x0" is applied as 80. The empty text set next
  // counts as 0.
  page.SetThresholdText(0, "8x0");
  page.SetThresholdText(6, "");
  page.OnGlobalRatioChange("2.5");
  page.AddProduct("cu");
  host->TakeCalls();
  EXPECT_TRUE(page.Apply());
  // The order matters: the global ratio goes out first, then the seven thresholds, and the product
  // list is reloaded last.
  EXPECT_EQ(host->TakeCalls(), (CallLog{"data.SetGlobalProfitRatioToQueue 2.5",
                                        "operation.SetRiskConfig 80 100 100 77 100 50 0",
                                        "info.ReadRiskProductConfig"}));
  // The ratio is kept as text in the string column, while the numeric column holds 0.
  EXPECT_EQ(Text("select valuestr from systemconfig where id=15"), "2.5");
  EXPECT_EQ(Int("select value from systemconfig where id=15"), 0);
  EXPECT_EQ(Column("select value from riskconfig order by riskID"),
            (std::vector<std::string>{"80", "100", "100", "77", "100", "50", "0"}));
  EXPECT_EQ(Column("select pruductid from riskProductconfig"), (std::vector<std::string>{"cu"}));
  EXPECT_EQ(host->LastNotice(), "完成设置");
}

TEST_F(CRiskConfigSetDlgTest, AFailingDeleteStillStoresThresholdsAndTheGlobalRatio) {
  Exec("insert into riskProductconfig values(0,'rb',1)");
  // Saving the products starts with the delete. When it fails, the product table keeps its old
  // row, but the thresholds and the global ratio are saved independently and must still arrive.
  FailOn("DELETE", "riskProductconfig");
  CRiskConfigSetDlg page(*host);
  page.OnInitDialog();
  page.AddProduct("cu");
  page.SetThresholdText(2, "42");
  page.OnGlobalRatioChange("1.5");
  EXPECT_FALSE(page.Apply());
  EXPECT_EQ(Int("select value from riskconfig where riskID=2"), 42);
  EXPECT_EQ(Text("select valuestr from systemconfig where id=15"), "1.5");
  EXPECT_EQ(Column("select pruductid from riskProductconfig"), (std::vector<std::string>{"rb"}));
  EXPECT_NE(LogText().find("<Error>Delete Riskconfig fail"), std::string::npos);
  EXPECT_EQ(host->LastNotice(), "保存失败");
}

TEST_F(CRiskConfigSetDlgTest, AFailedInsertLeavesNoHalfTable) {
  Exec("insert into riskProductconfig values(0,'rb',1)");
  // "IF" is listed before "cu", so its insert has already succeeded when the trigger fires.
  // Finding only "rb" afterwards shows that the delete and the first insert were both undone.
  FailOn("INSERT", "riskProductconfig", "NEW.pruductid='cu'");
  CRiskConfigSetDlg page(*host);
  page.OnInitDialog();
  page.AddProduct("IF");
  page.AddProduct("cu");
  EXPECT_FALSE(page.Apply());
  EXPECT_EQ(Column("select pruductid from riskProductconfig"), (std::vector<std::string>{"rb"}));
  EXPECT_NE(LogText().find("<Error>Insert Riskconfig fail"), std::string::npos);
}

}  // namespace
