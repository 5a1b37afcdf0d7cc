#pragma once
// Text read from files that are UTF-8 (a workbook's strings) in the
// program's GBK, converted where the file names are (OsFiles.cpp).
#include <cstddef>
#include <string>

namespace OsLayer {

// Each character GBK lacks, and each byte that is not part of a well-formed
// UTF-8 character, becomes '?'. Never fails.
std::string Utf8TextToGbk(const char* text, size_t length);

}  // namespace OsLayer
