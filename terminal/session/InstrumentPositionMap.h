#pragma once
// One account's position records by instrument id (byte order).
#include <map>
#include <string>

#include "PositionRecordList.h"

struct InstrumentPositionMap {
  using Map = std::map<std::string, PositionRecordList::Records>;

  static void Add(Map& map, const InvestorPositionField& record);
  // Moves records instrument by instrument, in ascending order, while count
  // is below limit. Instruments emptied are dropped from source; only
  // instruments with records moved appear in map.
  static void MoveOut(Map& map, Map& source, int limit, int& count);
};
