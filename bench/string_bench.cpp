// Kelvo_String appends and formatting against std::string with snprintf.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Kelvo_String.h"

namespace {

const char* const kPieces[] = {"rb2505", ",", "SHFE", ",", "3856.5", ",", "15", ";"};

void KelvoString_Append(benchmark::State& state) {
  for (auto _ : state) {
    // Made anew in each iteration, so the time includes growing from empty through 800 appends;
    // the std::string case does the same.
    Kelvo_String s;
    for (int i = 0; i < 100; ++i) {
      for (const char* piece : kPieces) s.strcat(piece);
    }
    benchmark::DoNotOptimize(s.c_str());
  }
  state.SetBytesProcessed(state.iterations() * 100 * 24);
}
BENCHMARK(KelvoString_Append);

void StdString_Append(benchmark::State& state) {
  for (auto _ : state) {
    std::string s;
    for (int i = 0; i < 100; ++i) {
      for (const char* piece : kPieces) s += piece;
    }
    benchmark::DoNotOptimize(s.c_str());
  }
  state.SetBytesProcessed(state.iterations() * 100 * 24);
}
BENCHMARK(StdString_Append);

void KelvoString_Format(benchmark::State& state) {
  // Kept outside the loop, so construction and destruction are not timed.
  Kelvo_String s;
  for (auto _ : state) {
    s.sprintf("%s|%s|%d|%.2f|%08x", "rb2505", "SHFE", 15, 3856.5, 0xbeefu);
    benchmark::DoNotOptimize(s.c_str());
  }
}
BENCHMARK(KelvoString_Format);

void KelvoString_FormatAppend(benchmark::State& state) {
  Kelvo_String s;
  for (auto _ : state) {
    // Without the reset each iteration would append to the text of the one before, and the string
    // would grow for as long as the benchmark ran.
    s.Reset();
    s.sprintf_append("%s|%s|%d|%.2f|%08x", "rb2505", "SHFE", 15, 3856.5, 0xbeefu);
    benchmark::DoNotOptimize(s.c_str());
  }
}
BENCHMARK(KelvoString_FormatAppend);

void StdString_Snprintf(benchmark::State& state) {
  std::string s;
  for (auto _ : state) {
    char text[128];
    // The result is the 31 characters rb2505|SHFE|15|3856.50|0000beef, well inside the 128 bytes.
    // A longer format could make n exceed the buffer, and assign would then read past it.
    int n = std::snprintf(text, sizeof text, "%s|%s|%d|%.2f|%08x", "rb2505", "SHFE", 15, 3856.5, 0xbeefu);
    s.assign(text, static_cast<size_t>(n));
    benchmark::DoNotOptimize(s.c_str());
  }
}
BENCHMARK(StdString_Snprintf);

}  // namespace
