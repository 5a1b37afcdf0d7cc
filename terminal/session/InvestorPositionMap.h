#pragma once
// Position records by account id, then instrument id (both byte order), the
// shape the account stores take (VirtualAccountManager::PositionBatch), so a
// batch reaches them without another copy. Not thread-safe: used under the
// wrapper's lock or by one owner.
#include <map>
#include <string>

#include "InstrumentPositionMap.h"

class InvestorPositionMap {
 public:
  using Map = std::map<std::string, InstrumentPositionMap::Map>;

  void Add(const InvestorPositionField& record);
  // Moves at most limit records out of source (ascending account, then
  // instrument, then list order) into this map; returns the number moved.
  // Emptied accounts and instruments are dropped from source.
  int MoveOut(InvestorPositionMap& source, int limit);
  void Clear() { m_accounts.clear(); }

  bool Empty() const { return m_accounts.empty(); }
  // Number of records.
  int Count() const;
  Map& Accounts() { return m_accounts; }
  const Map& Accounts() const { return m_accounts; }

 private:
  Map m_accounts;
};
