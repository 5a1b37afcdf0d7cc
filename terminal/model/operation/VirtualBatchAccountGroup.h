#pragma once
// A batch group of operation accounts that the user defines, stored in table
// BatchAccount. The members belong to the application's operation-account
// store and are never freed by the group. User-interface thread.
#include <cstdint>
#include <vector>

#include "Kelvo_String.h"

class VirtualAccount;

class VirtualBatchAccountGroup {
 public:
  VirtualBatchAccountGroup();
  ~VirtualBatchAccountGroup();
  VirtualBatchAccountGroup(const VirtualBatchAccountGroup&) = delete;
  VirtualBatchAccountGroup& operator=(const VirtualBatchAccountGroup&) = delete;

  std::vector<VirtualAccount*> members;  // borrowed, in the order added
  Kelvo_String name;
  Kelvo_String secondText;  // empty; nothing reads it
  uint8_t expanded = 0;     // the group row shows its member rows
  uint8_t shownInBar = 1;   // 0 while the group is open in a window of its own

  // Gives other this name and appends this group's members to other's; returns
  // the number of members copied.
  int CopyTo(VirtualBatchAccountGroup& other) const;
  // Appends the account of the application's store (GetAppVirtualAccountManager)
  // when it holds that id; duplicates are not looked for.
  void AddAccountById(const char* accountId);
  // Drops the first member of that id.
  void RemoveAccount(const char* accountId);
  bool HasAccount(const char* accountId) const;
};
