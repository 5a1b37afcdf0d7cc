#pragma once
// What the account panes need of the account-detail view of the main frame,
// which shows one account at a time. The view implements it and registers
// itself with SetAppAccountDetailView (ApplicationObjects.h). User-interface
// thread only.
class PositionInfo;
class RealAccount;
class VirtualAccount;

class AccountDetailView {
 public:
  virtual ~AccountDetailView() = default;
  // The fund account shown; null when the view shows none or an operation account.
  virtual RealAccount* GetShownRealAccount() const = 0;
  // The operation account shown; null when the view shows none or a fund account.
  virtual VirtualAccount* GetShownVirtualAccount() const { return nullptr; }
  // Refreshes the grid row of that position of the shown account, found by
  // instrument and direction; nothing when the row is absent. The position
  // stays the account's.
  virtual void OnRealPositionChanged(PositionInfo* position) = 0;
  // Whether it shows a product group rather than one account; then it hears
  // of every fund-account quote and position change.
  virtual bool IsShowingGroup() const { return false; }
};
