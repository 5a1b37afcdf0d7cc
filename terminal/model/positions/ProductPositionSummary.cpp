/*
 * Keeps a product's volume, margin and market value per side in step with the instrument summaries
 * below it. AddPosition raises the side's totals and then passes the same figures to the
 * instrument summary of that side, so both levels count each added position once. CopyFrom
 * rebuilds both levels as independent objects.
 */
#include "ProductPositionSummary.h"

#include "InstrumentInfo.h"

namespace {

// The target is emptied first, so pointers into its old summaries dangle afterwards.
void CopyInstruments(const ProductPositionSummary::InstrumentMap& from, ProductPositionSummary::InstrumentMap& to) {
  to.clear();
  for (const auto& [id, instrument] : from) {
    auto copy = std::make_unique<InstrumentPositionSummary>();
    copy->CopyFrom(*instrument);
    to.emplace(id, std::move(copy));
  }
}

}  // namespace

ProductPositionSummary::ProductPositionSummary()
    : LongVolume(0),
      ShortVolume(0),
      LongMargin(0),
      ShortMargin(0),
      LongMarketValue(0),
      ShortMarketValue(0),
      Changed(false) {}

ProductPositionSummary::~ProductPositionSummary() = default;

void ProductPositionSummary::AddPosition(const char* accountId, const InstrumentInfo* instrument, char side,
                                         int volume, double margin, double lastPrice) {
  if (instrument == nullptr) return;
  SideVolume(side) += volume;
  SideMargin(side) += margin;
  // Two lots with multiple 10 at price 3500 add 70000; a lastPrice of 0 adds lots and margin but
  // no value.
  SideMarketValue(side) += volume * MultipleOf(instrument) * lastPrice;

  InstrumentMap& instruments = GetInstruments(side);
  // The side's map is searched, so an instrument held long and short gets two separate summaries.
  auto it = instruments.find(instrument->InstrumentID);
  if (it == instruments.end()) {
    auto summary = std::make_unique<InstrumentPositionSummary>();
    summary->InstrumentID = instrument->InstrumentID;
    summary->Name = instrument->InstrumentName;
    summary->ExpireDate = instrument->ExpireDate;
    it = instruments.emplace(instrument->InstrumentID, std::move(summary)).first;
  }
  it->second->AddPosition(accountId, "-", side, volume, margin, lastPrice, instrument);
}

InstrumentPositionSummary* ProductPositionSummary::FindInstrument(const char* instrumentId, char side) const {
  const InstrumentMap& instruments = GetInstruments(side);
  auto it = instruments.find(instrumentId);
  return it != instruments.end() ? it->second.get() : nullptr;
}

void ProductPositionSummary::CopyFrom(const ProductPositionSummary& other) {
  // Copying onto itself must stop here: CopyInstruments clears its target before reading the
  // source, which would lose both maps.
  if (this == &other) return;
  ProductID = other.ProductID;
  Name = other.Name;
  LongVolume = other.LongVolume;
  ShortVolume = other.ShortVolume;
  LongMargin = other.LongMargin;
  ShortMargin = other.ShortMargin;
  LongMarketValue = other.LongMarketValue;
  ShortMarketValue = other.ShortMarketValue;
  CopyInstruments(other.LongInstruments, LongInstruments);
  CopyInstruments(other.ShortInstruments, ShortInstruments);
}
