#pragma once
// What an operation account's risk state asks of the data manager that owns
// it: whether the first complete set of plans is still loading, and the plan
// view's window, to which a change of the plan in force is announced. Data
// manager thread.
#include "WndHandle.h"

class VirtualAccountRiskServices {
 public:
  virtual ~VirtualAccountRiskServices() = default;
  // True while the data manager waits for its first complete set of plans.
  virtual bool IsInitialPlanLoad() const = 0;
  // The registered plan view; 0 while none is registered.
  virtual WndHandle GetVirPlanWnd() const = 0;
};
