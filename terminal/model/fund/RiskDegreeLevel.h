#pragma once
// The level of an account's risk degree. Rule levels (1 normal, 2 warning, 3
// force close) are another scale.
#include <cstdint>

enum RiskDegreeLevel : int32_t {
  RiskDegreeNormal = 0,
  RiskDegreeWarning = 1,
  RiskDegreeDanger = 2,
};
