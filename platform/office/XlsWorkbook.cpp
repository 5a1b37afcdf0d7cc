/*
 * Reads the first worksheet of a binary workbook through FreeXL. It opens the file under one path
 * form after another, walks the grid the sheet's dimensions give, and stores each non-empty cell
 * as GBK text. The used range is set last, because it depends on the cells found.
 */
#include "XlsWorkbook.h"

#include <freexl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "OsFiles.h"
#include "OsText.h"

namespace {

// freexl_close is owed even when freexl_open fails.
class XlsHandle {
 public:
  // Runs on each return of Read, failures included.
  ~XlsHandle() {
    if (m_handle != nullptr) freexl_close(m_handle);
  }
  const void* m_handle = nullptr;
};

}  // namespace

std::unique_ptr<Workbook> XlsWorkbook::Read(const std::string& path, std::string& error) {
  XlsHandle xls;
  OsLayer::SystemPath system(path.c_str());
  int status = freexl_open(system.c_str(), &xls.m_handle);
  // Each failed attempt leaves a handle to close before the next form of the path is tried.
  while (status != FREEXL_OK && system.NextForm()) {
    if (xls.m_handle != nullptr) freexl_close(xls.m_handle);
    // Reset so that the destructor cannot close the same handle again if the next open sets none.
    xls.m_handle = nullptr;
    status = freexl_open(system.c_str(), &xls.m_handle);
  }
  if (status != FREEXL_OK) {
    error = "not a readable .xls workbook (FreeXL error " + std::to_string(status) + "): " + path;
    return nullptr;
  }
  unsigned int sheets = 0;
  if (freexl_get_info(xls.m_handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
    error = "the workbook has no worksheet: " + path;
    return nullptr;
  }
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_select_active_worksheet(xls.m_handle, 0) != FREEXL_OK ||
      freexl_worksheet_dimensions(xls.m_handle, &rows, &columns) != FREEXL_OK) {
    error = "cannot read the first worksheet: " + path;
    return nullptr;
  }
  std::unique_ptr<XlsWorkbook> book(new XlsWorkbook);
  rows = std::min(rows, static_cast<unsigned int>(Worksheet::kMaxRow));
  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < columns && c < Worksheet::kMaxColumn; ++c) {
      FreeXL_CellValue cell;
      // A cell that cannot be read stays empty; the rest of the sheet is still loaded.
      if (freexl_get_cell_value(xls.m_handle, r, c, &cell) != FREEXL_OK) continue;
      char number[64];
      std::string text;
      switch (cell.type) {
        case FREEXL_CELL_INT:
          std::snprintf(number, sizeof number, "%d", cell.value.int_value);
          text = number;
          break;
        case FREEXL_CELL_DOUBLE:
          std::snprintf(number, sizeof number, "%.15g", cell.value.double_value);
          text = number;
          break;
        // FreeXL delivers dates and times as text, so they share the string path.
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          if (cell.value.text_value != nullptr)
            text = OsLayer::Utf8TextToGbk(cell.value.text_value, std::strlen(cell.value.text_value));
          break;
        default:
          break;
      }
      // FreeXL counts rows and columns from 0, the sheet from 1.
      if (!text.empty()) book->m_sheet.SetCell(static_cast<int>(r) + 1, c + 1, std::move(text));
    }
  }
  if (book->m_sheet.HasCells() && rows > 0 && columns > 0) {
    // The used range ends where the sheet's dimensions say; it starts at its first filled cell.
    book->m_sheet.UseCellBounds();
    // Cells filling B3 to D5 in a sheet of 10 rows and 6 columns give the used range B3 to F10.
    book->m_sheet.SetUsedRange(book->m_sheet.FirstRow(), book->m_sheet.FirstColumn(), static_cast<int>(rows),
                               std::min<int>(columns, Worksheet::kMaxColumn));
  } else {
    // No cell was stored, so this gives A1.
    book->m_sheet.UseCellBounds();
  }
  return book;
}
