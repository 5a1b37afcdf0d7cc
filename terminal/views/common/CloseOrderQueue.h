#pragma once
// Where the force-close dialog queues its request: the risk engine checks it
// against its own copy of the account and sends it, or posts a refusal
// (UM_CloseOrderRefused with a heap Kelvo_String) to the reply window. Tests
// record. User-interface thread.
#include "KVMonitorTradingRecords.h"
#include "WndHandle.h"

class CloseOrderQueue {
 public:
  // Mode 1: positions with frozen volume are refused (system setting 20).
  static constexpr int kCheckFrozen = 1;

  virtual ~CloseOrderQueue() = default;
  // The record is copied.
  virtual void CloseOrderToQueue(const ClosePositionField& record, int mode, WndHandle replyWnd) = 0;
};
