#pragma once
// One tradable instrument: a futures contract, an option on futures or an
// exchange combination. Made on the heap by whoever loads it and owned by the
// instrument store once added. Texts are NUL-terminated GBK bytes.
//
// Threads: the descriptive fields are set while loading and never change while
// other threads can see the object. Only the six prices and the four greeks
// change afterwards (on the user-interface thread, on every quote), each single
// access under Lock through the setters and getters below.
#include "Kelvo_Lock.h"

struct InstrumentField;

class InstrumentInfo {
 public:
  // Every field zero, except IsTrading 1.
  InstrumentInfo();
  ~InstrumentInfo();
  InstrumentInfo(const InstrumentInfo&) = delete;
  InstrumentInfo& operator=(const InstrumentInfo&) = delete;

  char InstrumentID[32];    // the key of the store
  char InstrumentName[21];  // display name
  char ExchangeID[31];
  char ProductClass;  // of the server's record; '1' when it sent none
  char ProductID[31];
  int VolumeMultiple;  // units of the underlying per lot
  double PriceTick;
  int ExpireDate;         // yyyymmdd, last trading date
  int StartDeliveryDate;  // yyyymmdd; ExpireDate when none was given
  int EndDeliveryDate;    // yyyymmdd; ExpireDate when none was given
  int IsTrading;
  double StrikePrice;
  char InstrumentType;  // '1' futures; '2', 'e' and '6' options
  char OPDirect;        // '1' call, '2' put, '5' none (futures)
  char UnderlyingInstrID[32];
  // The option's underlying in the store, set by LinkOptionUnderlyings; not owned.
  InstrumentInfo* Underlying;
  // "%.<decimals of PriceTick>f"
  char PriceFormat[20];

  // Guards the ten values below; use the setters and getters.
  mutable Kelvo_Lock Lock;
  double Delta;
  double Gamma;
  double Theta;
  double Vega;
  double LastPrice;
  double PreClosePrice;
  double PreSettlementPrice;
  double OpenPrice;
  double UpperLimitPrice;
  double LowerLimitPrice;

  bool IsOption() const { return InstrumentType == '2' || InstrumentType == 'e' || InstrumentType == '6'; }
  bool IsFutures() const { return InstrumentType == '1'; }
  bool IsPut() const;
  // An id longer than two characters, beginning with SP or IPS, that splits at
  // blanks into exactly two parts.
  bool IsCombination() const;

  // The prices of one quote, stored in one locked section.
  void SetMarketPrices(double lastPrice, double preClosePrice, double preSettlementPrice, double openPrice,
                       double upperLimitPrice, double lowerLimitPrice);
  void SetDelta(double value);
  void SetGamma(double value);
  void SetTheta(double value);
  void SetVega(double value);
  double GetDelta() const;
  double GetGamma() const;
  double GetTheta() const;
  double GetVega() const;
  double GetLastPrice() const;
  double GetPreClosePrice() const;
  double GetPreSettlementPrice() const;
  double GetOpenPrice() const;
  double GetUpperLimitPrice() const;
  double GetLowerLimitPrice() const;

  // An option's delta, gamma, theta and vega after a quote of it or of its
  // underlying, by Black-76 from a volatility implied by an out-of-the-money
  // price (the twin's when this option is in the money), with the shared
  // data's valuation settings and the trading calendar's days to expiry. Does
  // nothing for an instrument that is no option, has no linked underlying, or
  // before the settings have arrived. User-interface thread; each price read
  // and each greek stored takes Lock for that access alone.
  void UpdateGreeks();

  // Every descriptive field from the server's instrument record, with the
  // defaults of a record that lacks them, ready for AddInstrument.
  void FillFromInstrumentField(const InstrumentField& field);
  // What every loader does last: zero delivery dates become ExpireDate, and
  // PriceFormat follows PriceTick.
  void CompleteLoadedFields();

 private:
  friend class InstrumentManager;
  double Get(const double& value) const;
  void Set(double& value, double newValue);

  // Set by the store when a reconnection clears it: the program has run with
  // this object, so its descriptive fields and link are not rewritten.
  bool m_wasRetained;
};
