/*
 * Picks the reader by the end of the path; the reader then loads the sheet and reports its own
 * errors.
 */
#include "Workbook.h"

#include <cctype>

#include "CsvWorkbook.h"
#include "XlsWorkbook.h"
#include "XlsxWorkbook.h"

namespace {

bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const std::string tail(suffix);
  if (text.size() < tail.size()) return false;
  // Only the text is lowered, so the suffix must be passed in lower case.
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) != tail[i]) return false;
  return true;
}

}  // namespace

std::unique_ptr<Workbook> Workbook::Open(const std::string& path, std::string& error) {
  // Drops a message left over from an earlier call.
  error.clear();
  if (EndsWithNoCase(path, ".xlsx")) return XlsxWorkbook::Read(path, error);
  if (EndsWithNoCase(path, ".xls")) return XlsWorkbook::Read(path, error);
  if (EndsWithNoCase(path, ".csv")) return CsvWorkbook::Read(path, error);
  error = "not a workbook file: " + path;
  return nullptr;
}
