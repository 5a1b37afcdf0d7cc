#pragma once
// The totals of one instrument in a position summary: lots, margin and market
// value per side, and the accounts that hold each side. In the product tree an
// instrument summary sits in one side's map of its product and holds only that
// side's accounts. Heap objects owned by their container; one thread only.
#include <map>
#include <memory>
#include <string>

#include "AccountPositionSummary.h"
#include "Kelvo_String.h"

class InstrumentInfo;

// Direction '0' is the long side; every other value counts as short.
inline bool IsLongSide(char side) { return side == '0'; }
// The volume multiple of an instrument, 1 when there is none.
double MultipleOf(const InstrumentInfo* instrument);

class InstrumentPositionSummary {
 public:
  using AccountMap = std::map<std::string, std::unique_ptr<AccountPositionSummary>, std::less<>>;

  // Numbers 0, texts empty, no accounts, not changed.
  InstrumentPositionSummary();
  ~InstrumentPositionSummary();
  InstrumentPositionSummary(const InstrumentPositionSummary&) = delete;
  InstrumentPositionSummary& operator=(const InstrumentPositionSummary&) = delete;

  Kelvo_String InstrumentID;
  Kelvo_String Name;  // the instrument's InstrumentName
  int ExpireDate;     // yyyymmdd
  int LongVolume;
  int ShortVolume;
  double LongMargin;
  double ShortMargin;
  AccountMap LongAccounts;
  AccountMap ShortAccounts;
  double LastPrice;  // of the latest re-valuation
  double LongMarketValue;
  double ShortMarketValue;
  // Set by a re-valuation; the collections of changed rows read and clear it.
  bool Changed;

  // Adds the lots, the margin and volume x lastPrice x multiple to the side
  // and to the account's entry of that side, which is made when missing.
  // lastPrice is the caller's latest quote of the instrument (0 without one).
  void AddPosition(const char* accountId, const char* accountName, char side, int volume, double margin,
                   double lastPrice, const InstrumentInfo* instrument);
  // Id, name, expiry, volumes, margins, market values and both account maps;
  // neither the last price nor the change mark.
  void CopyFrom(const InstrumentPositionSummary& other);

  AccountMap& GetAccounts(char side) { return IsLongSide(side) ? LongAccounts : ShortAccounts; }
  const AccountMap& GetAccounts(char side) const { return IsLongSide(side) ? LongAccounts : ShortAccounts; }
  // Null when the account holds nothing on that side.
  AccountPositionSummary* FindAccount(const char* accountId, char side) const;
  int& SideVolume(char side) { return IsLongSide(side) ? LongVolume : ShortVolume; }
  double& SideMargin(char side) { return IsLongSide(side) ? LongMargin : ShortMargin; }
  double& SideMarketValue(char side) { return IsLongSide(side) ? LongMarketValue : ShortMarketValue; }
  int GetVolume(char side) const { return IsLongSide(side) ? LongVolume : ShortVolume; }
  double GetMargin(char side) const { return IsLongSide(side) ? LongMargin : ShortMargin; }
  double GetMarketValue(char side) const { return IsLongSide(side) ? LongMarketValue : ShortMarketValue; }
};
