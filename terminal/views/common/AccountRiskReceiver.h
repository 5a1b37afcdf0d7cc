#pragma once
// What the account panes hand an account's raised or cleared risk to: the
// accounts-at-risk view. Each event is handed over; a pane that finds no
// receiver registered with the frame frees its event itself.
// User-interface thread only.
#include <memory>

#include "AccountRiskEvent.h"

class AccountRiskReceiver {
 public:
  virtual ~AccountRiskReceiver() = default;
  virtual void OnReciveRisk(std::unique_ptr<AccountRiskEvent> event) = 0;
  virtual void OnReciveRiskCancel(std::unique_ptr<AccountRiskEvent> event) = 0;
};
