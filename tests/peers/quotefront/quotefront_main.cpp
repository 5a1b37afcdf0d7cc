// The scripted quote front as a program: streams quotes of the instruments of
// a demo book and of the two stock indexes, to whoever subscribes them, until
// it is interrupted.
//   quotefront [--host ADDR] [--port N] [--book FILE]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "ScriptedQuoteFront.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// The InstrumentID of every "instrument" line of the book.
bool ReadBookInstruments(const std::string& path, std::vector<std::string>* ids) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind) || kind != "instrument") continue;
    for (std::string field; words >> field;)
      if (field.rfind("InstrumentID=", 0) == 0) ids->push_back(field.substr(13));
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  int port = 0;
  std::string book;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--host" && k + 1 < argc) {
      host = argv[++k];
    } else if (arg == "--port" && k + 1 < argc) {
      port = std::atoi(argv[++k]);
    } else if (arg == "--book" && k + 1 < argc) {
      book = argv[++k];
    } else {
      std::fprintf(stderr, "usage: %s [--host ADDR] [--port N] [--book FILE]\n", argv[0]);
      return 2;
    }
  }
  std::vector<std::string> ids;
  if (!book.empty() && !ReadBookInstruments(book, &ids)) {
    std::fprintf(stderr, "quotefront: cannot read %s\n", book.c_str());
    return 1;
  }
  ids.push_back("SH 000300");
  ids.push_back("SH 000016");
  quotepeer::ScriptedQuoteFront front;
  if (port < 0 || port > 65535 || !front.Start(static_cast<uint16_t>(port), host.c_str())) {
    std::fprintf(stderr, "quotefront: cannot listen on %s:%d\n", host.c_str(), port);
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("quotefront listening on %s:%u\n", host.c_str(), front.Port());
  std::fflush(stdout);
  front.StartStream(ids, 1.0);
  while (!g_stop) pause();
  front.Stop();
  return 0;
}
