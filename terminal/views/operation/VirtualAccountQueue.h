#pragma once
// What the operation-account view queues to the risk engine. The data
// manager serves it (DataManagerAccountQueue); tests record. Any thread may
// queue, the view calls it on the user-interface thread.
#include <memory>

#include "WndHandle.h"

class VirtualAccount;

class VirtualAccountQueue {
 public:
  virtual ~VirtualAccountQueue() = default;
  virtual void SetVirAccWndToQueue(WndHandle wnd) = 0;
  // Takes ownership of the copy.
  virtual void VirAccToQueue(std::unique_ptr<VirtualAccount> account) = 0;
  virtual void SetGlConfigToQueue(int volumePercent, int marginPercent) = 0;
  virtual void SetRiskConfigToQueue(int volumePercent, int marginPercent) = 0;
  virtual void ReqStopProfitCloseToQueue(WndHandle wnd, const char* accountId) = 0;
  virtual void ReqVirAccRatiosToQueue(WndHandle wnd) = 0;
  virtual void ReqVirAccDataToQueue(WndHandle wnd) = 0;
  // The account's positions for clearing its speculative (43) or hedge (44)
  // part; the answers are 1207 and 1208 to wnd.
  virtual void ReqClearSpecPosToQueue(WndHandle wnd, const char* accountId) = 0;
  virtual void ReqClearHedgePosToQueue(WndHandle wnd, const char* accountId) = 0;
};
