/*
 * Turns the lines of a text file into sheet cells, then sets the used range from the line count
 * and the widest line. Quotes have no special meaning.
 */
#include "CsvWorkbook.h"

#include <algorithm>
#include <vector>

#include "CsvLines.h"

std::unique_ptr<Workbook> CsvWorkbook::Read(const std::string& path, std::string& error) {
  std::vector<std::string> lines;
  if (!CsvLines::Read(path, lines)) {
    error = "cannot read " + path;
    return nullptr;
  }
  std::unique_ptr<CsvWorkbook> book(new CsvWorkbook);
  int width = 1;
  for (size_t r = 0; r < lines.size() && r < static_cast<size_t>(Worksheet::kMaxRow); ++r) {
    const std::string& line = lines[r];
    int column = 1;
    size_t start = 0;
    for (;;) {
      const size_t comma = line.find(',', start);
      std::string field = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      // An empty field stores no cell but still counts towards the width: "a,,c" fills columns 1
      // and 3 and gives width 3.
      if (!field.empty() && column <= Worksheet::kMaxColumn) book->m_sheet.SetCell(static_cast<int>(r) + 1, column, std::move(field));
      if (comma == std::string::npos) break;
      start = comma + 1;
      ++column;
    }
    if (column > width) width = column;
  }
  // An empty file still gets a used range of one row.
  const int rows = lines.empty() ? 1 : static_cast<int>(std::min(lines.size(), static_cast<size_t>(Worksheet::kMaxRow)));
  book->m_sheet.SetUsedRange(1, 1, rows, std::min(width, Worksheet::kMaxColumn));
  return book;
}
