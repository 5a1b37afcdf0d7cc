// The radio buttons and the grid on show, the context menus, the export of
// the grid on show, and the pane's share of the export of all panes: a file
// per operation account that answered trades, written when its query ends.
#include <filesystem>

#include "CTradeDetailViewTestSupport.h"
#include "ExportAllTracker.h"
#include "KVMonitorQueryRecords.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"

namespace tradetest {
namespace {

using View = CTradeDetailView;

// Two trades of two instruments: the day's first, then one of the night before.
const std::vector<ServerTrade> kTwoTrades = {
    {.instrument = "rb2405", .tradeId = "11", .orderSysId = "100", .price = 3512, .volume = 2, .time = "21:05:30"},
    {.instrument = "IF2406", .tradeId = "12", .orderSysId = "101", .direction = '1', .offset = '3', .hedge = '3',
     .price = 3512.4, .volume = 1, .time = "09:30:00"},
};

// The names (GBK) of the files in a folder.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  // The folder name becomes a system path and each entry name is turned back, so the result
  // compares with the tests' literals. A directory iterator gives no fixed order; a test expecting
  // several files would have to sort first.
  for (const auto& entry : std::filesystem::directory_iterator(OsLayer::ToSystemPath(folder.c_str()).c_str())) {
    std::string name;
    OsLayer::FromSystemName(entry.path().filename().c_str(), name);
    names.push_back(name);
  }
  return names;
}

class TradeDetailGridsTest : public TradeDetailViewTest {};

// The pane starts on the detail grid, so that button comes last: all four clicks then change the
// grid on show and the handler counts 4. No account is chosen until after the clicks, so switching
// grids needs none.
TEST_F(TradeDetailGridsTest, EachRadioButtonShowsItsGridAlone) {
  MakeView();
  EXPECT_EQ(m_view->GetShownGridId(), View::kDetailGridId);
  EXPECT_TRUE(m_view->IsButtonChecked(View::kDetailButtonId));
  EXPECT_FALSE(m_view->IsRefreshEnabled());
  int changes = 0;
  m_view->SetControlsHandler([&changes] { ++changes; });
  const struct {
    int button;
    int grid;
    const char* logLine;
  } cases[] = {
      {View::kTotalsButtonId, View::kTotalsGridId, "[UI] [tradeDetail Vew Click Amount]"},
      {View::kOrderButtonId, View::kOrderGridId, "<App>[TrdVew] OnClickAmountSys"},
      {View::kPriceButtonId, View::kPriceGridId, nullptr},
      {View::kDetailButtonId, View::kDetailGridId, "[UI] [TradeDetail Vew Click Detail]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // The log grows over the cases. Cutting it at its length before the click leaves this click's
    // lines alone, so a line of an earlier case can neither pass nor fail this one.
    const std::string before = LogText();
    m_view->OnRadioButton(c.button);
    EXPECT_EQ(m_view->GetShownGridId(), c.grid);
    // Walks the ids one by one from the detail to the price button, so it depends on the button
    // ids being consecutive.
    for (int button = View::kDetailButtonId; button <= View::kPriceButtonId; ++button)
      EXPECT_EQ(m_view->IsButtonChecked(button), button == c.button) << button;
    const std::string added = LogText().substr(before.size());
    if (c.logLine != nullptr)
      EXPECT_NE(added.find(c.logLine), std::string::npos) << added;
    else
      EXPECT_EQ(added.find("Click"), std::string::npos) << added;
  }
  EXPECT_EQ(changes, 4);
  Select("8001");
  EXPECT_TRUE(m_view->IsRefreshEnabled());
}

TEST_F(TradeDetailGridsTest, EveryGridsMenuHasTheReportItems) {
  MakeView();
  const struct {
    int grid;
    const char* logLine;
  } grids[] = {
      {View::kDetailGridId, "[UI] [TrdVew R Clk]"},
      {View::kTotalsGridId, "[UI] [TrdAmoVew R Clk]"},
      {View::kOrderGridId, "[UI] [TrdVewSys R Clk]"},
      {View::kPriceGridId, "[UI] [TrdVewPri R Clk]"},
  };
  for (const auto& grid : grids) {
    const PaneMenuItems items = m_view->ContextMenu({grid.grid, PaneMenuTarget::DataRow});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].command, View::CmdTextAndColors);
    EXPECT_EQ(items[0].bitmap, 186);
    EXPECT_EQ(items[1].command, View::CmdAutoFit);
    EXPECT_EQ(items[1].bitmap, 185);
    EXPECT_EQ(items[2].command, View::CmdExportRecords);
    EXPECT_EQ(items[2].bitmap, 187);
    EXPECT_EQ(LogCount(grid.logLine), 1) << grid.logLine;
  }
  ScriptedFilePicker picker;
  ScriptedPrompt prompt;
  m_view->OnCommand(View::CmdTextAndColors, picker, prompt);
  EXPECT_EQ(m_frame.CountCalls("OpenSettings 12"), 1);
}

TEST_F(TradeDetailGridsTest, TheExportOfOneGridWritesTheGridOnShow) {
  // The pane reads its columns when it is made, so 成交金额 has to be made visible before MakeView to
  // be the detail export's eleventh column.
  ASSERT_EQ(m_db->Execute("update listscolumns set isvisible=1 where listid=15 and ExtenName='成交金额'"), 0);
  MakeView();
  Select("8001");
  // In the detail grid IF2406 at 09:30:00 (time key 93000) stands above rb2405 at 21:05:30 (210530
  // - 240000 = -29470), and the end row is exported too. Amounts are price × lots × multiple: 3512
  // × 2 × 10 = 70240.00 and 3512.4 × 1 × 300 = 1053720.00, without a thousands separator, which
  // would split the field.
  Query(kTwoTrades);
  const struct {
    int button;
    const char* text;
  } cases[] = {
      {View::kDetailButtonId,
       "合约,买卖,开平,成交价格,成交数量,投保,成交编号,委托编号,成交时间,合约名,成交金额\r\n"
       "IF2406,卖,平今,3512.4,1,套保,12,101,09:30:00,IF2406,1053720.00\r\n"
       "rb2405,买,开仓,3512,2,投机,11,100,21:05:30,螺纹钢2405,70240.00\r\n"
       "查询结束,,,,,,,,,,\r\n"},
      {View::kTotalsButtonId,
       "合约,买卖,开平,均价,总量,投保\r\n"
       "IF2406,卖,平今,3512.4000,1,套保\r\n"
       "rb2405,买,开仓,3512.0000,2,投机\r\n"},
      {View::kOrderButtonId,
       "合约,买卖,开平,均价,总量,投保,报单编号\r\n"
       "rb2405,买,开仓,3512.0000,2,投机,100\r\n"
       "IF2406,卖,平今,3512.4000,1,套保,101\r\n"},
      {View::kPriceButtonId,
       "合约,买卖,均价,总量\r\n"
       "IF2406,卖,3512.4000,1\r\n"
       "rb2405,买,3512.0000,2\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    m_view->OnRadioButton(c.button);
    // A file name per button, so that an export that wrote nothing is not hidden by the file of
    // the case before.
    const std::string path = At("grid" + std::to_string(c.button) + ".csv");
    ScriptedFilePicker picker;
    picker.AddPath(path);
    ScriptedPrompt prompt;
    m_view->OnCommand(View::CmdExportRecords, picker, prompt);
    EXPECT_EQ(ReadFile(path), c.text);
  }
}

// The export of all panes against the recording session; its files are
// named at 2024-03-05 09:07:02.
class TradeDetailExportAllTest : public TradeRoadTest {
 protected:
  // The folder is made before the view that gets the fixed clock. A std::tm counts years from 1900
  // and months from 0, so tm_mon 2 is March. File names take the numbers without leading zeros:
  // 2024-3-5 9-7-2.
  void SetUp() override {
    TradeRoadTest::SetUp();
    m_folder = At("exports");
    std::filesystem::create_directory(m_folder);
    MakeRoadView([](TradeDetailViewContext& context) {
      context.clock = [] {
        std::tm local{};
        local.tm_year = 2024 - 1900;
        local.tm_mon = 2;
        local.tm_mday = 5;
        local.tm_hour = 9;
        local.tm_min = 7;
        local.tm_sec = 2;
        return local;
      };
    });
  }
  ExportAllTracker& Tracker() { return m_frame.GetExportTracker(); }

  std::string m_folder;
};

TEST_F(TradeDetailExportAllTest, AFilePerOperationAccountWithTradesWhenItsQueryEnds) {
  // The comma goes into the name before the trades arrive; the file must have 沪深300, as a comma
  // inside a value would shift the columns after it.
  CopyText(m_instruments->FindInstrument("IF2406")->InstrumentName, "沪深,300");
  AddOperationAccount("v1");
  AddOperationAccount("v2");
  Select("8001", "0001");
  // The tracker must know the folder before the export begins: the file is expected there, not at
  // the text passed to ExportAll.
  Tracker().Start(m_folder);
  m_view->ExportAll("ignored");
  // One query per operation account, in account order; the fund account is not exported.
  const std::vector<sessiontest::ClientCall> queries = TradeQueries(2);
  ASSERT_EQ(queries.size(), 2u);
  QryTradeField expected;
  // The records are compared byte by byte, so padding and unset fields must be zero. BrokerID
  // stays empty, as an operation account has none.
  std::memset(&expected, 0, sizeof expected);
  std::strcpy(expected.InvestorID, "v1");
  EXPECT_EQ(queries[0].record, std::string(reinterpret_cast<const char*>(&expected), sizeof expected));
  EXPECT_STREQ(reinterpret_cast<const QryTradeField*>(queries[1].record.data())->InvestorID, "v2");
  EXPECT_TRUE(m_view->IsExportRequest(queries[0].requestId));

  // 刷新 meanwhile is shown in the pane and written to no file.
  m_view->OnRefresh();
  // The last of three queries, after the export's two, is the one of 刷新. It is answered while both
  // export queries are open, to show that answers are told apart by request id.
  const int refreshId = TradeQueries(3).back().requestId;
  Answer(refreshId, {{.account = "8001", .orderSysId = "900"}});
  std::vector<ServerTrade> v1Trades = kTwoTrades;
  for (ServerTrade& trade : v1Trades) trade.account = "v1";
  // Each edit tries one rule of the file: spaces round the trade id are trimmed, offset 6 is
  // written 强平, and the unknown instrument gives a line of ten empty values.
  v1Trades[0].tradeId = " 11 ";
  v1Trades[1].offset = '6';
  v1Trades.push_back({.account = "v1", .instrument = "zz9999"});
  Answer(queries[0].requestId, v1Trades);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(DetailColumnTexts(View::OrderSysId), (std::vector<std::string>{"900", ""}));
  EXPECT_EQ(m_frame.CountCalls("SetExported 11"), 0);

  // An account without trades gets no file, but it is logged, reported as finished and completes
  // the export, which sets the mark once.
  Answer(queries[1].requestId, {});
  ASSERT_TRUE(Settle());
  ASSERT_EQ(FilesIn(m_folder), (std::vector<std::string>{"v1 成交明细 2024-3-5 9-7-2.csv"}));
  // Trades in arrival order, values without commas, an unknown instrument's
  // values empty; every line ends with a comma.
  EXPECT_EQ(ReadFile(m_folder + "/v1 成交明细 2024-3-5 9-7-2.csv"),
            "合约,买卖,开平,成交价格,成交数量,投保,成交编号,委托编号,成交时间,合约名,\r\n"
            "rb2405,买,开仓,3512.00,2,投机,11,100,21:05:30,螺纹钢2405,\r\n"
            "IF2406,卖,强平,3512.40,1,套保,12,101,09:30:00,沪深300,\r\n"
            ",,,,,,,,,,\r\n");
  EXPECT_EQ(LogCount("<Error> [v2] no order"), 1);
  EXPECT_EQ(Tracker().GetProgressLines(), (std::vector<std::string>{"已导完 v1 的成交明细", "已导完 v2 的成交明细"}));
  EXPECT_EQ(m_frame.CountCalls("SetExported 11"), 1);
  EXPECT_EQ(LogCount("[UI] ALLEXP begin TrdDet"), 1);
  EXPECT_EQ(LogCount("[UI] ALLEXP end   TrdDet"), 1);
  EXPECT_EQ(m_view->GetExportRequestCount(), 0u);
  // Each account's trades go once its file is written.
  EXPECT_EQ(m_view->GetExportTradeCount(), 0u);
  // Only the shown query refreshed the orders' average prices.
  EXPECT_EQ(m_averagePrices.calls, (std::vector<std::string>{"8001|0001"}));
}

// Without accounts there is no query whose end could finish the export, so ExportAll itself has to
// log the end and set the mark; nothing is answered before the checks.
TEST_F(TradeDetailExportAllTest, WithoutOperationAccountsTheMarkIsSetAtOnce) {
  Tracker().Start(m_folder);
  m_view->ExportAll(m_folder);
  EXPECT_EQ(m_view->GetExportRequestCount(), 0u);
  EXPECT_EQ(m_frame.CountCalls("SetExported 11"), 1);
  EXPECT_EQ(LogCount("[UI] ALLEXP begin TrdDet"), 1);
  EXPECT_EQ(LogCount("[UI] ALLEXP end   TrdDet"), 1);
  EXPECT_TRUE(FilesIn(m_folder).empty());
}

TEST_F(TradeDetailExportAllTest, AFileThatCannotBeWrittenIsListedAndTheMarkStillFollows) {
  AddOperationAccount("v1");
  // This folder is never created, so opening a file in it fails.
  const std::string missing = At("missing/folder");
  Tracker().Start(missing);
  m_view->ExportAll(missing);
  // One trade is needed: an empty answer would lead to no file and so to no failure.
  Answer(TradeQueries(1).back().requestId, {{.account = "v1"}});
  ASSERT_TRUE(Settle());
  const std::string path = missing + "/v1 成交明细 2024-3-5 9-7-2.csv";
  EXPECT_EQ(Tracker().GetFailedFiles(), (std::vector<std::string>{path}));
  // The failure is reported before the account is reported as finished.
  EXPECT_EQ(Tracker().GetProgressLines(), (std::vector<std::string>{"未能写入 " + path, "已导完 v1 的成交明细"}));
  EXPECT_EQ(m_frame.CountCalls("SetExported 11"), 1);
}

}  // namespace
}  // namespace tradetest
