// Writes the demo desk's book for today (or the day given) to a file or the
// standard output.
//   demobook [--date YYYYMMDD] [--seed N] [--out FILE]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "DemoDeskBook.h"
#include "DemoMarket.h"

int main(int argc, char** argv) {
  std::string date;
  std::string out;
  uint64_t seed = demodesk::kDemoSeed;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--date" && k + 1 < argc) {
      date = argv[++k];
    } else if (arg == "--seed" && k + 1 < argc) {
      seed = std::strtoull(argv[++k], nullptr, 10);
    } else if (arg == "--out" && k + 1 < argc) {
      out = argv[++k];
    } else {
      std::fprintf(stderr, "usage: %s [--date YYYYMMDD] [--seed N] [--out FILE]\n", argv[0]);
      return 2;
    }
  }
  if (date.empty()) date = demodesk::DemoMarket::Today();
  if (date.size() != 8 || date.find_first_not_of("0123456789") != std::string::npos) {
    std::fprintf(stderr, "demobook: the date is YYYYMMDD, not %s\n", date.c_str());
    return 2;
  }
  const std::string book = demodesk::MakeDemoDeskBook(date, seed);
  if (out.empty()) {
    std::fwrite(book.data(), 1, book.size(), stdout);
    return 0;
  }
  // Written beside and renamed, so a reader never sees half a book.
  const std::string partial = out + ".part";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file << book;
    if (!file.flush()) {
      std::fprintf(stderr, "demobook: cannot write %s\n", partial.c_str());
      return 1;
    }
  }
  if (std::rename(partial.c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "demobook: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
