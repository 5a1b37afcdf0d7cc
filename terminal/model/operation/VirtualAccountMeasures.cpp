// The margin, market-value and exposure figures of an operation account: sums
// over its positions by instrument, product, pool or the whole account, with
// the exchanges' single-side (单边) margin rules. Read-only; the risk engine's
// rules and the operation-account view call them.
#include <cmath>
#include <cstring>

#include "ExchangeMarginRules.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "Kelvo_Log.h"
#include "PoolInfo.h"
#include "PoolManager.h"
#include "ProductFamilies.h"
#include "VirtualAccount.h"

namespace {

// A null text equals nothing, not even another null, so a query with a null id sums to 0.
bool Same(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }
bool IsLong(const PositionInfo& p) { return p.Direction == '0'; }
bool IsShort(const PositionInfo& p) { return p.Direction == '1'; }
double MarginOf(const PositionInfo& p) { return p.Margin + p.HedgeMargin; }

// A position whose direction is neither '0' nor '1' is added to neither sum.
void AddBySide(const PositionInfo& p, double value, double& longSum, double& shortSum) {
  if (IsLong(p)) {
    longSum += value;
  } else if (IsShort(p)) {
    shortSum += value;
  }
}

}  // namespace

InstrumentInfo* VirtualAccount::FindInstrument(const char* instrumentId) const {
  return instruments != nullptr ? instruments->FindInstrument(instrumentId) : nullptr;
}

// Meant for whole-account sums, where an unknown instrument means a position is left out of the
// figure; the log line is the only trace of that.
InstrumentInfo* VirtualAccount::FindInstrumentOrLog(const char* instrumentId) const {
  InstrumentInfo* instrument = FindInstrument(instrumentId);
  if (instrument == nullptr && log != nullptr) log->Trace(1, "<error> no find instrument [%s]", instrumentId);
  return instrument;
}

// Built anew for each call over the live positions, so nothing is cached and a result matches the
// positions at that moment.
ExchangeMarginRules<VirtualAccount::PositionList> VirtualAccount::MarginRules() const {
  // Arrival-ordered positions may hold an instrument and direction twice, so
  // rule 1 looks at every opposite position; product margins are whole amounts.
  MarginRulePolicy policy;
  policy.truncateProductMargin = true;
  return ExchangeMarginRules<PositionList>(positions, instruments, std::move(policy));
}

bool VirtualAccount::IsSmallerSide(const PositionInfo& position, int rule) const {
  return MarginRules().IsSmallerSide(position, rule);
}



// Kind 1 gives the plain sum, any other kind its ratio to DanimicProfit. A sum of 50000 with
// DanimicProfit at 200000 gives 0.25; with DanimicProfit at 0 the result is 0 instead of a
// division by zero.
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

// Returns long minus short for the product's futures and hands out both sides. Options and unknown
// instruments are skipped. Long 300000 and short 120000 give 180000. The outputs are reset first,
// so their old contents do not matter.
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


// Any flag other than 1 gives 0 without looking at the positions.
double VirtualAccount::GetProductFuturesMargin(const char* productId, int flag, int mode) const {
  return flag == 1 ? MarginRules().ProductMargin(productId, true, mode) : 0;
}

double VirtualAccount::GetProductOptionMargin(const char* productId, int flag, int mode) const {
  return flag == 1 ? MarginRules().ProductMargin(productId, false, mode) : 0;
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

double VirtualAccount::GetFuturesMargin(int mode, bool includeBondFutures) const {
  return MarginRules().FuturesMargin(mode, includeBondFutures);
}

double VirtualAccount::GetOptionMargin(int mode) const { return MarginRules().OptionMargin(mode); }

// Adds the signed futures value of each product to the map, long positive and short negative. The
// map is not cleared, so a caller wanting fresh figures must pass an empty one.
void VirtualAccount::CollectProductNetValues(std::map<std::string, double>& byProduct) const {
  for (const auto& p : positions) {
    if (p->ProductID[0] == '\0' || !(IsLong(*p) || IsShort(*p))) continue;
    const InstrumentInfo* instrument = FindInstrument(p->InstrumentID);
    if (instrument == nullptr || !instrument->IsFutures()) continue;
    // Cut to whole amounts per position, before summing: long values of 1000.9 and 500.7 add up to
    // 1500, not 1501.
    const double value = std::trunc(p->MarketValue);
    byProduct[p->ProductID] += IsLong(*p) ? value : -value;
  }
}

// Same netting as above but with margins, and without the futures test, so options count too.
void VirtualAccount::CollectProductNetMargins(std::map<std::string, double>& byProduct) const {
  for (const auto& p : positions) {
    if (p->ProductID[0] == '\0' || !(IsLong(*p) || IsShort(*p))) continue;
    const double value = std::trunc(MarginOf(*p));
    byProduct[p->ProductID] += IsLong(*p) ? value : -value;
  }
}

// Nets margins within a product but not across products. Nets of 3000 and -1200 give positive
// 3000, negative -1200 and a returned total of 4200. Note that negative keeps its minus sign.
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

// Nets over the whole account, so a long in one product offsets a short in another. Long 80000 and
// short 30000 with DanimicProfit at 200000 give 0.25.
double VirtualAccount::GetNetMarginRatio() const {
  // Zero, negative or tiny values cannot serve as a divisor; the ratio is then reported as 1.0.
  if (DanimicProfit <= 0.000001) return 1.0;
  double net = 0;
  for (const auto& p : positions) {
    if (IsLong(*p)) net += MarginOf(*p);
    if (IsShort(*p)) net -= MarginOf(*p);
  }
  return std::fabs(net) / DanimicProfit;
}

// Yields the net futures value, and the same figure with options added by delta. Long futures of
// 500000 and a short call with delta 0.4 on an underlying value of 100000 give 500000 and 460000.
void VirtualAccount::GetExposureValues(double& netFuturesValue, double& deltaNetValue) const {
  double longFutures = 0, shortFutures = 0, longDelta = 0, shortDelta = 0;
  for (const auto& p : positions) {
    const InstrumentInfo* instrument = FindInstrumentOrLog(p->InstrumentID);
    if (instrument == nullptr) continue;
    if (instrument->IsFutures()) {
      AddBySide(*p, p->MarketValue, longFutures, shortFutures);
      continue;
    }
    // The sign of delta is dropped because the side is chosen below. A long put with delta -0.4
    // adds its positive value to the short side; keeping the sign would turn it around twice.
    const double value = std::fabs(instrument->GetDelta()) * p->UnderlyingValue;
    // A long call and a short put gain with the underlying.
    if (instrument->OPDirect == '1') {
      AddBySide(*p, value, longDelta, shortDelta);
    } else {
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
  if (pool == nullptr) return 0;
  return ToPoolResult(MarginRules().FuturesMargin(mode, includeBondFutures, pool), resultKind);
}

double VirtualAccount::GetPoolOptionMargin(const PoolManager& poolManager, int poolId, int resultKind,
                                           int mode) const {
  const PoolInfo* pool = poolManager.GetPool(poolId);
  if (pool == nullptr) return 0;
  return ToPoolResult(MarginRules().PoolOptionMargin(*pool, mode), resultKind);
}

std::string VirtualAccount::GetUnderlyingKey(const PositionInfo& position) const {
  return MarginRules().UnderlyingProduct(position);
}
