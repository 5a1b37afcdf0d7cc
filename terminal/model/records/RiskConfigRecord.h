#pragma once
// One row of a per-product or per-instrument settings list in memory: the
// thresholds page's product ratios (code and value, in percent), the margin
// rates of the risk trial (all three values), the account detail view's and
// the data manager's copies of the ratios.
#include <cstdint>
#include <string>

struct RiskConfigRecord {
  int32_t riskID = 0;
  std::string code;  // product id or instrument id
  double value = 0.0;
  double value1 = 0.0;
  double value2 = 0.0;
};
