#pragma once
// What the data manager's quote-driven and request checks need of it besides
// its stores: the windows its views registered, its position index by
// instrument and latest quotes, and the risk-monitor wrapper. The data manager
// implements it; tests use a fake over real stores. Data manager thread only.
#include <cstdint>
#include <functional>

#include "WndHandle.h"

class MarketInfo;
class PositionInfo;
struct ClosePositionField;

class RiskCheckServices {
 public:
  virtual ~RiskCheckServices() = default;

  // The registered windows; 0 while the view has not registered.
  virtual WndHandle GetAccInfoWnd() const = 0;         // account information
  virtual WndHandle GetRiskWnd() const = 0;            // accounts at risk
  virtual WndHandle GetProductLimitWnd() const = 0;    // price-limit view
  virtual WndHandle GetTotalPosWnd() const = 0;        // position selection
  virtual WndHandle GetVirPosWnd() const = 0;          // operation-account position summary
  virtual WndHandle GetRealPosWnd() const = 0;         // fund-account position summary

  // Every position indexed under the instrument, in the index's order;
  // nothing when the index has no set for it.
  virtual void ForEachPositionOf(const char* instrumentId, const std::function<void(PositionInfo&)>& visit) = 0;
  // The latest quote of the instrument; null before its first one.
  virtual MarketInfo* GetLatestQuote(const char* instrumentId) = 0;

  // The risk-monitor wrapper.
  virtual int GetRequestID() = 0;
  virtual int ReqClosePosition(ClosePositionField* order, int requestId) = 0;
  virtual bool IsLoggedIn() const = 0;

  // Tells the position-selection view that a listed position is gone (1070).
  virtual void PostPositionRemoved(const PositionInfo& position, intptr_t lParam) = 0;
};
