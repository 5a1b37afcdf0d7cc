#pragma once
// A batch group (分组) of fund accounts that the user defines, stored in table
// BatchRealAccount. The members belong to the application's fund-account store.
// User-interface thread.
#include <cstdint>
#include <vector>

#include "Kelvo_String.h"

class RealAccount;

class BatchAccountGroup {
 public:
  // Empty name and members, collapsed and visible.
  BatchAccountGroup();
  ~BatchAccountGroup();
  BatchAccountGroup(const BatchAccountGroup&) = delete;
  BatchAccountGroup& operator=(const BatchAccountGroup&) = delete;

  std::vector<RealAccount*> members;  // borrowed, in insertion order
  Kelvo_String name;
  uint8_t expanded = 0;  // display states of the fund-account view
  uint8_t shownInBar = 1;  // 0 while the group is open in a dialog of its own

  // Gives other this name and appends this group's members to other's; returns
  // the number of members copied.
  int CopyTo(BatchAccountGroup& other) const;
  // A member of both ids.
  bool HasAccount(const char* accountId, const char* brokerId) const;
  // Drops the first member of both ids.
  void RemoveAccount(const char* accountId, const char* brokerId);
  // Appends the account of the application's store (GetAppRealAccountManager),
  // when it holds one; duplicates are not looked for.
  void AddAccountByIds(const char* accountId, const char* brokerId);
};
