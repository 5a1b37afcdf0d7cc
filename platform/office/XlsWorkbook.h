#pragma once
// A binary workbook (.xls) read with FreeXL. FreeXL tells neither which sheet
// was active nor the cells' number formats: the first worksheet is read, and
// numbers show unformatted (an integer as itself, a double as %.15g).
#include <memory>
#include <string>

#include "Workbook.h"

class XlsWorkbook : public Workbook {
 public:
  static std::unique_ptr<Workbook> Read(const std::string& path, std::string& error);
};
