/*
 * Keeps copies of positions in a vector that owns them, in the order they were added.
 */
#include "PositionSnapshot.h"

#include <cstring>

PositionSnapshot::PositionSnapshot() : FirstIndex(0), LastIndex(0), TotalCount(0), Tag(0), Cookie(nullptr) {}

PositionSnapshot::~PositionSnapshot() = default;

void PositionSnapshot::AddCopy(const PositionInfo& position) {
  auto copy = std::make_unique<PositionInfo>();
  copy->CopyFrom(position);
  Positions.push_back(std::move(copy));
}

// The account is not compared, so when several accounts hold the instrument on that side, the copy
// added first is returned.
PositionInfo* PositionSnapshot::Find(const char* instrumentId, char direction) const {
  for (const auto& position : Positions) {
    if (position->Direction == direction && std::strcmp(position->InstrumentID, instrumentId) == 0) {
      return position.get();
    }
  }
  return nullptr;
}

void PositionSnapshot::DeleteAll() { Positions.clear(); }
