/*
 * Accumulates positions of one instrument into totals per side and, beneath them, into one entry
 * per account. AddPosition feeds both levels with the same amounts, FindAccount reads an entry
 * back, and CopyFrom makes an independent deep copy. The side character picks the fields and the
 * map through the accessors of the class.
 */
#include "InstrumentPositionSummary.h"

#include "InstrumentInfo.h"

double MultipleOf(const InstrumentInfo* instrument) {
  return instrument != nullptr ? static_cast<double>(instrument->VolumeMultiple) : 1.0;
}

namespace {

// Clones each entry, so the two maps never share an account object. The target is emptied first,
// which is why from and to must be different maps.
void CopyAccounts(const InstrumentPositionSummary::AccountMap& from, InstrumentPositionSummary::AccountMap& to) {
  to.clear();
  for (const auto& [id, account] : from) to.emplace(id, std::make_unique<AccountPositionSummary>(*account));
}

}  // namespace

InstrumentPositionSummary::InstrumentPositionSummary()
    : ExpireDate(0),
      LongVolume(0),
      ShortVolume(0),
      LongMargin(0),
      ShortMargin(0),
      LastPrice(0),
      LongMarketValue(0),
      ShortMarketValue(0),
      Changed(false) {}

InstrumentPositionSummary::~InstrumentPositionSummary() = default;

void InstrumentPositionSummary::AddPosition(const char* accountId, const char* accountName, char side, int volume,
                                            double margin, double lastPrice, const InstrumentInfo* instrument) {
  // 3 lots at 3500 with a multiple of 10 add 105000. The direction gives no sign: short value is
  // added as a positive amount too.
  const double value = volume * lastPrice * MultipleOf(instrument);
  SideVolume(side) += volume;
  SideMargin(side) += margin;
  SideMarketValue(side) += value;

  AccountMap& accounts = GetAccounts(side);
  // A null id becomes the empty key, so all positions without an id gather in one entry.
  const std::string key = accountId != nullptr ? accountId : "";
  auto it = accounts.find(key);
  if (it == accounts.end()) {
    auto entry = std::make_unique<AccountPositionSummary>();
    entry->AccountID = key.c_str();
    // The name is taken only when the entry is made; later calls for the same account leave it
    // alone.
    entry->Name = accountName != nullptr ? accountName : "";
    entry->Volume = volume;
    entry->MarketValue = value;
    entry->Margin = margin;
    accounts.emplace(key, std::move(entry));
    return;
  }
  AccountPositionSummary& entry = *it->second;
  entry.Volume += volume;
  entry.MarketValue += value;
  entry.Margin += margin;
}

void InstrumentPositionSummary::CopyFrom(const InstrumentPositionSummary& other) {
  // Without this check a self-copy would clear its own account maps before reading them.
  if (this == &other) return;
  InstrumentID = other.InstrumentID;
  Name = other.Name;
  ExpireDate = other.ExpireDate;
  LongVolume = other.LongVolume;
  ShortVolume = other.ShortVolume;
  LongMargin = other.LongMargin;
  ShortMargin = other.ShortMargin;
  LongMarketValue = other.LongMarketValue;
  ShortMarketValue = other.ShortMarketValue;
  // Destroys the target's previous entries, so pointers got earlier from its FindAccount are no
  // longer valid.
  CopyAccounts(other.LongAccounts, LongAccounts);
  CopyAccounts(other.ShortAccounts, ShortAccounts);
}

AccountPositionSummary* InstrumentPositionSummary::FindAccount(const char* accountId, char side) const {
  const AccountMap& accounts = GetAccounts(side);
  // The map's transparent comparison takes the C string directly; accountId must not be null here,
  // unlike in AddPosition.
  auto it = accounts.find(accountId);
  return it != accounts.end() ? it->second.get() : nullptr;
}
