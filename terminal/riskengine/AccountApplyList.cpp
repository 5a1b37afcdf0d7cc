/*
 * Keeps records in a list that owns them and in a per-account index of plain pointers, which must
 * change together.
 */
#include "AccountApplyList.h"

#include <algorithm>
#include <cstring>

AccountApplyList::~AccountApplyList() = default;

const AccountApplyList::AccountRecords* AccountApplyList::RecordsOf(const char* accountId) const {
  if (accountId == nullptr) return nullptr;
  auto it = m_byAccount.find(accountId);
  return it != m_byAccount.end() ? &it->second : nullptr;
}

VirtualNetValue2RiskPlan& AccountApplyList::Append(std::unique_ptr<VirtualNetValue2RiskPlan> record) {
  VirtualNetValue2RiskPlan& added = *record;
  // The pointer stays valid when the list grows, because only the unique_ptr moves and the record
  // itself does not.
  m_byAccount[added.AccountID].push_back(&added);
  m_records.push_back(std::move(record));
  return added;
}

void AccountApplyList::Remove(const char* accountId, int32_t objType) {
  if (accountId == nullptr) return;
  auto it = m_byAccount.find(accountId);
  if (it == m_byAccount.end()) return;
  // The index goes first: its test reads ObjType through pointers that dangle once the list frees
  // the records.
  std::erase_if(it->second, [objType](const VirtualNetValue2RiskPlan* record) { return record->ObjType == objType; });
  if (it->second.empty()) m_byAccount.erase(it);
  std::erase_if(m_records, [&](const auto& record) {
    return record->ObjType == objType && std::strcmp(record->AccountID, accountId) == 0;
  });
}
