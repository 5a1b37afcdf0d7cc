// The workbook reader on files written at test time: which sheet is read,
// how each kind of cell is displayed, the used range, and broken files.
#include "Workbook.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CsvLines.h"
#include "TempFolderTestSupport.h"
#include "WorkbookFixtures.h"
#include "XlsxWorkbook.h"

using namespace workbookfixtures;

namespace {

// A u8 literal is char8_t text in C++20, which the char-taking writers do not accept, so this
// reads the same bytes as char. Texts given to a writer go through it as UTF-8, while plain
// literals are compared with the reader's GBK output.
const char* U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class WorkbookTest : public TempFolderTest {
 protected:
  // Looks the name up in the test's folder. A failed open is recorded with the reader's own error
  // text but does not end the test, and the null pointer is still returned, so callers assert on
  // it before they use the book.
  std::unique_ptr<Workbook> Open(const std::string& name) {
    std::string error;
    auto book = Workbook::Open(At(name), error);
    EXPECT_NE(book, nullptr) << error;
    return book;
  }
};

// The first sheet holds a text at A1 where the second holds "rb2505", so reading the wrong sheet
// fails on the first cell compared.
TEST_F(WorkbookTest, XlsxReadsTheActiveSheetWithItsDisplayedTexts) {
  lxw_workbook* book = workbook_new(At("cells.xlsx").c_str());
  lxw_worksheet* first = workbook_add_worksheet(book, "first");
  lxw_worksheet* second = workbook_add_worksheet(book, "second");
  worksheet_write_string(first, 0, 0, "not this sheet", nullptr);
  lxw_format* thousands = workbook_add_format(book);
  // Index 3 is the built-in format "#,##0", 2 is "0.00" and 10 is "0.00%". They are stored as bare
  // numbers, with no format text in the file, so the reader has to know them itself.
  format_set_num_format_index(thousands, 3);
  lxw_format* twoPlaces = workbook_add_format(book);
  format_set_num_format_index(twoPlaces, 2);
  lxw_format* customPlaces = workbook_add_format(book);
  format_set_num_format(customPlaces, "#,##0.000");
  lxw_format* percent = workbook_add_format(book);
  format_set_num_format_index(percent, 10);
  lxw_format* date = workbook_add_format(book);
  // A date format is expected to leave the serial number as it is: 45000 below is read back as
  // "45000", not as a day.
  format_set_num_format(date, "yyyy-mm-dd");
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  // Row 1: shared strings, a Chinese one among them.
  worksheet_write_string(second, 0, 0, "rb2505", nullptr);
  worksheet_write_string(second, 0, 1, U8(u8"买"), nullptr);
  // Row 2: numbers by format.
  worksheet_write_number(second, 1, 0, 1000, thousands);
  worksheet_write_number(second, 1, 1, 3500, twoPlaces);
  worksheet_write_number(second, 1, 2, 0.5, nullptr);
  worksheet_write_number(second, 1, 3, 3500, nullptr);
  // This format text stands in the file: three forced decimals and grouped thousands turn
  // -1234567.5 into "-1,234,567.500".
  worksheet_write_number(second, 1, 4, -1234567.5, customPlaces);
  worksheet_write_number(second, 1, 5, 0.1234, percent);
  worksheet_write_number(second, 1, 6, 45000, date);
  // Without a format a number shows at most 15 significant digits, so a third ends after fifteen
  // 3s and not with the 16 or 17 digits a double can give.
  worksheet_write_number(second, 1, 7, 1.0 / 3, nullptr);
  // Row 3: booleans, a formula's cached value, a rich string.
  worksheet_write_boolean(second, 2, 0, 1, nullptr);
  worksheet_write_boolean(second, 2, 1, 0, nullptr);
  // The writer does not calculate. 2000 is stored as the formula's cached result, and the reader
  // must show that value in the cell's format, "2,000".
  worksheet_write_formula_num(second, 2, 2, "=A2*2", thousands, 2000);
  // A rich string is a null-ended list of runs, each with its own format. The reader must join the
  // runs and drop the formats, giving "平today". The casts are needed because the tuple holds a
  // plain char pointer.
  lxw_rich_string_tuple plain = {nullptr, const_cast<char*>(U8(u8"平"))};
  lxw_rich_string_tuple strong = {bold, const_cast<char*>("today")};
  lxw_rich_string_tuple* runs[] = {&plain, &strong, nullptr};
  worksheet_write_rich_string(second, 2, 3, runs, nullptr);
  // Without this call the first sheet would stay the active one.
  worksheet_activate(second);
  // Closing writes the file and frees the book with its sheets and formats, so none of those
  // pointers may be used from here on.
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

  auto opened = Open("cells.xlsx");
  ASSERT_NE(opened, nullptr);
  const Worksheet& sheet = opened->ActiveSheet();
  EXPECT_EQ(sheet.FirstRow(), 1);
  EXPECT_EQ(sheet.LastRow(), 3);
  EXPECT_EQ(sheet.FirstColumn(), 1);
  // The width comes from row 2, which has eight cells; rows 1 and 3 are shorter.
  EXPECT_EQ(sheet.LastColumn(), 8);
  EXPECT_EQ(sheet.RowCount(), 3);
  EXPECT_EQ(sheet.ColumnCount(), 8);
  const std::vector<std::vector<std::string>> expected = {
      {"rb2505", "买"},
      {"1,000", "3500.00", "0.5", "3500", "-1,234,567.500", "12.34%", "45000", "0.333333333333333"},
      {"TRUE", "FALSE", "2,000", "平today"},
  };
  // The writer counts rows and columns from 0 and the reader from 1, hence the + 1 on both.
  for (size_t r = 0; r < expected.size(); ++r)
    for (size_t c = 0; c < expected[r].size(); ++c)
      EXPECT_EQ(sheet.CellText(static_cast<int>(r) + 1, static_cast<int>(c) + 1), expected[r][c]) << r << "," << c;
  // A gap inside the used range and a cell outside it both give an empty text, not an error.
  EXPECT_EQ(sheet.CellText(1, 3), "");
  EXPECT_EQ(sheet.CellText(9, 9), "");
  // GBK bytes, not UTF-8.
  EXPECT_EQ(sheet.CellText(1, 2), std::string("\xC2\xF2"));
}

TEST_F(WorkbookTest, XlsxInlineStringsAndAUsedRangeFromRowThree) {
  lxw_workbook_options options = {};
  // In this mode the writer puts each text into the sheet part itself instead of the shared table.
  // It also flushes row by row, so cells have to be written in rising row order.
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(At("inline.xlsx").c_str(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  worksheet_write_string(sheet, 2, 1, U8(u8"操作账户"), nullptr);
  // A character GBK lacks becomes '?'.
  worksheet_write_string(sheet, 4, 2, U8(u8"x\U0001F600y"), nullptr);
  worksheet_write_string(sheet, 4, 3, "end", nullptr);
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
  // Looks into the package first: if the writer had used shared strings, the checks below could
  // pass without the inline path being read.
  bool inlineSeen = false;
  for (const auto& [name, content] : ReadZip(At("inline.xlsx")))
    if (name == "xl/worksheets/sheet1.xml") inlineSeen = content.find("inlineStr") != std::string::npos;
  ASSERT_TRUE(inlineSeen);

  auto opened = Open("inline.xlsx");
  ASSERT_NE(opened, nullptr);
  const Worksheet& used = opened->ActiveSheet();
  // The cells are written at zero-based (2,1), (4,2) and (4,3), so the range is rows 3 to 5 and
  // columns 2 to 4. Row 4 has no cell and still counts.
  EXPECT_EQ(used.FirstRow(), 3);
  EXPECT_EQ(used.LastRow(), 5);
  EXPECT_EQ(used.FirstColumn(), 2);
  EXPECT_EQ(used.LastColumn(), 4);
  EXPECT_EQ(used.RowCount(), 3);
  EXPECT_EQ(used.ColumnCount(), 3);
  EXPECT_EQ(used.CellText(3, 2), "操作账户");
  EXPECT_EQ(used.CellText(5, 4), "end");
  // The character becomes one '?', not one for each of its four UTF-8 bytes.
  EXPECT_EQ(used.CellText(5, 3), "x?y");
}

TEST_F(WorkbookTest, XlsxWithoutDimensionTakesTheCellsBounds) {
  // The cells are B1, A2 and C2. No single row covers the range, so the bounds have to be gathered
  // over both rows.
  ASSERT_TRUE(WriteXlsxRows(At("full.xlsx"), {{"", "a"}, {"b", "", "c"}}, false));
  Entries entries = ReadZip(At("full.xlsx"));
  bool removed = false;
  for (auto& [name, content] : entries) {
    if (name != "xl/worksheets/sheet1.xml") continue;
    const size_t at = content.find("<dimension");
    ASSERT_NE(at, std::string::npos);
    // Cuts the whole element, up to and including the two characters of its closing "/>".
    content.erase(at, content.find("/>", at) + 2 - at);
    removed = true;
  }
  ASSERT_TRUE(removed);
  ASSERT_TRUE(WriteZip(At("copy.xlsx"), entries));
  auto opened = Open("copy.xlsx");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->ActiveSheet().FirstRow(), 1);
  EXPECT_EQ(opened->ActiveSheet().LastRow(), 2);
  EXPECT_EQ(opened->ActiveSheet().FirstColumn(), 1);
  EXPECT_EQ(opened->ActiveSheet().LastColumn(), 3);
  EXPECT_EQ(opened->ActiveSheet().CellText(2, 3), "c");
}

TEST_F(WorkbookTest, XlsxCellsWithoutReferencesFollowTheirRow) {
  // The first row's cells have no reference and so count from column A: "x" is A2 and 7 is B2. The
  // second row has no number and follows row 2, which agrees with its cell's own reference, C3.
  ASSERT_TRUE(WriteZip(At("norefs.xlsx"), MinimalPackage("<row r=\"2\"><c t=\"inlineStr\"><is><t>x</t></is></c>"
                                                         "<c><v>7</v></c></row><row><c r=\"C3\"><v>1</v></c></row>")));
  auto opened = Open("norefs.xlsx");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->ActiveSheet().CellText(2, 1), "x");
  EXPECT_EQ(opened->ActiveSheet().CellText(2, 2), "7");
  EXPECT_EQ(opened->ActiveSheet().CellText(3, 3), "1");
  EXPECT_EQ(opened->ActiveSheet().LastRow(), 3);
}

// Every case must give both a null book and an error text. The packages are otherwise well formed
// where possible, so that the named defect is what stops the reader.
TEST_F(WorkbookTest, BrokenXlsxFilesAreRefused) {
  ASSERT_TRUE(WriteXlsxRows(At("good.xlsx"), {{"a", "b"}, {"c", "d"}}, false));
  const std::string good = Read("good.xlsx");
  Entries noWorkbook = MinimalPackage("");
  // Entry 1 is xl/workbook.xml, so this depends on the order in which MinimalPackage lists its
  // parts.
  noWorkbook.erase(noWorkbook.begin() + 1);
  Entries oversized = MinimalPackage("");
  // One byte over the limit once unpacked. Spaces deflate to very little, so the size of the file
  // on disk gives no hint of it.
  oversized.emplace_back("xl/sharedStrings.xml", std::string(XlsxWorkbook::kMaxPartBytes + 1, ' '));
  struct Case {
    const char* name;
    std::function<bool(const std::string& file)> make;  // file: relative to the test's folder
  } cases[] = {
      {"not a zip", [this](const std::string& file) { Write(file, "hello, workbook\n"); return true; }},
      {"no workbook part", [&](const std::string& file) { return WriteZip(At(file), noWorkbook); }},
      {"truncated", [&](const std::string& file) { Write(file, good.substr(0, good.size() / 2)); return true; }},
      {"oversized entry", [&](const std::string& file) { return WriteZip(At(file), oversized); }},
      {"cell beyond XFD1048576", [this](const std::string& file) {
         // XFD is column 16384, the last one, and XFE is 16385.
         return WriteZip(At(file), MinimalPackage("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"));
       }},
      {"row beyond 1048576", [this](const std::string& file) {
         // The cell has no reference, so only the row's number is out of range.
         return WriteZip(At(file), MinimalPackage("<row r=\"1048577\"><c><v>1</v></c></row>"));
       }},
      {"range beyond XFD1048576", [this](const std::string& file) {
         // The sheet has no cells at all, so the declared range alone must be enough for a
         // refusal.
         return WriteZip(At(file), MinimalPackage("<worksheet><dimension ref=\"A1:A1048577\"/><sheetData/></worksheet>", true));
       }},
      {"malformed sheet", [this](const std::string& file) { return WriteZip(At(file), MinimalPackage("<row><c>", true)); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own file, broken1.xlsx and onwards.
    const std::string file = "broken" + std::to_string(++n) + ".xlsx";
    ASSERT_TRUE(c.make(file)) << c.name;
    std::string error;
    EXPECT_EQ(Workbook::Open(At(file), error), nullptr) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST_F(WorkbookTest, XlsReadsTheFirstSheetUnformatted) {
  // The texts are UTF-8, as the script expects. The two leading tabs of the third row leave its
  // first two cells empty and put 0.5 into column 3. The second sheet's "other" must not be read.
  const std::string script = std::string("#sheet first\n") + U8(u8"合约\t数量\n") + "rb2505\ti:1000\td:3500.5\n" +
                             "\t\td:0.5\n#sheet second\nother\n";
  ASSERT_TRUE(WriteXls(At("old.xls"), script, KVTEST_XLS_SCRIPT));
  auto opened = Open("old.xls");
  ASSERT_NE(opened, nullptr);
  const Worksheet& sheet = opened->ActiveSheet();
  EXPECT_EQ(sheet.FirstRow(), 1);
  EXPECT_EQ(sheet.LastRow(), 3);
  EXPECT_EQ(sheet.LastColumn(), 3);
  EXPECT_EQ(sheet.CellText(1, 1), "合约");
  EXPECT_EQ(sheet.CellText(1, 2), "数量");
  EXPECT_EQ(sheet.CellText(2, 1), "rb2505");
  // An integer cell shows no decimals, though the reader may get it as a floating-point number.
  EXPECT_EQ(sheet.CellText(2, 2), "1000");
  EXPECT_EQ(sheet.CellText(2, 3), "3500.5");
  EXPECT_EQ(sheet.CellText(3, 3), "0.5");
  EXPECT_EQ(sheet.CellText(3, 1), "");
}

TEST_F(WorkbookTest, BrokenXlsIsRefused) {
  // The extension is right but the content is not, so the refusal has to come from reading the
  // bytes.
  Write("bad.xls", std::string(4096, 'x'));
  std::string error;
  EXPECT_EQ(Workbook::Open(At("bad.xls"), error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST_F(WorkbookTest, FileKindByExtensionWithoutCase) {
  // The second line is longer than the first, so the column count is that of the widest row, 3,
  // and the missing third header reads as an empty text.
  Write("ORDERS.CSV", "h1,h2\r\na,b,c\r\n");
  auto opened = Open("ORDERS.CSV");
  ASSERT_NE(opened, nullptr);
  const Worksheet& sheet = opened->ActiveSheet();
  EXPECT_EQ(sheet.RowCount(), 2);
  EXPECT_EQ(sheet.ColumnCount(), 3);
  EXPECT_EQ(sheet.CellText(2, 3), "c");
  EXPECT_EQ(sheet.CellText(1, 3), "");
  // The content would do as CSV; the extension alone is the ground for refusal.
  Write("orders.txt", "a,b\n");
  std::string error;
  EXPECT_EQ(Workbook::Open(At("orders.txt"), error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Workbook::Open(At("missing.csv"), error), nullptr);
  EXPECT_EQ(Workbook::Open(At("missing.xlsx"), error), nullptr);
}

// A CR is dropped only in front of an LF. An empty line in the middle is kept, while the final
// newline does not add an empty line at the end.
TEST_F(WorkbookTest, CsvLinesAsTextModeReadsThem) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CRLF", "a,b\r\nc\r\n", {"a,b", "c"}},
      {"LF", "a,b\nc\n", {"a,b", "c"}},
      {"no final newline", "a\nb", {"a", "b"}},
      {"an empty line", "h\n\nx\n", {"h", "", "x"}},
      {"a lone CR stays", "a\rb\n", {"a\rb"}},
      {"empty file", "", {}},
      {"GBK bytes untouched", "\xC2\xF2,\xC2\xF4\n", {"\xC2\xF2,\xC2\xF4"}},
  };
  for (const Case& c : cases) {
    Write("lines.csv", c.bytes);
    std::vector<std::string> lines;
    ASSERT_TRUE(CsvLines::Read(At("lines.csv"), lines)) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
  }
  std::vector<std::string> lines;
  // A missing file gives false, unlike an empty one, which is read as true with no lines.
  EXPECT_FALSE(CsvLines::Read(At("none.csv"), lines));
}

}  // namespace
