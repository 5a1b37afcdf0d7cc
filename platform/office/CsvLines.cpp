/*
 * Reads a file in 64 KiB blocks and cuts it into lines; the unfinished line is carried from one
 * block to the next.
 */
#include "CsvLines.h"

#include <fcntl.h>
#include <unistd.h>

#include "OsFiles.h"

namespace CsvLines {

bool Read(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  const int fd = OsLayer::Open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  std::string line;
  char block[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (block[i] != '\n') {
        line += block[i];
        continue;
      }
      // Checked once the line is whole, so a "\r" that ended the previous block is removed too.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      line.clear();
    }
  }
  close(fd);
  // After a read error this last line may be cut short.
  if (!line.empty()) lines.push_back(std::move(line));
  return ok;
}

}  // namespace CsvLines
