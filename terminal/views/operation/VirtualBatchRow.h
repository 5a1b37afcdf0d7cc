#pragma once
// A row of the batch-group grid: a group row, whose bookmark is its
// VirtualBatchAccountGroup, or an account row, whose bookmark is its
// VirtualAccount (both borrowed from the operation-account store).
#include "PaneRow.h"

class VirtualBatchRow : public PaneRow {
 public:
  enum Level { GroupLevel = 0, AccountLevel = 1 };

  VirtualBatchRow(void* object, Level level, Registry* registry, uint32_t id) : PaneRow(object, level, registry, id) {}
  Level GetLevel() const { return static_cast<Level>(GetKind()); }
};
