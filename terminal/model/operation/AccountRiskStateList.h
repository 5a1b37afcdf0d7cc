#pragma once
// The accounts-at-risk list of the application: one owned state per account
// or product group at risk, in the order they were added. Start-up makes the
// list, the accounts-at-risk view fills it and shutdown clears it. The list
// keeps an index by account and by product name, so that an event finds its
// state without a walk of thousands, and removes a state without a walk or a
// shift of the others: a push that clears thousands stays linear.
// User-interface thread only.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "AccountRiskState.h"

class AccountRiskStateList {
 public:
  AccountRiskStateList() = default;
  virtual ~AccountRiskStateList() = default;
  AccountRiskStateList(const AccountRiskStateList&) = delete;
  AccountRiskStateList& operator=(const AccountRiskStateList&) = delete;

  // The list owns the state from now on. Its account links (or its name, for
  // a product state) must not change while it is in the list.
  void Add(AccountRiskState* state);
  // Destroys the state; nothing when it is not in the list.
  void Remove(AccountRiskState* state);
  AccountRiskState* FindByVirtualAccount(const VirtualAccount* account) const;
  AccountRiskState* FindByRealAccount(const RealAccount* account) const;
  // The state of either kind of account.
  AccountRiskState* FindByAccount(const void* account) const;
  // The product state (no account link) of that name.
  AccountRiskState* FindByProductName(const std::string& name) const;
  // Null when index is not below the count.
  AccountRiskState* GetAt(int index) const;
  int GetCount() const;
  void Clear();

 private:
  static const void* AccountOf(const AccountRiskState* state);
  // Closes the slots that removed states left, keeping the order.
  void CloseGaps() const;

  // A removed state leaves an empty slot until the next read by index; a
  // state knows its slot.
  mutable std::vector<std::unique_ptr<AccountRiskState>> m_states;
  mutable size_t m_nGaps = 0;
  // The states of one account or product name in the order added; the first
  // is the one found. Only a caller that skips the look-up makes a second.
  struct Holders {
    AccountRiskState* first = nullptr;
    std::vector<AccountRiskState*> later;
  };
  std::unordered_map<const void*, Holders> m_byAccount;
  std::unordered_map<std::string, Holders> m_byName;
};
