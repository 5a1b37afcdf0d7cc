// Writes the demo desk's book for today (or the day given) to a file or the
// standard output, and with --config the demo's settings (DemoSettings.h)
// and operation- and fund-account batch groups into an installation's config.dat,
// which must exist, and with --orders the demo's batch proxy-order file
// (DemoBatchOrders.h) for that book.
//   demobook [--date YYYYMMDD] [--seed N] [--out FILE] [--config FILE] [--orders FILE]
// With --config or --orders alone no book is written.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "DemoBatchOrders.h"
#include "DemoDeskBook.h"
#include "DemoMarket.h"
#include "DemoSettings.h"
#include "InstallationDatabase.h"
#include "Kelvo_Base.h"

namespace {

int WriteSettings(const std::string& path, const std::string& book, const demodesk::DemoDeskSummary& summary) {
  InstallationDatabase database;
  if (database.OpenFile(path) != InstallationDatabase::Opened) {
    std::fprintf(stderr, "demobook: cannot open %s: %s\n", path.c_str(), database.ErrorText().c_str());
    return 1;
  }
  std::string error;
  // The fund accounts at risk from the start or within the first steps are the watched ones.
  std::vector<std::string> watchedFunds = summary.fundStartAtRisk;
  watchedFunds.insert(watchedFunds.end(), summary.fundCrossing.begin(), summary.fundCrossing.end());
  if (!demodesk::WriteDemoSettings(*database.Database(), &error) ||
      !demodesk::WriteDemoBatchGroups(*database.Database(), book, summary.operationCrossing, &error) ||
      !demodesk::WriteDemoFundBatchGroups(*database.Database(), book, watchedFunds, &error)) {
    std::fprintf(stderr, "demobook: cannot write the settings into %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

int WriteBook(const std::string& book, const std::string& out) {
  if (out == "-") {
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

}  // namespace

int main(int argc, char** argv) {
  std::string date;
  std::string out;
  std::string config;
  std::string orders;
  uint64_t seed = demodesk::kDemoSeed;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--date" && k + 1 < argc) {
      date = argv[++k];
    } else if (arg == "--seed" && k + 1 < argc) {
      seed = std::strtoull(argv[++k], nullptr, 10);
    } else if (arg == "--out" && k + 1 < argc) {
      out = argv[++k];
    } else if (arg == "--config" && k + 1 < argc) {
      config = argv[++k];
    } else if (arg == "--orders" && k + 1 < argc) {
      orders = argv[++k];
    } else {
      std::fprintf(stderr, "usage: %s [--date YYYYMMDD] [--seed N] [--out FILE] [--config FILE] [--orders FILE]\n", argv[0]);
      return 2;
    }
  }
  if (date.empty()) date = demodesk::DemoMarket::Today();
  if (date.size() != 8 || date.find_first_not_of("0123456789") != std::string::npos) {
    std::fprintf(stderr, "demobook: the date is YYYYMMDD, not %s\n", date.c_str());
    return 2;
  }
  demodesk::DemoDeskSummary summary;
  const std::string book = demodesk::MakeDemoDeskBook(date, seed, &summary);
  if (!config.empty()) {
    kvbase_init();
    const int written = WriteSettings(config, book, summary);
    kvbase_fini();
    if (written != 0) return written;
  }
  if (!orders.empty()) {
    const std::string text = demodesk::MakeDemoBatchOrders(book);
    if (text.empty()) {
      std::fprintf(stderr, "demobook: the book has no instruments or accounts for the order file\n");
      return 1;
    }
    if (WriteBook(text, orders) != 0) return 1;
  }
  // The book goes to the standard output only when nothing else was asked for.
  if (out.empty()) return config.empty() && orders.empty() ? WriteBook(book, "-") : 0;
  return WriteBook(book, out);
}
