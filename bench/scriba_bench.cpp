// Lines per second through the trace-log library, loaded with dlopen as its
// user loads it (lines buffered, flushed by the library's thread), against
// fprintf to a FILE* with an 8 KiB buffer and one flockfile per line, and
// against Kelvo_Log::Trace, which flushes every line. Same text and the same
// prefix fields in each; one log shared by all threads, and one log per thread.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "Kelvo_Log.h"
#include "Scriba.h"

namespace {

constexpr int kSizeLimit = 1 << 30;
// The conversions fix the argument types at each call: long long, string, int, double.
// Fprintf_Buffered spells the same text out in its own literal, so a change here has to be made
// there too.
constexpr const char* kText = "<App> order %lld accepted on %s, volume %d price %.2f";

std::string TempFolder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/kelvo-scribabench-XXXXXX";
    const char* made = mkdtemp(pattern);
    std::string path(made ? made : "/tmp/kelvo-scribabench");
    atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(TempFolder(), ignored);
    });
    return path;
  }();
  return folder;
}

struct Library {
  void* handle = nullptr;
  SL_CreateLogFunction create = nullptr;
  SL_ScribaFunction scriba = nullptr;
};

const Library& Scriba() {
  static Library library = [] {
    // Called for its side effect: exit handlers run in reverse order of registration, so anything
    // the library registers while loading runs before the handler TempFolder registers.
    TempFolder();
    Library l;
    // RTLD_NOW resolves every symbol here, so no lazy binding falls into a timed loop.
    l.handle = dlopen(SCRIBA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (l.handle == nullptr) {
      std::fprintf(stderr, "%s\n", dlerror());
      std::abort();
    }
    l.create = reinterpret_cast<SL_CreateLogFunction>(dlsym(l.handle, "SL_CreateLog"));
    l.scriba = reinterpret_cast<SL_ScribaFunction>(dlsym(l.handle, "SL_Scriba"));
    return l;
  }();
  return library;
}

void* SharedScribaLog() {
  static void* log = Scriba().create((TempFolder() + "/scriba").c_str(), "shared", kSizeLimit, 3);
  return log;
}

// thread is the benchmark's thread index and must stay within 0 to 3, the size of both arrays and
// the Threads(4) of its benchmark. Each slot has its own flag, so repeated runs reuse the log:
// index 2 makes "own2" once.
void* OwnScribaLog(int thread) {
  static void* logs[4] = {};
  static std::once_flag made[4];
  std::call_once(made[thread], [thread] {
    logs[thread] = Scriba().create((TempFolder() + "/scriba").c_str(), ("own" + std::to_string(thread)).c_str(),
                                   kSizeLimit, 3);
  });
  return logs[thread];
}

void ScribaLines(benchmark::State& state, void* log) {
  // Fetched before the loop so that the check on the static library is not timed with each line.
  const SL_ScribaFunction scriba = Scriba().scriba;
  long long i = 0;
  for (auto _ : state) scriba(log, 3, kText, ++i, "SHFE", 15, 3856.5);
  state.SetItemsProcessed(state.iterations());
}

void Scriba_OneLog(benchmark::State& state) { ScribaLines(state, SharedScribaLog()); }
// Wall-clock time counts the waits for a contended lock, which a thread's CPU time would leave
// out.
BENCHMARK(Scriba_OneLog)->Threads(1)->Threads(4)->UseRealTime();

void Scriba_LogPerThread(benchmark::State& state) { ScribaLines(state, OwnScribaLog(state.thread_index())); }
BENCHMARK(Scriba_LogPerThread)->Threads(4)->UseRealTime();

FILE* SharedFile() {
  static FILE* file = [] {
    FILE* f = std::fopen((TempFolder() + "/fprintf.log").c_str(), "a");
    // Static because the stream goes on using the buffer after this lambda returns; setvbuf has to
    // come before any other operation on the stream.
    static char buffer[8192];
    setvbuf(f, buffer, _IOFBF, sizeof(buffer));
    return f;
  }();
  return file;
}

void Fprintf_Buffered(benchmark::State& state) {
  FILE* file = SharedFile();
  long long i = 0;
  for (auto _ : state) {
    time_t now = time(nullptr);
    struct tm t;
    // The time is split into a tm of this thread's own, before the lock, so only the formatting
    // and the write are serialised.
    localtime_r(&now, &t);
    flockfile(file);
    std::fprintf(file, "[%4d-%02d-%02d %02d:%02d:%02d] <App> order %lld accepted on %s, volume %d price %.2f\n",
                 t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ++i, "SHFE", 15, 3856.5);
    funlockfile(file);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Fprintf_Buffered)->Threads(1)->Threads(4)->UseRealTime();

Kelvo_Log* SharedKelvoLog() {
  // Built once, with concurrent first callers waiting for it, and never deleted, so threads and
  // repeated runs share one log.
  static Kelvo_Log* log = [] {
    Kelvo_Log* l = new Kelvo_Log;
    l->Init("trace", 3);
    l->SetMainDir((TempFolder() + "/kelvo").c_str());
    l->SetSizeLimit(kSizeLimit);
    return l;
  }();
  return log;
}

void KelvoLog_Trace(benchmark::State& state) {
  Kelvo_Log* log = SharedKelvoLog();
  long long i = 0;
  for (auto _ : state) log->Trace(3, kText, ++i, "SHFE", 15, 3856.5);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(KelvoLog_Trace)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
