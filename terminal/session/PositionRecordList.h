#pragma once
// The position records of one account and one instrument, at most one per
// direction and hedge flag, in arrival order. Kept as a plain vector so the
// account stores take a batch as it stands (VirtualAccountManager::
// PositionBatch).
#include <vector>

#include "KVMonitorRecords.h"

struct PositionRecordList {
  using Records = std::vector<InvestorPositionField>;

  // Replaces the record of the same direction and hedge flag (only its frozen
  // volume when the new record says that only that changed), or appends it.
  static void Upsert(Records& list, const InvestorPositionField& record);
  // Moves records from the front of source to the end of list while count is
  // below limit, adding one to count for each.
  static void MoveOut(Records& list, Records& source, int limit, int& count);
  static InvestorPositionField* Find(Records& list, char direction, char hedgeFlag);
};
