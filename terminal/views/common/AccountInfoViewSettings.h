#pragma once
// What the settings pages call on the account detail view.
// User-interface thread only.
class AccountInfoViewSettings {
 public:
  virtual ~AccountInfoViewSettings() = default;
  // The close-all button of the report.
  virtual void ShowClearAllButton(bool show) = 0;
  // Reads table riskProductconfig again and queues its ratios to the data manager.
  virtual void ReadRiskProductConfig() = 0;
};
