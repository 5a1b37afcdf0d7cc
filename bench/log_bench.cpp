// Lines per second into one Kelvo_Log (flushed after every line, as the log
// always does) against fprintf to a FILE* with fflush after every line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

#include "Kelvo_Log.h"

namespace {

std::string TempFolder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/kelvo-logbench-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  return folder;
}

Kelvo_Log* SharedLog() {
  static Kelvo_Log* log = [] {
    Kelvo_Log* l = new Kelvo_Log;
    l->Init("bench", 3);
    l->SetMainDir(TempFolder().c_str());
    l->SetSizeLimit(256 * 1048576);
    return l;
  }();
  return log;
}

FILE* SharedFile() {
  static FILE* file = std::fopen((TempFolder() + "/fprintf.log").c_str(), "a");
  return file;
}

void KelvoLog_Trace(benchmark::State& state) {
  Kelvo_Log* log = SharedLog();
  int64_t i = 0;
  for (auto _ : state) log->Trace(3, "<App> order %lld accepted on %s, volume %d price %.2f",
                                  static_cast<long long>(++i), "SHFE", 15, 3856.5);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(KelvoLog_Trace)->Threads(1)->Threads(4)->UseRealTime();

void Fprintf_Fflush(benchmark::State& state) {
  FILE* file = SharedFile();
  int64_t i = 0;
  for (auto _ : state) {
    // The same prefix fields the log writes, then the text; one lock per line as the log has.
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    flockfile(file);
    std::fprintf(file, "[%4d-%02d-%02d %02d:%02d:%02d %03d %04x] <App> order %lld accepted on %s, volume %d price %.2f\n",
                 t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 0,
                 static_cast<unsigned>(syscall(SYS_gettid)) & 0xFFFF, static_cast<long long>(++i), "SHFE", 15, 3856.5);
    std::fflush(file);
    funlockfile(file);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Fprintf_Fflush)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
