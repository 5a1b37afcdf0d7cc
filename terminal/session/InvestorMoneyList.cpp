/*
 * Keeps money and group-money records in two vectors, each with an index from key to position, so
 * a repeated key overwrites its entry in place and the order of first arrival stays. Upserts mark
 * an entry changed, CopyDirty takes only marked entries into another list, and the clear methods
 * reset the marks but leave records and indexes alone.
 */
#include "InvestorMoneyList.h"

#include "RecordText.h"

namespace {

template <class Entry, class Record>
void Upsert(std::vector<Entry>& entries, std::unordered_map<std::string, size_t>& index, const std::string& key,
            const Record& record) {
  // The current size is stored as position only for a new key: with two entries a third key gets 2
  // and is appended there, while a known key yields its old position.
  auto [found, added] = index.try_emplace(key, entries.size());
  if (added)
    entries.push_back(Entry{record, true});
  else
    entries[found->second] = Entry{record, true};
}

template <class Entry>
void CopyChanged(const std::vector<Entry>& from, std::vector<Entry>& to, std::unordered_map<std::string, size_t>& index,
                 std::string (*key)(const Entry&)) {
  for (const Entry& entry : from)
    if (entry.changed) Upsert(to, index, key(entry), entry.record);
}

template <class Entry>
bool AnyChanged(const std::vector<Entry>& entries) {
  for (const Entry& entry : entries)
    if (entry.changed) return true;
  return false;
}

}  // namespace

void InvestorMoneyList::UpsertMoney(const InvestorMoneyField& money) {
  Upsert(m_money, m_moneyIndex, RecordText(money.AccountID), money);
}

void InvestorMoneyList::UpsertGroupMoney(const AccountGroupMoneyField& money) {
  Upsert(m_groupMoney, m_groupMoneyIndex, RecordText(money.GroupKey), money);
}

// The source keeps its marks. Clear them with no upsert in between, or that update's mark is lost
// before it was copied.
void InvestorMoneyList::CopyDirty(const InvestorMoneyList& source, bool group) {
  if (group)
    CopyChanged<Entry<AccountGroupMoneyField>>(
        source.m_groupMoney, m_groupMoney, m_groupMoneyIndex,
        [](const Entry<AccountGroupMoneyField>& e) { return RecordText(e.record.GroupKey); });
  else
    CopyChanged<Entry<InvestorMoneyField>>(source.m_money, m_money, m_moneyIndex,
                                           [](const Entry<InvestorMoneyField>& e) { return RecordText(e.record.AccountID); });
}

void InvestorMoneyList::ClearMoneyDirty() {
  for (auto& entry : m_money) entry.changed = false;
}

void InvestorMoneyList::ClearGroupMoneyDirty() {
  for (auto& entry : m_groupMoney) entry.changed = false;
}

bool InvestorMoneyList::HasDirtyMoney() const { return AnyChanged(m_money); }

bool InvestorMoneyList::HasDirtyGroupMoney() const { return AnyChanged(m_groupMoney); }
