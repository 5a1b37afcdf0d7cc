#pragma once
// A workbook file opened for reading, chosen by its extension (case does not
// matter): ".xlsx" XlsxWorkbook, ".xls" XlsWorkbook, ".csv" CsvWorkbook. The
// whole active sheet is read at Open; nothing is written.
#include <memory>
#include <string>

#include "Worksheet.h"

class Workbook {
 public:
  virtual ~Workbook() = default;
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // path is GBK. Null with the reason in error when the file cannot be read
  // or its extension is none of the three.
  static std::unique_ptr<Workbook> Open(const std::string& path, std::string& error);

  const Worksheet& ActiveSheet() const { return m_sheet; }

 protected:
  Workbook() = default;
  Worksheet m_sheet;
};
