#pragma once
// One position of one account in one instrument and direction: the speculation
// part and the hedge part side by side, with the profits and values computed
// from quotes. Heap objects owned by their account store; the data manager,
// the position list and the views hold copies made with CopyFrom.
//
// Threads: touched only by the thread of the store that holds it. Instrument
// points into the instrument store, whose prices are read through its locked
// getters.
#include <memory>

struct InvestorPositionField;
class InstrumentInfo;
class MarketPriceSource;

class PositionInfo {
 public:
  // Numbers 0, texts empty, flags false, no instrument.
  PositionInfo();
  ~PositionInfo();
  PositionInfo(const PositionInfo&) = delete;
  PositionInfo& operator=(const PositionInfo&) = delete;

  // The position of the server's record, linked to its instrument in the
  // application's instrument store: the record's hedge flag '1' fills the
  // speculation part, any other flag the hedge part.
  static std::unique_ptr<PositionInfo> FromInvestorPosition(const InvestorPositionField& record);

  char AccountID[13];
  char BrokerID[11];  // empty for operation accounts
  char InstrumentID[32];
  char ProductID[31];  // from the instrument store
  char Direction;      // '0' long, '1' short
  int Volume;          // SpecVolume + HedgeVolume
  double Margin;
  double HedgeMargin;
  int SpecVolume;
  int HedgeVolume;
  int TodayVolume;
  int HedgeTodayVolume;
  // Averages: position prices are the basis of the profit by day, open prices
  // of the profit by trade.
  double PositionPrice;
  double HedgePositionPrice;
  double OpenPrice;
  double HedgeOpenPrice;
  int FrozenVolume;  // frozen by working close orders
  int HedgeFrozenVolume;
  double PositionProfit;  // by day, whole position
  double FloatProfit;     // by trade, whole position
  double HedgePositionProfit;
  double HedgeFloatProfit;
  double MarketValue;  // volume x last price x multiple
  double HedgeMarketValue;
  double UnderlyingValue;  // options: volume x underlying price x the option's multiple
  double HedgeUnderlyingValue;
  double MarketOpenInterest;  // of the instrument, from the latest quote
  InstrumentInfo* Instrument;  // not owned; null when the store does not know the id
  bool CloseTodayExchange;     // SHFE, CFFEX or INE
  double OpenValue;            // at open prices, both parts
  double HedgeOpenValue;
  int TasVolume;
  int SpecTasVolume;
  int HedgeTasVolume;
  // The last price of the data manager's latest profit computation.
  double LastProfitPrice;
  // The last price of the profit computed for the account-detail view's
  // unthrottled prices; kept apart so that it never hides a throttled quote.
  double ShownProfitPrice;
  // 1 while a per-trade floating-loss alert of the position is active.
  unsigned char ProfitRatioAlert;

  // Every field but LastProfitPrice, ShownProfitPrice and ProfitRatioAlert, the instrument link included.
  void CopyFrom(const PositionInfo& other);
  // Volume-weighted over both parts; 0 without volume.
  double GetAveragePrice() const;
  double GetAverageOpenPrice() const;
  // From the market view's last prices: the market values when it has quoted
  // the instrument, then for an option the underlying values when it has
  // quoted the underlying too. Nothing without an instrument link.
  void UpdateMarketValue(const MarketPriceSource& marketView);
  void UpdateUnderlyingValue(double price, double hedgePrice);
  void UpdateOpenValue();
  int GetHedgeVolume() const { return HedgeVolume; }
};
