// The scripted risk server as a program: serves a demo book on loopback
// until it is interrupted.
//   riskserver [--host ADDR] [--port N] [--book FILE]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "DemoBook.h"
#include "ScriptedRiskServer.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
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
  riskpeer::DemoBook demo;
  std::string error;
  if (!book.empty() && !demo.Load(book, &error)) {
    std::fprintf(stderr, "riskserver: %s\n", error.c_str());
    return 1;
  }
  riskpeer::ScriptedRiskServer server;
  demo.Serve(server);
  if (port < 0 || port > 65535 || !server.Start(static_cast<uint16_t>(port), host.c_str())) {
    std::fprintf(stderr, "riskserver: cannot listen on %s:%d\n", host.c_str(), port);
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("riskserver listening on %s:%u\n", host.c_str(), server.Port());
  std::fflush(stdout);
  while (!g_stop) pause();
  server.Stop();
  return 0;
}
