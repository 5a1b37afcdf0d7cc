#pragma once
// What the settings pages call on the product-group view.
// User-interface thread only.
class RealGroupViewSettings {
 public:
  virtual ~RealGroupViewSettings() = default;
  virtual void LoadRiskDegreeOption() = 0;
  virtual void LoadAmountUnit() = 0;
  virtual void RescaleAmountColumns() = 0;
};
