#pragma once
// Small position tests the group sums share.
#include <cstring>

#include "InstrumentInfo.h"
#include "PositionInfo.h"

namespace group_sums {

inline bool Same(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }
inline bool IsLong(const PositionInfo& p) { return p.Direction == '0'; }
inline double MarginOf(const PositionInfo& p) { return p.Margin + p.HedgeMargin; }
inline bool IsFutures(const InstrumentInfo& instrument) { return instrument.InstrumentType == '1'; }
// The long side of an option's delta exposure: a long call or a short put.
inline bool IsExposureLong(const PositionInfo& p, const InstrumentInfo& option) {
  return option.OPDirect == '1' ? IsLong(p) : !IsLong(p);
}
inline double AbsValue(double x) { return x >= 0 ? x : -x; }
template <typename T>
void AddBySide(const PositionInfo& p, T value, T& longSum, T& shortSum) {
  if (IsLong(p))
    longSum += value;
  else
    shortSum += value;
}
// From 0, a strictly larger entry replaces.
template <typename Map>
double LargestEntry(const Map& entries) {
  double best = 0;
  for (const auto& entry : entries) {
    if (entry.second > best) best = entry.second;
  }
  return best;
}

}  // namespace group_sums
