#pragma once
// What the harnesses share: a temporary installation folder of the process's
// own (the program folder of the base library points there, so nothing is
// written beside the harness), a log folder kept to a few files, the cutting
// of one input into arrivals, and a read of every byte of a record handed to
// a callback.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "OsFiles.h"

namespace fuzzsupport {

// Made at the first call, with a kv_tmp folder inside, under TMPDIR (else
// /tmp); removed when the process ends normally (a crashing input leaves it).
inline const std::string& Installation() {
  // Kept for the exit handler, which runs after the function's statics are gone.
  static char name[4096];
  static const std::string* folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::snprintf(name, sizeof name, "%s/kelvo-fuzz-XXXXXX", base != nullptr && *base != '\0' ? base : "/tmp");
    if (mkdtemp(name) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::filesystem::create_directories(std::string(name) + "/kv_tmp");
    OsLayer::SetProgramFolder(name);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(name, ignored);
    });
    return new std::string(name);
  }();
  return *folder;
}

inline std::string InInstallation(const char* name) { return Installation() + "/" + name; }

// The main folder of the harness's logs (the log engine's default one).
inline std::string LogFolder() { return InInstallation("log_files"); }

// A log keeps every file it fills and, for each new one, tries the quarter
// hour's names from [001] until one is below the size limit: a folder that
// fills over a long run makes each new file dearer, and with 999 full ones no
// name is left. Called after each input of a harness that logs: every 256th
// input (a few megabytes of lines at most) the files go once there are more
// than 4. Folders stay, for a log opening its next file meanwhile; an open
// file takes lines, unlinked, up to its size limit.
inline void KeepLogFolderSmall() {
  static unsigned inputs = 0;
  if (++inputs % 256 != 0) return;
  namespace fs = std::filesystem;
  std::error_code error;
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(LogFolder(), error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) files.push_back(it->path());
  }
  if (files.size() <= 4) return;
  for (const fs::path& file : files) fs::remove(file, error);
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::perror(path.c_str());
    std::abort();
  }
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

inline std::string ReadFile(const std::string& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  char block[4096];
  for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, n);
  std::fclose(file);
  return bytes;
}

// The first byte's low 3 bits give how many cuts follow; each next byte is
// the length of one piece (1 to 256 bytes); what is left arrives in pieces of
// those lengths in turn, the last piece taking the rest.
inline std::vector<std::string> Arrivals(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces;
  if (size == 0) return pieces;
  const size_t cuts = std::min<size_t>(data[0] & 7u, size - 1);
  std::vector<size_t> lengths;
  for (size_t k = 0; k < cuts; ++k) lengths.push_back(static_cast<size_t>(data[1 + k]) + 1);
  const char* bytes = reinterpret_cast<const char*>(data) + 1 + cuts;
  size_t left = size - 1 - cuts;
  for (size_t k = 0; left > 0; ++k) {
    const size_t n = lengths.empty() ? left : std::min(left, lengths[k % lengths.size()]);
    pieces.emplace_back(bytes, n);
    bytes += n;
    left -= n;
  }
  return pieces;
}

// Every byte of a record: the sanitizer sees a read past what was handed.
inline void ReadAll(const void* record, size_t size) {
  if (record == nullptr) return;
  static volatile uint64_t sink;
  const unsigned char* bytes = static_cast<const unsigned char*>(record);
  uint64_t sum = 0;
  for (size_t k = 0; k < size; ++k) sum = sum * 131 + bytes[k];
  sink = sink + sum;
}

// A broken property: the input is kept by libFuzzer as a crash.
#define FUZZ_REQUIRE(condition)                                           \
  do {                                                                    \
    if (!(condition)) {                                                   \
      std::fprintf(stderr, "property broken: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                       \
    }                                                                     \
  } while (0)

}  // namespace fuzzsupport
