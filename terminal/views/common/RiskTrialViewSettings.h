#pragma once
// What the settings pages call on the risk-trial view.
// User-interface thread only.
#include "TryRiskPriceSetting.h"

class RiskTrialViewSettings {
 public:
  virtual ~RiskTrialViewSettings() = default;
  virtual void LoadExcludeFrozen() = 0;
  virtual TryRiskPriceMap& GetPriceSettings() = 0;
  virtual void ClearPriceSettings() = 0;
  // Writes the map to table TryRiskPriceConfig in one transaction; true when it committed.
  virtual bool SavePriceSettings() = 0;
};
