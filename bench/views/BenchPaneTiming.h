#pragma once
// How the account detail panes' benchmarks time their work: per iteration an
// untimed setup, then timed steps one after another (a handler, the repaint
// it caused, the steps of a handler); and the peak resident set.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <array>
#include <chrono>
#include <string>
#include <vector>

using BenchClock = std::chrono::steady_clock;

inline double SecondsSince(BenchClock::time_point start) {
  return std::chrono::duration<double>(BenchClock::now() - start).count();
}

// The process's peak resident set so far, as the counter peak_rss_mb.
inline void ReportPeakRss(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

// Each step's mean seconds per iteration, in the order given.
template <class Setup, class... Steps>
std::array<double, sizeof...(Steps)> TimeSteps(benchmark::State& state, Setup setup, Steps... steps) {
  std::array<double, sizeof...(Steps)> totals{};
  for (auto _ : state) {
    state.PauseTiming();
    setup();
    state.ResumeTiming();
    size_t at = 0;
    (
        [&] {
          const auto start = BenchClock::now();
          steps();
          totals[at++] += SecondsSince(start);
        }(),
        ...);
  }
  for (double& total : totals) total /= static_cast<double>(state.iterations());
  return totals;
}

// Each step's mean as <name>_ms, and their sum as total_ms.
inline void StepCounters(benchmark::State& state, const std::vector<std::string>& names,
                         const std::vector<double>& seconds) {
  double total = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    state.counters[names[i] + "_ms"] = seconds[i] * 1000;
    total += seconds[i];
  }
  state.counters["total_ms"] = total * 1000;
}

// Means of one iteration, in seconds.
struct HandlerTimes {
  double handler = 0;
  double repaint = 0;
};

// The handler, then the repaint (the application's pending events); reports
// handler_<unit> and repaint_<unit> ("ms" or "us") and returns the means.
template <class Setup, class Handler>
HandlerTimes RunHandlerAndRepaint(benchmark::State& state, const std::string& unit, Setup setup, Handler handler) {
  const auto means = TimeSteps(state, setup, handler, [] { QApplication::processEvents(); });
  const double scale = unit == "us" ? 1e6 : 1e3;
  state.counters["handler_" + unit] = means[0] * scale;
  state.counters["repaint_" + unit] = means[1] * scale;
  return {means[0], means[1]};
}
