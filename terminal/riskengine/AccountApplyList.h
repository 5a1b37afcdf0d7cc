#pragma once
// One list of operation-account band records, in the order received, with an
// index by account id: the records in force are looked up twice per account on
// every quote, and the index finds the same record as a walk of the list.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "VirtualNetValue2RiskPlan.h"

class AccountApplyList {
 public:
  using RecordList = std::vector<std::unique_ptr<VirtualNetValue2RiskPlan>>;
  using AccountRecords = std::vector<VirtualNetValue2RiskPlan*>;

  AccountApplyList() = default;
  ~AccountApplyList();
  AccountApplyList(const AccountApplyList&) = delete;
  AccountApplyList& operator=(const AccountApplyList&) = delete;

  const RecordList& Records() const { return m_records; }
  // The account's records in list order (ids compare exactly); null when none.
  const AccountRecords* RecordsOf(const char* accountId) const;
  VirtualNetValue2RiskPlan& Append(std::unique_ptr<VirtualNetValue2RiskPlan> record);
  // Deletes every record of the account with the object type.
  void Remove(const char* accountId, int32_t objType);

 private:
  RecordList m_records;
  std::unordered_map<std::string, AccountRecords> m_byAccount;
};
