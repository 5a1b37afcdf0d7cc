// Paths through the operating-system layer's conversion against plain system
// calls on the disk's names, in the same run: opening and closing 100,000 ASCII
// and 100,000 Chinese paths, and a directory search of 10,000 Chinese names
// against a plain readdir walk (with and without the status query of each
// entry, which the search makes too).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Kelvo_FindFiles.h"
#include "OsFiles.h"

namespace {

// Builds one tree of empty files under a fresh temporary folder, then times opening, converting
// and listing their names. Files owns the tree and holds two spellings of the same Chinese paths,
// while the benchmarks reach it through TheFiles(), which builds it on first use. The plain
// benchmarks take the disk spelling and the layer benchmarks the GBK one, so both end at the same
// files and their figures can be compared. The listing benchmarks also check the number of
// entries, so a short listing is reported as an error rather than as a fast time.
constexpr int kOpenCount = 100000;
constexpr int kListedCount = 10000;

// The files, made once: each path in the program's form (GBK) and the disk's.
struct Files {
  std::string root;
  std::vector<std::string> asciiPaths;
  std::vector<std::string> gbkPaths;
  std::vector<std::string> diskPaths;  // of the Chinese ones
  std::string gbkListed;               // the folder of the listed names, GBK
  std::string diskListed;

  Files() {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kelvo_names_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    root = pattern;
    const std::string ascii = root + "/ascii";
    const std::string gbk = root + "/持仓报表";
    // A u8 literal is UTF-8 whatever the compiler's execution character set; the cast lets its
    // bytes join a plain char string.
    const std::string disk = root + "/" + reinterpret_cast<const char*>(u8"持仓报表");
    gbkListed = root + "/资金账户";
    diskListed = root + "/" + reinterpret_cast<const char*>(u8"资金账户");
    // Only the disk spellings are created. The GBK folder name is never made, so a GBK path opens
    // only if the layer converts it to the matching disk path.
    for (const std::string& folder : {ascii, disk, diskListed}) mkdir(folder.c_str(), 0755);
    char number[16];
    for (int i = 0; i < kOpenCount; ++i) {
      // Zero padding keeps names equally long: 42 gives position_000042.csv.
      std::snprintf(number, sizeof(number), "%06d", i);
      asciiPaths.push_back(ascii + "/position_" + number + ".csv");
      gbkPaths.push_back(gbk + "/当前持仓_" + number + ".csv");
      diskPaths.push_back(disk + "/" + reinterpret_cast<const char*>(u8"当前持仓_") + number + ".csv");
      Touch(asciiPaths.back());
      Touch(diskPaths.back());
    }
    for (int i = 0; i < kListedCount; ++i) {
      std::snprintf(number, sizeof(number), "%05d", i);
      Touch(diskListed + "/" + reinterpret_cast<const char*>(u8"资金账户_") + number + ".csv");
    }
  }
  ~Files() {
    // The error_code overload reports failure through its argument instead of throwing, which
    // matters inside a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  static void Touch(const std::string& path) {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    close(fd);
  }
};

Files& TheFiles() {
  // Built once at the first call and destroyed at normal program exit, which removes the tree. The
  // open benchmarks fetch their path list before their timing loop starts.
  static Files files;
  return files;
}

void OpenClosePlain(benchmark::State& state, const std::vector<std::string>& paths) {
  for (auto _ : state) {
    for (const std::string& path : paths) {
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) state.SkipWithError("open failed");
      close(fd);
    }
  }
  // One item is one path, so the reported rate is opens per second: 3 iterations over 100,000
  // paths count as 300,000 items.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}

void OpenCloseLayer(benchmark::State& state, const std::vector<std::string>& paths) {
  for (auto _ : state) {
    for (const std::string& path : paths) {
      const int fd = OsLayer::Open(path.c_str(), O_RDONLY);
      if (fd < 0) state.SkipWithError("open failed");
      close(fd);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}

void Ascii_PlainOpen(benchmark::State& state) { OpenClosePlain(state, TheFiles().asciiPaths); }
BENCHMARK(Ascii_PlainOpen)->Unit(benchmark::kMillisecond);

void Ascii_LayerOpen(benchmark::State& state) { OpenCloseLayer(state, TheFiles().asciiPaths); }
BENCHMARK(Ascii_LayerOpen)->Unit(benchmark::kMillisecond);

void Chinese_PlainOpen(benchmark::State& state) { OpenClosePlain(state, TheFiles().diskPaths); }
BENCHMARK(Chinese_PlainOpen)->Unit(benchmark::kMillisecond);

void Chinese_LayerOpen(benchmark::State& state) { OpenCloseLayer(state, TheFiles().gbkPaths); }
BENCHMARK(Chinese_LayerOpen)->Unit(benchmark::kMillisecond);

// The conversion alone, for the difference between the two Chinese figures above.
void Chinese_ConversionOnly(benchmark::State& state) {
  const std::vector<std::string>& paths = TheFiles().gbkPaths;
  for (auto _ : state) {
    // Handing the pointer to DoNotOptimize keeps the compiler from dropping the conversion, and it
    // is used within the same full expression that produced it.
    for (const std::string& path : paths) benchmark::DoNotOptimize(OsLayer::ToSystemPath(path.c_str()).c_str());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(Chinese_ConversionOnly)->Unit(benchmark::kMillisecond);

void Listing_PlainReaddir(benchmark::State& state) {
  for (auto _ : state) {
    DIR* dir = opendir(TheFiles().diskListed.c_str());
    int64_t count = 0;
    while (const dirent* entry = readdir(dir)) {
      benchmark::DoNotOptimize(entry->d_name[0]);
      ++count;
    }
    closedir(dir);
    // readdir also returns "." and "..", so a complete walk counts 10,002 entries.
    if (count != kListedCount + 2) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kListedCount);
}
BENCHMARK(Listing_PlainReaddir)->Unit(benchmark::kMillisecond);

void Listing_PlainReaddirWithStatus(benchmark::State& state) {
  for (auto _ : state) {
    DIR* dir = opendir(TheFiles().diskListed.c_str());
    std::string path;
    int64_t count = 0;
    while (const dirent* entry = readdir(dir)) {
      path = TheFiles().diskListed + "/" + entry->d_name;
      struct statx sx;
      // Adds 1 only when the query succeeds, so a single failed statx leaves the total short and
      // trips the count check below.
      count += statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0;
    }
    closedir(dir);
    if (count != kListedCount + 2) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kListedCount);
}
BENCHMARK(Listing_PlainReaddirWithStatus)->Unit(benchmark::kMillisecond);

void Listing_DirectorySearch(benchmark::State& state) {
  const std::string pattern = TheFiles().gbkListed + "/*.csv";
  Kelvo_FindFiles finder;
  for (auto _ : state) {
    // The *.csv pattern leaves out the two dot entries, so the expected count is exactly 10,000
    // here. The same finder serves every iteration.
    if (finder.Find(pattern.c_str()) != kListedCount) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kListedCount);
}
BENCHMARK(Listing_DirectorySearch)->Unit(benchmark::kMillisecond);

}  // namespace
