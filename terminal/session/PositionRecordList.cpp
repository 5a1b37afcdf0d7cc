/*
 * Searches and updates short vectors of position records by direction and hedge flag, and moves
 * records between them in limited batches.
 */
#include "PositionRecordList.h"

void PositionRecordList::Upsert(Records& list, const InvestorPositionField& record) {
  InvestorPositionField* stored = Find(list, record.Direction, record.HedgeFlag);
  if (stored == nullptr)
    list.push_back(record);
  else if (record.EntryType == 1)
    stored->FrozenVolume = record.FrozenVolume;
  else
    *stored = record;
}

// count enters with what was taken before: at count 3, limit 5 and four source records, two move
// and count ends at 5.
void PositionRecordList::MoveOut(Records& list, Records& source, int limit, int& count) {
  size_t taken = 0;
  while (taken < source.size() && count < limit) {
    list.push_back(source[taken]);
    ++taken;
    ++count;
  }
  // Erasing once after the loop shifts the remaining records a single time.
  source.erase(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(taken));
}

InvestorPositionField* PositionRecordList::Find(Records& list, char direction, char hedgeFlag) {
  for (InvestorPositionField& record : list)
    if (record.Direction == direction && record.HedgeFlag == hedgeFlag) return &record;
  return nullptr;
}
