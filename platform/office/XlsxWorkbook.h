#pragma once
// An Office Open XML workbook (.xlsx): the zip read with minizip, its parts
// with TinyXML. Only the active sheet is read, with the shared strings and the
// number formats its cells use. A part over kMaxPartBytes unpacked, a cell
// reference beyond XFD1048576 or a malformed part makes the file unreadable.
#include <memory>
#include <string>

#include "Workbook.h"

class XlsxWorkbook : public Workbook {
 public:
  static constexpr size_t kMaxPartBytes = 64u << 20;

  static std::unique_ptr<Workbook> Read(const std::string& path, std::string& error);

  // "B12" to row 12 and column 2; false for anything else or beyond XFD1048576.
  static bool ParseCellReference(const char* text, int& row, int& column);
};
