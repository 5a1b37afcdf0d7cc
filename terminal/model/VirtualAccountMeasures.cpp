// The margin, market-value and exposure figures of an operation account: sums
// over its positions by instrument, product, pool or the whole account, with
// the exchanges' single-side (单边) margin rules. Read-only; the risk engine's
// rules and the operation-account view call them.
#include <cmath>
#include <cstring>

#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "Kelvo_Log.h"
#include "PoolInfo.h"
#include "PoolManager.h"
#include "ProductFamilies.h"
#include "VirtualAccount.h"

namespace {

// Null equals nothing, not even another null.
bool Same(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }
bool IsLong(const PositionInfo& p) { return p.Direction == '0'; }
bool IsShort(const PositionInfo& p) { return p.Direction == '1'; }
// The two parts are kept apart in the position; only GetFamilyMargin compares them separately.
double MarginOf(const PositionInfo& p) { return p.Margin + p.HedgeMargin; }
double Larger(double x, double y) { return x >= y ? x : y; }
bool IsExcludedBond(const char* productId, bool includeBondFutures) {
  return !includeBondFutures && IsBondFuturesProduct(productId);
}

// A direction other than '0' and '1' adds to neither sum.
void AddBySide(const PositionInfo& p, double value, double& longSum, double& shortSum) {
  if (IsLong(p)) {
    longSum += value;
  } else if (IsShort(p)) {
    shortSum += value;
  }
}

// Mode 1 long, mode 2 short; mode 3 is decided by the caller.
bool CountsBySide(const PositionInfo& p, int mode) { return (mode == 1 && IsLong(p)) || (mode == 2 && IsShort(p)); }

}  // namespace

InstrumentInfo* VirtualAccount::FindInstrument(const char* instrumentId) const {
  return instruments != nullptr ? instruments->FindInstrument(instrumentId) : nullptr;
}

// For sums where an unknown instrument should leave a trace; those using FindInstrument skip it
// silently.
InstrumentInfo* VirtualAccount::FindInstrumentOrLog(const char* instrumentId) const {
  InstrumentInfo* instrument = FindInstrument(instrumentId);
  if (instrument == nullptr && log != nullptr) log->Trace(1, "<error> no find instrument [%s]", instrumentId);
  return instrument;
}

// Tells whether a position lies on the side that is not charged. Rule 1 compares it with each
// opposite position of the same instrument, rule 2 compares the long and short totals of the
// product; another rule gives false. On a tie the long side counts as the smaller, so one side is
// still charged: with 100 long and 100 short, the long gives true and the short false.
bool VirtualAccount::IsSmallerSide(const PositionInfo& position, int rule) const {
  // A direction that is neither long nor short is handled like a short here.
  const char opposite = IsLong(position) ? '1' : '0';
  if (rule == 1) {
    for (const auto& other : positions) {
      if (other->Direction != opposite || !Same(other->InstrumentID, position.InstrumentID)) continue;
      // The >= for a long against the > for a short is what settles the tie; with the same
      // operator, equal margins would charge both sides or neither.
      if (IsLong(position) ? MarginOf(*other) >= MarginOf(position) : MarginOf(*other) > MarginOf(position)) {
        return true;
      }
    }
    return false;
  }
  if (rule != 2) return false;
  bool otherSideHeld = false;
  double longSum = 0;
  double shortSum = 0;
  for (const auto& p : positions) {
    if (!Same(p->ProductID, position.ProductID)) continue;
    AddBySide(*p, MarginOf(*p), longSum, shortSum);
    if (p->Direction == opposite) otherSideHeld = true;
  }
  // Needed when margins are zero: a lone long position with margin 0 would otherwise pass 0 <= 0
  // and count as the smaller side.
  if (!otherSideHeld) return false;
  // Longs of 200 and 100 against a short of 250 give 300 to 250, so both longs are charged and the
  // short is not.
  return IsLong(position) ? longSum <= shortSum : longSum > shortSum;
}

// CZCE is judged by instrument, SHFE, INE and CFFEX by product; on other exchanges both sides are
// charged.
bool VirtualAccount::IsChargedByExchangeRules(const PositionInfo& position, const InstrumentInfo& instrument) const {
  const char* exchange = instrument.ExchangeID;
  if (Same(exchange, "CZCE")) return !IsSmallerSide(position, 1);
  if (Same(exchange, "SHFE") || Same(exchange, "INE") || Same(exchange, "CFFEX")) return !IsSmallerSide(position, 2);
  return true;
}

// Takes the larger side of the hedge and of the speculation margin separately. Hedge 50 long and
// 80 short with speculation 100 long and 60 short gives 80 + 100 = 180, whereas comparing the
// combined sides, 150 and 140, would give 150.
double VirtualAccount::GetFamilyMargin(bool (*inFamily)(const char* productId)) const {
  double hedgeLong = 0, hedgeShort = 0, speculationLong = 0, speculationShort = 0;
  for (const auto& p : positions) {
    if (!inFamily(p->ProductID)) continue;
    AddBySide(*p, p->HedgeMargin, hedgeLong, hedgeShort);
    AddBySide(*p, p->Margin, speculationLong, speculationShort);
  }
  return Larger(hedgeLong, hedgeShort) + Larger(speculationLong, speculationShort);
}

// Kind 1 returns the amount, other kinds its share of DanimicProfit: 30 of 120 gives 0.25. A zero
// divisor gives 0.
double VirtualAccount::ToPoolResult(double sum, int resultKind) const {
  if (resultKind == 1) return sum;
  return DanimicProfit != 0 ? sum / DanimicProfit : 0;
}

// By instrument.

double VirtualAccount::GetMarginByInstrument(const char* instrumentId) const {
  double sum = 0;
  for (const auto& p : positions) {
    if (Same(p->InstrumentID, instrumentId)) sum += MarginOf(*p);
  }
  return sum;
}

double VirtualAccount::GetLongMarketValue(const char* instrumentId) const {
  double sum = 0;
  for (const auto& p : positions) {
    if (IsLong(*p) && Same(p->InstrumentID, instrumentId)) sum += p->MarketValue;
  }
  return sum;
}

double VirtualAccount::GetShortMarketValue(const char* instrumentId) const {
  double sum = 0;
  for (const auto& p : positions) {
    if (IsShort(*p) && Same(p->InstrumentID, instrumentId)) sum += p->MarketValue;
  }
  return sum;
}

// By product.

double VirtualAccount::GetMarketValueByProduct(const char* productId) const {
  double sum = 0;
  for (const auto& p : positions) {
    if (Same(p->ProductID, productId)) sum += p->MarketValue;
  }
  return sum;
}

// The out parameters are reset first, so they hold valid sums even when no position matches.
// Options and unknown instruments are left out.
double VirtualAccount::GetProductNetValue(const char* productId, double& longValue, double& shortValue) const {
  longValue = 0;
  shortValue = 0;
  for (const auto& p : positions) {
    if (!Same(p->ProductID, productId)) continue;
    const InstrumentInfo* instrument = FindInstrument(p->InstrumentID);
    if (instrument != nullptr && instrument->IsFutures()) AddBySide(*p, p->MarketValue, longValue, shortValue);
  }
  return longValue - shortValue;
}

namespace {

// Mode 1 and 2 give one side's sum, mode 3 |long - short| truncated.
double ProductMarginResult(int mode, double longSum, double shortSum) {
  if (mode == 1) return longSum;
  if (mode == 2) return shortSum;
  return std::trunc(std::fabs(longSum - shortSum));
}

}  // namespace

// In mode 3 the exchange rules drop the smaller side before the difference is taken. One CZCE
// instrument with 300 long and 200 short therefore gives 300, not 100; on an exchange that charges
// both sides the same figures give 100. Modes 1 and 2 do not apply those rules.
double VirtualAccount::GetProductFuturesMargin(const char* productId, int flag, int mode) const {
  if (flag != 1 || mode < 1 || mode > 3) return 0;
  double longSum = 0;
  double shortSum = 0;
  for (const auto& p : positions) {
    if (!Same(p->ProductID, productId)) continue;
    const InstrumentInfo* instrument = FindInstrument(p->InstrumentID);
    if (instrument == nullptr || !instrument->IsFutures()) continue;
    if (mode == 3 && !IsChargedByExchangeRules(*p, *instrument)) continue;
    AddBySide(*p, MarginOf(*p), longSum, shortSum);
  }
  return ProductMarginResult(mode, longSum, shortSum);
}

double VirtualAccount::GetProductOptionMargin(const char* productId, int flag, int mode) const {
  if (flag != 1 || mode < 1 || mode > 3) return 0;
  double longSum = 0;
  double shortSum = 0;
  for (const auto& p : positions) {
    if (!Same(p->ProductID, productId)) continue;
    const InstrumentInfo* instrument = FindInstrument(p->InstrumentID);
    // Whatever is known and not futures counts as an option here, without asking IsOption.
    if (instrument == nullptr || instrument->IsFutures()) continue;
    if (mode == 3 && !IsChargedByExchangeRules(*p, *instrument)) continue;
    AddBySide(*p, MarginOf(*p), longSum, shortSum);
  }
  return ProductMarginResult(mode, longSum, shortSum);
}

// Whole account.

double VirtualAccount::GetTotalMarketValue() const {
  double sum = 0;
  for (const auto& p : positions) sum += p->MarketValue;
  return sum;
}

double VirtualAccount::GetFuturesNetValue(double& longValue, double& shortValue) const {
  longValue = 0;
  shortValue = 0;
  for (const auto& p : positions) {
    const InstrumentInfo* instrument = FindInstrumentOrLog(p->InstrumentID);
    if (instrument != nullptr && instrument->IsFutures()) AddBySide(*p, p->MarketValue, longValue, shortValue);
  }
  return longValue - shortValue;
}

// Modes 1 and 2 add up one side as it stands. Mode 3 adds what the exchanges charge: bond and
// stock-index futures on CFFEX as families, everything else position by position. Unlike the
// product figures, the result is a sum and not a difference.
double VirtualAccount::GetFuturesMargin(int mode, bool includeBondFutures) const {
  if (mode < 1 || mode > 3) return 0;
  double sum = 0;
  bool bondGroupDone = false;
  bool indexGroupDone = false;
  for (const auto& p : positions) {
    const InstrumentInfo* instrument = FindInstrument(p->InstrumentID);
    if (instrument == nullptr || !instrument->IsFutures() || IsExcludedBond(p->ProductID, includeBondFutures)) {
      continue;
    }
    if (mode != 3) {
      if (CountsBySide(*p, mode)) sum += MarginOf(*p);
      continue;
    }
    if (Same(instrument->ExchangeID, "CFFEX")) {
      // A family is charged as a whole when its first position comes.
      if (IsBondFuturesProduct(p->ProductID)) {
        // GetFamilyMargin already covers the family's positions in the whole account, so the flag
        // lets it be added once: three bond positions add one family margin, not three.
        if (!bondGroupDone) sum += GetFamilyMargin(IsBondFuturesProduct);
        bondGroupDone = true;
        // Leaves the loop body whether or not the family was just added, so that the position is
        // not charged a second time on its own below.
        continue;
      }
      if (IsStockIndexFuturesProduct(p->ProductID)) {
        if (!indexGroupDone) sum += GetFamilyMargin(IsStockIndexFuturesProduct);
        indexGroupDone = true;
        continue;
      }
    }
    // Reached by the other exchanges and by CFFEX products outside both families, which follow the
    // product rule.
    if (IsChargedByExchangeRules(*p, *instrument)) sum += MarginOf(*p);
  }
  return sum;
}

// Mode 3 adds each charged position without comparing sides per underlying; GetPoolOptionMargin
// does that as a further step.
double VirtualAccount::GetOptionMargin(int mode) const {
  if (mode < 1 || mode > 3) return 0;
  double sum = 0;
  for (const auto& p : positions) {
    const InstrumentInfo* instrument = FindInstrument(p->InstrumentID);
    if (instrument == nullptr || instrument->IsFutures()) continue;
    if (mode == 3 ? IsChargedByExchangeRules(*p, *instrument) : CountsBySide(*p, mode)) sum += MarginOf(*p);
  }
  return sum;
}

// Adds to what the map already holds, so the caller must pass an empty one to get this account
// alone. Long counts as positive, short as negative.
void VirtualAccount::CollectProductNetValues(std::map<std::string, double>& byProduct) const {
  for (const auto& p : positions) {
    if (p->ProductID[0] == '\0' || !(IsLong(*p) || IsShort(*p))) continue;
    const InstrumentInfo* instrument = FindInstrument(p->InstrumentID);
    if (instrument == nullptr || !instrument->IsFutures()) continue;
    // Truncated per position, not per product: 100.9 and 50.9 give 150, while truncating their sum
    // would give 151.
    const double value = std::trunc(p->MarketValue);
    byProduct[p->ProductID] += IsLong(*p) ? value : -value;
  }
}

// Includes options and unknown instruments, because no instrument is looked up; the value version
// above takes futures only.
void VirtualAccount::CollectProductNetMargins(std::map<std::string, double>& byProduct) const {
  for (const auto& p : positions) {
    if (p->ProductID[0] == '\0' || !(IsLong(*p) || IsShort(*p))) continue;
    const double value = std::trunc(MarginOf(*p));
    byProduct[p->ProductID] += IsLong(*p) ? value : -value;
  }
}

// Long and short are netted within a product first, but products do not offset one another. Nets
// of 300 and -120 give positive 300, negative -120 (the sign is kept) and a total of 420.
double VirtualAccount::GetExposureMarginTotals(double& positive, double& negative) const {
  std::map<std::string, double> byProduct;
  CollectProductNetMargins(byProduct);
  positive = 0;
  negative = 0;
  double total = 0;
  for (const auto& entry : byProduct) {
    if (entry.second > 0) positive += entry.second;
    if (entry.second < 0) negative += entry.second;
    total += std::fabs(entry.second);
  }
  return total;
}

// Here the products do offset one another: 500 long and 200 short over a DanimicProfit of 1000
// gives 0.3. A divisor that is negative or nearly zero gives the fixed ratio 1.0 instead of a
// division.
double VirtualAccount::GetNetMarginRatio() const {
  if (DanimicProfit <= 0.000001) return 1.0;
  double net = 0;
  for (const auto& p : positions) {
    if (IsLong(*p)) net += MarginOf(*p);
    if (IsShort(*p)) net -= MarginOf(*p);
  }
  return std::fabs(net) / DanimicProfit;
}

// The first result nets futures alone, the second adds options at delta times underlying value. A
// futures long of 1000 and a long put with delta -0.4 on an underlying value of 500 give 1000 and
// 1000 - 200 = 800.
void VirtualAccount::GetExposureValues(double& netFuturesValue, double& deltaNetValue) const {
  double longFutures = 0, shortFutures = 0, longDelta = 0, shortDelta = 0;
  for (const auto& p : positions) {
    const InstrumentInfo* instrument = FindInstrumentOrLog(p->InstrumentID);
    if (instrument == nullptr) continue;
    if (instrument->IsFutures()) {
      AddBySide(*p, p->MarketValue, longFutures, shortFutures);
      continue;
    }
    // The sign of delta is dropped because the option's side and the position's direction decide
    // the sum it goes to; keeping it would count a put's sign twice.
    const double value = std::fabs(instrument->GetDelta()) * p->UnderlyingValue;
    // A long call and a short put gain with the underlying.
    if (instrument->OPDirect == '1') {
      AddBySide(*p, value, longDelta, shortDelta);
    } else {
      // The two sums are passed in swapped order, so a long lands in shortDelta and a short in
      // longDelta. Every side other than '1' comes here, the default '5' included.
      AddBySide(*p, value, shortDelta, longDelta);
    }
  }
  netFuturesValue = longFutures - shortFutures;
  deltaNetValue = longFutures + longDelta - shortFutures - shortDelta;
}

// By pool.

double VirtualAccount::GetPoolFuturesMargin(const PoolManager& poolManager, int poolId, int resultKind, int mode,
                                            bool includeBondFutures) const {
  const PoolInfo* pool = poolManager.GetPool(poolId);
  if (pool == nullptr || mode < 1 || mode > 3) return 0;
  // GetFamilyMargin sums the account's positions, not the pool's, so a family is charged as a
  // whole only when the pool reports having all of it. Otherwise its positions are charged one by
  // one under the product rule.
  const bool bondAsGroup = pool->HasAllBondFutures();
  const bool indexAsGroup = pool->HasAllIndexFutures();
  double sum = 0;
  bool bondGroupDone = false;
  bool indexGroupDone = false;
  for (const auto& p : positions) {
    const InstrumentInfo* instrument = FindInstrument(p->InstrumentID);
    if (instrument == nullptr || !instrument->IsFutures() || IsExcludedBond(p->ProductID, includeBondFutures)) {
      continue;
    }
    // Checked before the family step, so a family's margin is added only when the account holds
    // one of its positions that belongs to the pool.
    if (!pool->ContainsFuturesItem(p->InstrumentID, p->ProductID)) continue;
    if (mode != 3) {
      if (CountsBySide(*p, mode)) sum += MarginOf(*p);
      continue;
    }
    if (Same(instrument->ExchangeID, "CFFEX")) {
      if (bondAsGroup && IsBondFuturesProduct(p->ProductID)) {
        if (!bondGroupDone) sum += GetFamilyMargin(IsBondFuturesProduct);
        bondGroupDone = true;
        continue;
      }
      if (indexAsGroup && IsStockIndexFuturesProduct(p->ProductID)) {
        if (!indexGroupDone) sum += GetFamilyMargin(IsStockIndexFuturesProduct);
        indexGroupDone = true;
        continue;
      }
    }
    if (IsChargedByExchangeRules(*p, *instrument)) sum += MarginOf(*p);
  }
  return ToPoolResult(sum, resultKind);
}

// Mode 3 works in two steps: the exchange rules drop uncharged positions, then the rest is summed
// per product of the underlying and only the larger side of each product counts. With 80 long and
// 120 short under one key and 50 short under another, the result is 120 + 50 = 170.
double VirtualAccount::GetPoolOptionMargin(const PoolManager& poolManager, int poolId, int resultKind,
                                           int mode) const {
  const PoolInfo* pool = poolManager.GetPool(poolId);
  if (pool == nullptr || mode < 1 || mode > 3) return 0;
  double sum = 0;
  std::map<std::string, double> longByKey;
  std::map<std::string, double> shortByKey;
  for (const auto& p : positions) {
    const InstrumentInfo* instrument = FindInstrument(p->InstrumentID);
    if (instrument == nullptr || instrument->IsFutures()) continue;
    if (!pool->ContainsOptionItem(p->InstrumentID, p->ProductID)) continue;
    if (mode != 3) {
      if (CountsBySide(*p, mode)) sum += MarginOf(*p);
      continue;
    }
    if (!IsChargedByExchangeRules(*p, *instrument)) continue;
    if (IsLong(*p)) longByKey[GetUnderlyingKey(*p)] += MarginOf(*p);
    if (IsShort(*p)) shortByKey[GetUnderlyingKey(*p)] += MarginOf(*p);
  }
  if (mode == 3) {
    // Settles the keys that have a long side, alone or with a short one.
    for (const auto& [key, longSum] : longByKey) {
      auto other = shortByKey.find(key);
      sum += other != shortByKey.end() ? Larger(longSum, other->second) : longSum;
    }
    // Adds only keys without a long side; the others were settled in the loop above and would be
    // counted twice.
    for (const auto& [key, shortSum] : shortByKey) {
      if (longByKey.find(key) == longByKey.end()) sum += shortSum;
    }
  }
  return ToPoolResult(sum, resultKind);
}

// Options whose underlying is not found share the empty key, so their long and short sums are
// compared with each other as if they were one product.
std::string VirtualAccount::GetUnderlyingKey(const PositionInfo& position) const {
  const InstrumentInfo* option = FindInstrument(position.InstrumentID);
  if (option == nullptr) return std::string();
  const InstrumentInfo* underlying = FindInstrument(option->UnderlyingInstrID);
  return underlying != nullptr ? std::string(underlying->ProductID) : std::string();
}
