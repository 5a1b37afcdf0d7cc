// logserver: the scripted log server as a program, for trying the log-upload
// client by hand. It listens on loopback, accepts (or refuses) every login,
// writes each completed upload into the store folder and prints one line per
// event, until SIGINT or SIGTERM.
//
//   logserver [--port N] [--host ADDR] [--store DIR] [--refuse ERRORID] [--heartbeat-ms MS]
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "Kelvo_Base.h"
#include "LogServerPeer.h"

namespace {

// A refuse of 0 accepts logins, and a heartbeatMs of 0 or less starts no heartbeat thread.
struct Options {
  int port = 54321;
  std::string host = "127.0.0.1";
  std::string store = ".";
  int refuse = 0;
  int heartbeatMs = 0;
};

void Usage() {
  std::fprintf(stderr,
               "usage: logserver [--port N] [--host ADDR] [--store DIR] [--refuse ERRORID] [--heartbeat-ms MS]\n"
               "  --port N          port to listen on (default 54321, 0 for a free one)\n"
               "  --host ADDR       address to listen on (default 127.0.0.1)\n"
               "  --store DIR       existing folder for the uploaded files (default .)\n"
               "  --refuse ERRORID  answer every login with this error id\n"
               "  --heartbeat-ms MS send a heartbeat to every connection this often\n");
}

// Options come as name and value pairs, so a name without a value fails just like an unknown one,
// and main prints the usage.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (name == "--port") {
      options.port = std::atoi(value);
    } else if (name == "--host") {
      options.host = value;
    } else if (name == "--store") {
      options.store = value;
    } else if (name == "--refuse") {
      options.refuse = std::atoi(value);
    } else if (name == "--heartbeat-ms") {
      options.heartbeatMs = std::atoi(value);
    } else {
      return false;
    }
  }
  return true;
}

void PrintLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  // Flushed per line, so events show at once even when the output is a pipe or a file.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    Usage();
    return 2;
  }
  // The signals are taken by sigwait below, not by a handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Blocked before any other thread starts: new threads inherit the mask, so a stop signal stays
  // pending for sigwait instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  kvbase_init();
  int rc = 0;
  {
    // The inner block destroys the server before kvbase_fini runs.
    LogServerPeer server;
    LogLoginScript login;
    login.errorId = options.refuse;
    if (options.refuse != 0) login.errorMsg = "登录失败";
    // Script, folder and sink are set before Start, so the first connection already meets them.
    server.SetLoginScript(login);
    server.SetStoreFolder(options.store);
    server.SetEventSink(PrintLine);
    if (!server.Start(options.port, options.host.c_str())) {
      std::fprintf(stderr, "logserver: cannot listen on %s:%d\n", options.host.c_str(), options.port);
      rc = 1;
    } else {
      // The port is asked of the server because option 0 lets it choose one.
      PrintLine("logserver listening on " + options.host + ":" + std::to_string(server.Port()));
      std::mutex lock;
      std::condition_variable stop;
      bool stopping = false;
      std::thread heartbeat;
      if (options.heartbeatMs > 0) {
        heartbeat = std::thread([&] {
          uint32_t sequence = 0;
          std::unique_lock<std::mutex> guard(lock);
          // A timeout with stopping still false sends a heartbeat, so the first goes out after one
          // full interval. Once stopping is set the wait ends early and the loop with it.
          while (!stop.wait_for(guard, std::chrono::milliseconds(options.heartbeatMs), [&] { return stopping; })) {
            server.SendHeartbeat(sequence++);
          }
        });
      }
      int signal = 0;
      sigwait(&stopSignals, &signal);
      {
        std::lock_guard<std::mutex> guard(lock);
        // Set under the lock, so the change cannot fall between the thread's check and its wait
        // and be missed.
        stopping = true;
      }
      stop.notify_all();
      // The thread uses the server, mutex and condition by reference, so it must end before they
      // leave scope.
      if (heartbeat.joinable()) heartbeat.join();
      PrintLine("logserver stopped");
    }
  }
  kvbase_fini();
  return rc;
}
