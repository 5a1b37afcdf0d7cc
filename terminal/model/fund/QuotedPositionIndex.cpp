/*
 * Takes each market quote to the positions whose value depends on it. Positions are filed by
 * instrument as long and short holders, and those of type '2' and '6' also by their underlying,
 * the latter in buckets that remember the last price applied. ApplyQuote first lets walked
 * accounts, which use another instrument store, handle the quote themselves, then refiles if the
 * store's generation changed, then revalues holders, options and buckets, and last the shown
 * account. Positions must be reported as they come, change and go, since raw pointers to them are
 * kept here.
 */
#include "QuotedPositionIndex.h"

#include <algorithm>
#include <cstring>

#include "AccountDetailView.h"
#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "DepthMarketData.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "PositionInfo.h"
#include "RealAccount.h"

namespace {

// The holders of a quoted instrument lie all over the heap: asking for the
// next ones early lets their memory load while this one is revalued.
constexpr size_t kPrefetchAhead = 8;

void PrefetchPosition(const PositionInfo* position) {
  if (position == nullptr) return;
  __builtin_prefetch(&position->Volume, 1);
  __builtin_prefetch(&position->MarketValue, 1);
}

}  // namespace

void QuotedPositionIndex::Prefetch(const Holder& holder) {
  __builtin_prefetch(&holder.account->positionMarketValue, 1);
  PrefetchPosition(holder.longPosition);
  PrefetchPosition(holder.shortPosition);
}

// m_slots holds each position's index in the dense vector, so Remove needs no search through it. A
// position may be in a list only once: a second Add would leave the first entry behind.
void QuotedPositionIndex::EntryList::Add(const Entry& entry) {
  m_slots[entry.position] = m_entries.size();
  m_entries.push_back(entry);
}

void QuotedPositionIndex::EntryList::Remove(const PositionInfo* position) {
  auto slot = m_slots.find(position);
  if (slot == m_slots.end()) return;
  const size_t index = slot->second;
  m_slots.erase(slot);
  // The last entry fills the gap: of three, removing index 0 moves index 2 there and sets its slot
  // to 0. When the removed entry is itself the last, this step must be skipped, or it would put
  // back the slot just erased.
  if (index + 1 != m_entries.size()) {
    m_entries[index] = m_entries.back();
    m_slots[m_entries[index].position] = index;
  }
  m_entries.pop_back();
}

QuotedPositionIndex::QuotedPositionIndex(InstrumentManager* instruments)
    : m_instruments(instruments), m_generation(instruments != nullptr ? instruments->GetGeneration() : 0) {}

QuotedPositionIndex::~QuotedPositionIndex() = default;

InstrumentInfo* QuotedPositionIndex::Find(const char* instrumentId) const {
  return m_instruments != nullptr ? m_instruments->FindInstrument(instrumentId) : nullptr;
}

// The answer must stay the same while the account is registered, because adding and removing
// choose their lists by it.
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
  m_indexed.insert(account);
  for (const auto& entry : account->GetPositions()) OnPositionAdded(account, entry.second.get());
}

void QuotedPositionIndex::RemoveAccount(RealAccount* account) {
  if (account == nullptr || account->m_quoteIndex != this) return;
  ++m_removals;
  if (IsWalked(account)) {
    m_walked.erase(std::remove(m_walked.begin(), m_walked.end(), account), m_walked.end());
  } else {
    for (const auto& entry : account->GetPositions()) OnPositionRemoved(account, entry.second.get());
    m_indexed.erase(account);
  }
  account->m_quoteIndex = nullptr;
}

void QuotedPositionIndex::Classify(const Entry& entry) {
  const InstrumentInfo* instrument = Find(entry.position->InstrumentID);
  // An unknown instrument is classified once a later generation of the store knows it.
  if (instrument == nullptr) return;
  Place place{nullptr, nullptr};
  if (instrument->InstrumentType == '6') {
    // Without a linked underlying the type-'6' rule does not apply.
    if (instrument->Underlying == nullptr) return;
    // Buckets are held by pointer, so the addresses kept in places stay valid when m_buckets
    // grows.
    UnderlyingBucket*& bucket = m_bucketOf[instrument->Underlying];
    if (bucket == nullptr) {
      m_buckets.push_back(std::make_unique<UnderlyingBucket>());
      bucket = m_buckets.back().get();
      bucket->underlying = instrument->Underlying;
    }
    // Makes the next known quote value the new position even if the underlying's price has not
    // moved.
    bucket->stale = true;
    place = Place{&bucket->entries, bucket};
  } else if (instrument->InstrumentType == '2') {
    // The place keeps a pointer to this list, so the map's values must not move when other ids are
    // added.
    place.list = &m_quoted[instrument->UnderlyingInstrID].options;
  } else {
    return;
  }
  place.list->Add(entry);
  m_placeOf[entry.position] = place;
}

// Rebuilds only what depends on instrument data. Holders stay, because they are filed by the
// position's own id; places and buckets go together, since places point into buckets.
void QuotedPositionIndex::ClassifyAll() {
  for (auto& [id, quoted] : m_quoted) quoted.options = EntryList();
  m_buckets.clear();
  m_bucketOf.clear();
  m_placeOf.clear();
  for (RealAccount* account : m_indexed) {
    for (const auto& held : account->GetPositions()) Classify(Entry{account, held.second.get()});
  }
}

void QuotedPositionIndex::OnPositionAdded(RealAccount* account, PositionInfo* position) {
  if (IsWalked(account)) return;
  // A quote revalues the long and the short position; other directions are no holders.
  if (position->Direction == '0' || position->Direction == '1') {
    std::vector<Holder>& holders = m_quoted[position->InstrumentID].holders;
    auto holder =
        std::find_if(holders.begin(), holders.end(), [account](const Holder& h) { return h.account == account; });
    // One record per account and instrument, with either side null until such a position comes.
    if (holder == holders.end()) holder = holders.insert(holders.end(), Holder{account, nullptr, nullptr});
    (position->Direction == '0' ? holder->longPosition : holder->shortPosition) = position;
  }
  Classify(Entry{account, position});
}

// Must be called before the position is freed or its InstrumentID changes, since the id finds the
// holder record. The removal count rises for walked accounts as well.
void QuotedPositionIndex::OnPositionRemoved(RealAccount* account, PositionInfo* position) {
  ++m_removals;
  if (IsWalked(account)) return;
  auto quoted = m_quoted.find(std::string_view(position->InstrumentID));
  if (quoted != m_quoted.end()) {
    std::vector<Holder>& holders = quoted->second.holders;
    auto holder =
        std::find_if(holders.begin(), holders.end(), [account](const Holder& h) { return h.account == account; });
    if (holder != holders.end()) {
      if (holder->longPosition == position) holder->longPosition = nullptr;
      if (holder->shortPosition == position) holder->shortPosition = nullptr;
      if (holder->longPosition == nullptr && holder->shortPosition == nullptr) {
        *holder = holders.back();
        holders.pop_back();
      }
    }
  }
  auto place = m_placeOf.find(position);
  if (place != m_placeOf.end()) {
    place->second.list->Remove(position);
    m_placeOf.erase(place);
  }
  // Entries of instruments that nothing holds and no option follows go, so
  // the map does not grow with every instrument ever held.
  if (quoted != m_quoted.end() && quoted->second.holders.empty() && quoted->second.options.Empty()) {
    m_quoted.erase(quoted);
  }
}

void QuotedPositionIndex::OnPositionChanged(RealAccount* account, PositionInfo* position) {
  if (IsWalked(account)) return;
  // Only buckets need a mark: the type-'2' options are valued again at every quote of their
  // underlying anyway.
  auto place = m_placeOf.find(position);
  if (place != m_placeOf.end() && place->second.bucket != nullptr) place->second.bucket->stale = true;
}

void QuotedPositionIndex::Count(bool changed) {
  ++m_work.visited;
  if (changed) ++m_work.revalued;
}

void QuotedPositionIndex::RevalueBucket(UnderlyingBucket& bucket, const RealAccount* shown) {
  bucket.appliedPrice = bucket.quotePrice;
  bucket.stale = false;
  for (const Entry& entry : bucket.entries.Entries()) {
    // The shown account is left to RefreshShownAccount, which sets its bucket positions whether
    // stale or not, so clearing the mark above loses nothing.
    if (entry.account != shown) Count(RealAccount::SetUnderlyingPricedValue(*entry.position, bucket.quotePrice));
  }
}

void QuotedPositionIndex::RefreshShownAccount(RealAccount& shown, const DepthMarketData& quote,
                                              const InstrumentInfo& quoted, const EntryList* quotedOptions) {
  AccountDetailView* view = GetAppAccountDetailView();
  for (const auto& held : shown.GetPositions()) {
    PositionInfo& position = *held.second;
    auto place = m_placeOf.find(&position);
    if (place == m_placeOf.end()) continue;
    if (place->second.bucket != nullptr) {
      Count(RealAccount::SetUnderlyingPricedValue(position, place->second.bucket->quotePrice));
    } else if (place->second.list == quotedOptions) {
      Count(RealAccount::SetQuotedUnderlyingValue(position, quote.LastPrice, quoted.VolumeMultiple));
    } else {
      continue;
    }
    // The view is told even when the value did not change. It exists, because the shown account
    // came from it.
    view->OnRealPositionChanged(&position);
  }
}

// Either position given to visit may be null, but not both. visit must not add or remove
// positions, as that would change the holder list being walked.
void QuotedPositionIndex::ForEachHolder(const char* instrumentId, const HolderVisit& visit) const {
  if (instrumentId == nullptr) return;
  auto entries = m_quoted.find(std::string_view(instrumentId));
  if (entries != m_quoted.end())
    for (const Holder& holder : entries->second.holders)
      visit(*holder.account, holder.longPosition, holder.shortPosition);
  for (RealAccount* account : m_walked) {
    PositionInfo* longPosition = account->GetPosition(instrumentId, '0');
    PositionInfo* shortPosition = account->GetPosition(instrumentId, '1');
    if (longPosition != nullptr || shortPosition != nullptr) visit(*account, longPosition, shortPosition);
  }
}

bool QuotedPositionIndex::ApplyQuote(const DepthMarketData& quote) {
  bool held = false;
  // The call stands left of ||, so every account gets the quote even after one has reported true.
  for (RealAccount* account : m_walked) held = account->OnMarketPrice(quote) || held;

  char quotedId[32];
  CopyText(quotedId, quote.InstrumentID, sizeof quote.InstrumentID);
  const InstrumentInfo* quoted = Find(quotedId);
  if (quoted == nullptr) return held;
  // Find succeeded, so the store is not null. This check comes before the lookup below, because
  // refiling can add entries and refills the option lists.
  const uint64_t generation = m_instruments->GetGeneration();
  if (generation != m_generation) {
    m_generation = generation;
    ClassifyAll();
  }

  const EntryList* quotedOptions = nullptr;
  auto entries = m_quoted.find(std::string_view(quotedId));
  if (entries != m_quoted.end()) {
    const std::vector<Holder>& holders = entries->second.holders;
    for (size_t i = 0; i < holders.size(); ++i) {
      // With 20 holders, round 0 asks for index 8 and round 11 for index 19; later rounds have
      // none ahead.
      if (i + kPrefetchAhead < holders.size()) Prefetch(holders[i + kPrefetchAhead]);
      const Holder& holder = holders[i];
      int changed = 0;
      held = holder.account->RevalueQuotedPositions(quote, *quoted, holder.longPosition, holder.shortPosition,
                                                    changed) ||
             held;
      m_work.visited += (holder.longPosition != nullptr) + (holder.shortPosition != nullptr);
      m_work.revalued += static_cast<uint64_t>(changed);
    }
    quotedOptions = &entries->second.options;
  }

  // The shown account walks all its positions itself, so the view hears of
  // them in the account's order; the other accounts are reached by the lists.
  AccountDetailView* view = GetAppAccountDetailView();
  RealAccount* shown = view != nullptr ? view->GetShownRealAccount() : nullptr;
  // A walked account has already taken the quote above, and one of another index has no entries
  // here; both count as not shown.
  if (shown != nullptr && (shown->m_quoteIndex != this || IsWalked(shown))) shown = nullptr;
  if (quotedOptions != nullptr) {
    for (const Entry& entry : quotedOptions->Entries()) {
      if (entry.account == shown) continue;
      Count(RealAccount::SetQuotedUnderlyingValue(*entry.position, quote.LastPrice, quoted->VolumeMultiple));
    }
  }
  for (const auto& bucket : m_buckets) {
    if (bucket->entries.Empty()) continue;
    // One locked read per underlying and quote.
    bucket->quotePrice = bucket->underlying->GetLastPrice();
    // Compares the bits, so an unchanged NaN price equals itself and does not force a revaluation
    // at every quote, as != would.
    const bool priceMoved = std::memcmp(&bucket->quotePrice, &bucket->appliedPrice, sizeof(double)) != 0;
    if (bucket->stale || priceMoved || bucket->underlying == quoted) RevalueBucket(*bucket, shown);
  }
  if (shown != nullptr) RefreshShownAccount(*shown, quote, *quoted, quotedOptions);
  return held;
}
