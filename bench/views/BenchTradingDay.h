#pragma once
// A trading day of the account detail panes' benchmarks: 300 futures
// instruments, 50,000 exchange orders and their 100,000 trades, two per
// order (a third of the orders filled at two prices). Orders follow each
// other through the night session (21:00-23:00) and the day sessions; an
// order's trades come in its second and the next. Order and trade numbers
// are right-aligned in 12 characters, as the exchanges send them.
//
// Every fifth order is still queued ('1', part filled, two lots left), every
// tenth was cancelled after its fills ('5'), the others are filled ('0').
#include <cstdio>
#include <cstring>
#include <string>

#include "BenchInstallation.h"
#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KVMonitorTradingRecords.h"

namespace tradingday {

constexpr int kInstruments = 300;
constexpr int kOrders = 50000;
constexpr int kTradesPerOrder = 2;
constexpr int kTrades = kOrders * kTradesPerOrder;

inline std::string InstrumentId(int i) {
  char id[16];
  std::snprintf(id, sizeof id, "in%03d", i);
  return id;
}

inline void AddInstruments(InstrumentManager& store) {
  for (int i = 0; i < kInstruments; ++i) {
    InstrumentInfo* instrument = NewBenchFutures(InstrumentId(i));
    CopyText(instrument->InstrumentName, ("合约" + InstrumentId(i)).c_str());
    store.AddInstrument(instrument);
  }
}

// "hh:mm:ss" of the order's second: the day's 20,700 trading seconds shared
// out in order-number order, plus later seconds.
inline std::string OrderTime(int order, int later = 0) {
  struct Session {
    int start, length;  // seconds
  };
  static const Session kSessions[] = {
      {21 * 3600, 7200}, {9 * 3600, 4500}, {10 * 3600 + 1800, 3600}, {13 * 3600 + 1800, 5400}};
  int at = static_cast<int>(static_cast<long long>(order) * 20700 / kOrders);
  int second = 0;
  for (const Session& session : kSessions) {
    if (at < session.length) {
      second = session.start + at;
      break;
    }
    at -= session.length;
  }
  second = (second + later) % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
  return text;
}

inline std::string ExchangeNumber(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%12d", n);
  return text;
}

inline char OrderDirection(int order) { return order % 2 == 0 ? '0' : '1'; }
inline char OrderOffset(int order) { return "013"[order / 2 % 3]; }
inline double OrderPrice(int order) { return 2000 + order % kInstruments + order % 20; }
// The k-th trade of the order: its price and volume.
inline double FillPrice(int order, int k) { return OrderPrice(order) - (k == 1 && order % 3 == 0 ? 1 : 0); }
inline int32_t FillVolume(int order, int k) { return 1 + (order + k) % 5; }

// The t-th trade of the day (order t / 2), of account.
inline TradeField Trade(int t, const char* account) {
  const int order = t / kTradesPerOrder;
  const int k = t % kTradesPerOrder;
  TradeField trade;
  std::memset(&trade, 0, sizeof trade);
  CopyText(trade.BrokerID, "0001");
  CopyText(trade.InvestorID, account);
  CopyText(trade.InstrumentID, InstrumentId(order % kInstruments).c_str());
  CopyText(trade.OrderRef, std::to_string(order + 1).c_str());
  CopyText(trade.ExchangeID, "SHFE");
  CopyText(trade.TradeID, ExchangeNumber(t + 1).c_str());
  trade.Direction = OrderDirection(order);
  CopyText(trade.OrderSysID, ExchangeNumber(order + 1).c_str());
  trade.OffsetFlag = OrderOffset(order);
  trade.HedgeFlag = '1';
  trade.Price = FillPrice(order, k);
  trade.Volume = FillVolume(order, k);
  CopyText(trade.TradeTime, OrderTime(order, k).c_str());
  return trade;
}

inline OrderField Order(int order, const char* account) {
  OrderField record;
  std::memset(&record, 0, sizeof record);
  CopyText(record.BrokerID, "0001");
  CopyText(record.InvestorID, account);
  CopyText(record.InstrumentID, InstrumentId(order % kInstruments).c_str());
  CopyText(record.OrderRef, std::to_string(order + 1).c_str());
  CopyText(record.UserID, "risk01");
  record.OrderPriceType = '2';
  record.Direction = OrderDirection(order);
  record.CombOffsetFlag[0] = OrderOffset(order);
  record.CombHedgeFlag[0] = '1';
  record.LimitPrice = OrderPrice(order);
  int32_t traded = 0;
  for (int k = 0; k < kTradesPerOrder; ++k) traded += FillVolume(order, k);
  const char status = order % 5 == 4 ? '1' : order % 10 == 3 ? '5' : '0';
  const int32_t left = status == '0' ? 0 : 2;
  record.VolumeTotalOriginal = traded + left;
  record.VolumeTraded = traded;
  record.VolumeTotal = status == '1' ? left : 0;
  record.RequestID = order + 1;
  CopyText(record.ExchangeID, "SHFE");
  CopyText(record.OrderSysID, ExchangeNumber(order + 1).c_str());
  record.OrderStatus = status;
  CopyText(record.InsertTime, OrderTime(order).c_str());
  CopyText(record.UpdateTime, OrderTime(order, kTradesPerOrder - 1).c_str());
  record.FrontID = 1;
  record.SessionID = 7;
  return record;
}

}  // namespace tradingday
