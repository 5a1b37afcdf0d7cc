#pragma once
// What the fund-account view asks of the product-group view when a fund
// account's positions or prices change: the groups holding the account run
// their option-premium or position-margin rules, and the group of a name
// recomputes its figures of one instrument. The product-group view implements
// it; the frame hands it out while that view exists. User-interface thread.
class RealAccount;

class RealGroupPositionRules {
 public:
  virtual ~RealGroupPositionRules() = default;
  virtual void RecheckOptionPremiumForAccount(RealAccount* account) = 0;
  virtual void RecheckPositionMarginForAccount(RealAccount* account) = 0;
  virtual void RecalcGroupExposureMargin(const char* groupName, const char* instrumentId) = 0;
  virtual void RecalcGroupPositionVolume(const char* groupName, const char* instrumentId) = 0;
  virtual void RecalcGroupPositionValue(const char* groupName, const char* instrumentId) = 0;
  virtual void RecalcGroupExposureCount(const char* groupName, const char* instrumentId) = 0;
  virtual void RecalcGroupFluctuationVolume(const char* groupName, const char* instrumentId) = 0;
  virtual void RecalcGroupFluctuationValue(const char* groupName, const char* instrumentId) = 0;
};
