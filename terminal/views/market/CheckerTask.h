#pragma once
// One deferred task of the market-value checker, counted in clock ticks.
#include <cstdint>

struct CheckerTask {
  static constexpr int32_t KindMarketValue = 0;
  int32_t interval = 0;  // ticks before the first check
  int32_t kind = KindMarketValue;  // any other kind is done at its first check
  int32_t ticks = 0;     // ticks since the task was added
};
