/*
 * Adds positions up in two separate trees: one by instrument, and one by product with its
 * instruments below. In both, an instrument holds one entry per account and side, and the entry
 * remembers the volume and margin already counted, so that a change or removal can correct the
 * totals by what went in before. The trees do not update each other; a caller wanting both makes
 * the instrument call and the product call. A position has to be added before it can be changed or
 * removed, otherwise those calls do nothing.
 */
#include "PositionSummary.h"

#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "PositionInfo.h"

namespace {

// Speculation and hedge margin together, to go with Volume, which also counts both parts.
double PositionMargin(const PositionInfo& position) { return position.Margin + position.HedgeMargin; }

}  // namespace

PositionSummary::PositionSummary() = default;

PositionSummary::~PositionSummary() { Clear(); }

// A null instrument id is filed under the empty key. Name and expiry date are taken only when the
// instrument's summary is created; later calls for the same id just hand their figures to
// AddPosition.
void PositionSummary::AddInstrumentPosition(const char* accountId, const char* accountName,
                                            const char* instrumentId, const InstrumentInfo* instrument, char side,
                                            int volume, double lastPrice, double margin) {
  const std::string key = instrumentId != nullptr ? instrumentId : "";
  auto it = m_instruments.find(key);
  if (it == m_instruments.end()) {
    auto summary = std::make_unique<InstrumentPositionSummary>();
    summary->InstrumentID = key.c_str();
    if (instrument != nullptr) {
      summary->Name = instrument->InstrumentName;
      summary->ExpireDate = instrument->ExpireDate;
    }
    it = m_instruments.emplace(key, std::move(summary)).first;
  }
  it->second->AddPosition(accountId, accountName, side, volume, margin, lastPrice, instrument);
}

void PositionSummary::RemoveInstrumentPosition(const PositionInfo& position, double lastPrice) {
  InstrumentPositionSummary* summary = FindInstrument(position.InstrumentID);
  if (summary == nullptr) return;
  const char side = position.Direction;
  auto& accounts = summary->GetAccounts(side);
  auto it = accounts.find(position.AccountID);
  if (it == accounts.end()) return;
  const AccountPositionSummary& entry = *it->second;
  // The entry's own volume and margin are taken off, as these were counted; the position may hold
  // newer figures by now.
  summary->SideVolume(side) -= entry.Volume;
  summary->SideMargin(side) -= entry.Margin;
  // The value is taken off at lastPrice, so that has to be the price the side total stands at: 3
  // lots counted at 100 with a multiple of 10 put in 3000, and the same 3000 must go out.
  summary->SideMarketValue(side) -= entry.Volume * lastPrice * MultipleOf(position.Instrument);
  // entry refers into the map, so it is erased last. The instrument's summary stays, even with no
  // account left.
  accounts.erase(it);
}

void PositionSummary::ChangeInstrumentPosition(const PositionInfo& position, double lastPrice) {
  InstrumentPositionSummary* summary = FindInstrument(position.InstrumentID);
  if (summary == nullptr) return;
  const char side = position.Direction;
  AccountPositionSummary* entry = summary->FindAccount(position.AccountID, side);
  if (entry == nullptr) return;
  const double multiple = MultipleOf(position.Instrument);
  // The difference is taken before the entry is overwritten: going from 5 lots to 8 moves the side
  // total by 3, and the other accounts' share stays.
  const int difference = position.Volume - entry->Volume;
  entry->Volume = position.Volume;
  summary->SideVolume(side) += difference;
  summary->SideMarketValue(side) += difference * lastPrice * multiple;
  entry->MarketValue = position.Volume * lastPrice * multiple;
  const double margin = PositionMargin(position);
  summary->SideMargin(side) += margin - entry->Margin;
  entry->Margin = margin;
}

ProductPositionSummary* PositionSummary::AddProductPosition(const char* accountId, const InstrumentInfo* instrument,
                                                            const char* productName, char side, int volume,
                                                            double margin, double lastPrice) {
  if (instrument == nullptr) return nullptr;
  auto it = m_products.find(instrument->ProductID);
  if (it == m_products.end()) {
    auto summary = std::make_unique<ProductPositionSummary>();
    summary->ProductID = instrument->ProductID;
    summary->Name = productName != nullptr ? productName : "";
    it = m_products.emplace(instrument->ProductID, std::move(summary)).first;
  }
  it->second->AddPosition(accountId, instrument, side, volume, margin, lastPrice);
  // The map keeps ownership; the pointer holds until the summary is destroyed, by Clear, by a
  // CopyFrom into this object or with the object itself.
  return it->second.get();
}

// The entry's stored value leaves the totals, so the price is not needed.
void PositionSummary::RemoveProductPosition(const PositionInfo& position, double /*lastPrice*/) {
  if (position.Instrument == nullptr) return;
  ProductPositionSummary* product = FindProduct(position.Instrument->ProductID);
  if (product == nullptr) return;
  const char side = position.Direction;
  InstrumentPositionSummary* instrument = product->FindInstrument(position.InstrumentID, side);
  if (instrument == nullptr) return;
  auto& accounts = instrument->GetAccounts(side);
  auto it = accounts.find(position.AccountID);
  if (it == accounts.end()) return;
  const AccountPositionSummary& entry = *it->second;
  // Each figure leaves both levels, the instrument and its product, by the same stored amount.
  instrument->SideVolume(side) -= entry.Volume;
  product->SideVolume(side) -= entry.Volume;
  instrument->SideMargin(side) -= entry.Margin;
  product->SideMargin(side) -= entry.Margin;
  instrument->SideMarketValue(side) -= entry.MarketValue;
  product->SideMarketValue(side) -= entry.MarketValue;
  accounts.erase(it);
}

void PositionSummary::ChangeProductPosition(const PositionInfo& position, double lastPrice) {
  if (position.Instrument == nullptr) return;
  ProductPositionSummary* product = FindProduct(position.Instrument->ProductID);
  if (product == nullptr) return;
  const char side = position.Direction;
  InstrumentPositionSummary* instrument = product->FindInstrument(position.InstrumentID, side);
  if (instrument == nullptr) return;
  AccountPositionSummary* entry = instrument->FindAccount(position.AccountID, side);
  if (entry == nullptr) return;
  const double multiple = MultipleOf(position.Instrument);
  const int difference = position.Volume - entry->Volume;
  entry->Volume = position.Volume;
  instrument->SideVolume(side) += difference;
  product->SideVolume(side) += difference;
  const double margin = PositionMargin(position);
  instrument->SideMargin(side) += margin - entry->Margin;
  product->SideMargin(side) += margin - entry->Margin;
  entry->Margin = margin;
  entry->MarketValue = entry->Volume * multiple * lastPrice;
  // The side's volume already includes the difference, so its value is worked out whole: 8 lots at
  // a multiple of 10 and a price of 100 give 8000.
  instrument->SideMarketValue(side) = instrument->GetVolume(side) * multiple * lastPrice;
  product->SideMarketValue(side) += difference * multiple * lastPrice;
}

// An unknown instrument gives 0, the same as one without lots, so callers cannot tell the two
// apart; the other getters do likewise.
int PositionSummary::GetInstrumentVolume(const char* instrumentId, char side) const {
  const InstrumentPositionSummary* summary = FindInstrument(instrumentId);
  return summary != nullptr ? summary->GetVolume(side) : 0;
}

double PositionSummary::GetInstrumentMargin(const char* instrumentId, char side) const {
  const InstrumentPositionSummary* summary = FindInstrument(instrumentId);
  return summary != nullptr ? summary->GetMargin(side) : 0;
}

double PositionSummary::GetInstrumentMarketValue(const char* instrumentId, char side) const {
  const InstrumentPositionSummary* summary = FindInstrument(instrumentId);
  return summary != nullptr ? summary->GetMarketValue(side) : 0;
}

int PositionSummary::GetProductVolume(const char* productId, char side) const {
  const ProductPositionSummary* product = FindProduct(productId);
  return product != nullptr ? product->GetVolume(side) : 0;
}

double PositionSummary::GetProductMargin(const char* productId, char side) const {
  const ProductPositionSummary* product = FindProduct(productId);
  return product != nullptr ? product->GetMargin(side) : 0;
}

double PositionSummary::GetProductMarketValue(const char* productId, char side) const {
  const ProductPositionSummary* product = FindProduct(productId);
  return product != nullptr ? product->GetMarketValue(side) : 0;
}

int PositionSummary::GetProductInstrumentVolume(const char* productId, const char* instrumentId, char side) const {
  const InstrumentPositionSummary* summary = FindProductInstrument(productId, instrumentId, side);
  return summary != nullptr ? summary->GetVolume(side) : 0;
}

double PositionSummary::GetProductInstrumentMargin(const char* productId, const char* instrumentId,
                                                   char side) const {
  const InstrumentPositionSummary* summary = FindProductInstrument(productId, instrumentId, side);
  return summary != nullptr ? summary->GetMargin(side) : 0;
}

double PositionSummary::GetProductInstrumentMarketValue(const char* productId, const char* instrumentId,
                                                        char side) const {
  const InstrumentPositionSummary* summary = FindProductInstrument(productId, instrumentId, side);
  return summary != nullptr ? summary->GetMarketValue(side) : 0;
}

bool PositionSummary::OnInstrumentMarketPrice(const char* instrumentId, double price, double multiple) {
  InstrumentPositionSummary* summary = FindInstrument(instrumentId);
  if (summary == nullptr) return false;
  // A price equal within the tolerance of IsEqualEps counts as no change, so nothing is
  // recalculated or reported.
  if (IsEqualEps(price, summary->LastPrice)) return false;
  summary->LastPrice = price;
  summary->Changed = true;
  for (const char side : {'0', '1'}) {
    // A side without volume is passed over, yet the price has been stored above and the call still
    // returns true.
    if (summary->GetVolume(side) <= 0) continue;
    // The total is summed anew from the entries, so no rounding error builds up: 2 and 3 lots at
    // 100 with a multiple of 10 give 2000 + 3000 = 5000.
    double total = 0;
    for (auto& [id, entry] : summary->GetAccounts(side)) {
      entry->MarketValue = multiple * entry->Volume * price;
      total += entry->MarketValue;
    }
    summary->SideMarketValue(side) = total;
  }
  return true;
}

bool PositionSummary::OnProductMarketPrice(const char* productId, const char* instrumentId, double price,
                                           double multiple) {
  ProductPositionSummary* product = FindProduct(productId);
  if (product == nullptr) return false;
  bool changed = false;
  for (const char side : {'0', '1'}) {
    InstrumentPositionSummary* instrument = product->FindInstrument(instrumentId, side);
    if (instrument == nullptr || IsEqualEps(instrument->LastPrice, price)) continue;
    instrument->LastPrice = price;
    // Unlike in OnInstrumentMarketPrice, a price that meets no volume is stored but not reported
    // as a change.
    if (instrument->GetVolume(side) <= 0) continue;
    const double before = instrument->GetMarketValue(side);
    const double after = instrument->GetVolume(side) * price * multiple;
    instrument->SideMarketValue(side) = after;
    // A product mixes instruments with their own prices, so only this one's shift is added: going
    // from 5000 to 5500 moves the product by 500.
    product->SideMarketValue(side) += after - before;
    instrument->Changed = true;
    product->Changed = true;
    changed = true;
  }
  return changed;
}

// Name stays. Pointers handed out by AddProductPosition end here.
void PositionSummary::Clear() {
  m_instruments.clear();
  m_products.clear();
}

void PositionSummary::CopyFrom(const PositionSummary& other) {
  // Copying from itself would otherwise clear the source first.
  if (this == &other) return;
  Clear();
  Name = other.Name;
  for (const auto& [id, summary] : other.m_instruments) {
    // Each summary is copied into a new object that this map owns; the source keeps its own.
    auto copy = std::make_unique<InstrumentPositionSummary>();
    copy->CopyFrom(*summary);
    m_instruments.emplace(id, std::move(copy));
  }
  for (const auto& [id, product] : other.m_products) {
    auto copy = std::make_unique<ProductPositionSummary>();
    copy->CopyFrom(*product);
    m_products.emplace(id, std::move(copy));
  }
}

// The method is const but the summary is not: the Change and Remove methods write through this
// pointer.
InstrumentPositionSummary* PositionSummary::FindInstrument(const char* instrumentId) const {
  auto it = m_instruments.find(instrumentId);
  return it != m_instruments.end() ? it->second.get() : nullptr;
}

ProductPositionSummary* PositionSummary::FindProduct(const char* productId) const {
  auto it = m_products.find(productId);
  return it != m_products.end() ? it->second.get() : nullptr;
}

// Null stands for an unknown product as well as for an instrument the product does not hold on
// that side.
InstrumentPositionSummary* PositionSummary::FindProductInstrument(const char* productId, const char* instrumentId,
                                                                  char side) const {
  const ProductPositionSummary* product = FindProduct(productId);
  return product != nullptr ? product->FindInstrument(instrumentId, side) : nullptr;
}
