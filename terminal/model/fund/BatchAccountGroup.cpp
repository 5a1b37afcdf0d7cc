/*
 * Edits the member list of one batch group: accounts are matched by account and broker id
 * together, and new ones are looked up in the application's store, whose accounts the group only
 * points to.
 */
#include "BatchAccountGroup.h"

#include "ApplicationObjects.h"
#include "RealAccount.h"
#include "RealAccountManager.h"

namespace {

bool IsAccount(const RealAccount& account, const char* accountId, const char* brokerId) {
  // A null id matches no account.
  return accountId != nullptr && brokerId != nullptr && account.accountId == accountId && account.brokerId == brokerId;
}

}  // namespace

BatchAccountGroup::BatchAccountGroup() = default;

BatchAccountGroup::~BatchAccountGroup() = default;

int BatchAccountGroup::CopyTo(BatchAccountGroup& other) const {
  other.name = name;
  other.members.insert(other.members.end(), members.begin(), members.end());
  return static_cast<int>(members.size());
}

bool BatchAccountGroup::HasAccount(const char* accountId, const char* brokerId) const {
  for (const RealAccount* member : members) {
    if (IsAccount(*member, accountId, brokerId)) return true;
  }
  return false;
}

void BatchAccountGroup::RemoveAccount(const char* accountId, const char* brokerId) {
  for (auto it = members.begin(); it != members.end(); ++it) {
    if (IsAccount(**it, accountId, brokerId)) {
      // erase invalidates the iterator, so the loop must end here; the other members keep their
      // order.
      members.erase(it);
      return;
    }
  }
}

void BatchAccountGroup::AddAccountByIds(const char* accountId, const char* brokerId) {
  const RealAccountManager* store = GetAppRealAccountManager();
  if (store == nullptr) return;
  if (RealAccount* account = store->GetRealAccount(accountId, brokerId)) members.push_back(account);
}
