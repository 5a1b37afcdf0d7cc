/*
 * Files one account's position records by instrument and moves them to another such map in limited
 * portions.
 */
#include "InstrumentPositionMap.h"

#include "RecordText.h"

void InstrumentPositionMap::Add(Map& map, const InvestorPositionField& record) {
  PositionRecordList::Upsert(map[RecordText(record.InstrumentID)], record);
}

// count carries on from the caller's value, so one limit can span several source maps.
void InstrumentPositionMap::MoveOut(Map& map, Map& source, int limit, int& count) {
  for (auto it = source.begin(); it != source.end() && count < limit;) {
    PositionRecordList::Records moved;
    PositionRecordList::MoveOut(moved, it->second, limit, count);
    if (!moved.empty()) {
      PositionRecordList::Records& into = map[it->first];
      into.insert(into.end(), moved.begin(), moved.end());
    }
    // erase returns the next valid iterator; the erased one must not be advanced.
    it = it->second.empty() ? source.erase(it) : std::next(it);
  }
}
