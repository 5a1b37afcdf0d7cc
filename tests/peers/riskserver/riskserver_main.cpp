// The scripted risk server as a program: serves a demo book on loopback
// until it is interrupted. A book with a market ("quote" lines) gets its
// accounts' money revalued as that market walks: --rate steps a second
// (default 2, as the quote front's quotes a second), --seed the walk's seed,
// --start the time of step 0 in seconds since the epoch (default now; give
// both peers the same one so they agree). --record FILE writes every
// trading request received to FILE, one JSON line each as it arrives (see
// TradingRequestRecord.h), so a test or a demo can read what the terminal sent.
//   riskserver [--host ADDR] [--port N] [--book FILE] [--rate N] [--seed N] [--start SECONDS] [--record FILE]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "DemoBook.h"
#include "DemoDeskBook.h"
#include "DemoMoneyFeed.h"
#include "ScriptedRiskServer.h"
#include "TradingRequestRecord.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  int port = 0;
  std::string book;
  std::string record;
  double rate = 2;
  uint64_t seed = demodesk::kDemoSeed;
  auto start = riskpeer::DemoMoneyFeed::Clock::now();
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--host" && k + 1 < argc) {
      host = argv[++k];
    } else if (arg == "--port" && k + 1 < argc) {
      port = std::atoi(argv[++k]);
    } else if (arg == "--book" && k + 1 < argc) {
      book = argv[++k];
    } else if (arg == "--rate" && k + 1 < argc) {
      rate = std::atof(argv[++k]);
    } else if (arg == "--seed" && k + 1 < argc) {
      seed = std::strtoull(argv[++k], nullptr, 10);
    } else if (arg == "--record" && k + 1 < argc) {
      record = argv[++k];
    } else if (arg == "--start" && k + 1 < argc) {
      const double seconds = std::atof(argv[++k]);
      start = riskpeer::DemoMoneyFeed::Clock::time_point(std::chrono::duration_cast<riskpeer::DemoMoneyFeed::Clock::duration>(
          std::chrono::duration<double>(seconds)));
    } else {
      std::fprintf(stderr,
                   "usage: %s [--host ADDR] [--port N] [--book FILE] [--rate N] [--seed N] [--start SECONDS] "
                   "[--record FILE]\n",
                   argv[0]);
      return 2;
    }
  }
  if (!(rate > 0)) {
    std::fprintf(stderr, "riskserver: the rate must be positive\n");
    return 2;
  }
  riskpeer::DemoBook demo;
  std::string error;
  std::string text;
  if (!book.empty()) {
    std::ifstream in(book, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    text = whole.str();
    if (!in || !demo.Parse(text, &error)) {
      std::fprintf(stderr, "riskserver: %s\n", error.empty() ? ("cannot read " + book).c_str() : error.c_str());
      return 1;
    }
  }
  riskpeer::ScriptedRiskServer server;
  // Nobody reads what this program receives; a demo runs for hours.
  server.SetKeepHeartbeats(false);
  demo.Serve(server);
  std::FILE* recordFile = nullptr;
  if (!record.empty()) {
    recordFile = std::fopen(record.c_str(), "w");
    if (recordFile == nullptr) {
      std::fprintf(stderr, "riskserver: cannot write %s\n", record.c_str());
      return 1;
    }
    // Only the server's thread writes; each line is out before its request is answered.
    server.WatchReceived([recordFile](const riskpeer::Frame& frame) {
      const std::string line = riskpeer::TradingRequestLine(frame);
      if (line.empty()) return;
      std::fprintf(recordFile, "%s\n", line.c_str());
      std::fflush(recordFile);
    });
  }
  riskpeer::DemoMoneyFeed feed;
  const bool moving = !text.empty() && feed.Load(demo, text, seed, nullptr);
  if (moving) feed.Start(server, rate, start);
  if (port < 0 || port > 65535 || !server.Start(static_cast<uint16_t>(port), host.c_str())) {
    std::fprintf(stderr, "riskserver: cannot listen on %s:%d\n", host.c_str(), port);
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("riskserver listening on %s:%u\n", host.c_str(), server.Port());
  std::fflush(stdout);
  while (!g_stop) pause();
  feed.Stop();
  server.Stop();
  if (recordFile != nullptr) std::fclose(recordFile);
  return 0;
}
