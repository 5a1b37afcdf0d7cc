#pragma once
// What the settings pages call on the operation-account view.
// User-interface thread only.
#include <cstdint>

class VirtualAccountViewSettings {
 public:
  virtual ~VirtualAccountViewSettings() = default;
  virtual void LoadFrozenRiskOption() = 0;
  virtual void LoadGroupPageMode() = 0;
  virtual void LoadMoneyUnit() = 0;
  virtual void ReloadRows() = 0;
  // The notice percentages of riskIDs 0 to 6, kept and queued to the data manager.
  virtual void SetRiskConfig(int32_t productVolume, int32_t productMargin, int32_t cancelTimes, int32_t totalVolume,
                             int32_t totalMargin, int32_t addMarginRisk, int32_t forceCloseRisk) = 0;
  virtual int32_t GetProductVolumeTip() const = 0;
  virtual int32_t GetProductMarginTip() const = 0;
  virtual int32_t GetCancelTimesTip() const = 0;
  virtual int32_t GetTotalVolumeTip() const = 0;
  virtual int32_t GetTotalMarginTip() const = 0;
  virtual int32_t GetAddMarginRiskTip() const = 0;
  virtual int32_t GetForceCloseRiskTip() const = 0;
};
