// The pane's share of the export of all panes: which queries it sends, when
// its part is done, the files' names and bytes; no file for an account
// without orders, at once done without accounts, a file that cannot be
// written listed and the export still ended. And 导出记录 of the grid on show.
#include <filesystem>
#include <map>
#include <regex>

#include "AccountOrderViewTestSupport.h"
#include "ExportAllTracker.h"
#include "KelvoFilePicker.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "ReportPaneExport.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"

namespace ordertest {
namespace {

// The call the frame records when the pane reports its part as done. Tests count it, so a missing
// and a repeated report both fail.
const std::string kDone = "SetExported " + std::to_string(ExportAllTracker::AccountOrder);

// Fixture with its own account managers, empty until a test adds accounts, and an empty folder.
// Accounts are added first; MakeView, Export and the answers follow.
class AccountOrderExportTest : public AccountOrderViewTest {
 protected:
  void SetUp() override {
    AccountOrderViewTest::SetUp();
    m_virtual = std::make_unique<VirtualAccountManager>(m_log.get(), m_db.get());
    m_real = std::make_unique<RealAccountManager>(m_instruments.get(), m_db.get());
    m_operationAccounts = m_virtual.get();
    m_fundAccounts = m_real.get();
    m_folder = At("export");
    std::filesystem::create_directory(m_folder);
  }
  void TearDown() override {
    // Undone in reverse: the view goes before the managers it was given, and those before the base
    // fixture's log, database and instruments, whose raw pointers they took.
    m_view.reset();
    m_virtual.reset();
    m_real.reset();
    AccountOrderViewTest::TearDown();
  }
  void AddOperation(const char* id) {
    auto* account = new VirtualAccount(nullptr, m_log.get());
    account->accountId = id;
    m_virtual->AddVirtualAccount(account);
  }
  void AddFund(const char* id, const char* broker) {
    auto* account = new RealAccount(m_instruments.get());
    account->accountId = id;
    account->brokerId = broker;
    m_real->AddRealAccount(account);
  }
  void Export(const std::string& folder) {
    // The tracker starts before the pane, because the pane reports its progress lines, failed
    // files and end to it.
    m_frame.GetExportTracker().Start(folder);
    m_view->ExportAll(folder);
  }
  // File name (UTF-8 on the disk) -> bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
      files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
  }
  // The file whose name starts with prefix (UTF-8), its time part checked.
  std::string FileOf(const std::string& prefix) const {
    // Returns the first file whose name starts with prefix. In the date and time after it, a month
    // of 6 passes as well as 06. A wrong time part fails the test, but the bytes still come back,
    // since EXPECT does not stop it.
    for (const auto& [name, bytes] : Files()) {
      if (name.compare(0, prefix.size(), prefix) != 0) continue;
      EXPECT_TRUE(std::regex_match(name.substr(prefix.size()),
                                   std::regex(R"( \d{4}-\d{1,2}-\d{1,2} \d{1,2}-\d{1,2}-\d{1,2}\.csv)")))
          << name;
      return bytes;
    }
    return "<none>";
  }
  // In C++20 a u8 literal is made of char8_t, which std::string does not take; the cast views the
  // same bytes as char.
  static std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

  std::unique_ptr<VirtualAccountManager> m_virtual;
  std::unique_ptr<RealAccountManager> m_real;
  std::string m_folder;
};

TEST_F(AccountOrderExportTest, TwoOperationAccountsAndAFundAccountAskFiveQueriesAndEndAfterTheFifthAnswer) {
  // Added as v2, v1 but expected below as v1, v2: the queries go out by account id, not in the
  // order of adding.
  AddOperation("v2");
  AddOperation("v1");
  AddFund("f1", "0001");
  MakeView();
  Export(m_folder);
  EXPECT_EQ(LogCount("[UI] ALLEXP begin AccOrd"), 1);
  const std::vector<ClientCall> sent = SentQueries();
  ASSERT_EQ(sent.size(), 5u);
  // The exercise queries of both operation accounts come first, then their order queries, then the
  // fund account's. A fund account gets no exercise query, hence 2 + 2 + 1 = 5.
  const struct {
    const char* name;
    std::string record;
  } expected[] = {
      {"ReqQryExecOrder", Bytes(ExecQuery("v1"))}, {"ReqQryExecOrder", Bytes(ExecQuery("v2"))},
      {"ReqQryOrder", Bytes(OrderQuery("v1"))},    {"ReqQryOrder", Bytes(OrderQuery("v2"))},
      {"ReqQryOrder", Bytes(OrderQuery("f1", "0001"))},
  };
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(sent[i].name, expected[i].name) << i;
    EXPECT_EQ(sent[i].record, expected[i].record) << i;
  }
  // The answers in the order they come: each end writes its file and a line.
  AnswerExec({Exec("e1", "v1")}, sent[0].requestId);
  // An empty answer also ends its query: v2 gets its progress line, but no file.
  AnswerExec({}, sent[1].requestId);
  AnswerOrders({Order("1", '0', "v1"), Order("2", '3', "v1")}, sent[2].requestId);
  AnswerOrders({}, sent[3].requestId);
  EXPECT_EQ(m_frame.CountCalls(kDone), 0);
  AnswerOrders({Order("3", '5', "f1")}, sent[4].requestId);
  EXPECT_EQ(m_frame.CountCalls(kDone), 1);
  EXPECT_EQ(LogCount("[UI] ALLEXP end   AccOrd"), 1);
  EXPECT_EQ(m_frame.GetExportTracker().GetProgressLines(),
            (std::vector<std::string>{"已导完 v1 行权单", "已导完 v2 行权单", "已导完 v1 的报单明细",
                                      "已导完 v2 的报单明细", "已导完 f1 的报单明细"}));
  // Once for v2's exercise query and once for its order query.
  EXPECT_EQ(LogCount("<warn> [v2] no order"), 2);
  // An exercise file for v1 only, order files for v1 and f1; nothing in the grid.
  const std::map<std::string, std::string> files = Files();
  EXPECT_EQ(files.size(), 3u);
  EXPECT_NE(FileOf(U8(u8"v1 行权单")), "<none>");
  EXPECT_NE(FileOf(U8(u8"v1 所有委托")), "<none>");
  EXPECT_NE(FileOf(U8(u8"f1 所有委托")), "<none>");
  // The export's answers go into files only: neither the grid nor the queue of orders behind it
  // may take them.
  EXPECT_EQ(m_view->GetOrdersTable()->GetRowCount(), 0);
  EXPECT_EQ(m_view->GetOrderCount(), 0u);
}

// The order file has the orders grid's shown columns but the two of the
// fills, each value without commas, and "," before every line end.
TEST_F(AccountOrderExportTest, TheFilesHoldTheShownColumnsValuesInArrivalOrder) {
  // Also shows the columns hidden as shipped. List 11 has 17 columns, the insert below adds an
  // 18th, and the two of the fills are left out: 16 in the expected header.
  ASSERT_EQ(m_db->Execute("update listscolumns set isvisible=1 where listid=11"), 0);
  // A column the pane has no value for: it reads 未知列 for each order whose instrument is known.
  ASSERT_EQ(m_db->Execute("insert into listscolumns(listid,ExtenName,columnindex,width,isvisible) "
                          "values(11,'备注',17,60,1)"),
            0);
  InstrumentInfo* named = MakeFutures("ag2406", "ag", "SHFE", 1, 15);
  // The comma would split the name into two values, so the file must read 白银主力. The 15 above is
  // the multiplier in the amounts: 3500 × 3 lots × 15 = 157500.00.
  CopyText(named->InstrumentName, "白银,主力");
  m_instruments->AddInstrument(named);
  AddOperation("v1");
  MakeView();
  Export(m_folder);
  const std::vector<ClientCall> sent = SentQueries();
  ASSERT_EQ(sent.size(), 2u);
  // Two offset flags give a pair, such as 10 for 平开, and one flag a single word, such as 2 for 强平.
  // An offset of 5, a hedge of 9 and a direction of 7 read 未知. The last leg repeats 01 with the
  // swap flag set and still reads 开平.
  const struct {
    const char* offsets;
    int swap;
    char hedge;
    char direction;
  } legs[] = {
      {"00", 0, '1', '0'}, {"01", 0, '2', '1'}, {"10", 0, '3', '7'}, {"11", 0, '9', '0'},
      {"1", 0, '1', '0'},  {"2", 0, '1', '0'},  {"5", 0, '1', '0'},  {"01", 1, '1', '0'},
  };
  std::vector<OrderField> orders;
  for (const auto& leg : legs) {
    OrderField order = Order(std::to_string(orders.size() + 1).c_str(), '1', "v1", "21:00:00", "ag2406");
    std::strcpy(order.CombOffsetFlag, leg.offsets);
    order.IsSwapOrder = leg.swap;
    order.CombHedgeFlag[0] = leg.hedge;
    order.Direction = leg.direction;
    orders.push_back(order);
  }
  // Only the price column is rounded, to 5123.46. The amount uses the full price: 5123.456 × 3 ×
  // 15 = 230555.52, where the rounded one would give 230555.70.
  orders[0].LimitPrice = 5123.456;
  std::strcpy(orders[0].UpdateTime, "21:00:05");
  // No instrument zz9999 was added here. The order keeps its line, but with 16 empty values, each
  // followed by its comma.
  orders.push_back(Order("9", '0', "v1", "09:00:00", "zz9999"));
  ExecOrderField exec = Exec("e1", "v1");
  exec.ExecResult = 'q';
  AnswerExec({exec}, sent[0].requestId);
  AnswerOrders(orders, sent[1].requestId);

  const std::string expected =
      "合约,买卖,投保,价格,开平,成交量,报单编号,报单状态,未成交量,总报单量,报单时间,最后更新时间,交易所,合约名,委托金额,备注,\r\n"
      "ag2406,买,投机,5123.46,开开,1,1,部分成交还在队列中,2,3,21:00:00,21:00:05,上海期货交易所,白银主力,230555.52,未知列,\r\n"
      "ag2406,卖,套利,3500.00,开平,1,2,部分成交还在队列中,2,3,21:00:00,21:00:00,上海期货交易所,白银主力,157500.00,未知列,\r\n"
      "ag2406,未知,套保,3500.00,平开,1,3,部分成交还在队列中,2,3,21:00:00,21:00:00,上海期货交易所,白银主力,157500.00,未知列,\r\n"
      "ag2406,买,未知,3500.00,平平,1,4,部分成交还在队列中,2,3,21:00:00,21:00:00,上海期货交易所,白银主力,157500.00,未知列,\r\n"
      "ag2406,买,投机,3500.00,平仓,1,5,部分成交还在队列中,2,3,21:00:00,21:00:00,上海期货交易所,白银主力,157500.00,未知列,\r\n"
      "ag2406,买,投机,3500.00,强平,1,6,部分成交还在队列中,2,3,21:00:00,21:00:00,上海期货交易所,白银主力,157500.00,未知列,\r\n"
      "ag2406,买,投机,3500.00,未知,1,7,部分成交还在队列中,2,3,21:00:00,21:00:00,上海期货交易所,白银主力,157500.00,未知列,\r\n"
      "ag2406,买,投机,3500.00,开平,1,8,部分成交还在队列中,2,3,21:00:00,21:00:00,上海期货交易所,白银主力,157500.00,未知列,\r\n"
      + std::string(16, ',') + "\r\n";
  EXPECT_EQ(FileOf(U8(u8"v1 所有委托")), expected);
  EXPECT_EQ(FileOf(U8(u8"v1 行权单")),
            "报单编号,合约,开平,投保,方向,数量,执行类型,插入时间,撤销时间,执行结果,状态信息,\r\n"
            "e1,rb2405C3600,平仓,投机,买,2,执行,10:00:00,,未知,,\r\n");
}

TEST_F(AccountOrderExportTest, WithoutAccountsThePartIsDoneAtOnce) {
  MakeView();
  // No query is sent, so no answer will come to end the part: the pane has to report it within
  // this call.
  Export(m_folder);
  EXPECT_EQ(m_frame.CountCalls(kDone), 1);
  EXPECT_EQ(LogCount("[UI] ALLEXP begin AccOrd"), 1);
  EXPECT_EQ(LogCount("[UI] ALLEXP end   AccOrd"), 1);
  EXPECT_EQ(m_api->GetQueuedRequestCount(), 0u);
  EXPECT_TRUE(Files().empty());
}

TEST_F(AccountOrderExportTest, AFileThatCannotBeWrittenIsListedAndThePartStillEnds) {
  AddFund("f1", "0001");
  MakeView();
  const std::string missing = At("no/such/folder");
  Export(missing);
  const std::vector<ClientCall> sent = SentQueries();
  ASSERT_EQ(sent.size(), 1u);
  AnswerOrders({Order("1", '3', "f1")}, sent[0].requestId);
  const ExportAllTracker& tracker = m_frame.GetExportTracker();
  ASSERT_EQ(tracker.GetFailedFiles().size(), 1u);
  EXPECT_EQ(tracker.GetFailedFiles()[0].compare(0, missing.size() + 1, missing + "/"), 0);
  // The failure is listed first, and the account still counts as finished; otherwise the export
  // would wait for ever.
  EXPECT_EQ(tracker.GetProgressLines(),
            (std::vector<std::string>{"未能写入 " + tracker.GetFailedFiles()[0], "已导完 f1 的报单明细"}));
  EXPECT_EQ(m_frame.CountCalls(kDone), 1);
  EXPECT_TRUE(m_prompt.GetAsked().empty());
}

// Once the export has ended, a late answer of its request is an ordinary,
// stale one.
TEST_F(AccountOrderExportTest, AnAnswerAfterTheExportEndedIsDroppedAsAnOlderQuerys) {
  AddOperation("v1");
  MakeView();
  Export(m_folder);
  const std::vector<ClientCall> sent = SentQueries();
  ASSERT_EQ(sent.size(), 2u);
  // Ends the export while both requests are still open, so the answer below meets no running
  // export: it is dropped with a warning and writes no file.
  m_frame.GetExportTracker().SetExportingAll(false);
  AnswerOrders({Order("1", '3', "v1")}, sent[1].requestId);
  EXPECT_EQ(LogCount("<Warn> CAccountOrderView:Requestid no Different"), 1);
  EXPECT_TRUE(Files().empty());
}

TEST_F(AccountOrderExportTest, ExportRecordsWritesTheGridOnShow) {
  // Leaves two columns on show, so the whole file can be compared; hidden columns are not written.
  ASSERT_EQ(m_db->Execute("update listscolumns set isvisible=0 where listid=11 and ExtenName<>'报单编号' and "
                          "ExtenName<>'报单状态'"),
            0);
  MakeView();
  Select("8001");
  m_view->OnRefresh();
  AnswerOrders({Order("1,5", '3'), Order("2", '0', "8001", "08:00:00")});
  // One path for each of the three commands below, taken in turn. The second has no extension and
  // is read back as exec.csv.
  ScriptedFilePicker picker;
  picker.AddPath(At("orders.csv"));
  picker.AddPath(At("exec"));
  picker.AddPath("");
  m_view->OnCommand(CAccountOrderView::CmdExportRecords, picker, m_prompt);
  // Unlike in the export of all panes, no comma ends a line: two values, one comma. The last line
  // holds two empty values.
  EXPECT_EQ(ReadFile(At("orders.csv")),
            "报单编号,报单状态\r\n"
            "15,未成交还在队列中\r\n"
            "2,全部成交\r\n"
            ",\r\n");
  // From here the exercise grid is on show, and the same command writes that grid instead.
  m_view->OnExecCheck();
  m_view->OnRefresh();
  AnswerExec({Exec("e1")});
  m_view->OnCommand(CAccountOrderView::CmdExportRecords, picker, m_prompt);
  const std::string exec = ReadFile(At("exec.csv"));
  EXPECT_EQ(exec.substr(0, exec.find("\r\n")), "报单编号,合约,开平,投保,方向,数量,执行类型,插入时间,撤销时间,执行结果,状态信息");
  // Cancelled: nothing.
  m_view->OnCommand(CAccountOrderView::CmdExportRecords, picker, m_prompt);
  EXPECT_TRUE(m_prompt.GetAsked().empty());
}

}  // namespace
}  // namespace ordertest
