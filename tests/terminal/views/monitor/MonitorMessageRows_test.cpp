// The exception-message pane's rows: texts, cells, codes, keys, the keyword
// test, ageing, the processed mark and the export-all file.
#include "MonitorMessageRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportColumn.h"
#include "CKelvoReportControl.h"
#include "ExportAllTracker.h"
#include "KVMonitorAccountRecords.h"
#include "KelvoPrompt.h"
#include "MessagePaneTab.h"
#include "ModelTestSupport.h"
#include "OsFiles.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"

namespace {

// Builds a notice for the tests. The struct is zeroed first and each copy stops one short of its
// array, so a fixed-size text always ends in a NUL and anything longer is cut silently. With the
// default tail the Time part is empty, so the joined text is just the text argument.
RiskNoticeField Notice(const char* account, char level, const std::string& text, const std::string& tail = "") {
  RiskNoticeField field;
  std::memset(&field, 0, sizeof(field));
  std::strncpy(field.AccountID, account, sizeof(field.AccountID) - 1);
  field.Kind = level;
  std::strncpy(field.Message, text.c_str(), sizeof(field.Message) - 1);
  std::strncpy(field.Time, tail.c_str(), sizeof(field.Time) - 1);
  return field;
}

// Gives each test an empty grid, table and pane plus a fresh MonitorMessageRows wired to them. The
// column pointers returned by AddColumn are kept in m_columns, because the tests look up cells by
// column pointer, not by index.
class MonitorMessageRowsTest : public ModelFolderTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, since the raw pointer from m_log is handed to the rows
    // object below.
    ModelFolderTest::SetUp();
    m_columns.time = m_grid.AddColumn(new CKelvoReportColumn(0, "时间", 60));
    m_columns.account = m_grid.AddColumn(new CKelvoReportColumn(1, "账户", 60));
    m_columns.message = m_grid.AddColumn(new CKelvoReportColumn(2, "消息", 60));
    m_columns.param = m_grid.AddColumn(new CKelvoReportColumn(3, "参数", 60));
    m_columns.level = m_grid.AddColumn(new CKelvoReportColumn(4, "等级", 60));
    m_rows = std::make_unique<MonitorMessageRows>(m_grid, m_table, m_log.get());
    m_rows->SetColumns(m_columns);
    m_rows->SetPane(&m_pane);
  }
  void TearDown() override {
    // Teardown runs in reverse: the rows object holds the table and the raw log pointer, so it
    // goes before the table is cleared and the base fixture is torn down.
    m_rows.reset();
    m_table.Clear();
    ModelFolderTest::TearDown();
  }
  ReportCell* Cell(ReportRow* row, CKelvoReportColumn* column) { return row->FindCell(column); }
  std::string Text(ReportRow* row, CKelvoReportColumn* column) { return Cell(row, column)->GetText(); }
  // True only when all five cells are bold. One plain cell makes it false, so a false result does
  // not prove that the whole row is plain; tests for lost bold look at a named cell instead.
  bool AllBold(ReportRow* row) {
    for (CKelvoReportColumn* c : {m_columns.time, m_columns.account, m_columns.message, m_columns.param, m_columns.level})
      if (!Cell(row, c)->IsBold()) return false;
    return true;
  }

  CKelvoReportControl m_grid;
  ReportTable m_table;
  MonitorMessageColumns m_columns;
  MessagePaneTab m_pane;
  std::unique_ptr<MonitorMessageRows> m_rows;
};

TEST_F(MonitorMessageRowsTest, JoinsBothPartsEachUpToItsNulOrWidth) {
  RiskNoticeField field = Notice("8001", 'B', "", "");
  // Overwrites the NUL that Notice left, so the array's width is the only thing that ends the
  // text.
  std::memset(field.Message, 'x', sizeof(field.Message));  // no NUL: read to the width
  std::strcpy(field.Time, "|tail");
  EXPECT_EQ(MonitorMessageRows::JoinedText(field), std::string(256, 'x') + "|tail");
  std::memset(field.Time, 'y', sizeof(field.Time));
  // With both arrays full the result is 256 + 269 = 525 characters, and neither read runs on past
  // its own array.
  EXPECT_EQ(MonitorMessageRows::JoinedText(field).size(), 256u + 269u);
  // The second part continues the first: a message split across both makes one row.
  ReportRow* row = m_rows->AddMonitorMsg(Notice("8001", 'B', "09:00:00|风险", "度超限\\120%"), false);
  ASSERT_NE(row, nullptr);
  // The joined text is "09:00:00|风险度超限\120%": the bar ends the time and the backslash separates
  // message from parameter, although both the message and its parameter reach into the second
  // part.
  EXPECT_EQ(Text(row, m_columns.message), "风险度超限");
  EXPECT_EQ(Text(row, m_columns.param), "120%");
}

TEST_F(MonitorMessageRowsTest, RowsByKind) {
  // One input text with the cells expected from it. A messageColor of -1 stands for a message cell
  // without a colour of its own.
  struct Case {
    const char* account;
    char level;
    const char* text;
    const char* message;
    const char* param;
    bool bookmark;
    int icon;
    // The key follows the level but not in letter order: A gives 3, B gives 4, C gives 2 and the
    // unknown Z gives 1. The processed codes B and D also give 1, although their notice level is
    // A.
    int levelKey;
    int32_t messageColor;
    bool messageBold;  // as a query-answer row (not new)
    const char* tooltip;
  };
  // Order codes are decoded only at level A: the same "A|IF2501|0|3|5|3600" at level B is a plain
  // message "A" with no parameter. For codes A and B the fields are instrument, direction, offset,
  // volume and price, so 0|3|5|3600 becomes [买][平今]...[5][3600], and an offset without a name,
  // such as 5, shows as "--". Codes C and D carry instrument, offset, volume and action. The code
  // is case-sensitive, and a second backslash leaves the parameter empty.
  const Case cases[] = {
      {"8001", 'B', "10:00:00|M\\P", "M", "P", false, 1, 4, -1, false, ""},
      {"8001", 'C', "10:00:00|M", "M", "", false, 3, 2, -1, false, ""},
      {"8001", 'B', "10:00:00|M\\P\\Q", "M", "", false, 1, 4, -1, false, ""},
      {"8001", 'Z', "10:00:00|M", "M", "", false, 2, 1, -1, false, ""},
      {"8001", 'A', "10:00:00|A|IF2501|0|3|5|3600", "外部报单", "[买][平今][IF2501][5][3600]", true, 0, 3, 0x008000,
       true, "双击自动补单"},
      {"8001", 'A', "10:00:00|A|IF2501|1|5|5|3600", "外部报单", "[卖][--][IF2501][5][3600]", true, 0, 3, 0x008000,
       true, "双击自动补单"},
      {"8001", 'B', "10:00:00|A|IF2501|0|3|5|3600", "A", "", false, 1, 4, -1, false, ""},
      {"8001", 'A', "10:00:00|B|IF2501|0|4|5|3600", "已处理外部报单", "[买][平昨][IF2501][5][3600]", false, 2, 1,
       0x008000, false, "已经处理"},
      {"8001", 'A', "10:00:00|C|IO2501-C-4000|1|2|2", "行权报单", "[平仓][IO2501-C-4000][2][放弃]", false, 0, 3,
       0x008000, true, ""},
      {"8001", 'A', "10:00:00|C|IO2501-C-4000|5|2|1", "行权报单", "[强减][IO2501-C-4000][2][执行]", false, 0, 3,
       0x008000, true, ""},
      {"8001", 'A', "10:00:00|D|IO2501-C-4000|0|2|2", "已处理行权报单", "[开仓][IO2501-C-4000][2][放弃]", false, 2, 1,
       0x008000, false, ""},
      {"", 'A', "10:00:00|a|x", "a", "", false, 0, 3, -1, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ReportRow* row = m_rows->AddMonitorMsg(Notice(c.account, c.level, c.text), false);
    ASSERT_NE(row, nullptr);
    // Each new row is inserted at the top, so index 0 is the one just added.
    EXPECT_EQ(m_table.GetRow(0), row);
    // An empty account is shown as 系统; local notices use another label.
    EXPECT_EQ(Text(row, m_columns.account), c.account[0] != 0 ? c.account : "系统");
    EXPECT_EQ(Text(row, m_columns.message), c.message);
    EXPECT_EQ(Text(row, m_columns.param), c.param);
    EXPECT_EQ(row->GetBookmark() != nullptr, c.bookmark);
    EXPECT_EQ(Cell(row, m_columns.level)->GetIcon(), c.icon);
    EXPECT_EQ(Cell(row, m_columns.level)->GetIntKey(), c.levelKey);
    EXPECT_EQ(Cell(row, m_columns.message)->GetForeColor(), c.messageColor);
    EXPECT_EQ(Cell(row, m_columns.message)->IsBold(), c.messageBold);
    EXPECT_EQ(Cell(row, m_columns.time)->GetTooltip(), c.tooltip);
    EXPECT_EQ(Cell(row, m_columns.level)->GetTooltip(), c.tooltip);
    // Code A rows are bold in every cell even though they were added as not new.
    if (c.bookmark) EXPECT_TRUE(AllBold(row));
    EXPECT_EQ(Cell(row, m_columns.level)->GetAlignment(), 5);
  }
  // All rows were added with false, so none is tracked for ageing; bold on an order row does not
  // put it in this set.
  EXPECT_TRUE(m_rows->GetNewRows().empty());
}

TEST_F(MonitorMessageRowsTest, ExternalOrderEntryTakesTheFields) {
  // Forty characters, longer than the record's field, to show that the instrument is cut to 30 and
  // still terminated.
  const std::string longId(40, 'I');
  ReportRow* row = m_rows->AddMonitorMsg(Notice("8001", 'A', "10:00:00|A|" + longId + "|0|3|5|3600.5"), true);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(m_rows->GetExternalOrders().size(), 1u);
  const ExternalOrderRecord& entry = *m_rows->GetExternalOrders()[0];
  // The row and its record point at each other: the bookmark is the address of the held record,
  // and its Row is checked below.
  EXPECT_EQ(row->GetBookmark(), &entry);
  EXPECT_EQ(std::string(entry.InstrumentID), longId.substr(0, 30));
  EXPECT_EQ(entry.Direction, '0');
  EXPECT_EQ(entry.OffsetFlag, '3');
  EXPECT_EQ(entry.Volume, 5);
  EXPECT_DOUBLE_EQ(entry.LimitPrice, 3600.5);
  EXPECT_EQ(entry.Processed, 0);
  EXPECT_EQ(entry.Row, row);
}

// The key is hhmmss as a number, minus 240000 from 20:00:00 on, so evening times sort before the
// following day's: 21:30:00 gives 213000 - 240000 = -27000, while 19:59:59 stays 195959. Letters
// in the hour count as zero, so "ab:05:07" gives 507.
TEST_F(MonitorMessageRowsTest, TimeKeys) {
  struct Case {
    const char* time;
    bool keyed;
    int key;
  };
  const Case cases[] = {{"21:30:00", true, -27000}, {"09:00:00", true, 90000}, {"9:05", false, -1},
                        {"ab:05:07", true, 507},    {"20:00:00", true, -40000}, {"19:59:59", true, 195959},
                        {"00:00:00", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    // -1 is also what the time cell holds when no key could be made, so the later check against
    // c.key covers the unkeyed time too.
    int key = -1;
    EXPECT_EQ(MonitorMessageRows::TimeKey(c.time, key), c.keyed);
    if (c.keyed) EXPECT_EQ(key, c.key);
    ReportRow* row = m_rows->AddMonitorMsg(Notice("8001", 'B', std::string(c.time) + "|M"), true);
    ASSERT_NE(row, nullptr);  // a malformed time still makes a row
    EXPECT_EQ(Cell(row, m_columns.time)->GetIntKey(), c.key);
    EXPECT_EQ(Text(row, m_columns.time), c.time);
  }
}

TEST_F(MonitorMessageRowsTest, TextsThatMakeNoRow) {
  EXPECT_EQ(m_rows->AddMonitorMsg(Notice("8001", 'B', "no separator"), true), nullptr);
  EXPECT_EQ(m_rows->AddMonitorMsg(Notice("8001", 'B', ""), true), nullptr);
  // A local notice needs exactly one bar; two bars or none make no row.
  EXPECT_EQ(m_rows->AddLocalNotice(Notice("", 0, "10:00:00|a|b")), nullptr);
  EXPECT_EQ(m_rows->AddLocalNotice(Notice("", 0, "10:00:00")), nullptr);
  // A local notice reads the first part alone.
  EXPECT_EQ(m_rows->AddLocalNotice(Notice("", 0, "10:00:00", "|tail")), nullptr);
  EXPECT_EQ(m_table.GetRowCount(), 0);
  // Rejected texts must leave no trace, neither a row nor the dirty flag.
  EXPECT_FALSE(m_rows->IsDirty());
}

TEST_F(MonitorMessageRowsTest, NewRowsAreBoldAndFlagTheHiddenTab) {
  ReportRow* shown = m_rows->AddMonitorMsg(Notice("8001", 'B', "10:00:00|M\\P"), true);
  EXPECT_TRUE(AllBold(shown));
  EXPECT_EQ(m_pane.title, "异常提示");  // the selected tab is not flagged
  m_pane.selected = false;
  ReportRow* plain = m_rows->AddMonitorMsg(Notice("8001", 'B', "10:00:01|M"), false);
  EXPECT_FALSE(Cell(plain, m_columns.time)->IsBold());
  EXPECT_EQ(m_pane.title, "异常提示 *");  // query answers flag it too
  EXPECT_EQ(m_pane.color, 0x0000FF);
  EXPECT_EQ(m_table.GetRow(0), plain);  // newest first
  // Only the first row was added as new; the query answer flags the tab but is not aged.
  EXPECT_EQ(m_rows->GetNewRows().size(), 1u);
}

TEST_F(MonitorMessageRowsTest, LocalNoticeRow) {
  m_pane.selected = false;
  ReportRow* row = m_rows->AddLocalNotice(Notice("", 0, "10:11:12|持仓不一致"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(Text(row, m_columns.time), "10:11:12");
  // A local notice gets no time key even though its time is well formed, unlike a monitor message.
  EXPECT_EQ(Cell(row, m_columns.time)->GetIntKey(), -1);
  EXPECT_EQ(Text(row, m_columns.account), "本地");
  EXPECT_EQ(Text(row, m_columns.message), "持仓不一致");
  EXPECT_EQ(Text(row, m_columns.param), "");
  EXPECT_EQ(Cell(row, m_columns.level)->GetIcon(), 0);
  // Level 0 gives the same icon and key as level A.
  EXPECT_EQ(Cell(row, m_columns.level)->GetIntKey(), 3);
  EXPECT_TRUE(Cell(row, m_columns.message)->IsBold());
  EXPECT_TRUE(Cell(row, m_columns.level)->IsBold());
  EXPECT_EQ(row->GetBookmark(), nullptr);
  EXPECT_EQ(m_rows->GetNewRows().count(row), 1u);
  EXPECT_TRUE(m_rows->IsDirty());
  EXPECT_EQ(m_pane.title, "异常提示");  // no tab flag
}

// A keyword hides every monitor message that contains it. The test sees the finished texts, not
// the raw codes: 报单 hides messages 0 to 3, whose raw text never contains it. It also covers the
// time, as "11:22" shows, and is case-sensitive: "margin" hides nothing, "Margin" hides message 5.
TEST_F(MonitorMessageRowsTest, Keywords) {
  struct Case {
    const char* keyword;
    std::vector<int> shown;  // indexes into messages that stay
  };
  const std::vector<std::pair<char, std::string>> messages = {
      {'A', "10:00:00|A|IF2501|0|0|1|3600"},  // 0 外部报单
      {'A', "10:00:00|B|IF2501|0|0|1|3600"},  // 1 已处理外部报单
      {'A', "10:00:00|C|IO2501|0|1|1"},       // 2 行权报单
      {'A', "10:00:00|D|IO2501|0|1|1"},       // 3 已处理行权报单
      {'B', "10:00:00|外部通知\\x"},          // 4 plain with 外部
      {'B', "11:22:33|Margin call"},          // 5 plain
  };
  const Case cases[] = {
      {"外部", {2, 3, 5}}, {"报单", {4, 5}}, {"已处理", {0, 2, 4, 5}},
      {"margin", {0, 1, 2, 3, 4, 5}}, {"Margin", {0, 1, 2, 3, 4}}, {"11:22", {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    m_rows->ClearRows();
    // The getter returns a modifiable reference, so this replaces the whole list and no keyword
    // carries over from the previous case.
    m_rows->GetKeywords() = {c.keyword};
    std::vector<int> shown;
    for (size_t i = 0; i < messages.size(); ++i)
      if (m_rows->AddMonitorMsg(Notice("8001", messages[i].first, messages[i].second), true) != nullptr)
        shown.push_back(static_cast<int>(i));
    EXPECT_EQ(shown, c.shown);
  }
  // Each hidden message is logged with its keyword; 报单 hides four.
  EXPECT_GE(LogCount("<App> CMessageView::Select KeyWord 报单"), 4);
  // Local notices are never filtered.
  m_rows->GetKeywords() = {"不一致"};
  EXPECT_NE(m_rows->AddLocalNotice(Notice("", 0, "10:00:00|持仓不一致")), nullptr);
}

// Each AgeNewRows call is one tick. The first 59 return false and change nothing; the 60th takes
// the bold off, drops the row from the new set and returns true. After that there is nothing left
// to age, so the result is false again.
TEST_F(MonitorMessageRowsTest, BoldForExactlySixtyTicks) {
  ReportRow* row = m_rows->AddMonitorMsg(Notice("8001", 'B', "10:00:00|M"), true);
  for (int tick = 1; tick < 60; ++tick) {
    EXPECT_FALSE(m_rows->AgeNewRows()) << tick;
    ASSERT_TRUE(AllBold(row)) << tick;
  }
  EXPECT_TRUE(m_rows->AgeNewRows());
  EXPECT_FALSE(Cell(row, m_columns.time)->IsBold());
  EXPECT_TRUE(m_rows->GetNewRows().empty());
  EXPECT_FALSE(m_rows->AgeNewRows());
}

TEST_F(MonitorMessageRowsTest, ProcessedMarkOnlyOnAHeldEntryWithARow) {
  ReportRow* row = m_rows->AddMonitorMsg(Notice("8001", 'A', "10:00:00|A|IF2501|0|0|1|3600"), false);
  ExternalOrderRecord* entry = m_rows->GetExternalOrders()[0].get();
  ExternalOrderRecord stranger;
  // The stranger points at a real row, so only the check that the record is one of the held ones
  // can reject it.
  stranger.Row = row;
  EXPECT_FALSE(m_rows->MarkProcessed(nullptr));
  EXPECT_FALSE(m_rows->MarkProcessed(&stranger));
  EXPECT_TRUE(AllBold(row));
  EXPECT_TRUE(m_rows->MarkProcessed(entry));
  EXPECT_FALSE(Cell(row, m_columns.message)->IsBold());
  EXPECT_EQ(Cell(row, m_columns.param)->GetTooltip(), "已处理过的外部报单");
  m_rows->ClearRows();
  EXPECT_EQ(m_table.GetRowCount(), 0);
  ASSERT_EQ(m_rows->GetExternalOrders().size(), 1u);  // the entry stays, without its row
  // Clearing the rows resets the back pointer, so a later mark on the kept record finds no row
  // instead of a stale one.
  EXPECT_EQ(entry->Row, nullptr);
  EXPECT_FALSE(m_rows->MarkProcessed(entry));
}

TEST_F(MonitorMessageRowsTest, ExportLines) {
  struct Case {
    const char* account;
    char level;
    const char* text;
    const char* line;
  };
  // Commas inside a field are dropped rather than quoted, so "a,b\c,d" becomes "ab,cd". A missing
  // parameter is written as a single space, and every line ends with a comma before the CRLF,
  // which the header line does not have.
  const Case cases[] = {
      {"8001", 'B', "10:00:00|M\\P", "10:00:00,8001,M,P,\r\n"},
      {"", 'C', "10:00:00|M", "10:00:00,系统,M, ,\r\n"},
      {"8001", 'B', "10:00:00|a,b\\c,d", "10:00:00,8001,ab,cd,\r\n"},
      {"8001", 'A', "10:00:00|A|IF2501|0|3|5|3600", "10:00:00,8001,外部报单,[买][平今][IF2501][5][3600],\r\n"},
      {"8001", 'A', "10:00:00|D|IO2501|1|2|2", "10:00:00,8001,已处理行权报单,[平仓][IO2501][2][放弃],\r\n"},
  };
  std::vector<std::unique_ptr<RiskNoticeField>> messages;
  std::string expected = "时间,账户,消息,参数\r\n";
  for (const Case& c : cases) {
    std::string line;
    ASSERT_TRUE(MonitorMessageRows::ExportLine(Notice(c.account, c.level, c.text), line));
    EXPECT_EQ(line, c.line);
    messages.push_back(std::make_unique<RiskNoticeField>(Notice(c.account, c.level, c.text)));
    expected += c.line;
  }
  messages.push_back(std::make_unique<RiskNoticeField>(Notice("8001", 'B', "no fields")));  // skipped
  // The keyword filter does not apply.
  m_rows->GetKeywords() = {"M"};
  // The export works on the stored notices through a static call, so it depends on neither the
  // rows in the table nor the keyword list.
  EXPECT_EQ(MonitorMessageRows::ExportText(messages), expected);
}

TEST_F(MonitorMessageRowsTest, ExportFile) {
  std::tm local = {};
  // tm_year counts from 1900 and tm_mon from 0, so these values mean 1 January 2027. Single digits
  // show that the file name is not zero-padded.
  local.tm_year = 2027 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 1;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 7;
  ScriptedPrompt prompt;
  ExportAllTracker tracker(&prompt);
  std::vector<std::unique_ptr<RiskNoticeField>> messages;
  // With no messages the export fails early: a warning is logged, no file is created and the user
  // is not asked anything.
  EXPECT_FALSE(MonitorMessageRows::WriteExportFile(messages, root_, local, tracker, &prompt, m_log.get()));
  EXPECT_EQ(LogCount("<warn> no Msg"), 1);
  for (const auto& entry : std::filesystem::directory_iterator(root_)) EXPECT_NE(entry.path().extension(), ".csv");

  messages.push_back(std::make_unique<RiskNoticeField>(Notice("8001", 'B', "10:00:00|M\\P")));
  ASSERT_TRUE(MonitorMessageRows::WriteExportFile(messages, root_, local, tracker, &prompt, m_log.get()));
  const std::string path = root_ + "/异常提示 2027-1-1 9-5-7.csv";
  // Opened as binary so that the CRLF line ends are compared as written.
  std::ifstream in(OsLayer::ToSystemPath(path.c_str()).c_str(), std::ios::binary);
  ASSERT_TRUE(in.good()) << path;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "时间,账户,消息,参数\r\n10:00:00,8001,M,P,\r\n");
  EXPECT_TRUE(prompt.GetAsked().empty());

  // A busy file: the box, and the file is listed.
  const std::string missing = root_ + "/no such folder";
  // A folder that does not exist makes opening the file fail without another program having to
  // hold it.
  EXPECT_FALSE(MonitorMessageRows::WriteExportFile(messages, missing, local, tracker, &prompt, m_log.get()));
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(prompt.GetAsked()[0].text, "文件已被其它程序打开，请先关闭再导出");
  ASSERT_EQ(tracker.GetFailedFiles().size(), 1u);
}

}  // namespace
