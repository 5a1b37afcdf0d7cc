// The market grid: list 12's layout read, bound, changed and saved; export
// of one grid and of all panes; sorting; the context menu's commands.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "ExportAllTracker.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "LayoutWriter.h"
#include "MarketViewTestSupport.h"
#include "PublicData.h"
#include "ReportAlignment.h"
#include "ReportRow.h"
#include "ScrolledGridView.h"

namespace markettest {
namespace {

// Runs the market view against a test database and a frame that records its calls. Tests send
// instrument texts, quotes and login or disconnect messages through the fixture, then read back
// columns, rows, stored values, log lines and exported files. Database changes meant to affect
// loading come before MakeView, because the view reads its layout when it is made. The column type
// here makes snapshots of the whole grid comparable with ==.
struct Column {
  std::string caption;
  int index;
  int width;
  bool visible;
  bool operator==(const Column&) const = default;
};

// The index is the position at the time of the call, so two snapshots differ when a column has
// moved, even if its caption and width are unchanged.
std::vector<Column> GridColumns(CMarketInfoView& view) {
  std::vector<Column> out;
  for (int i = 0; i < view.GetColumnCount(); ++i) {
    CKelvoReportColumn* column = view.GetColumnAt(i);
    out.push_back({column->GetCaption(), i, column->GetWidth(), column->IsVisible()});
  }
  return out;
}

// Binary mode keeps CR LF as written, which the export test compares. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class MarketGridTest : public MarketViewTest {
 protected:
  // Rows for the ids, subscribed after a login, in this order.
  void MakeRows(const std::vector<std::string>& ids) {
    for (const auto& id : ids) AddInstrument(id.c_str());
    MakeView();
    LoginSuccess();
    for (const auto& id : ids) Text(UM_MarketText, id.c_str());
  }
  // Only the columns with these captions stay shown.
  void ShowOnly(const std::vector<std::string>& captions) {
    for (int i = 0; i < m_view->GetColumnCount(); ++i) {
      CKelvoReportColumn* column = m_view->GetColumnAt(i);
      // Sets the flag both ways, so a second call can bring back columns hidden by the first. A
      // caption that matches nothing is silently ignored.
      column->SetVisible(std::find(captions.begin(), captions.end(), column->GetCaption()) != captions.end());
    }
  }
  // Takes the row's place on screen, so the result follows sorting. The cast relies on the
  // bookmark of each row in this grid being a MarketRow; a missing row gives "".
  std::string RowId(int displayIndex) {
    ReportRow* row = m_view->GetTable()->GetRow(displayIndex);
    return row != nullptr ? static_cast<MarketRow*>(row->GetBookmark())->instrumentId : "";
  }
};

TEST_F(MarketGridTest, ListTwelveIsReadAndItsTwentyOneColumnsAreBoundByCaption) {
  MakeView();
  EXPECT_EQ(m_view->GetColumnCount(), 21);
  EXPECT_EQ(m_view->GetGrid()->GetControlId(), 12);
  for (int column = 0; column < MarketGridColumns::Count; ++column) {
    SCOPED_TRACE(column);
    CKelvoReportColumn* bound = m_view->GetBoundColumn(column);
    // An ASSERT, since the following lines dereference the column. The lookup goes by
    // MarketGridColumns number, not by position in the grid.
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetCaption(), MarketGridColumns::Caption(column));
    const bool text = column == MarketGridColumns::Instrument || column == MarketGridColumns::UpdateTime;
    EXPECT_EQ(bound->GetAlignment(), text ? 4 : 6);
    if (!text) EXPECT_EQ(bound->GetHeaderAlignment(), 2);
  }
  // The stored style: Arial, -14, bold.
  LogFont font;
  m_view->GetTextFont(font);
  EXPECT_STREQ(font.faceName, "Arial");
  EXPECT_EQ(font.height, -14);
  EXPECT_EQ(font.weight, 700);
  // Valid positions run from 0 to 20, so 21 and -1 are the first ones outside at either end; both
  // give null.
  EXPECT_EQ(m_view->GetColumnAt(21), nullptr);
  EXPECT_EQ(m_view->GetColumnAt(-1), nullptr);
  // The initial update named the view and its window, then reported ready.
  EXPECT_EQ(m_frame.GetMarketView(), m_view.get());
  EXPECT_EQ(m_registrar.windows, std::vector<WndHandle>{m_view->GetWnd()});
  // The ready message is queued, so the queue has to be pumped before the main window's count is
  // read.
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_main.Count(UM_ViewReady), 1u);
  EXPECT_EQ(LogCount("[UI] [Market View Init]"), 1);
  EXPECT_EQ(LogCount("[UI] [Market View Init end]"), 1);
  // Destroying the view must also clear the frame's pointer to it, or the frame would keep a
  // dangling one.
  m_view.reset();
  EXPECT_EQ(m_frame.GetMarketView(), nullptr);
}

TEST_F(MarketGridTest, FailedReadsLogTheirTextsAndLeaveTheGridWithoutColumns) {
  // Renaming the table makes the column read fail while the style table stays intact.
  ASSERT_EQ(m_db->Execute("alter table listscolumns rename to listscolumns_gone"), 0);
  AddInstrument("rb2405");
  MakeView();
  EXPECT_EQ(LogCount("<Error> Read virtual report columns Fail"), 1);
  EXPECT_EQ(m_view->GetColumnCount(), 0);
  // Rows and quotes still work without columns.
  LoginSuccess();
  Text(UM_MarketText, "rb2405");
  Quote(mdtest::Quote("rb2405", 1));
  EXPECT_TRUE(HasGridRecord("rb2405"));
  m_view.reset();

  // Now the other way round: columns can be read again and the style cannot. The two reads are
  // independent, so a lost style still leaves all 21 columns.
  ASSERT_EQ(m_db->Execute("alter table listscolumns_gone rename to listscolumns"), 0);
  ASSERT_EQ(m_db->Execute("alter table lists rename to lists_gone"), 0);
  MakeView();
  EXPECT_EQ(LogCount("<Error> Read Virtual report style Fail"), 1);
  EXPECT_EQ(m_view->GetColumnCount(), 21);
}

TEST_F(MarketGridTest, AChangedLayoutIsSavedInTheFramesTransactionAndReadBackEqual) {
  // Starts the value at 0, so the 1 read after the commit can only have come from the save.
  ASSERT_EQ(m_db->Execute("update lists set isflick=0 where listid=12"), 0);
  MakeView();
  CKelvoReportColumns* columns = m_view->GetGrid()->GetColumns();
  // The move comes first, so the width and visibility changes below apply to positions 1 and 2 of
  // the new order.
  columns->ChangeColumnOrder(0, columns->GetAt(20));
  columns->GetAt(1)->SetWidth(133);
  columns->GetAt(2)->SetVisible(false);
  LogFont font;
  font.SetFaceName("微软雅黑");
  font.height = -16;
  font.weight = 400;
  m_view->ApplyStyle(MakeColorRef(1, 2, 3), MakeColorRef(250, 240, 230), font, 30);
  EXPECT_EQ(m_view->GetGrid()->GetPaintManager()->GetRowHeight(), 30);
  // Two snapshots before any save: what the grid shows now, and what the database still holds. The
  // first must come back after the commit, the second after the abandoned transaction.
  const auto changed = GridColumns(*m_view);
  const auto stored = StoredColumns(12);

  // A frame transaction that is not committed keeps nothing.
  {
    // The inner scope destroys the writer without a Commit before the table is read again.
    // SaveLayout still returns true here: it reports that the writes worked, not that they were
    // kept.
    LayoutWriter writer(m_db.get(), m_log.get());
    writer.Begin();
    EXPECT_TRUE(m_view->SaveLayout(writer));
  }
  EXPECT_EQ(StoredColumns(12), stored);
  {
    LayoutWriter writer(m_db.get(), m_log.get());
    writer.Begin();
    EXPECT_TRUE(m_view->SaveLayout(writer));
    EXPECT_TRUE(writer.Commit());
  }
  EXPECT_EQ(ListValue(12, "isflick"), "1");
  EXPECT_EQ(ListValue(12, "facename"), "微软雅黑");
  m_view.reset();
  // The view and the object behind it are both dropped, so the comparison below tests what the
  // database gives back rather than state left in memory.
  m_md.reset();
  MakeView();
  EXPECT_EQ(GridColumns(*m_view), changed);
  LogFont read;
  m_view->GetTextFont(read);
  EXPECT_EQ(read, font);
  EXPECT_EQ(m_view->GetForeColor(), MakeColorRef(1, 2, 3));
  EXPECT_EQ(m_view->GetBackColor(), MakeColorRef(250, 240, 230));
  EXPECT_EQ(m_view->GetGrid()->GetPaintManager()->GetRowHeight(), 30);

  // Row height 0 follows the font again: the grid's first height plus padding.
  const int base = m_view->GetLayout().GetDefaultRowHeight();
  m_view->ApplyStyle(0, MakeColorRef(255, 255, 255), font, 0);
  EXPECT_EQ(m_view->GetGrid()->GetPaintManager()->GetRowHeight(), base + PublicData::GetRowHeightPadding(-16));
}

TEST_F(MarketGridTest, TheExportWritesTheShownColumnsWithoutCommasEveryLineEndingInCrLf) {
  MakeRows({"rb2405", "cu2405"});
  ShowOnly({"合约", "最新价", "更新时间", "成交额"});
  DepthMarketData quote = mdtest::Quote("rb2405", 3512);
  // The comma would split the field in two, so it is removed and the time is written as 9:3001.
  // The second row has no time and leaves that field empty.
  std::strcpy(quote.UpdateTime, "9:30,01");
  quote.Turnover = 1234.5;
  Quote(quote);
  Quote(mdtest::Quote("cu2405", 70010));
  ScriptedFilePicker picker;
  // The path has no extension; the export adds .csv, as the read below shows.
  picker.AddPath(At("one"));
  ScriptedPrompt prompt;
  ASSERT_TRUE(m_view->ExportRecords(picker, prompt));
  EXPECT_EQ(ReadFile(At("one.csv")),
            "合约,最新价,更新时间,成交额\r\n"
            "rb2405,3512,9:3001,1234.50\r\n"
            "cu2405,70010,,0.00\r\n");
  // A file another program holds open: the message, nothing written.
  picker.AddPath(At("missing/folder/x.csv"));
  // The folder does not exist, so the file cannot be opened, and the user gets the same message as
  // for a file in use.
  EXPECT_FALSE(m_view->ExportRecords(picker, prompt));
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(prompt.GetAsked()[0].text, "文件已被其它程序打开，请先关闭再导出");
}

TEST_F(MarketGridTest, RowsNeverShownAreExportedAndSortedWithTheirLatestQuote) {
  std::vector<std::string> ids;
  for (int i = 0; i < 35; ++i) ids.push_back("f" + std::to_string(100 + i));
  MakeRows(ids);
  // Without a widget rows 0 to 30 are in range; f133 never was.
  for (int i = 0; i < 35; ++i) Quote(mdtest::Quote(ids[i].c_str(), i == 33 ? 9000 : 100 + i));
  CKelvoReportColumn* last = m_view->GetBoundColumn(MarketGridColumns::LastPrice);
  // The first click sorts upwards, putting f133 at the end; the second reverses the order, and the
  // export below then writes f133 first.
  m_view->GetGrid()->OnHeaderClick(last);
  EXPECT_EQ(RowId(34), "f133");
  EXPECT_EQ(RowId(0), "f100");
  m_view->GetGrid()->OnHeaderClick(last);
  EXPECT_EQ(RowId(0), "f133");

  ShowOnly({"合约", "最新价"});
  const std::string folder = At("all");
  // The folder is made here because the export does not create it; the next test relies on that.
  std::filesystem::create_directory(folder);
  m_view->ExportAll(folder);
  auto entries = std::filesystem::directory_iterator(folder);
  // An empty folder would leave the iterator at its end, where dereferencing it is not allowed.
  ASSERT_NE(entries, std::filesystem::directory_iterator());
  const std::string name = entries->path().filename().string();
  // On disk the name is UTF-8.
  const std::string prefix = reinterpret_cast<const char*>(u8"行情 ");
  ASSERT_EQ(name.substr(0, prefix.size()), prefix);
  EXPECT_TRUE(std::regex_match(name.substr(prefix.size()), std::regex(R"(\d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.csv)")))
      << name;
  const std::string text = ReadFile(entries->path().string());
  EXPECT_EQ(text.substr(0, std::string("合约,最新价\r\nf133,9000\r\n").size()), "合约,最新价\r\nf133,9000\r\n");
  EXPECT_EQ(LogCount("[UI] ALLEXP begin Mk"), 1);
  EXPECT_EQ(LogCount("[UI] ALLEXP end   Mk"), 1);
  // The frame is told last, after the file has been written.
  EXPECT_EQ(m_frame.Calls().back(), "SetExported 15");
  EXPECT_TRUE(m_frame.GetExportTracker().IsMarkSet(ExportAllTracker::MarketInfo));
}

TEST_F(MarketGridTest, AnExportOfAllPanesThatCannotWriteItsFileNamesItAndStillSetsItsMark) {
  MakeView();
  const std::string folder = At("no such folder");
  // Started first because the failed file and the progress line are read from this tracker.
  m_frame.GetExportTracker().Start(folder);
  m_view->ExportAll(folder);
  const auto& failed = m_frame.GetExportTracker().GetFailedFiles();
  ASSERT_EQ(failed.size(), 1u);
  // The file name contains the time of the export, so only the folder part can be compared with a
  // fixed text.
  EXPECT_EQ(failed[0].substr(0, folder.size() + 1), folder + "/");
  const auto& lines = m_frame.GetExportTracker().GetProgressLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "未能写入 " + failed[0]), lines.end());
  // A failed write still reports the pane as done, exactly once.
  EXPECT_EQ(m_frame.CountCalls("SetExported 15"), 1);
  EXPECT_EQ(LogCount("[UI] ALLEXP end   Mk"), 1);
}

TEST_F(MarketGridTest, TheContextMenuOpensTheListStylePageFitsTheColumnsAndExports) {
  MakeRows({"rb2405"});
  ScrolledGridView grid(m_view->GetGrid(), 20);
  const auto& items = m_view->OnContextMenu();
  EXPECT_EQ(LogCount("[UI] [MkVew R Clk]"), 1);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].command, 32803);
  EXPECT_EQ(items[0].bitmap, 186);
  EXPECT_EQ(items[1].command, 32826);
  EXPECT_EQ(items[1].bitmap, 185);
  EXPECT_EQ(items[2].command, 32888);
  EXPECT_EQ(items[2].bitmap, 187);

  ScriptedFilePicker picker;
  ScriptedPrompt prompt;
  m_view->OnCommand(CMarketInfoView::CmdTextAndColors, picker, prompt);
  EXPECT_EQ(m_frame.Calls().back(), "OpenSettings 8");
  m_view->OnCommand(CMarketInfoView::CmdAutoFit, picker, prompt);
  // Every column is checked, not only those in view, and each ends at the same width.
  for (int i = 0; i < m_view->GetColumnCount(); ++i) EXPECT_EQ(m_view->GetColumnAt(i)->GetWidth(), 50);
  // The scripted picker needs its path before the command runs, as the command asks for one at
  // once.
  picker.AddPath(At("menu.csv"));
  m_view->OnCommand(CMarketInfoView::CmdExportRecords, picker, prompt);
  EXPECT_TRUE(std::filesystem::exists(At("menu.csv")));

  // A right click on the grid asks the widget for the menu.
  int asked = 0;
  m_view->SetContextMenuHandler([&](const PaneMenuTarget& target) {
    ++asked;
    EXPECT_EQ(target.gridId, CMarketInfoView::kGridId);
  });
  // No row is passed, so a right click outside the rows must ask for the menu too.
  m_view->GetGrid()->OnRowClick(NM_RCLICK, nullptr, nullptr, 5, 5);
  EXPECT_EQ(asked, 1);
}

TEST_F(MarketGridTest, ALoginWithAFeedDownEmptiesTheGridAndRebuildsItFromTheWaitingRows) {
  MakeRows({"rb2405", "cu2405"});
  ASSERT_EQ(m_view->GetTable()->GetRowCount(), 2);
  Deliver(UM_MdFrontDisconnected);
  EXPECT_FALSE(m_view->IsLoggedIn());
  // The ids wait in sorted order, not in the order in which the rows were made.
  EXPECT_EQ(m_view->GetWaitingList(), (std::vector<std::string>{"cu2405", "rb2405"}));
  LoginSuccess();
  // Md here has no feeds: every record went and the login added the rows again.
  EXPECT_EQ(m_view->GetTable()->GetRowCount(), 2);
  // Before the disconnect rb2405 was made first. Finding cu2405 on top shows that the rows were
  // rebuilt from the waiting list and not simply left in place.
  EXPECT_EQ(RowId(0), "cu2405");
  EXPECT_TRUE(HasGridRecord("rb2405"));
  EXPECT_TRUE(m_view->GetWaitingList().empty());
}

}  // namespace
}  // namespace markettest
