// The pane's menus, list style, CSV exports and the account find.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "CFloatInstrumentSelDlg.h"
#include "ApplicationObjects.h"
#include "CKelvoReportColumns.h"
#include "ExportAllTracker.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "OperationViewTestSupport.h"

using namespace operationtest;
using C = AccountGridColumns::Column;

namespace {

// Binary mode keeps the \r\n line ends that the tests compare. A file that can't be opened gives
// an empty string, which then fails the comparison.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Two accounts that differ where the exports are checked: 8001 has the only balance, so the total
// equals its own, and 8002 has the other opening status and an alias with a slash.
class CommandsTest : public OperationViewTest {
 protected:
  void SetUp() override {
    OperationViewTest::SetUp();
    VirtualAccount* a = AddAccount("8001");
    a->BeginBalance = 1234.5;
    VirtualAccount* b = AddAccount("8002");
    b->openStatus = '1';
    b->alias = "a/b";
  }
  // Sets every column one way or the other by exact caption; a caption that matches no column is
  // ignored without an error.
  void ShowOnly(const std::vector<std::string>& captions) {
    CKelvoReportColumns* columns = m_view->GetAccountGrid()->GetColumns();
    for (int i = 0; i < columns->GetCount(); ++i) {
      CKelvoReportColumn* column = columns->GetAt(i);
      column->SetVisible(std::find(captions.begin(), captions.end(), column->GetCaption()) != captions.end());
    }
  }
};

TEST_F(CommandsTest, ExportRecordsWritesVisibleColumnsWithTheStatusNotTheImage) {
  m_forceCloseRight = false;
  MakeView();
  // 置顶 is made visible on purpose: the expected file has no such column, so being visible isn't
  // enough to be exported.
  ShowOnly({"账号", "上日结存", "开仓状态", "别名", "置顶"});
  m_view->UpdateAccountRow(m_accounts->GetVirtualAccount("8001"));
  m_view->UpdateTotals();
  ScriptedFilePicker picker;
  ScriptedPrompt prompt;
  // The picked path has no extension; the export adds .csv, as the read below expects.
  picker.AddPath(At("one"));
  m_view->OnCommand(CVirtualAccountView::CmdExportRecords, picker, prompt);
  // The slash in the alias a/b comes out as a colon, and the totals row is written last like an
  // account.
  EXPECT_EQ(ReadFile(At("one.csv")),
            "账号,上日结存,开仓状态,别名\r\n"
            "8001,1234.50,允许开仓,\r\n"
            "8002,0.00,不允许开仓,a:b\r\n"
            "合 计:,1234.50,不允许开仓,\r\n");
  // The folder doesn't exist, so the file can't be opened. The single box counted below also shows
  // that the first export asked nothing.
  picker.AddPath(At("missing/folder/x.csv"));
  EXPECT_FALSE(m_view->ExportRecords(false, picker, prompt));
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(prompt.GetAsked()[0].text, ReportPaneExport::kFileBusyText);
}

TEST_F(CommandsTest, ExportAllWritesEveryColumnLogsAndSetsTheMark) {
  MakeView();
  // With one column left visible, the further captions in the header can only come from hidden
  // columns.
  ShowOnly({"账号"});
  const std::string folder = At("all");
  std::filesystem::create_directory(folder);
  m_view->ExportAll(folder);
  auto entries = std::filesystem::directory_iterator(folder);
  // Stops here if the folder is empty, as the end iterator must not be dereferenced.
  ASSERT_NE(entries, std::filesystem::directory_iterator());
  const std::string name = entries->path().filename().string();
  // Since C++20 a u8 literal is made of char8_t, hence the cast to compare it with a std::string.
  const std::string prefix = reinterpret_cast<const char*>(u8"操作账户 ");
  // Must be an ASSERT: the substr below throws if the name is shorter than the prefix.
  ASSERT_EQ(name.substr(0, prefix.size()), prefix);
  EXPECT_TRUE(std::regex_match(name.substr(prefix.size()), std::regex(R"(\d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.csv)")))
      << name;
  // Hidden columns too; never 置顶.
  const std::string text = ReadFile(entries->path().string());
  EXPECT_EQ(text.substr(0, std::string("账号,姓名,动态权益,").size()), "账号,姓名,动态权益,");
  EXPECT_EQ(LogCount("[UI] ALLEXP begin viracc"), 1);
  EXPECT_EQ(LogCount("[UI] ALLEXP end   viracc"), 1);
  EXPECT_EQ(m_frame.CountCalls("SetExported " + std::to_string(ExportAllTracker::VirtualAccount)), 1);
}

TEST_F(CommandsTest, ExportAllIntoABusyPlaceShowsTheBoxAndStillSetsTheMark) {
  MakeView();
  ScriptedPrompt prompt;
  m_view->SetPrompt(&prompt);
  const std::string folder = At("no such folder");
  m_frame.GetExportTracker().Start(folder);
  m_view->ExportAll(folder);
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(prompt.GetAsked()[0].text, ReportPaneExport::kFileBusyText);
  // The mark and the end line in the log are expected after a failed write as well as after a good
  // one.
  EXPECT_EQ(m_frame.CountCalls("SetExported " + std::to_string(ExportAllTracker::VirtualAccount)), 1);
  EXPECT_EQ(LogCount("[UI] ALLEXP end   viracc"), 1);
}

TEST_F(CommandsTest, MenusOpenTheListStylePageAndFitColumns) {
  MakeView();
  const PaneMenuItems items = m_view->OnContextMenu();
  ASSERT_EQ(items.size(), 16u);
  EXPECT_EQ(LogCount("VirVew R Clk"), 1);
  ScriptedFilePicker picker;
  ScriptedPrompt prompt;
  m_view->OnCommand(CVirtualAccountView::CmdTextAndColors, picker, prompt);
  m_view->OnCommand(CVirtualAccountView::CmdBatchTextAndColors, picker, prompt);
  // Both commands lead to the same settings page, so two calls are counted.
  EXPECT_EQ(m_frame.CountCalls("OpenSettings 2"), 2);
  EXPECT_TRUE(m_view->OnBatchContextMenu(false, false).empty());
  EXPECT_TRUE(m_view->OnBatchContextMenu(true, true).empty());
  // The click is logged even when no menu comes up: both calls so far returned an empty one.
  EXPECT_EQ(LogCount("<App> virtulvew RClick Batch total"), 2);
  EXPECT_EQ(m_view->OnBatchContextMenu(true, false).size(), 7u);
}

TEST_F(CommandsTest, ApplyStyleAsksForRatiosWhileOneSidedRiskIsShown) {
  MakeView();
  // Drops whatever building the view has queued, so the counts below belong to ApplyStyle() alone.
  m_queue.calls.clear();
  ListStyle style = m_view->GetAccountLayout().GetStyle();
  m_view->ApplyStyle(style);
  EXPECT_EQ(m_queue.Count("ReqVirAccRatios"), 1);
  m_view->GetColumn(C::OneSideRisk)->SetVisible(false);
  m_view->ApplyStyle(style);
  // The count is still 1 from the first call: with the column hidden, the second call asked for
  // nothing.
  EXPECT_EQ(m_queue.Count("ReqVirAccRatios"), 1);
}

TEST_F(CommandsTest, ApplyBatchStyleStoresTheLayoutAtOnce) {
  MakeView();
  ListStyle style = m_view->GetAccountLayout().GetStyle();
  style.flick = false;
  m_view->GetAccountLayout().ApplyStyle(style);
  m_view->ApplyBatchStyle(style);
  // Read straight from the database, so the style must have been written during the call and not
  // only kept in the layout.
  EXPECT_EQ(Int("select isflick from lists where listid=5"), 0);
}

TEST_F(CommandsTest, FindSelectsTheTypedAccountAndHidesThePopup) {
  SetAppVirtualAccountManager(m_accounts.get());
  CFloatInstrumentSelDlg popup;
  int hidden = 0;
  // The context is filled by hand here because the test needs its own popup and hide callback in
  // it.
  m_system = std::make_unique<SystemConfigManager>();
  m_system->Load(m_db.get(), m_log.get());
  VirtualAccountViewContext context;
  context.accounts = m_accounts.get();
  context.db = m_db.get();
  context.systemConfig = m_system.get();
  context.findPopup = &popup;
  context.hideFindPopup = [&hidden] { ++hidden; };
  // Reports success without starting a timer, so nothing in this test depends on time.
  context.setTimer = [](uint32_t, uint32_t) { return true; };
  m_view = std::make_unique<CVirtualAccountView>(context);
  m_view->OnInitialUpdate();
  popup.LoadAccounts("8002");
  popup.OnEnter();
  // The popup's choice reaches the pane through the window queue, so the pump has to run before
  // the checks.
  WndSystem::Queue().Pump();
  EXPECT_EQ(hidden, 1);
  CKelvoReportRow* focused = m_view->GetAccountGrid()->GetFocusedRow();
  ASSERT_NE(focused, nullptr);
  // The account's viewRow leads to its record in the grid, and the record's index to the row that
  // should have the focus.
  const int index = static_cast<ReportRow*>(m_accounts->GetVirtualAccount("8002")->viewRow)->GetIndex();
  EXPECT_EQ(focused, m_view->GetAccountGrid()->GetTopRow(index));
  // The global pointer must not outlive m_accounts, which belongs to the fixture.
  SetAppVirtualAccountManager(nullptr);
}
