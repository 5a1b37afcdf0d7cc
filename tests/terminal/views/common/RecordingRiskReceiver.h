#pragma once
// An accounts-at-risk view for the panes' tests: keeps every event it is handed.
#include <memory>
#include <vector>

#include "AccountRiskReceiver.h"

class RecordingRiskReceiver : public AccountRiskReceiver {
 public:
  void OnReciveRisk(std::unique_ptr<AccountRiskEvent> event) override { raised.push_back(std::move(event)); }
  void OnReciveRiskCancel(std::unique_ptr<AccountRiskEvent> event) override { cleared.push_back(std::move(event)); }
  std::vector<std::unique_ptr<AccountRiskEvent>> raised;
  std::vector<std::unique_ptr<AccountRiskEvent>> cleared;
};
