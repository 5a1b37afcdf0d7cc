// The operation-account half of the grouped position-detail view's answer;
// data manager thread.
#include <cstring>

#include "InstrumentInfo.h"
#include "VirtualAccountManager.h"

namespace {

enum FilterText { kMode = 0, kChosen = 1 };

const char kAll[] = "全部";
const char kModeProduct[] = "产品";
const char kModeFundAccount[] = "资金账户";
const char kModeOperationAccount[] = "操作账户";
// The bucket of every operation account in mode 操作账户.
constexpr int kOperationAccountBucket = -1;

bool Is(const Kelvo_String& text, const char* value) { return std::strcmp(text.c_str(), value) == 0; }

}  // namespace

// Fills groups with one summary per instrument for the accounts and positions the filter lets
// through. Mode 操作账户 puts every chosen account into one bucket; modes 全部 and 产品 use one bucket per
// groupId. Entries already in groups are added to, not cleared.
void VirtualAccountManager::SelectGroupedPositions(GroupedPositionMap& groups,
                                                   const GroupedPositionFilter& filter) const {
  const Kelvo_String& mode = filter[kMode];
  if (Is(mode, kModeFundAccount)) return;  // the fund-account store answers those
  const bool byAccount = Is(mode, kModeOperationAccount);
  const bool byGroup = Is(mode, kAll) || Is(mode, kModeProduct);
  // An unknown mode leaves groups as it was.
  if (!byAccount && !byGroup) return;
  const int currentMonth = CurrentMonth(m_clock);

  for (const auto& entry : accounts) {
    const VirtualAccount& account = *entry.second;
    StringMapHolder* bucket = nullptr;
    if (byAccount) {
      if (!Is(filter[kChosen], kAll) && !Is(filter[kChosen], account.accountId.c_str())) continue;
      // The bucket is made before any position is looked at, so a chosen account without matching
      // positions still yields an empty bucket.
      std::unique_ptr<StringMapHolder>& holder = groups[kOperationAccountBucket];
      if (!holder) holder = std::make_unique<StringMapHolder>();
      bucket = holder.get();
    } else {
      // The chosen text counts only in mode 产品; mode 全部 takes every account whatever it holds.
      if (Is(mode, kModeProduct) && !Is(filter[kChosen], kAll) &&
          !Is(filter[kChosen], account.groupName.c_str())) {
        continue;
      }
      // Accounts with the same groupId share a bucket, which is named after the first of them met.
      std::unique_ptr<StringMapHolder>& holder = groups[account.groupId];
      if (!holder) {
        holder = std::make_unique<StringMapHolder>();
        holder->Name = account.groupName;
      }
      bucket = holder.get();
    }

    for (const auto& position : account.positions) {
      const PositionInfo& p = *position;
      InstrumentInfo* instrument = p.Instrument;
      if (instrument == nullptr) continue;
      if (!PositionInstrumentPassesFilter(filter, *instrument, currentMonth)) continue;
      // Looked up only after the filter passed, since operator[] would otherwise leave a null
      // summary behind for a rejected instrument.
      std::unique_ptr<PositionVolumeSummary>& summary = bucket->Summaries[p.InstrumentID];
      if (!summary) {
        summary = std::make_unique<PositionVolumeSummary>();
        summary->Instrument = instrument;
      }
      summary->AddByKey(p, account.accountId.c_str());
    }
  }
}
