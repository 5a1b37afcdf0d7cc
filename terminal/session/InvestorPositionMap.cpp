/*
 * Collects position records by account and instrument and hands them over in batches of limited
 * size. MoveOut drains the source from its first account on, so repeated calls work through a
 * large map piece by piece.
 */
#include "InvestorPositionMap.h"

#include "RecordText.h"

void InvestorPositionMap::Add(const InvestorPositionField& record) {
  InstrumentPositionMap::Add(m_accounts[RecordText(record.InvestorID)], record);
}

// With accounts of 3 and 4 records and a limit of 5, the first is emptied and erased, the second
// keeps 2, and 5 is returned. A limit of 0 moves nothing.
int InvestorPositionMap::MoveOut(InvestorPositionMap& source, int limit) {
  int count = 0;
  for (auto it = source.m_accounts.begin(); it != source.m_accounts.end() && count < limit;) {
    InstrumentPositionMap::Map moved;
    InstrumentPositionMap::MoveOut(moved, it->second, limit, count);
    if (!moved.empty()) {
      InstrumentPositionMap::Map& into = m_accounts[it->first];
      for (auto& [instrument, records] : moved) {
        PositionRecordList::Records& list = into[instrument];
        // Appended behind what the list already holds, without a search for an equal record.
        list.insert(list.end(), records.begin(), records.end());
      }
    }
    it = it->second.empty() ? source.m_accounts.erase(it) : std::next(it);
  }
  return count;
}

int InvestorPositionMap::Count() const {
  int count = 0;
  for (const auto& [account, instruments] : m_accounts)
    for (const auto& [instrument, records] : instruments) count += static_cast<int>(records.size());
  return count;
}

#include <type_traits>

#include "RealAccountManager.h"
#include "VirtualAccountManager.h"

// The account stores take a batch's records as they stand.
static_assert(std::is_same_v<InvestorPositionMap::Map, VirtualAccountManager::PositionBatch>);
static_assert(std::is_same_v<InvestorPositionMap::Map, RealAccountManager::PositionBatch>);
