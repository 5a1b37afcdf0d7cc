// The menus' report items, both one-grid exports and the export of all
// panes, and the two position-derived cells.
#include <filesystem>

#include "ExportAllTracker.h"
#include "FundViewTestSupport.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"

namespace fundtest {
namespace {

// Fixture that cuts list 6 down to seven columns, so that expected report text can be written out
// in full. SetUp changes the stored list before a view exists, and each test calls MakeView itself
// to build the pane from it. MakeAccounts has to run before MakeView in the tests that export
// rows.
class ExportTest : public FundViewTest {
 protected:
  void SetUp() override {
    FundViewTest::SetUp();
    ASSERT_EQ(m_db->Execute("delete from listscolumns where listid=6"), 0);
    int index = 0;
    // The order here is the stored column order, and 电话 is the one column stored as hidden. 置顶 is
    // stored as visible, so its absence from the reports is not due to its visibility.
    for (const char* caption : {"状态", "账号", "保证金", "置顶", "市值/净值", "姓名", "电话"}) {
      const std::string sql = "insert into listscolumns(listid,ExtenName,columnindex,width,isvisible) values(6,'" +
                              std::string(caption) + "'," + std::to_string(index++) + ",60," +
                              (std::string(caption) == "电话" ? "0" : "1") + ")";
      ASSERT_EQ(m_db->Execute(sql.c_str()), 0);
    }
  }
  void MakeAccounts() {
    RealAccount* a = AddAccount("8001");
    a->margin = 1234.5;
    // The comma and the slash are there to test the clean-up of cell text: the report shows 张三 and
    // 李:四. A comma kept as it is would split the CSV field.
    a->accountName = "张,三";
    a->telephone = "138";
    RealAccount* b = AddAccount("8002");
    b->accountStatus = '1';
    b->accountName = "李/四";
  }
};

// Shown columns only, so 电话 is left out, and so is 置顶 although it is visible. The picked path has
// no extension and the report is read back from one.csv. The last line is the footer: its margin
// is 1234.5 + 0, and its name field is empty.
TEST_F(ExportTest, OneGridExportWritesShownColumnsAndTheFooter) {
  MakeAccounts();
  MakeView();
  m_view->UpdateAccountTotals();
  ScriptedFilePicker picker;
  picker.AddPath(At("one"));
  ScriptedPrompt prompt;
  m_view->OnCommand(CRealAccountView::CmdExportRecords, picker, prompt);
  EXPECT_EQ(ReadFile(At("one.csv")),
            "状态,账号,保证金,市值/净值,姓名\r\n"
            "允许开仓,8001,1234.50,-,张三\r\n"
            "不允许开仓,8002,0,-,李:四\r\n"
            "不允许开仓,合 计:,1234.50,-,\r\n");
}

// Unlike the one-grid export, this one includes the hidden 电话, while 置顶 is still left out.
TEST_F(ExportTest, ExportAllWritesEveryColumnAndSetsTheMarkEvenWhenTheFileFails) {
  MakeAccounts();
  MakeView();
  const std::string folder = At("exports");
  std::filesystem::create_directory(folder);
  m_view->ExportAll(folder);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().string());
  ASSERT_EQ(files.size(), 1u);
  const std::string text = ReadFile(files[0]);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "状态,账号,保证金,市值/净值,姓名,电话");
  EXPECT_NE(text.find("允许开仓,8001,1234.50,-,张三,138\r\n"), std::string::npos);
  EXPECT_EQ(m_frame.CountCalls("SetExported " + std::to_string(ExportAllTracker::RealAccount)), 1);

  // The folder does not exist, so the file cannot be written. The call count rises from 1 to 2 all
  // the same, and the failure shows up in the tracker's list of failed files.
  m_view->ExportAll(At("no/such/folder"));
  EXPECT_EQ(m_frame.CountCalls("SetExported " + std::to_string(ExportAllTracker::RealAccount)), 2);
  EXPECT_EQ(m_frame.GetExportTracker().GetFailedFiles().size(), 1u);
  const std::string log = LogText();
  EXPECT_NE(log.find("[UI] ALLEXP begin reaacc"), std::string::npos);
  EXPECT_NE(log.find("[UI] ALLEXP end   reaacc"), std::string::npos);
}

TEST_F(ExportTest, MenusAndTheirCommands) {
  MakeView();
  ASSERT_EQ(m_view->OnContextMenu().size(), 8u);
  EXPECT_EQ(m_view->OnContextMenu()[5].command, 32793);
  EXPECT_TRUE(m_view->OnBatchContextMenu(false).empty());
  ASSERT_EQ(m_view->OnBatchContextMenu(true).size(), 7u);
  ScriptedFilePicker picker;
  ScriptedPrompt prompt;
  // Both commands, one from each menu, lead to the same OpenSettings call, hence the count of 2.
  m_view->OnCommand(CRealAccountView::CmdBatchTextAndColors, picker, prompt);
  m_view->OnCommand(CRealAccountView::CmdTextAndColors, picker, prompt);
  EXPECT_EQ(m_frame.CountCalls("OpenSettings 3"), 2);
}

// The cells are written by direct calls after the account's fields change. A profit of zero gives
// the fixed result 100% and a ratio of 1.0, with a sort key of 100000 that differs from the shown
// figure.
TEST_F(ExportTest, SingleSideRiskAndMarketValueCells) {
  ShowAllCaptions();
  RealAccount* account = AddAccount("8001");
  MakeView();
  account->dinamicProfit = 0;
  m_view->UpdateSingleSideRiskCell(account);
  EXPECT_EQ(Text(account, SingleSideRisk), "100%");
  EXPECT_DOUBLE_EQ(Cell(account, SingleSideRisk)->GetDoubleKey(), 100000);
  EXPECT_DOUBLE_EQ(account->netMarginRatio, 1.0);
  account->dinamicProfit = 1000;
  m_view->UpdateSingleSideRiskCell(account);  // no positions: equal sides
  EXPECT_EQ(Text(account, SingleSideRisk), "0.00%");
  account->positionMarketValue = 4321.567;
  m_view->UpdateMarketValueCell(account);
  EXPECT_EQ(Text(account, MarketValue), "4321.57");
}

}  // namespace
}  // namespace fundtest
