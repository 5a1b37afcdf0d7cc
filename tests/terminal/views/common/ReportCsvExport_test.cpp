// CSV text of a small pane, byte for byte, under each pane family's rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "ReportCell.h"
#include "ReportColumnTable.h"
#include "ReportCsvExport.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "TempFolderTestSupport.h"

namespace {

// 置顶 | 账号 | 金额 | 备注,说明 | 开仓状态 | 隐藏列 (hidden), two rows and a total row.
class CsvFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<DeclaredColumn> declared = {{"置顶", 40}, {"账号", 80}, {"金额", 90},
                                            {"备注,说明", 90}, {"开仓状态", 72}, {"隐藏列", 50}};
    // One hidden column is enough to tell an export of all columns from one of the shown columns.
    declared.back().visible = false;
    m_columns = AddColumns(m_grid, declared);
    // The opening state has an icon and no text, so its exported words can come only from the
    // icon: 3 gives 允许开仓 and -1 gives 不允许开仓 under the operation rules.
    AddRow({"", "8001", "1,234.50", "a/b", "", "h1"}, 3);
    AddRow({"", "8002", "-5,000.00", "x,y/z", "", "h2"}, -1);
    // The total row lives in the grid's footer, apart from the table's rows. Its items carry text
    // only and stand in the order of the declared columns.
    auto* total = new CKelvoReportRecord();
    for (const char* text : {"", "合计:", "6,234.50", "", "", ""}) total->AddItem(new CKelvoReportRecordItem(text));
    m_grid.GetFooterRecords()->Add(total);
  }
  // Expects at most one text per column, in declared order, since i also indexes m_columns.
  // openIcon goes only to the 开仓状态 cell.
  void AddRow(const std::vector<std::string>& texts, int openIcon) {
    auto* row = new ReportRow();
    for (size_t i = 0; i < texts.size(); ++i) {
      auto* cell = new ReportCell();
      cell->SetText(texts[i]);
      if (m_columns[i]->GetCaption() == "开仓状态") cell->SetIcon(openIcon);
      row->SetCell(m_columns[i], cell);
    }
    m_table.AddRow(row);
  }
  // Default rules: 置顶 is kept, a slash stays a slash, and the opening state stays blank.
  static CsvExportRules AccountViewRules() { return {}; }
  static CsvExportRules OperationViewRules(bool allColumns) {
    return ReportCsvExport::OperationAccountRules(allColumns, false);
  }

  CKelvoReportControl m_grid;
  std::vector<CKelvoReportColumn*> m_columns;
  ReportTable m_table;
};

// Commas leave the cell texts but not the captions: "1,234.50" becomes 1234.50, while 备注,说明 keeps
// its comma, so the header has one comma more than the rows. The operation rules also drop 置顶 and
// turn a slash into a colon: "x,y/z" gives xy:z, where the account rules give xy/z. The total row,
// which has no icon, reads 不允许开仓.
TEST_F(CsvFixture, EachFamilysRulesGiveTheseBytes) {
  struct Case {
    const char* name;
    CsvExportRules rules;
    std::string text;
  } cases[] = {
      {"account views, shown columns", AccountViewRules(),
       "置顶,账号,金额,备注,说明,开仓状态\r\n"
       ",8001,1234.50,a/b,\r\n"
       ",8002,-5000.00,xy/z,\r\n"
       ",合计:,6234.50,,\r\n"},
      {"operation views, export of all panes", OperationViewRules(true),
       "账号,金额,备注,说明,开仓状态,隐藏列\r\n"
       "8001,1234.50,a:b,允许开仓,h1\r\n"
       "8002,-5000.00,xy:z,不允许开仓,h2\r\n"
       "合计:,6234.50,,不允许开仓,\r\n"},
      {"operation views, one grid", OperationViewRules(false),
       "账号,金额,备注,说明,开仓状态\r\n"
       "8001,1234.50,a:b,允许开仓\r\n"
       "8002,-5000.00,xy:z,不允许开仓\r\n"
       "合计:,6234.50,,不允许开仓\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReportCsvExport::BuildText(m_grid, &m_table, c.rules), c.text);
  }
  // GBK as it stands: "账号" is D5CB BAC5.
  const std::string text = ReportCsvExport::BuildText(m_grid, &m_table, OperationViewRules(true));
  // Two characters of two bytes each, then the comma. 账号 comes first because the operation rules
  // leave out 置顶.
  EXPECT_EQ(text.substr(0, 5), std::string("\xD5\xCB\xBA\xC5,"));
}

TEST_F(CsvFixture, ColumnsFollowTheGridsOrderAndRowsTheTablesDirection) {
  // Only the grid's order changes; m_columns keeps the declared order, so index 2 still means 金额
  // afterwards.
  m_grid.GetColumns()->ChangeColumnOrder(0, m_columns[2]);  // 金额 dragged to the front
  // Descending order puts 8002, the row added last, before 8001.
  m_table.SetAscending(false);
  CsvExportRules rules = OperationViewRules(false);
  rules.footer = false;
  EXPECT_EQ(ReportCsvExport::BuildText(m_grid, &m_table, rules),
            "金额,账号,备注,说明,开仓状态\r\n"
            "-5000.00,8002,xy:z,不允许开仓\r\n"
            "1234.50,8001,a:b,允许开仓\r\n");
}

TEST_F(CsvFixture, AGridWithEveryColumnHiddenWritesNothing) {
  for (CKelvoReportColumn* column : m_columns) column->SetVisible(false);
  EXPECT_EQ(ReportCsvExport::BuildText(m_grid, &m_table, AccountViewRules()), "");
  // Passes false for all columns because true would export the hidden ones as well. The empty
  // result means that neither the header, the rows nor the footer leaves a bare line end.
  EXPECT_EQ(ReportCsvExport::BuildText(m_grid, &m_table, OperationViewRules(false)), "");
}

TEST_F(CsvFixture, AGroupPlatformLeavesOutItsEightColumns) {
  // The fixture has none of the eight columns, so two of its own take such captions. That renaming
  // alone makes them vanish, so the columns are picked by caption. The hidden column still
  // appears, since all columns are asked for.
  m_columns[2]->SetCaption("单位净值");
  m_columns[3]->SetCaption("最大回撤(相对昨日)");
  CsvExportRules rules = ReportCsvExport::OperationAccountRules(true, true);
  rules.footer = false;
  EXPECT_EQ(ReportCsvExport::BuildText(m_grid, &m_table, rules),
            "账号,开仓状态,隐藏列\r\n8001,允许开仓,h1\r\n8002,不允许开仓,h2\r\n");
}

// A line is built with a comma after each cell, and ending it swaps the last comma for a line
// break. "a," becomes "a\r\n" under EndWhenLonger, but a lone "," stays as it is and gets no
// break; EndAlways turns that into an empty line. Without a trailing comma, as in "a,b" or "",
// EndAlways changes nothing.
TEST(CsvLineEnd, TheAccountViewsKeepALoneComma) {
  struct Case {
    const char* line;
    CsvExportRules::LineEnd rule;
    const char* ended;
  } cases[] = {
      {"a,", CsvExportRules::EndWhenLonger, "a\r\n"},
      {",", CsvExportRules::EndWhenLonger, ","},
      {",", CsvExportRules::EndAlways, "\r\n"},
      {"", CsvExportRules::EndAlways, ""},
      {"a,b", CsvExportRules::EndAlways, "a,b"},
  };
  for (const Case& c : cases) {
    CsvExportRules rules;
    rules.lineEnd = c.rule;
    std::string line = c.line;
    ReportCsvExport::EndLine(line, rules);
    EXPECT_EQ(line, c.ended) << c.line;
  }
}

class CsvFileTest : public TempFolderTest {};

TEST_F(CsvFileTest, TheFileHoldsTheTextExactlyAndAnUnwritablePathFails) {
  const std::string text = "账号,金额\r\n8001,1234.50\r\n";
  ASSERT_TRUE(ReportCsvExport::WriteFile(At("a.csv"), text));
  ASSERT_TRUE(ReportCsvExport::WriteFile(At("a.csv"), text));  // emptied, not appended to
  // Read in binary mode, so that no line-end translation can hide a difference in the \r\n bytes.
  std::ifstream in(At("a.csv"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), text);
  // A folder that already has the name makes opening the file fail; the last check fails because
  // WriteFile does not create the parent folder.
  std::filesystem::create_directory(At("busy.csv"));
  EXPECT_FALSE(ReportCsvExport::WriteFile(At("busy.csv"), text));
  EXPECT_FALSE(ReportCsvExport::WriteFile(At("missing/x.csv"), text));
}

}  // namespace
