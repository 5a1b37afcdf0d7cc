// Export file names, the one-grid export command and the export of all panes
// with a file that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportColumn.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportRows.h"
#include "ExportAllTracker.h"
#include "ExportFileName.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "OsFiles.h"
#include "ReportCell.h"
#include "ReportColumnTable.h"
#include "ReportPaneExport.h"
#include "ReportPaneGrid.h"
#include "ReportRow.h"
#include "ViewsTestSupport.h"

namespace {

// A tm counts years from 1900 and months from 0, so 124 and 2 stand for March 2024. The weekday
// and day of the year stay zero because nothing normalises the value, so patterns used with it
// should keep to date and time fields.
std::tm At20240305(int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = 124;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  return local;
}

TEST(ExportFileNameTest, NamesAsEachViewBuildsThem) {
  const std::tm at = At20240305(9, 7, 2);
  // TimedPath expands a strftime pattern, which pads each field to two digits, while NumberedPath
  // writes the bare numbers: the same moment gives 09-07-02 here and 9-7-2 below.
  EXPECT_EQ(ExportFileName::TimedPath("/out", "", "操作账户 %Y-%m-%d %H-%M-%S", at),
            "/out/操作账户 2024-03-05 09-07-02.csv");
  // A folder that already ends in a slash gets no second one.
  EXPECT_EQ(ExportFileName::TimedPath("/out/", "8001", "当前持仓 %Y-%m-%d %H-%M-%S", At20240305(14, 7, 9)),
            "/out/8001当前持仓 2024-03-05 14-07-09.csv");
  // The blank before the title separates it from the account id; the call without an id passes the
  // title without that blank.
  EXPECT_EQ(ExportFileName::NumberedPath("/out", "8001", " 成交明细", at), "/out/8001 成交明细 2024-3-5 9-7-2.csv");
  EXPECT_EQ(ExportFileName::NumberedPath("/out", "", "异常提示", at), "/out/异常提示 2024-3-5 9-7-2.csv");
}

TEST(ExportFileNameTest, AnAccountIdNeverLeavesTheFolder) {
  const std::tm at = At20240305(9, 7, 2);
  // The ids cover parent steps, both kinds of slash, an absolute path and percent signs, which
  // matter because TimedPath also takes a pattern.
  const char* ids[] = {"../x", "../../etc/passwd", "a/b", "..\\..\\c", "..", "%s%n", "账户/..", "/abs"};
  for (const char* id : ids) {
    SCOPED_TRACE(id);
    for (const std::string& path : {ExportFileName::NumberedPath("/out", id, " 持仓明细", at),
                                    ExportFileName::TimedPath("/out", id, "当前持仓 %Y", at)}) {
      const std::filesystem::path p(path);
      // The parent must be exactly the folder, so a single surviving slash in the id already fails
      // here. The next check covers a pair of dots left inside the name itself.
      EXPECT_EQ(p.parent_path(), "/out") << path;
      EXPECT_EQ(p.filename().string().find(".."), std::string::npos) << path;
    }
  }
  // The second byte of a GBK character may be 0x5C; the character stays whole.
  EXPECT_EQ(ExportFileName::SafeNamePart("\xD5\x5C/x"), "\xD5\x5C_x");
  // A single dot stays, so the replacement must not take every dot.
  EXPECT_EQ(ExportFileName::SafeNamePart("a.b"), "a.b");
}

// A pane's grid with two rows, for the export commands.
class PaneExportTest : public ModelFolderTest {
 protected:
  void SetUp() override {
    ModelFolderTest::SetUp();
    m_columns = AddColumns(m_grid, {{"账号", 80}, {"金额", 90}});
    // The cells show thousands separators but the expected file has 1000.00: the export drops
    // them, otherwise the comma would split the field in two.
    for (const char* amount : {"1,000.00", "2,500.50"}) {
      auto* row = new ReportRow();
      auto* id = new ReportCell();
      id->SetText("8001");
      auto* money = new ReportCell();
      money->SetText(amount);
      row->SetCell(m_columns[0], id);
      row->SetCell(m_columns[1], money);
      m_pane.GetTable()->AddRow(row);
    }
    m_pane.Refresh();
  }
  // Paths are GBK, as the program has them; plain calls take the disk's form.
  static std::string OnDisk(const std::string& path) { return OsLayer::ToSystemPath(path.c_str()).c_str(); }
  // Binary mode keeps the line ends as written, so CRLF is really compared. A missing file reads
  // as an empty string and fails the comparison instead of throwing.
  static std::string Read(const std::string& path) {
    std::ifstream in(OnDisk(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Makes a path that cannot be opened for writing.
  void Block(const std::string& path) { std::filesystem::create_directory(OnDisk(path)); }

  // The grid stands before the pane because the pane is built with its address; members are
  // destroyed in reverse order, so the pane also goes first.
  CKelvoReportControl m_grid;
  ReportPaneGrid m_pane{&m_grid, 9, ReportPaneLayout::ReadShort, ReportPaneLayout::WritePlain};
  std::vector<CKelvoReportColumn*> m_columns;
  ScriptedFilePicker m_picker;
  ScriptedPrompt m_prompt;
};

const char kTwoRows[] = "账号,金额\r\n8001,1000.00\r\n8001,2500.50\r\n";

TEST_F(PaneExportTest, OneGridExportWritesTheChosenFileOrSaysItIsBusy) {
  // The picker's answers are used up one per export call, so their order must match the three
  // calls below.
  m_picker.AddPath(At("records"));  // the dialog's default extension
  m_picker.AddPath("");             // cancelled
  m_picker.AddPath(At("busy.csv"));
  // A directory takes the file's name. Opening it for writing fails for every user, which removed
  // permissions would not ensure for root.
  Block(At("busy.csv"));
  EXPECT_TRUE(ReportPaneExport::ExportRecords(m_grid, m_pane.GetTable(), {}, m_picker, m_prompt));
  EXPECT_EQ(Read(At("records.csv")), kTwoRows);
  EXPECT_FALSE(ReportPaneExport::ExportRecords(m_grid, m_pane.GetTable(), {}, m_picker, m_prompt));
  // Cancelling and failing both return false; only the message tells them apart, so the cancelled
  // call must leave the prompt unused.
  EXPECT_TRUE(m_prompt.GetAsked().empty());
  EXPECT_FALSE(ReportPaneExport::ExportRecords(m_grid, m_pane.GetTable(), {}, m_picker, m_prompt));
  ASSERT_EQ(m_prompt.GetAsked().size(), 1u);
  EXPECT_EQ(m_prompt.GetAsked()[0].text, "文件已被其它程序打开，请先关闭再导出");
}

TEST_F(PaneExportTest, AnExportOfAllPanesWithAnUnwritableFileEndsAndNamesIt) {
  ExportAllTracker tracker(&m_prompt);
  std::vector<std::string> shown;
  // Progress lines are collected in the order they are reported, which the index checks at the end
  // rely on.
  tracker.SetProgressSink([&shown](const std::string& line) { shown.push_back(line); });
  tracker.Start(root_);
  const std::tm at = At20240305(9, 7, 2);
  // One text serves all the files, so reading back a single one is enough to check the content.
  const std::string text = ReportCsvExport::BuildText(m_grid, m_pane.GetTable(), {});

  // A pane that writes at once and keeps its message box.
  const std::string accounts = ExportFileName::TimedPath(root_, "", "操作账户 %Y-%m-%d %H-%M-%S", at);
  // The wrapper logs the begin and end lines around the writer and sets the pane's mark, which
  // produces the progress line expected in shown[0].
  ReportPaneExport::RunExportAll(m_log.get(), "viracc", tracker, ExportAllTracker::VirtualAccount, [&] {
    ReportPaneExport::WriteExportAllFile(accounts, text, tracker, ReportPaneExport::NoticeMessageBox, &m_prompt);
  });
  // On the disk under its UTF-8 name, as every other program reads it.
  EXPECT_TRUE(std::filesystem::is_regular_file(
      root_ + "/" + reinterpret_cast<const char*>(u8"操作账户 2024-03-05 09-07-02.csv")));
  // The same with a file that is held open elsewhere.
  const std::string funds = ExportFileName::TimedPath(root_, "", "资金账户 %Y-%m-%d %H-%M-%S", at);
  Block(funds);
  // The write fails, yet the pane is still marked as done: shown[1] is its normal line. Without
  // that mark the whole export would never end.
  ReportPaneExport::RunExportAll(m_log.get(), "reaacc", tracker, ExportAllTracker::RealAccount, [&] {
    ReportPaneExport::WriteExportAllFile(funds, text, tracker, ReportPaneExport::NoticeMessageBox, &m_prompt);
  });
  // A pane that writes one file per account when the answers arrive.
  ReportPaneExport::LogExportBegin(m_log.get(), "TrdDet");
  // Account 8001 succeeds and adds its own line. For 8002 the write returns false, so that line is
  // skipped and the failure is reported as a progress line; no prompt is needed, hence the null
  // pointer.
  for (const char* account : {"8001", "8002"}) {
    const std::string path = ExportFileName::NumberedPath(root_, account, " 成交明细", at);
    if (std::string(account) == "8002") Block(path);
    if (ReportPaneExport::WriteExportAllFile(path, text, tracker, ReportPaneExport::NoticeProgressLine, nullptr))
      tracker.AppendExportMessage(std::string("已导完 ") + account + " 的成交明细");
  }
  // This closes what LogExportBegin opened, for panes whose files are written outside
  // RunExportAll. Both calls need the same tag.
  ReportPaneExport::FinishExportAll(m_log.get(), "TrdDet", tracker, ExportAllTracker::TradeDetail);
  EXPECT_TRUE(tracker.IsExportingAll());

  // Marks run from 1 to kMarkCount inclusive. Setting the last open one ends the export and brings
  // up the final message.
  for (int mark = 1; mark <= ExportAllTracker::kMarkCount; ++mark) {
    if (!tracker.IsMarkSet(mark)) tracker.SetExported(mark);
  }
  EXPECT_FALSE(tracker.IsExportingAll());
  EXPECT_EQ(Read(accounts), kTwoRows);
  const std::string blockedTrades = ExportFileName::NumberedPath(root_, "8002", " 成交明细", at);
  // Failures are listed in the order they happened, whichever kind of notice was used.
  EXPECT_EQ(tracker.GetFailedFiles(), (std::vector<std::string>{funds, blockedTrades}));
  // One prompt comes from the blocked funds file and one from the end of the export; the blocked
  // trade file raised none.
  ASSERT_EQ(m_prompt.GetAsked().size(), 2u);
  EXPECT_EQ(m_prompt.GetAsked()[0].text, "文件已被其它程序打开，请先关闭再导出");
  EXPECT_EQ(m_prompt.GetAsked()[1].text, "完成导出\n以下文件未能写入:\n" + funds + "\n" + blockedTrades);
  EXPECT_EQ(shown[0], "已导完操作账户资金");
  EXPECT_EQ(shown[1], "已导完资金账户资金");
  EXPECT_EQ(shown[2], "已导完 8001 的成交明细");
  EXPECT_EQ(shown[3], "未能写入 " + blockedTrades);
  // The mark that completes the set adds no line: the final message follows.
  EXPECT_EQ(shown.back(), "已导完资金账户周成交量监控");
  // The log is flushed first because LogCount reads what has been written out.
  m_log->FFlush();
  for (const char* tag : {"viracc", "reaacc", "TrdDet"}) {
    // The line break in the searched text ties the tag to the end of its line, so a longer tag
    // would not be counted.
    EXPECT_EQ(LogCount(std::string("[UI] ALLEXP begin ") + tag + "\n"), 1) << tag;
    EXPECT_EQ(LogCount(std::string("[UI] ALLEXP end   ") + tag + "\n"), 1) << tag;
  }
}

TEST_F(PaneExportTest, AnExportWithoutFailuresEndsWithThePlainMessage) {
  ExportAllTracker tracker(&m_prompt);
  tracker.Start(root_);
  // The marks are set from the highest down, so completion cannot depend on their order or on the
  // last number arriving last.
  for (int mark = ExportAllTracker::kMarkCount; mark >= 1; --mark) tracker.SetExported(mark);
  ASSERT_EQ(m_prompt.GetAsked().size(), 1u);
  EXPECT_EQ(m_prompt.GetAsked()[0].text, "完成导出");
  // A new export starts with no mark set.
  tracker.Start(root_);
  EXPECT_FALSE(tracker.IsMarkSet(1));
}

TEST_F(PaneExportTest, ReloadingDropsTheRowsOnlyWhileThePaneIsOpen) {
  int fetched = 0;
  // With false, the pane counts as closed: its rows stay and the fetch is not called.
  m_pane.ReloadData(false, [&fetched] { ++fetched; });
  EXPECT_EQ(m_pane.GetTable()->GetRowCount(), 2);
  EXPECT_EQ(fetched, 0);
  m_pane.ReloadData(true, [&fetched] { ++fetched; });
  EXPECT_EQ(m_pane.GetTable()->GetRowCount(), 0);
  // The grid is checked apart from the table, since clearing one does not by itself prove that the
  // other was refreshed.
  EXPECT_EQ(m_grid.GetRows()->GetCount(), 0);
  EXPECT_EQ(fetched, 1);
}

}  // namespace
