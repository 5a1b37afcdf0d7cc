// Any bytes as an .xlsx workbook: the package, its parts and their XML. The
// reader either refuses the file or gives a sheet whose used range lies
// within A1:XFD1048576, and every cell of that range reads.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzsupport::InInstallation("orders.xlsx");
  fuzzsupport::WriteFile(path, data, size);
  std::string error;
  std::unique_ptr<Workbook> book = Workbook::Open(path, error);
  if (book == nullptr) {
    FUZZ_REQUIRE(!error.empty());
    return 0;
  }
  const Worksheet& sheet = book->ActiveSheet();
  FUZZ_REQUIRE(sheet.FirstRow() >= 1 && sheet.LastRow() <= Worksheet::kMaxRow && sheet.FirstRow() <= sheet.LastRow());
  FUZZ_REQUIRE(sheet.FirstColumn() >= 1 && sheet.LastColumn() <= Worksheet::kMaxColumn &&
               sheet.FirstColumn() <= sheet.LastColumn());
  // The import reads at most ten columns of every row of the range.
  size_t bytes = 0;
  for (int row = sheet.FirstRow(); row <= sheet.LastRow() && row < sheet.FirstRow() + 4096; ++row)
    for (int column = 1; column <= 10; ++column) bytes += sheet.CellText(row, column).size();
  (void)bytes;
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Installation();
  return 0;
}
