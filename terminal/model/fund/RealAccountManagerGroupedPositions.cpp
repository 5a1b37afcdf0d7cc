// The fund-account half of the grouped position-detail view's answer, and the
// instruments the fund accounts hold; data manager thread.
#include <cstring>

#include "InstrumentInfo.h"
#include "RealAccountManager.h"

namespace {

// Positions in the filter: the mode, then the value chosen within that mode.
enum FilterText { kMode = 0, kChosen = 1 };

// Compared byte for byte with the filter's texts, so the encoding of this source must match the
// one the filter is filled with.
const char kAll[] = "全部";
const char kModeProduct[] = "产品";
const char kModeFundAccount[] = "资金账户";
const char kModeOperationAccount[] = "操作账户";
// The bucket of every fund account in mode 资金账户.
constexpr int kFundAccountBucket = -1;

bool Is(const Kelvo_String& text, const char* value) { return std::strcmp(text.c_str(), value) == 0; }

// Only the first link decides an account's group; further links are ignored, so an account is
// counted in one bucket at most.
const AccountGroupLink* FirstGroupLink(const RealAccount& account) {
  const auto& links = account.GetGroupLinks();
  return links.empty() ? nullptr : links.front().get();
}

}  // namespace

// In mode 产品 every account passes here, because ProductPassesFilter does the narrowing by group
// afterwards.
bool RealAccountManager::AccountPassesFilter(const GroupedPositionFilter& filter, const RealAccount& account) {
  const Kelvo_String& mode = filter[kMode];
  if (Is(mode, kAll) || Is(mode, kModeProduct)) return true;
  if (Is(mode, kModeFundAccount)) {
    return Is(filter[kChosen], kAll) || Is(filter[kChosen], account.accountId.c_str());
  }
  return false;
}

bool RealAccountManager::ProductPassesFilter(const GroupedPositionFilter& filter, const RealAccount& account) {
  const Kelvo_String& mode = filter[kMode];
  if (Is(mode, kAll)) return true;
  if (!Is(mode, kModeProduct)) return false;
  // Passes even an account without a link; SelectGroupedPositions drops such an account itself, as
  // it has no group id to file it under.
  if (Is(filter[kChosen], kAll)) return true;
  const AccountGroupLink* link = FirstGroupLink(account);
  // An account linked first to G2 and then to G1 fails when G1 is chosen.
  return link != nullptr && Is(filter[kChosen], link->groupName.c_str());
}

void RealAccountManager::SetClock(ClockFunction clock) { m_clock = clock; }

void RealAccountManager::SelectGroupedPositions(GroupedPositionMap& result,
                                                const GroupedPositionFilter& filter) const {
  const Kelvo_String& mode = filter[kMode];
  if (Is(mode, kModeOperationAccount)) return;
  const bool byFundAccount = Is(mode, kModeFundAccount);
  const bool byGroup = Is(mode, kAll) || Is(mode, kModeProduct);
  // Read once, so that all positions of one call are judged against the same month.
  const int currentMonth = CurrentMonth(m_clock);

  for (const auto& entry : m_accounts) {
    const RealAccount& account = *entry.second;
    if (!AccountPassesFilter(filter, account)) continue;
    const AccountGroupLink* link = FirstGroupLink(account);
    StringMapHolder* bucket = nullptr;
    if (byFundAccount) {
      // The bucket is made before any position is looked at, so it can end up without summaries.
      std::unique_ptr<StringMapHolder>& holder = result[kFundAccountBucket];
      if (!holder) holder = std::make_unique<StringMapHolder>();
      bucket = holder.get();
    } else if (byGroup) {
      if (link == nullptr || !ProductPassesFilter(filter, account)) continue;
      std::unique_ptr<StringMapHolder>& holder = result[link->groupId];
      if (!holder) {
        holder = std::make_unique<StringMapHolder>();
        // Set only on creation: the first account in id order to open the bucket gives it its
        // name, and a bucket the caller already had keeps its own.
        holder->Name = link->groupName;
      }
      bucket = holder.get();
    } else {
      continue;
    }

    for (const auto& positionEntry : account.GetPositions()) {
      const PositionInfo& position = *positionEntry.second;
      InstrumentInfo* instrument = position.Instrument;
      // The filter below takes the instrument by reference, so an unlinked position has to be left
      // out first.
      if (instrument == nullptr) continue;
      if (!PositionInstrumentPassesFilter(filter, *instrument, currentMonth)) continue;
      // Shared by the accounts of a bucket: if two accounts of one group hold the same instrument,
      // the first creates the summary and both are added to it.
      std::unique_ptr<PositionVolumeSummary>& summary = bucket->Summaries[position.InstrumentID];
      if (!summary) {
        summary = std::make_unique<PositionVolumeSummary>();
        summary->Instrument = instrument;
      }
      summary->AddByKeyAndName(position, account.accountId.c_str(), account.accountName.c_str());
    }
  }
}

void RealAccountManager::CollectPositionInstruments(std::map<std::string, InstrumentInfo*>& instruments) const {
  for (const auto& account : m_accounts) {
    for (const auto& entry : account.second->GetPositions()) {
      const PositionInfo& position = *entry.second;
      // The map receives borrowed pointers, and several positions in one instrument give a single
      // entry.
      if (position.Instrument != nullptr) instruments.emplace(position.InstrumentID, position.Instrument);
    }
  }
}
