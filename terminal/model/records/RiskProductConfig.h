#pragma once
// Table riskProductconfig of config.dat: the per-product per-trade
// floating-profit ratio thresholds, as the thresholds page and the positions
// pane read them.
#include <memory>
#include <vector>

#include "RiskConfigRecord.h"

class ConfigDB;

// Appends a record per row, in the table's order: the product id (column
// pruductid) in code, the percentage in value; riskID stays unset. False
// when the table cannot be read: nothing is appended then.
bool LoadRiskProductConfig(ConfigDB& db, std::vector<std::unique_ptr<RiskConfigRecord>>& records);
