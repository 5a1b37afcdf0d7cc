/*
 * Keeps a group's borrowed account pointers and finds members by the exact text of their ids. An
 * id is resolved through the application's store once, when it is added; removal and look-up then
 * read the id from the member itself. Removing a member drops the pointer and leaves the account
 * alone.
 */
#include "VirtualBatchAccountGroup.h"

#include <algorithm>
#include <cstring>

#include "ApplicationObjects.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"

namespace {

bool HasId(const VirtualAccount* account, const char* accountId) {
  return accountId != nullptr && std::strcmp(account->accountId.c_str(), accountId) == 0;
}

}  // namespace

VirtualBatchAccountGroup::VirtualBatchAccountGroup() = default;
VirtualBatchAccountGroup::~VirtualBatchAccountGroup() = default;

int VirtualBatchAccountGroup::CopyTo(VirtualBatchAccountGroup& other) const {
  other.name = name;
  // The members other already has stay in front: copying 2 members into a group of 3 leaves 5
  // there and returns 2.
  other.members.insert(other.members.end(), members.begin(), members.end());
  return static_cast<int>(members.size());
}

void VirtualBatchAccountGroup::AddAccountById(const char* accountId) {
  const VirtualAccountManager* store = GetAppVirtualAccountManager();
  if (store == nullptr) return;
  if (VirtualAccount* account = store->GetVirtualAccount(accountId)) members.push_back(account);
}

void VirtualBatchAccountGroup::RemoveAccount(const char* accountId) {
  auto it = std::find_if(members.begin(), members.end(), [accountId](VirtualAccount* a) { return HasId(a, accountId); });
  if (it != members.end()) members.erase(it);
}

bool VirtualBatchAccountGroup::HasAccount(const char* accountId) const {
  return std::any_of(members.begin(), members.end(), [accountId](VirtualAccount* a) { return HasId(a, accountId); });
}
