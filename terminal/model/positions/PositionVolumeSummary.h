#pragma once
// Lots of one instrument within one group of the grouped-position view, split
// into speculation and hedge and by account. The account stores make them on
// the data manager thread; they cross to the view inside their message and
// then belong to it.
#include <map>
#include <memory>
#include <string>

#include "VolumeSummaryItem.h"

class InstrumentInfo;
class PositionInfo;

class PositionVolumeSummary {
 public:
  using ItemMap = std::map<std::string, std::unique_ptr<VolumeSummaryItem>, std::less<>>;

  // No instrument, all maps empty, all totals 0.
  PositionVolumeSummary();
  ~PositionVolumeSummary();
  PositionVolumeSummary(const PositionVolumeSummary&) = delete;
  PositionVolumeSummary& operator=(const PositionVolumeSummary&) = delete;

  InstrumentInfo* Instrument;  // not owned
  ItemMap SpecByKey;
  int SpecLongTotal;
  int SpecShortTotal;
  ItemMap NamedSpecByKey;
  int NamedSpecLongTotal;
  int NamedSpecShortTotal;
  ItemMap HedgeByKey;
  int HedgeLongTotal;
  int HedgeShortTotal;
  ItemMap NamedHedgeByKey;
  int NamedHedgeLongTotal;
  int NamedHedgeShortTotal;

  // The position's speculation and hedge lots (each when above 0) join the
  // key's item of the maps by key, long or short by its direction, and their
  // totals. The operation-account store passes the account id.
  void AddByKey(const PositionInfo& position, const char* key);
  // The same in the maps by key and name; new items take the name too. The
  // fund-account store passes the account id and name.
  void AddByKeyAndName(const PositionInfo& position, const char* key, const char* name);
  // Deletes every item of the four maps.
  void Clear();
};
