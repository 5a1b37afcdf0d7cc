#include "AccountRiskStateList.h"

#include <algorithm>

const void* AccountRiskStateList::AccountOf(const AccountRiskState* state) {
  if (state->realAccount != nullptr) return state->realAccount;
  return state->virtualAccount;
}

void AccountRiskStateList::Add(AccountRiskState* state) {
  if (state == nullptr) return;
  m_states.emplace_back(state);
  if (const void* account = AccountOf(state))
    m_byAccount.emplace(account, state);
  else
    m_byName.emplace(state->name, state);
}

void AccountRiskStateList::Remove(AccountRiskState* state) {
  auto found = std::find_if(m_states.begin(), m_states.end(), [state](const auto& s) { return s.get() == state; });
  if (found == m_states.end()) return;
  const void* account = AccountOf(state);
  auto& index = m_byAccount;
  const bool indexed = account != nullptr ? (index.count(account) != 0 && index.at(account) == state)
                                          : (m_byName.count(state->name) != 0 && m_byName.at(state->name) == state);
  std::unique_ptr<AccountRiskState> owned = std::move(*found);
  m_states.erase(found);
  if (!indexed) return;
  if (account != nullptr)
    index.erase(account);
  else
    m_byName.erase(state->name);
  // A second state of the same key (only a caller that skipped the look-up
  // makes one) takes over the index.
  for (const auto& s : m_states) {
    if (account != nullptr ? AccountOf(s.get()) == account : (AccountOf(s.get()) == nullptr && s->name == state->name)) {
      if (account != nullptr)
        index.emplace(account, s.get());
      else
        m_byName.emplace(s->name, s.get());
      break;
    }
  }
}

AccountRiskState* AccountRiskStateList::FindByAccount(const void* account) const {
  if (account == nullptr) return nullptr;
  auto found = m_byAccount.find(account);
  return found != m_byAccount.end() ? found->second : nullptr;
}

AccountRiskState* AccountRiskStateList::FindByVirtualAccount(const VirtualAccount* account) const {
  AccountRiskState* state = FindByAccount(account);
  return state != nullptr && state->virtualAccount == account ? state : nullptr;
}

AccountRiskState* AccountRiskStateList::FindByRealAccount(const RealAccount* account) const {
  AccountRiskState* state = FindByAccount(account);
  return state != nullptr && state->realAccount == account ? state : nullptr;
}

AccountRiskState* AccountRiskStateList::FindByProductName(const std::string& name) const {
  auto found = m_byName.find(name);
  return found != m_byName.end() ? found->second : nullptr;
}

AccountRiskState* AccountRiskStateList::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_states[static_cast<size_t>(index)].get();
}

void AccountRiskStateList::Clear() {
  m_byAccount.clear();
  m_byName.clear();
  m_states.clear();
}
