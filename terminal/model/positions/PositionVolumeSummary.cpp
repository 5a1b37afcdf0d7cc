/*
 * Sorts a position's lots into four maps of per-key items, speculation and hedge, each with and
 * without names, while keeping a running long and short total beside each map. AddByKey and
 * AddByKeyAndName split the position by kind, then hand one map and its two totals to AddLots,
 * which finds or makes the item.
 */
#include "PositionVolumeSummary.h"

#include "PositionInfo.h"

namespace {

// A null key is filed under the empty string. The name is taken only when the item is made, so a
// later call with another name leaves the first one. Direction '0' counts as long, every other
// value as short.
void AddLots(PositionVolumeSummary::ItemMap& items, const char* key, const char* name, char direction, int volume,
             int& longTotal, int& shortTotal) {
  const std::string id = key != nullptr ? key : "";
  auto it = items.find(id);
  if (it == items.end()) {
    auto item = std::make_unique<VolumeSummaryItem>();
    item->Key = id.c_str();
    if (name != nullptr) item->Name = name;
    it = items.emplace(id, std::move(item)).first;
  }
  if (direction == '0') {
    it->second->LongVolume += volume;
    longTotal += volume;
  } else {
    it->second->ShortVolume += volume;
    shortTotal += volume;
  }
}

}  // namespace

PositionVolumeSummary::PositionVolumeSummary()
    : Instrument(nullptr),
      SpecLongTotal(0),
      SpecShortTotal(0),
      NamedSpecLongTotal(0),
      NamedSpecShortTotal(0),
      HedgeLongTotal(0),
      HedgeShortTotal(0),
      NamedHedgeLongTotal(0),
      NamedHedgeShortTotal(0) {}

PositionVolumeSummary::~PositionVolumeSummary() = default;

void PositionVolumeSummary::AddByKey(const PositionInfo& position, const char* key) {
  // With Direction '0', SpecVolume 3 and HedgeVolume 2, SpecLongTotal grows by 3 and
  // HedgeLongTotal by 2; a kind without lots makes no item.
  if (position.SpecVolume > 0) {
    AddLots(SpecByKey, key, nullptr, position.Direction, position.SpecVolume, SpecLongTotal, SpecShortTotal);
  }
  if (position.HedgeVolume > 0) {
    AddLots(HedgeByKey, key, nullptr, position.Direction, position.HedgeVolume, HedgeLongTotal, HedgeShortTotal);
  }
}

void PositionVolumeSummary::AddByKeyAndName(const PositionInfo& position, const char* key, const char* name) {
  if (position.SpecVolume > 0) {
    AddLots(NamedSpecByKey, key, name, position.Direction, position.SpecVolume, NamedSpecLongTotal,
            NamedSpecShortTotal);
  }
  if (position.HedgeVolume > 0) {
    AddLots(NamedHedgeByKey, key, name, position.Direction, position.HedgeVolume, NamedHedgeLongTotal,
            NamedHedgeShortTotal);
  }
}

void PositionVolumeSummary::Clear() {
  SpecByKey.clear();
  NamedSpecByKey.clear();
  HedgeByKey.clear();
  NamedHedgeByKey.clear();
}
