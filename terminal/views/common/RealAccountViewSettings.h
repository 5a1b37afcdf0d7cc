#pragma once
// What the settings pages call on the fund-account view.
// User-interface thread only.
class RealAccountViewSettings {
 public:
  virtual ~RealAccountViewSettings() = default;
  virtual void LoadFrozenRiskOption() = 0;
  virtual void LoadGroupPageMode() = 0;
  virtual void LoadRiskDegreeFormula() = 0;
  virtual void ReloadRows() = 0;
};
