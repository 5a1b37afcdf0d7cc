// 批量第三方报单: files of the three kinds read, checked line by line, the
// rejected lines listed in dialog 237 and the others sent as order inserts
// that the scripted risk server receives byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BatchOrderTestSupport.h"
#include "PostWndMessage.h"

using namespace batchordertest;

namespace {

const char* const kHeader = "合约,买卖,开平,数量,价格,投保,手续费占用,手续费,权利金,操作账户";

// One import from file to server. A line with a wrong field count stops the whole import with a
// box, so those cases expect no listed errors and no orders. A line with a wrong value is only
// listed, and the other lines can still be sent.
struct ImportCase {
  const char* name;
  const char* file;  // its extension gives its kind
  std::vector<std::string> lines;  // after the header
  // One row per rejected line, its messages run together in column order. An unknown instrument
  // ends the checks of its line: xx9999 with the bad direction 乱 lists only 合约非法, while the halted
  // jd2505 with the same direction also lists 买卖填写错误.
  std::vector<std::string> errors;  // dialog 237's rows as "line:text"
  // After account and instrument come direction, offset, hedge flag, price, volume, fee mode and
  // fee text. The fee mode is 1 for 手续费占用 是 plus 2 for 权利金 是: 是,0,是 gives 3 and 否,,是 gives 2. 平仓
  // becomes '4' for rb and sc but '1' for m; 平今 becomes '3' or '1' likewise. A fee of -1 expects
  // the same record as an empty one.
  std::vector<Order> orders;        // sent, after 继续报单 when there are errors
  std::vector<std::string> boxes;   // every box, in order
};

std::vector<std::string> WithHeader(const std::vector<std::string>& lines) {
  std::vector<std::string> out{kHeader};
  out.insert(out.end(), lines.begin(), lines.end());
  return out;
}

class BatchOrderImportTest : public BatchOrderTest {
 protected:
  // The server's records and the prompt's boxes would otherwise add up from case to case, so both
  // are reset before the import.
  void RunCase(const ImportCase& c) {
    SCOPED_TRACE(c.name);
    m_session.Server().ClearReceived();
    m_prompt = ScriptedPrompt();
    WriteOrders(c.file, WithHeader(c.lines));
    Import(c.file);
    EXPECT_EQ(ListedErrors(), c.errors);
    // Rejected lines hold back the accepted ones until 继续报单. The list has to be shown while
    // nothing has been received, then be hidden and emptied once the lines go.
    if (!c.errors.empty()) {
      EXPECT_TRUE(m_view->GetBatchErrorDlg()->IsShown());
      EXPECT_EQ(ReceivedOrders().size(), 0u) << "nothing before 继续报单";
      Continue();
      EXPECT_FALSE(m_view->GetBatchErrorDlg()->IsShown());
      EXPECT_EQ(m_view->GetBatchErrorDlg()->GetRowCount(), 0);
    }
    ExpectOrders(c.orders, c.name);
    // Compared after the sending, because 报单已提交 comes with it. The whole list is compared, so a
    // box too many fails as well.
    EXPECT_EQ(Boxes(), c.boxes);
    // Sent lines are dropped; a stopped import keeps its lines.
    if (!c.boxes.empty() && c.boxes.back() == "报单已提交") EXPECT_TRUE(m_view->GetBatchOrderLines().empty());
  }
};

// Built once, on the first call. A workbook drops the blank inside rb 2505; a text file keeps it,
// which makes the instrument unknown, but trims blanks around a field, wide ones and tabs
// included. 10.00 is a valid volume, 1.5 and 10abc are not. A price of 0.5 passes for m2505-C-3000
// but not for m2505 or rb2505.
const std::vector<ImportCase>& Cases() {
  static const std::vector<ImportCase> cases = {
      {"offsets by exchange, fee modes and fee texts", "offsets.csv",
       {"rb2505,买,开仓,1,3500,投机,否,,否,v1",
        "rb2505,卖,平仓,2,3500.5,套保,是,3,,v1",
        "rb2505,买,平今,3,3501,投机,否,,是,v2",
        "sc2506,卖,平仓,4,580,投机,是,0,是,v2",
        "sc2506,买,平今,5,581,投机,是,-1,否,v1",
        "m2505,买,平仓,6,3000,投机,是,,否,v1",
        "m2505,卖,平今,7,3001,套保,否,,否,v2",
        "m2505-C-3000,买,开仓,1,0.5,投机,否,,是,v1",
        "m2505-P-3000,卖,开仓,10.00,12.5,投机,是,1.25,是,v2"},
       {},
       {{"v1", "rb2505", '0', '0', '1', 3500, 1, 0},
        {"v1", "rb2505", '1', '4', '3', 3500.5, 2, 1, "3"},
        {"v2", "rb2505", '0', '3', '1', 3501, 3, 2},
        {"v2", "sc2506", '1', '4', '1', 580, 4, 3, "0"},
        {"v1", "sc2506", '0', '3', '1', 581, 5, 1},
        {"v1", "m2505", '0', '1', '1', 3000, 6, 1},
        {"v2", "m2505", '1', '1', '3', 3001, 7, 0},
        {"v1", "m2505-C-3000", '0', '0', '1', 0.5, 1, 2},
        {"v2", "m2505-P-3000", '1', '0', '1', 12.5, 10, 3, "1.25"}},
       {"报单已提交"}},
      {"the same as a workbook", "offsets.xlsx",
       {"rb 2505,买,开仓,1,3500,投机,否,,否,v1", "sc2506,卖,平仓,4,580,投机,是,0,是,v2",
        "m2505,买,平仓,6,3000,投机,是,,否,v1", "m2505-C-3000,买,开仓,1,0.5,投机,否,,是,v1"},
       {},
       {{"v1", "rb2505", '0', '0', '1', 3500, 1, 0},
        {"v2", "sc2506", '1', '4', '1', 580, 4, 3, "0"},
        {"v1", "m2505", '0', '1', '1', 3000, 6, 1},
        {"v1", "m2505-C-3000", '0', '0', '1', 0.5, 1, 2}},
       {"报单已提交"}},
      {"and as an old workbook", "offsets.xls",
       {"rb2505,卖,平今,2,3500.5,套保,是,3,,v1", "m2505,卖,平今,7,3001,套保,否,,否,v2"},
       {},
       {{"v1", "rb2505", '1', '3', '3', 3500.5, 2, 1, "3"}, {"v2", "m2505", '1', '1', '3', 3001, 7, 0}},
       {"报单已提交"}},
      {"an upper-case extension is a text file", "ORDERS.CSV",
       {"m2505,买,开仓,1,3000,投机,否,,否,v1"},
       {},
       {{"v1", "m2505", '0', '0', '1', 3000, 1, 0}},
       {"报单已提交"}},
      {"header only", "empty.csv", {}, {}, {}, {"报单已提交"}},
      {"an empty first data line stops the import", "blank.csv",
       {"", "m2505,买,开仓,1,3000,投机,否,,否,v1"}, {}, {}, {"第1行参数长度不足![]"}},
      {"nine and eleven fields stop it", "nine.csv",
       {"m2505,买,开仓,1,3000,投机,否,,v1"}, {}, {}, {"第1行参数长度不足![m2505,买,开仓,1,3000,投机,否,,v1]"}},
      {"eleven fields", "eleven.csv",
       {"m2505,买,开仓,1,3000,投机,否,,否,v1,x"}, {}, {}, {"第1行参数长度过多![m2505,买,开仓,1,3000,投机,否,,否,v1,x]"}},
      {"instrument checks: unknown, combination, TAS, excluded, halted", "instruments.csv",
       {"xx9999,乱,开仓,1,3000,投机,否,,否,v1",
        "SP_m2505,买,开仓,1,3000,投机,否,,否,v1",
        "rbTAS,买,开仓,1,3000,投机,否,,否,v1",
        "rb_x,买,开仓,1,3000,投机,否,,否,v1",
        "jd2505,乱,开仓,1,3000,投机,否,,否,v1",
        "rb 2505,买,开仓,1,3500,投机,否,,否,v1",
        "m2505,买,开仓,1,3000,投机,否,,否,v2"},
       {"1:合约非法,", "2:组合合约暂不支持补单,", "3:TAS合约暂不支持补单,", "4:合约非法,", "5:合约不可交易,买卖填写错误,",
        "6:合约非法,"},
       {{"v2", "m2505", '0', '0', '1', 3000, 1, 0}},
       {"报单已提交"}},
      {"every other column's check", "columns.csv",
       {"m2505,买,开,1,3000,投保,可,,啊,v9",
        "m2505,买,开仓,0,0.5,投机,否,3,否,v1",
        "m2505-C-3000,买,开仓,1,0.5,投机,否,,,v1",
        "rb2505,买,开仓,1,0.5,投机,否,,,v1"},
       {"1:开平填写错误,投保填写错误,手续费占用填写错误权利金填写错误,操作账户输入有误",
        "2:数量填写错误,价格填写错误,手续费不占用,手续费输入无需填写,", "4:价格填写错误,"},
       {{"v1", "m2505-C-3000", '0', '0', '1', 0.5, 1, 0}},
       {"报单已提交"}},
      {"whole-field numbers", "numbers.csv",
       {"m2505,买,开仓,1.5,3000,投机,否,,否,v1",
        "m2505,买,开仓,10abc,3000,投机,否,,否,v1",
        "m2505,买,开仓,2,abc,投机,否,,否,v1",
        "m2505-C-3000,买,开仓,1,0,投机,否,,否,v1",
        "m2505,买,开仓,1,3000,投机,是,abc,否,v1",
        "m2505,买,开仓,1, 3000 ,投机,是,2.5,否,v1"},
       {"1:数量填写错误,", "2:数量填写错误,", "3:价格填写错误,", "4:价格填写错误,", "5:手续费填写错误,"},
       {{"v1", "m2505", '0', '0', '1', 3000, 1, 1, "2.5"}},
       {"报单已提交"}},
      {"a text file keeps blanks inside a field", "blanks.csv",
       {"rb 2505,买,开仓,1,3500,投机,否,,否,v1", "　m2505　,买, 开仓\t,1,3000,投机,否,,否,v1"},
       {"1:合约非法,"},
       {{"v1", "m2505", '0', '0', '1', 3000, 1, 0}},
       {"报单已提交"}},
  };
  return cases;
}

// One view serves all the cases, so each import also has to replace what the one before left
// behind, such as the lines a stopped import keeps.
TEST_F(BatchOrderImportTest, FilesOfEachKindAreCheckedAndSent) {
  for (const ImportCase& c : Cases()) RunCase(c);
}

// The workbook is built cell by cell because the volume needs a number format. The cell is read as
// it is displayed, so 1000 arrives as 1,000 and its comma splits one field into two.
TEST_F(BatchOrderImportTest, AThousandsSeparatorStopsAWorkbookImport) {
  lxw_workbook* book = workbook_new(At("thousands.xlsx").c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  lxw_format* thousands = workbook_add_format(book);
  // Built-in number format 3 shows whole numbers with a comma between the thousands.
  format_set_num_format_index(thousands, 3);
  // libxlsxwriter expects UTF-8, and the escapes give those bytes whatever the encoding of the
  // source. The box below shows them as 买 and 开仓.
  const char* cells[] = {"m2505", "\xE4\xB9\xB0", "\xE5\xBC\x80\xE4\xBB\x93"};
  for (int c = 0; c < 3; ++c) worksheet_write_string(sheet, 1, c, cells[c], nullptr);
  worksheet_write_number(sheet, 1, 3, 1000, thousands);
  worksheet_write_number(sheet, 1, 4, 3000, nullptr);
  // Row 0 is passed over as the header by its place: this single cell has none of the usual column
  // names, and no message comes of it.
  worksheet_write_string(sheet, 0, 0, "header", nullptr);
  // The file is written only here, and the call also frees the book with its sheet and format, so
  // none of them may be used afterwards.
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
  Import("thousands.xlsx");
  // Ten cells, the blank ones included, make nine commas; the one inside 1,000 is the tenth, so
  // the line has eleven fields.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"第1行参数长度过多![m2505,买,开仓,1,000,3000,,,,,]"});
  ExpectOrders({}, "thousands");
}

TEST_F(BatchOrderImportTest, UnreadableFilesSendNothing) {
  Write("broken.xlsx", "not a workbook");
  Import("broken.xlsx");
  // Looked at before the next imports, while the workbook's box is the only one; its kind and
  // caption matter here, and Boxes() compares texts alone.
  ASSERT_EQ(m_prompt.GetAsked().size(), 1u);
  EXPECT_EQ(m_prompt.GetAsked()[0].kind, ScriptedPrompt::kError);
  EXPECT_EQ(m_prompt.GetAsked()[0].text, "创建Excel服务失败！");
  EXPECT_EQ(m_prompt.GetAsked()[0].caption, "错误提示！");
  // The content is a valid order, so only the .txt extension can cause the refusal. It gets the
  // same box as the missing file.
  Write("orders.txt", std::string(kHeader) + "\r\nm2505,买,开仓,1,3000,投机,否,,否,v1\r\n");
  Import("orders.txt");
  Import("missing.csv");
  Import("");  // cancelled: nothing at all
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"创建Excel服务失败！", "打开文件失败!", "打开文件失败!"}));
  ExpectOrders({}, "unreadable");
}

TEST_F(BatchOrderImportTest, WithoutComNothingIsRead) {
  // Set before the view is built again. The line is valid and a CSV needs no workbook reader, yet
  // the import stops at COM before reading it.
  m_comReady = false;
  MakeBatchView(m_session.Api());
  WriteOrders("one.csv", WithHeader({"m2505,买,开仓,1,3000,投机,否,,否,v1"}));
  Import("one.csv");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"初始化com支持库失败"});
  ExpectOrders({}, "no COM");
}

TEST_F(BatchOrderImportTest, AFieldCountStopKeepsTheEarlierErrorsAndShowsNoList) {
  WriteOrders("stop.csv", WithHeader({"xx,买,开仓,1,3000,投机,否,,否,v1", "m2505,买,开仓,1,3000,投机,否,,否,v1,,"}));
  Import("stop.csv");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"第2行参数长度过多![m2505,买,开仓,1,3000,投机,否,,否,v1,,]"});
  ASSERT_EQ(m_view->GetBatchOrderErrors().size(), 1u);
  EXPECT_EQ(m_view->GetBatchOrderErrors()[0]->m_nLine, 1);
  // The dialog is created only when there is a list to show. A stopped first import leaves it
  // null, and code that asks for it has to allow for that.
  EXPECT_EQ(m_view->GetBatchErrorDlg(), nullptr);
  ExpectOrders({}, "stopped");
}

// The accepted line of first.csv, the m2505 buy, must never reach the server: the file is imported
// three times, and 继续报单 is not pressed for any of them.
TEST_F(BatchOrderImportTest, QuitSendsNothingAndANewImportReplacesTheList) {
  WriteOrders("first.csv", WithHeader({"xx,买,开仓,1,3000,投机,否,,否,v1", "m2505,买,开仓,1,3000,投机,否,,否,v1"}));
  WriteOrders("second.csv", WithHeader({"rb2505,卖,开仓,2,3500,投机,否,,否,v2", "yy,买,开仓,1,3000,投机,否,,否,v1"}));
  WriteOrders("clean.csv", WithHeader({"sc2506,买,开仓,3,580,投机,否,,否,v1"}));
  Import("first.csv");
  EXPECT_EQ(ListedErrors(), std::vector<std::string>{"1:合约非法,"});
  m_view->GetBatchErrorDlg()->OnQuit();
  EXPECT_FALSE(m_view->GetBatchErrorDlg()->IsShown());
  ExpectOrders({}, "quit");

  // A second import while the first list shows: the list is emptied and hidden first.
  Import("first.csv");
  ASSERT_TRUE(m_view->GetBatchErrorDlg()->IsShown());
  Import("second.csv");
  // The row of first.csv would start with 1:, so a lone 2: shows that the list was replaced and
  // not added to.
  EXPECT_EQ(ListedErrors(), std::vector<std::string>{"2:合约非法,"});
  Continue();
  ExpectOrders({{"v2", "rb2505", '1', '0', '1', 3500, 2, 0}}, "second's accepted line only");

  // A clean file goes at once and hides an open list; a stale 1164 sends nothing.
  Import("first.csv");
  ASSERT_TRUE(m_view->GetBatchErrorDlg()->IsShown());
  Import("clean.csv");
  EXPECT_FALSE(m_view->GetBatchErrorDlg()->IsShown());
  EXPECT_EQ(ListedErrors(), std::vector<std::string>{});
  // Posted by hand, as if 继续报单 had been pressed just before clean.csv hid the dialog. Sent lines
  // are dropped, so handling it finds nothing to send; a line kept would go out twice.
  PostWndMessage(m_view->GetWnd(), UM_ContinueBatchOrder, 0, 0);
  WndSystem::Queue().Pump();
  // Nothing clears the server during this test, so the list holds the orders of both imports that
  // were sent.
  ExpectOrders({{"v2", "rb2505", '1', '0', '1', 3500, 2, 0}, {"v1", "sc2506", '0', '0', '1', 580, 3, 0}},
               "clean sent once");
  // Three boxes for two orders: the stale message ends in 报单已提交 too, as a file with only a header
  // does.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"报单已提交", "报单已提交", "报单已提交"}));
}

// This wrapper has the server's port but is never logged in, so both sends fail. Failures turn the
// plain 报单已提交 into a box with both counts, here 0 sent and 2 failed.
TEST_F(BatchOrderImportTest, ALoggedOutWrapperRefusesAndTheBoxCountsIt) {
  MonitorApi loggedOut(m_log.get(), "127.0.0.1", m_session.Server().Port());
  MakeBatchView(&loggedOut);
  WriteOrders("two.csv", WithHeader({"m2505,买,开仓,1,3000,投机,否,,否,v1", "m2505,卖,开仓,1,3000,投机,否,,否,v2"}));
  Import("two.csv");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"报单已提交0笔,发送失败2笔"});
  ExpectOrders({}, "logged out");
}

// The volume is the line's own number, 1 to 2000, and the accounts alternate with v1 on odd lines,
// so a lost, doubled or swapped order shows up in the comparison.
TEST_F(BatchOrderImportTest, TwoThousandLinesArriveInFileOrder) {
  std::vector<std::string> lines;
  std::vector<Order> expected;
  for (int i = 1; i <= 2000; ++i) {
    const char* account = i % 2 != 0 ? "v1" : "v2";
    lines.push_back("m2505,买,开仓," + std::to_string(i) + ",3000,投机,否,,否," + account);
    expected.push_back({account, "m2505", '0', '0', '1', 3000, i, 0});
  }
  WriteOrders("many.csv", WithHeader(lines));
  Import("many.csv");
  // The orders arrive while the message loop runs. Comparing before the count reaches 2000 could
  // see only a part of them.
  ASSERT_TRUE(m_session.RunUntil(*m_dm, [&] { return m_session.Server().Count(kMsgOrderInsert) >= 2000; }));
  ExpectOrders(expected, "2000 lines");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"报单已提交"});
}

}  // namespace
