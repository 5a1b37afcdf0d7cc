// The library's formatter against the C library's snprintf on the same formats.
// Each pair renders identical texts into a buffer that is reused, as the log does.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "StringBuffer.h"

namespace {

// Times one format call per iteration, once through StringBuffer and once through snprintf into
// this shared array. The macro below generates both functions from a single argument list and
// registers them next to each other, so the two sides cannot drift apart in format or values.
char g_out[1024];

// The variadic part is the format followed by its values. The StringBuffer is constructed before
// the loop, so its set-up is not timed, and it is cleared on each pass. DoNotOptimize on both the
// result and the output keeps the formatting from being optimised away.
#define KELVO_FORMAT_PAIR(name, ...)                                      \
  void Kelvo_##name(benchmark::State& state) {                            \
    StringBuffer buffer(1024);                                            \
    for (auto _ : state) {                                                \
      buffer.Clear();                                                     \
      benchmark::DoNotOptimize(buffer.Printf(__VA_ARGS__));               \
      benchmark::DoNotOptimize(buffer.Start());                           \
    }                                                                     \
  }                                                                       \
  void Snprintf_##name(benchmark::State& state) {                         \
    for (auto _ : state) {                                                \
      benchmark::DoNotOptimize(std::snprintf(g_out, sizeof g_out, __VA_ARGS__)); \
      benchmark::DoNotOptimize(g_out);                                    \
    }                                                                     \
  }                                                                       \
  BENCHMARK(Kelvo_##name);                                                \
  BENCHMARK(Snprintf_##name);

// Renders "[2026-12-19 09:30:15 123 1a2b] <App> order 20261219000123 accepted on SHFE, volume 15"
// and a newline, far below the 1024 bytes of either buffer.
KELVO_FORMAT_PAIR(LogLine, "[%4d-%02d-%02d %02d:%02d:%02d %03d %04x] <App> order %s accepted on %s, volume %d\n", 2026,
                  12, 19, 9, 30, 15, 123, 0x1a2b, "20261219000123", "SHFE", 15)
KELVO_FORMAT_PAIR(Integers, "%d %u %x %08X %lld %-6d|%+d", -123456, 4000000000u, 0xbeefu, 0xcafeu, -9000000000123LL, 42, 7)
KELVO_FORMAT_PAIR(Floats, "price %.2f balance %.2f ratio %.4f%% margin %f", 3856.5, 12345678.91, 0.873412, 0.125)
KELVO_FORMAT_PAIR(Strings, "%s|%-12s|%12s|%.3s", "rb2505", "zhangsan", "CFFEX", "abcdef")

}  // namespace
