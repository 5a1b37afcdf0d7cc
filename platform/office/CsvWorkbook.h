#pragma once
// A comma-separated text file as a workbook of one sheet: line n is row n,
// split at every ',', the sheet as wide as its widest line.
#include <memory>
#include <string>

#include "Workbook.h"

class CsvWorkbook : public Workbook {
 public:
  static std::unique_ptr<Workbook> Read(const std::string& path, std::string& error);
};
