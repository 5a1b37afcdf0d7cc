#pragma once
// A row of the batch-group grid: a group row, whose bookmark is its
// VirtualBatchAccountGroup, or an account row, whose bookmark is its
// VirtualAccount (both borrowed from the operation-account store).
#include "ReportRow.h"

class VirtualBatchRow : public ReportRow {
 public:
  enum Level { GroupLevel = 0, AccountLevel = 1 };

  VirtualBatchRow(void* object, Level level) : m_level(level) { SetBookmark(object); }
  Level GetLevel() const { return m_level; }

 private:
  Level m_level;
};
