#pragma once
// Where the market view names its window to the risk engine, which then
// posts it the instruments to subscribe (1194). The data manager implements
// it with its queued registration; user-interface thread.
#include "WndHandle.h"

class MarketWndRegistrar {
 public:
  virtual ~MarketWndRegistrar() = default;
  virtual void SetMkWndToQueue(WndHandle wnd) = 0;
};
