#pragma once
// What the operation-account store calls in the risk engine while it applies
// pushed positions, the end of the position query and quotes on the data
// manager thread: the engine's latest quotes, its valuation of positions, its
// position index, its instrument summary of the operation-account positions,
// its position list, its per-account risk objects and alerts, and the messages
// it posts to its registered windows. The risk engine's DataManager implements
// it; tests use a recording double.
//
// The operation names are those the store has always called, even where a
// name reads oddly for its use (a position joining the list calls
// PostPositionsCleared, which posts 1189, "appended"; a position leaving it
// calls PostPositionAdded with lParam 1, which posts 1070, "removed").
// Positions handed to a posting operation are copied by it when a record is
// posted, so they may be freed after the call.
//
// Threads: data manager thread only.
#include <cstdint>
#include <memory>

struct DepthMarketData;
class InstrumentInfo;
class PositionInfo;
class PositionList;
class PositionSummary;
class VirtualAccount;
struct ProductPosUpdate;

class VirtualPositionEvents {
 public:
  virtual ~VirtualPositionEvents() = default;

  // The latest quote of the instrument; null when none has arrived.
  virtual const DepthMarketData* GetMarketInfo(const char* instrumentId) const = 0;
  // Market values, hedge and underlying values, then the derived values; left
  // as they were without an instrument link or a quote.
  virtual void UpdatePositionMarketValue(PositionInfo& position) = 0;
  // Profit and value figures from the instrument and its quote.
  virtual void UpdatePositionValues(PositionInfo& position) = 0;

  // The account-detail view.
  virtual bool IsShownAccount(const char* accountId) const = 0;
  virtual void PostShownPositionChanged(const PositionInfo& position) = 0;  // 1047 with a copy
  virtual void PostShownPositionRemoved(const PositionInfo& position) = 0;  // 1070 with a copy

  // The position-selection pane and its list.
  virtual PositionList& GetPositionList() = 0;
  virtual void PostPositionAdded(const PositionInfo& position, intptr_t lParam) = 0;  // 1070 with a copy
  virtual void PostPositionChanged(const PositionInfo& position) = 0;                 // 1047, no record
  virtual void PostPositionsCleared() = 0;                                            // 1189, no record
  // 1047 without a record: lParam 0 after a query, 1 redraw, 2 repopulate.
  virtual void PostVirPosChanged(intptr_t lParam) = 0;

  // The engine's instrument summary of the operation-account positions; null
  // when it has none. The Row operations change it and post the account's row
  // to the total-position dialog (1197 added, 1199 removed, 1201 changed).
  virtual PositionSummary* GetInstrumentSummary() = 0;
  virtual void AddInstrumentRow(const PositionInfo& position, const VirtualAccount& account) = 0;
  virtual void RemoveInstrumentRow(const PositionInfo& position) = 0;
  virtual void RefreshInstrumentRow(const PositionInfo& position) = 0;
  // Adds without posting; nothing for a position without instrument link.
  virtual void AddInstrumentSummaryPosition(const PositionInfo& position, const VirtualAccount& account) = 0;

  // The indexes by instrument id and, for options, by underlying id.
  virtual void AddPositionIndex(PositionInfo* position) = 0;
  virtual void RemovePositionIndex(PositionInfo* position) = 0;

  // Risk re-checks of the account's VirtualAccountRisk.
  virtual void EndProfitRatioAlerts(const VirtualAccount& account, const char* instrumentId, char direction) = 0;
  virtual void CheckAccountPositionVolume(const char* accountId, const InstrumentInfo& instrument) = 0;
  virtual void CheckAccountPositionValue(const char* accountId, const char* instrumentId) = 0;
  virtual void RefreshAccountRisk(VirtualAccount& account) = 0;
  // netPositionCost = open value of the long positions - that of the short ones.
  virtual void UpdateNetPositionCost(VirtualAccount& account) = 0;
  virtual void PostVirAccMoney(const VirtualAccount& account) = 0;  // 1190 to the operation-account view
  // The risk setting "total-volume notice percentage".
  virtual int GetTotalVolumeNoticePercent() const = 0;

  // Alerts of an account (1066 raised, 1068 cleared); the code text is a
  // product id or empty.
  virtual void RaiseAccountAlert(int kind, const char* code, const VirtualAccount& account) = 0;
  virtual void ClearAccountAlert(int kind, const char* code, const VirtualAccount& account) = 0;
  virtual void PostVirPosQueryFinished() = 0;  // 1065 to the operation-account view
  // Limit-price alerts (kinds 6 and 7) over every operation account.
  virtual void CheckLimitPriceAlerts() = 0;

  // The operation-account total-position dialog.
  virtual bool IsTotalVirPosWindowRegistered() const = 0;
  // True when posted: the row has moved to the receiver. False when the
  // window is not registered: the row is still the caller's, who frees it.
  virtual bool PostTotalVirPosRow(uint32_t message, std::unique_ptr<ProductPosUpdate>& row) = 0;
  // The same message without a record.
  virtual bool PostTotalVirPosMessage(uint32_t message) = 0;
};
