#pragma once
// Clearing every position of one operation account, as the operation-account
// view does it: two questions (No the default of both), then the risk
// engine's speculation and hedge positions become close requests.
// User-interface thread.
class VirtualAccount;

class VirtualAccountClearing {
 public:
  virtual ~VirtualAccountClearing() = default;
  // The account is the store's (borrowed).
  virtual void ClearAccountPositions(VirtualAccount* account) = 0;
};
