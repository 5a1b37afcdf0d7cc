// The pane's menu and its exports: one grid, and one file per operation
// account in the export of all panes; the layout it stores and a layout
// that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CKelvoReportPaintManager.h"
#include "CPosDetailViewTestSupport.h"
#include "ExportAllTracker.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "LayoutWriter.h"

namespace posdetailtest {
namespace {

constexpr const char* kFileHeader = "成交编号,合约,方向,手数,开仓价,占用保证金,持仓类型,投保,交易所,昨结算,最新价,合约名,TAS\r\n";

class ExportTest : public PosDetailViewTest {
 protected:
  // 09:07:03 on 5 March 2024.
  static std::tm ExportTime() {
    std::tm local{};
    local.tm_year = 124;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 9;
    local.tm_min = 7;
    local.tm_sec = 3;
    return local;
  }
  void SetUp() override {
    PosDetailViewTest::SetUp();
    m_localTime = &ExportTime;
    m_folder = At("exports");
    std::filesystem::create_directory(m_folder);
  }
  // Starts the export of all panes into folder; the request id of each
  // operation account, in the order they were asked.
  std::vector<int> ExportAll(const std::string& folder) {
    m_frame.GetExportTracker().Start(folder);
    m_view->ExportAll(folder);
    std::vector<int> ids;
    for (const ClientCall& call : SentRequests()) ids.push_back(call.requestId);
    return ids;
  }
  // The names in the export folder, in GBK.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
      std::string name;
      EXPECT_TRUE(OsLayer::FromSystemName(entry.path().filename().c_str(), name));
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  bool MarkSet() { return m_frame.GetExportTracker().IsMarkSet(ExportAllTracker::PosDetail); }
  const std::vector<std::string>& Progress() { return m_frame.GetExportTracker().GetProgressLines(); }

  std::string m_folder;
};

TEST_F(ExportTest, TheMenuAndOneGridsExportWithoutTheProfitColumns) {
  MakeView();
  ASSERT_EQ(m_view->OnContextMenu().size(), 3u);
  EXPECT_EQ(m_view->OnContextMenu()[0].command, 32802);
  EXPECT_NE(LogText().find("[UI] [PosDetVew R Clk]"), std::string::npos);
  Select("8001");
  m_view->OnClickRefresh();
  InvestorPositionDetailField detail = Detail("8001", "T,1", '1', 2);
  detail.Margin = 1234567.891;
  Answer(detail);
  Finish();
  // Shown by the user, still not written.
  m_view->GetColumn(PositionProfit)->SetVisible(true);
  m_view->GetColumn(Instrument)->SetVisible(false);
  ScriptedFilePicker picker;
  picker.AddPath(At("one"));
  ScriptedPrompt prompt;
  m_view->OnCommand(CPosDetailView::CmdExportRecords, picker, prompt);
  EXPECT_EQ(ReadFile(At("one.csv")),
            "成交编号,方向,手数,开仓价,占用保证金,持仓类型,投保,交易所,昨结算,最新价,合约名,TAS\r\n"
            "T1,卖,2,3500,1234567.89,今仓,投机,上海期货交易所,3490,0,rb2405,-\r\n"
            "查询结束,,,,,,,,,,,\r\n");

  m_view->OnCommand(CPosDetailView::CmdTextAndColors, picker, prompt);
  EXPECT_EQ(m_frame.CountCalls("OpenSettings 9"), 1);
}

// Three operation accounts: two files named by the account and the time with
// every column but 持盈 and 浮盈 (hidden ones too), no file for the account
// whose answer was empty, and the pane's mark with the last end.
TEST_F(ExportTest, ExportAllWritesOneFilePerAccountThatHasDetails) {
  AddAccount("8001");
  AddAccount("8002");
  AddAccount("8003");
  MakeView();
  m_view->GetColumn(LastSettlement)->SetVisible(false);
  m_prices.prices["rb2405"] = 3521;
  const std::vector<int> ids = ExportAll(m_folder);
  ASSERT_EQ(ids.size(), 3u);

  InvestorPositionDetailField first = Detail("8001", "T,1");
  InvestorPositionDetailField second = Detail("8001", "T2", '1', 4, 3510.5);
  CopyText(second.OpenDate, "20240304");
  second.HedgeFlag = '9';
  InvestorPositionDetailField unknown = Detail("8001", "T3");
  CopyText(unknown.InstrumentID, "zz9999");
  Answer(first, ids[0]);
  Answer(second, ids[0]);
  Answer(unknown, ids[0]);
  InvestorPositionDetailField zeroed;
  std::memset(&zeroed, 0, sizeof zeroed);
  Answer(zeroed, ids[1]);
  Answer(Detail("8003", "U1"), ids[2]);
  // Nothing of the export reaches the grid.
  EXPECT_TRUE(FirstCells().empty());

  Finish(ids[0]);
  Finish(ids[1]);
  EXPECT_FALSE(MarkSet());
  Finish(ids[2]);
  EXPECT_TRUE(MarkSet());
  EXPECT_TRUE(FirstCells().empty());

  EXPECT_EQ(Files(), (std::vector<std::string>{"8001 持仓明细 2024-3-5 9-7-3.csv", "8003 持仓明细 2024-3-5 9-7-3.csv"}));
  EXPECT_EQ(ReadFile(m_folder + "/8001 持仓明细 2024-3-5 9-7-3.csv"),
            std::string(kFileHeader) +
                "T1,rb2405,买,1,3500.000000,1234.500000,今仓,投机,上海期货交易所,3490.000000,3521.000000,rb2405,,\r\n"
                "T2,rb2405,卖,4,3510.500000,1234.500000,昨仓,套保,上海期货交易所,3490.000000,3521.000000,rb2405,,\r\n"
                "T3,zz9999,买,1,3500.000000,1234.500000,今仓,投机,上海期货交易所,3490.000000,0.000000,,,\r\n");
  EXPECT_EQ(Progress(), (std::vector<std::string>{"已导完 8001 持仓明细", "已导完 8002 持仓明细", "已导完 8003 持仓明细"}));
  const std::string log = LogText();
  EXPECT_NE(log.find("<warn> [8002] no order"), std::string::npos);
  EXPECT_NE(log.find("[UI] ALLEXP begin PosDet"), std::string::npos);
  EXPECT_EQ(LogCount("[UI] ALLEXP end   PosDet"), 1);
  EXPECT_EQ(m_frame.CountCalls("SetExported " + std::to_string(ExportAllTracker::PosDetail)), 1);
}

TEST_F(ExportTest, WithoutOperationAccountsThePartIsDoneAtOnce) {
  MakeView();
  m_frame.GetExportTracker().Start(m_folder);
  m_view->ExportAll(m_folder);
  EXPECT_TRUE(MarkSet());
  EXPECT_EQ(QueuedRequests(), 0u);
  EXPECT_NE(LogText().find("[UI] ALLEXP begin PosDet"), std::string::npos);
  EXPECT_EQ(LogCount("[UI] ALLEXP end   PosDet"), 1);
}

TEST_F(ExportTest, AFileThatCannotBeWrittenIsListedAndTheExportEnds) {
  AddAccount("8001");
  MakeView();
  const std::string missing = At("no/such/folder");
  const std::vector<int> ids = ExportAll(missing);
  ASSERT_EQ(ids.size(), 1u);
  Answer(Detail("8001", "T1"), ids[0]);
  Finish(ids[0]);
  const std::string path = missing + "/8001 持仓明细 2024-3-5 9-7-3.csv";
  EXPECT_EQ(m_frame.GetExportTracker().GetFailedFiles(), std::vector<std::string>{path});
  EXPECT_EQ(Progress(), (std::vector<std::string>{"未能写入 " + path, "已导完 8001 持仓明细"}));
  EXPECT_TRUE(MarkSet());
}

// A second export forgets the first one's requests: their answers are the
// grid's again (and dropped there as another account's).
TEST_F(ExportTest, ASecondExportForgetsTheRequestsOfTheFirst) {
  AddAccount("8001");
  MakeView();
  m_frame.GetExportTracker().Start(m_folder);
  m_view->ExportAll(m_folder);
  const std::vector<int> ids = ExportAll(m_folder);
  ASSERT_EQ(ids.size(), 2u);
  Answer(Detail("8001", "T1"), ids[0]);
  Finish(ids[0]);
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(FirstCells(), std::vector<std::string>{"查询结束"});
  Answer(Detail("8001", "T2"), ids[1]);
  Finish(ids[1]);
  EXPECT_EQ(Files(), std::vector<std::string>{"8001 持仓明细 2024-3-5 9-7-3.csv"});
  EXPECT_TRUE(MarkSet());
}

// At close: every column in its shown order with width and visibility, then
// the style row with the pane's fixed flash settings.
TEST_F(ExportTest, SaveLayoutStoresTheColumnsAndTheStyle) {
  MakeView();
  CKelvoReportColumns* columns = m_view->GetGrid()->GetColumns();
  columns->ChangeColumnOrder(0, m_view->GetColumn(Volume));
  m_view->GetColumn(TradeId)->SetWidth(120);
  m_view->GetColumn(Exchange)->SetVisible(false);
  ListStyle style = m_view->GetLayout().GetStyle();
  style.font.SetFaceName("宋体");
  style.font.height = -16;
  style.foreColor = 0x102030;
  style.rowHeight = 24;
  m_view->ApplyStyle(style);
  LayoutWriter writer(m_db.get(), m_log.get());
  writer.Begin();
  EXPECT_TRUE(m_view->SaveLayout(writer));
  EXPECT_TRUE(writer.Commit());

  const std::vector<Stored> stored = StoredColumns(CPosDetailView::kListId);
  ASSERT_EQ(stored.size(), 15u);
  EXPECT_EQ(stored[0], (Stored{"手数", 0, 86, 1}));
  EXPECT_EQ(stored[1], (Stored{"成交编号", 1, 120, 1}));
  EXPECT_EQ(stored[4], (Stored{"开仓价", 4, 86, 1}));
  EXPECT_EQ(stored[8], (Stored{"持盈", 8, 86, 0}));
  EXPECT_EQ(stored[9], (Stored{"交易所", 9, 86, 0}));
  EXPECT_EQ(stored[11], (Stored{"浮盈", 11, 86, 0}));
  EXPECT_EQ(stored[14], (Stored{"TAS", 14, 72, 1}));
  EXPECT_EQ(ListValue(CPosDetailView::kListId, "facename"), "宋体");
  EXPECT_EQ(ListValue(CPosDetailView::kListId, "fontsize"), "-16");
  EXPECT_EQ(ListValue(CPosDetailView::kListId, "forecolor"), std::to_string(0x102030));
  EXPECT_EQ(ListValue(CPosDetailView::kListId, "RowHeight"), "24");
  EXPECT_EQ(ListValue(CPosDetailView::kListId, "flickcolor"), "0");
  EXPECT_EQ(ListValue(CPosDetailView::kListId, "isflick"), "1");
}

// A layout query that fails: the columns' stops the grid's building (no
// columns, no style read); the style's leaves the grid its defaults.
struct FailedRead {
  const char* name;
  std::vector<const char*> drops;
  const char* logged;
  const char* notLogged;
  int columns;
};

void PrintTo(const FailedRead& failed, std::ostream* out) { *out << failed.name; }

class FailedReadTest : public ExportTest, public ::testing::WithParamInterface<FailedRead> {};

TEST_P(FailedReadTest, ALayoutThatCannotBeRead) {
  const FailedRead& failed = GetParam();
  for (const char* drop : failed.drops) ASSERT_EQ(m_db->Execute(drop), 0);
  MakeView();
  EXPECT_EQ(m_view->GetGrid()->GetColumns()->GetCount(), failed.columns);
  EXPECT_EQ(LogCount(failed.logged), 1);
  if (failed.notLogged != nullptr) {
    EXPECT_EQ(LogCount(failed.notLogged), 0);
  }
  // The details still come and go.
  Select("8001");
  m_view->OnClickRefresh();
  Answer(Detail("8001", "T1"));
  Finish();
  EXPECT_EQ(m_view->GetTable()->GetRowCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    PosDetail, FailedReadTest,
    ::testing::Values(FailedRead{"columns", {"drop table listscolumns", "drop table lists"},
                                 "<Error> Read PosDetail report columns Fail", "<Error> Read PosDetail report style Fail", 0},
                      FailedRead{"style", {"drop table lists"}, "<Error> Read PosDetail report style Fail", nullptr, 15}),
    [](const ::testing::TestParamInfo<FailedRead>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace posdetailtest
