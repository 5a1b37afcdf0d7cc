#pragma once
// What the account stores call in the risk engine while they apply pushes on
// the data manager thread: its latest quotes, its position indexes and
// position list, and the messages it posts to its registered windows. The
// risk engine's DataManager implements it; tests use a recording double.
//
// Which number each posting operation sends is the data manager's business;
// the names stay those the stores have always called, even where a name reads
// oddly for its use (a position joining the list calls PostPositionsCleared,
// which posts 1189, "appended"; an emptied one calls PostPositionAdded with
// lParam 1, which posts 1070, "removed").
//
// Threads: data manager thread only.
#include <cstdint>
#include <memory>

struct DepthMarketData;
class PositionInfo;
class PositionList;
struct ProductPosUpdate;

class DataManagerServices {
 public:
  virtual ~DataManagerServices() = default;

  // The latest quote of the instrument (the market-data manager's record
  // begins with it); null when none has arrived.
  virtual const DepthMarketData* GetMarketInfo(const char* instrumentId) const = 0;

  // The indexes by instrument id and, for options, by underlying id that the
  // quote-driven risk checks walk.
  virtual void AddPositionIndex(PositionInfo* position) = 0;
  virtual void RemovePositionIndex(PositionInfo* position) = 0;

  // The position-selection pane's list with its filter.
  virtual PositionList& GetPositionList() = 0;
  // Each posts to the position-selection pane when it is registered; the
  // position is copied, so it may be freed after the call.
  virtual void PostPositionsCleared() = 0;                                     // 1189
  virtual void PostPositionAdded(const PositionInfo& position, intptr_t lParam) = 0;  // 1070 with a copy
  virtual void PostPositionChanged(const PositionInfo& position) = 0;          // 1047, no record

  // The total fund-position window.
  virtual bool IsTotalRealPosWindowRegistered() const = 0;
  // Posts the row to that window. True when posted: the row has moved to the
  // receiver. False when the window is not registered: the row is still the
  // caller's, who frees it.
  virtual bool PostTotalRealPosRow(uint32_t message, std::unique_ptr<ProductPosUpdate>& row) = 0;
  // The same message without a record.
  virtual bool PostTotalRealPosMessage(uint32_t message) = 0;
};
