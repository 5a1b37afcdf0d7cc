/*
 * Sorts positions into groups by the way a quote affects them, so that a quote visits only the
 * groups it touches. A joining account's positions go to the holders of their instrument and, by
 * the instrument's type, to an option list or to the pending list; m_listOf remembers which list,
 * so removal can find it. The groups keep raw pointers, so a position must be reported as removed
 * before it is freed.
 */
#include "QuotedPositionIndex.h"

#include <algorithm>

#include "AccountDetailView.h"
#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "DepthMarketData.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "RealAccount.h"

// A position may be in the list only once: a second Add would redirect its slot and leave the
// first copy out of Remove's reach.
void QuotedPositionIndex::EntryList::Add(const Entry& entry) {
  m_slots[entry.position] = m_entries.size();
  m_entries.push_back(entry);
}

void QuotedPositionIndex::EntryList::Remove(const PositionInfo* position) {
  auto slot = m_slots.find(position);
  if (slot == m_slots.end()) return;
  const size_t index = slot->second;
  m_slots.erase(slot);
  // The last entry fills the gap: removing index 1 of 4 moves entry 3 to index 1 and updates its
  // slot. When the removed entry is itself the last, this is skipped, as writing its slot would
  // bring back the one just erased.
  if (index + 1 != m_entries.size()) {
    m_entries[index] = m_entries.back();
    m_slots[m_entries[index].position] = index;
  }
  m_entries.pop_back();
}

QuotedPositionIndex::QuotedPositionIndex(InstrumentManager* instruments) : m_instruments(instruments) {}

QuotedPositionIndex::~QuotedPositionIndex() = default;

InstrumentInfo* QuotedPositionIndex::Find(const char* instrumentId) const {
  return m_instruments != nullptr ? m_instruments->FindInstrument(instrumentId) : nullptr;
}

bool QuotedPositionIndex::IsWalked(const RealAccount* account) const {
  return account->m_instruments != m_instruments;
}

void QuotedPositionIndex::AddAccount(RealAccount* account) {
  if (account == nullptr || account->m_quoteIndex == this) return;
  account->m_quoteIndex = this;
  if (IsWalked(account)) {
    m_walked.push_back(account);
    return;
  }
  for (const auto& entry : account->GetPositions()) OnPositionAdded(account, entry.second.get());
}

void QuotedPositionIndex::RemoveAccount(RealAccount* account) {
  if (account == nullptr || account->m_quoteIndex != this) return;
  // Chooses the same structure as AddAccount did only if the account's instrument store has not
  // changed since it joined.
  if (IsWalked(account)) {
    m_walked.erase(std::remove(m_walked.begin(), m_walked.end(), account), m_walked.end());
  } else {
    for (const auto& entry : account->GetPositions()) OnPositionRemoved(account, entry.second.get());
  }
  account->m_quoteIndex = nullptr;
}

void QuotedPositionIndex::Classify(const Entry& entry, const InstrumentInfo& instrument) {
  EntryList* list = nullptr;
  if (instrument.InstrumentType == '6') {
    list = &m_underlyingPriced;
  } else if (instrument.InstrumentType == '2') {
    // The address is kept in m_listOf, which works because an unordered_map does not move its
    // elements when it grows; emptied lists are not erased from the map.
    list = &m_optionsByUnderlying[instrument.UnderlyingInstrID];
  }
  // Other types need no option list; the holder entry alone reaches them.
  if (list == nullptr) return;
  list->Add(entry);
  m_listOf[entry.position] = list;
}

void QuotedPositionIndex::OnPositionAdded(RealAccount* account, PositionInfo* position) {
  if (IsWalked(account)) return;
  // A quote revalues the long and the short position; other directions are no holders.
  if (position->Direction == '0' || position->Direction == '1') {
    std::vector<Holder>& holders = m_holders[position->InstrumentID];
    auto holder =
        std::find_if(holders.begin(), holders.end(), [account](const Holder& h) { return h.account == account; });
    if (holder == holders.end()) holder = holders.insert(holders.end(), Holder{account, nullptr, nullptr});
    (position->Direction == '0' ? holder->longPosition : holder->shortPosition) = position;
  }
  const Entry entry{account, position};
  if (const InstrumentInfo* instrument = Find(position->InstrumentID)) {
    Classify(entry, *instrument);
  } else {
    m_pending.Add(entry);
    m_listOf[position] = &m_pending;
  }
}

void QuotedPositionIndex::OnPositionRemoved(RealAccount* account, PositionInfo* position) {
  if (IsWalked(account)) return;
  auto holders = m_holders.find(std::string_view(position->InstrumentID));
  if (holders != m_holders.end()) {
    auto holder = std::find_if(holders->second.begin(), holders->second.end(),
                               [account](const Holder& h) { return h.account == account; });
    if (holder != holders->second.end()) {
      if (holder->longPosition == position) holder->longPosition = nullptr;
      if (holder->shortPosition == position) holder->shortPosition = nullptr;
      // A holder without positions is replaced by the last one, so the order of holders is not
      // kept.
      if (holder->longPosition == nullptr && holder->shortPosition == nullptr) {
        *holder = holders->second.back();
        holders->second.pop_back();
      }
    }
    if (holders->second.empty()) m_holders.erase(holders);
  }
  auto list = m_listOf.find(position);
  if (list != m_listOf.end()) {
    list->second->Remove(position);
    m_listOf.erase(list);
  }
}

void QuotedPositionIndex::ResolvePending() {
  if (m_pending.Entries().empty()) return;
  // Collected first, because Remove reorders the very vector this loop reads.
  std::vector<std::pair<Entry, const InstrumentInfo*>> known;
  for (const Entry& entry : m_pending.Entries()) {
    if (const InstrumentInfo* instrument = Find(entry.position->InstrumentID)) known.emplace_back(entry, instrument);
  }
  for (const auto& [entry, instrument] : known) {
    m_pending.Remove(entry.position);
    m_listOf.erase(entry.position);
    Classify(entry, *instrument);
  }
}

bool QuotedPositionIndex::ApplyQuote(const DepthMarketData& quote) {
  bool held = false;
  // The call stands left of the ||, so each account is still revalued after one has reported a
  // holding; the same goes for the holders below.
  for (RealAccount* account : m_walked) held = account->OnMarketPrice(quote) || held;

  char quotedId[32];
  CopyText(quotedId, quote.InstrumentID, sizeof quote.InstrumentID);
  const InstrumentInfo* quoted = Find(quotedId);
  if (quoted == nullptr) return held;
  // Must precede the option lists, so that an option whose instrument has become known is already
  // revalued by this quote.
  ResolvePending();

  auto holders = m_holders.find(std::string_view(quotedId));
  if (holders != m_holders.end()) {
    for (const Holder& holder : holders->second) {
      held = holder.account->RevalueQuotedPositions(quote, *quoted, holder.longPosition, holder.shortPosition) || held;
    }
  }

  // The shown account walks all its positions itself, so the view hears of
  // them in the account's order; the other accounts are reached by the lists.
  AccountDetailView* view = GetAppAccountDetailView();
  RealAccount* shown = view != nullptr ? view->GetShownRealAccount() : nullptr;
  // A walked account has had the quote above and one of another index is not this one's to
  // revalue, so neither is treated as shown.
  if (shown != nullptr && (shown->m_quoteIndex != this || IsWalked(shown))) shown = nullptr;
  auto options = m_optionsByUnderlying.find(std::string_view(quotedId));
  if (options != m_optionsByUnderlying.end()) {
    for (const Entry& entry : options->second.Entries()) {
      if (entry.account != shown) entry.account->RefreshUnderlyingValue(*entry.position, quote, quotedId, *quoted);
    }
  }
  for (const Entry& entry : m_underlyingPriced.Entries()) {
    if (entry.account != shown) entry.account->RefreshUnderlyingValue(*entry.position, quote, quotedId, *quoted);
  }
  if (shown != nullptr) shown->RefreshUnderlyingValues(quote, quotedId, *quoted, view);
  return held;
}
