#pragma once
// The totals of one product in a position summary, with the instruments held
// on each side. Each instrument summary of a side map holds only that side's
// accounts. Heap objects owned by their PositionSummary; one thread only.
#include <map>
#include <memory>
#include <string>

#include "InstrumentPositionSummary.h"
#include "Kelvo_String.h"

class InstrumentInfo;

class ProductPositionSummary {
 public:
  using InstrumentMap = std::map<std::string, std::unique_ptr<InstrumentPositionSummary>, std::less<>>;

  // Numbers 0, texts empty, no instruments, not changed.
  ProductPositionSummary();
  ~ProductPositionSummary();
  ProductPositionSummary(const ProductPositionSummary&) = delete;
  ProductPositionSummary& operator=(const ProductPositionSummary&) = delete;

  Kelvo_String ProductID;
  Kelvo_String Name;  // the product name the caller gave (the stores give its short name)
  int LongVolume;
  int ShortVolume;
  double LongMargin;
  double ShortMargin;
  double LongMarketValue;
  double ShortMarketValue;
  InstrumentMap LongInstruments;
  InstrumentMap ShortInstruments;
  // Set by a re-valuation; the collections of changed rows read and clear it.
  bool Changed;

  // Nothing when instrument is null. Otherwise adds to the product's side and
  // to the side's instrument summary (made when missing), whose account entry
  // is named "-". lastPrice as for InstrumentPositionSummary::AddPosition.
  void AddPosition(const char* accountId, const InstrumentInfo* instrument, char side, int volume, double margin,
                   double lastPrice);
  // Null when the side's map does not hold the instrument.
  InstrumentPositionSummary* FindInstrument(const char* instrumentId, char side) const;
  // Id, name, totals and deep copies of both maps; no change marks, no last prices.
  void CopyFrom(const ProductPositionSummary& other);

  InstrumentMap& GetInstruments(char side) { return IsLongSide(side) ? LongInstruments : ShortInstruments; }
  const InstrumentMap& GetInstruments(char side) const {
    return IsLongSide(side) ? LongInstruments : ShortInstruments;
  }
  int& SideVolume(char side) { return IsLongSide(side) ? LongVolume : ShortVolume; }
  double& SideMargin(char side) { return IsLongSide(side) ? LongMargin : ShortMargin; }
  double& SideMarketValue(char side) { return IsLongSide(side) ? LongMarketValue : ShortMarketValue; }
  int GetVolume(char side) const { return IsLongSide(side) ? LongVolume : ShortVolume; }
  double GetMargin(char side) const { return IsLongSide(side) ? LongMargin : ShortMargin; }
  double GetMarketValue(char side) const { return IsLongSide(side) ? LongMarketValue : ShortMarketValue; }
};
