#pragma once
// Money records (or group-money records) of many accounts, one per account
// (group), each with its own changed mark. The push stores keep the latest
// record of every account; a batch copies the changed ones out and clears
// the marks, so a record's values are never overwritten to mark it sent.
// Not thread-safe: used under the wrapper's lock or by one owner.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "KVMonitorRecords.h"

class InvestorMoneyList {
 public:
  // Replaces the record of the same account id (group key) with the new one
  // and marks it changed, or appends a copy.
  void UpsertMoney(const InvestorMoneyField& money);
  void UpsertGroupMoney(const AccountGroupMoneyField& money);
  // Appends a copy of every changed money (group-money) record of the source,
  // in the source's order; the copies count as changed.
  void CopyDirty(const InvestorMoneyList& source, bool group);
  void ClearMoneyDirty();
  void ClearGroupMoneyDirty();

  size_t MoneyCount() const { return m_money.size(); }
  const InvestorMoneyField& Money(size_t index) const { return m_money[index].record; }
  size_t GroupMoneyCount() const { return m_groupMoney.size(); }
  const AccountGroupMoneyField& GroupMoney(size_t index) const { return m_groupMoney[index].record; }
  bool HasDirtyMoney() const;
  bool HasDirtyGroupMoney() const;

 private:
  template <class Record>
  struct Entry {
    Record record;
    bool changed;
  };
  std::vector<Entry<InvestorMoneyField>> m_money;
  std::unordered_map<std::string, size_t> m_moneyIndex;  // account id -> entry
  std::vector<Entry<AccountGroupMoneyField>> m_groupMoney;
  std::unordered_map<std::string, size_t> m_groupMoneyIndex;  // group key -> entry
};
