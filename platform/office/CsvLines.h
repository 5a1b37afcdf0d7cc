#pragma once
// The lines of a text file as a text-mode read gives them: the file's bytes
// (GBK, unconverted), one line per "\n" with a "\r" before it removed, and no
// line after a final line end.
#include <string>
#include <vector>

namespace CsvLines {

// false when the file cannot be opened or read; lines then holds what was read.
bool Read(const std::string& path, std::vector<std::string>& lines);

}  // namespace CsvLines
