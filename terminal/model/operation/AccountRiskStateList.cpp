/*
 * Owns the risk states in slots and finds them through two hash indexes, one by account address
 * and one by product name. Add files a state in exactly one index, and Remove must reach the same
 * entry, which is why the state's links and name have to stay fixed in between. Remove leaves an
 * empty slot, and the next GetCount or valid GetAt packs the slots and renumbers the states.
 * Pointers returned by the look-ups end with Remove or Clear.
 */
#include "AccountRiskStateList.h"

#include <algorithm>

const void* AccountRiskStateList::AccountOf(const AccountRiskState* state) {
  if (state->realAccount != nullptr) return state->realAccount;
  return state->virtualAccount;
}

namespace {

template <class Holders>
void Hold(Holders& holders, AccountRiskState* state) {
  if (holders.first == nullptr)
    holders.first = state;
  else
    holders.later.push_back(state);
}

// Three cases: a later holder is dropped from the tail, a sole holder takes the key with it, and
// when the first of several leaves, the oldest of the rest moves up. With A, B, C under one key,
// removing A makes B the one found.
template <class Index, class Key>
void Unindex(Index& index, const Key& key, AccountRiskState* state) {
  auto found = index.find(key);
  if (found == index.end()) return;
  auto& holders = found->second;
  if (holders.first != state) {
    holders.later.erase(std::remove(holders.later.begin(), holders.later.end(), state), holders.later.end());
  } else if (holders.later.empty()) {
    index.erase(found);
  } else {
    holders.first = holders.later.front();
    holders.later.erase(holders.later.begin());
  }
}

template <class Index, class Key>
AccountRiskState* FirstOf(const Index& index, const Key& key) {
  auto found = index.find(key);
  return found != index.end() ? found->second.first : nullptr;
}

}  // namespace

void AccountRiskStateList::Add(AccountRiskState* state) {
  if (state == nullptr) return;
  // The slot is the size before the append, which is the index the state is about to get.
  state->m_nListSlot = m_states.size();
  m_states.emplace_back(state);
  if (const void* account = AccountOf(state))
    Hold(m_byAccount[account], state);
  else
    Hold(m_byName[state->name], state);
}

void AccountRiskStateList::Remove(AccountRiskState* state) {
  // A state of another list, or none, may name any slot.
  if (state == nullptr || state->m_nListSlot >= m_states.size() || m_states[state->m_nListSlot].get() != state) return;
  // The index entry goes first, because its key is read from the state that the reset below
  // destroys.
  if (const void* account = AccountOf(state))
    Unindex(m_byAccount, account, state);
  else
    Unindex(m_byName, state->name, state);
  m_states[state->m_nListSlot].reset();
  ++m_nGaps;
}

void AccountRiskStateList::CloseGaps() const {
  if (m_nGaps == 0) return;
  size_t kept = 0;
  for (size_t i = 0; i < m_states.size(); ++i) {
    if (m_states[i] == nullptr) continue;
    // Slots A, empty, C: A stays at 0, C moves from 2 to 1 and is told its new slot, and the
    // resize cuts the vector to 2. Without the renumbering, Remove would take C for a state of
    // another list.
    if (kept != i) {
      m_states[i]->m_nListSlot = kept;
      m_states[kept] = std::move(m_states[i]);
    }
    ++kept;
  }
  m_states.resize(kept);
  m_nGaps = 0;
}

int AccountRiskStateList::GetCount() const {
  CloseGaps();
  return static_cast<int>(m_states.size());
}

AccountRiskState* AccountRiskStateList::FindByAccount(const void* account) const {
  if (account == nullptr) return nullptr;
  return FirstOf(m_byAccount, account);
}

AccountRiskState* AccountRiskStateList::FindByVirtualAccount(const VirtualAccount* account) const {
  AccountRiskState* state = FindByAccount(account);
  // The index holds untyped addresses of both kinds of account, so the link itself is compared
  // before the state is returned.
  return state != nullptr && state->virtualAccount == account ? state : nullptr;
}

AccountRiskState* AccountRiskStateList::FindByRealAccount(const RealAccount* account) const {
  AccountRiskState* state = FindByAccount(account);
  return state != nullptr && state->realAccount == account ? state : nullptr;
}

AccountRiskState* AccountRiskStateList::FindByProductName(const std::string& name) const {
  return FirstOf(m_byName, name);
}

AccountRiskState* AccountRiskStateList::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;  // GetCount closes the gaps
  return m_states[static_cast<size_t>(index)].get();
}

void AccountRiskStateList::Clear() {
  m_byAccount.clear();
  m_byName.clear();
  m_states.clear();
  m_nGaps = 0;
}
