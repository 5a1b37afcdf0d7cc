#pragma once
// What the account panes hand an account's raised or cleared risk to: the
// accounts-at-risk view. Each event is handed over; a pane that finds no
// receiver registered with the frame frees its event itself. A pane that
// hands over many accounts' events at once brackets them with BeginBatch and
// EndBatch (see AccountRiskBatch), so the receiver shows the outcome once.
// User-interface thread only.
#include <memory>

#include "AccountRiskEvent.h"

class AccountRiskReceiver {
 public:
  virtual ~AccountRiskReceiver() = default;
  virtual void OnReciveRisk(std::unique_ptr<AccountRiskEvent> event) = 0;
  virtual void OnReciveRiskCancel(std::unique_ptr<AccountRiskEvent> event) = 0;
  // Batches nest; the outermost EndBatch shows what changed since the
  // outermost BeginBatch. A receiver that shows every event at once needs
  // neither.
  virtual void BeginBatch() {}
  virtual void EndBatch() {}
};
