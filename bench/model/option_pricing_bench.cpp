// Implied-volatility solves of Black-76 options, as the greeks run them on
// every quote: a chain of calls and puts from deep in to deep out of the money.
#include <benchmark/benchmark.h>

#include <vector>

#include "OptionPricing.h"

namespace {

struct Quote {
  bool call;
  double price, strike;
};

constexpr double kFutures = 3000;
constexpr double kRate = 0.03;
constexpr double kYears = 30.0 / 365;

std::vector<Quote> Chain() {
  std::vector<Quote> chain;
  for (double strike = 2500; strike <= 3500; strike += 50) {
    // A volatility smile, so the solves start from different distances.
    const double sigma = 0.18 + 0.3 * (strike / kFutures - 1) * (strike / kFutures - 1);
    chain.push_back({true, Black76Call(kFutures, strike, kRate, kYears, sigma), strike});
    chain.push_back({false, Black76Put(kFutures, strike, kRate, kYears, sigma), strike});
  }
  return chain;
}

void BM_Black76ImpliedVolOfAChain(benchmark::State& state) {
  const std::vector<Quote> chain = Chain();
  for (auto _ : state) {
    for (const Quote& q : chain) {
      const double sigma = q.call ? Black76CallImpliedVol(q.price, kFutures, q.strike, kRate, kYears)
                                  : Black76PutImpliedVol(q.price, kFutures, q.strike, kRate, kYears);
      benchmark::DoNotOptimize(sigma);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chain.size()));
}
BENCHMARK(BM_Black76ImpliedVolOfAChain);

}  // namespace
