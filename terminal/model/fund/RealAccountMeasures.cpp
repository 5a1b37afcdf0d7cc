// The margin and exposure measures of a fund account: sums over its positions
// and trades for the whole account, one product or one pool, and the margins
// that the exchanges charge by their larger-side (单边) rules.
#include <cmath>
#include <cstring>

#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "ExchangeMarginRules.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "PoolInfo.h"
#include "ProductFamilies.h"
#include "ProductGroupPools.h"
#include "RealAccount.h"

#include <functional>

namespace {

// A null on either side is no match, so the product and instrument sums below return 0 for a null
// id.
bool Same(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }
bool IsLong(const PositionInfo& p) { return p.Direction == '0'; }
// Tested apart from IsLong and not as its opposite, so a position with any other direction belongs
// to neither side.
bool IsShort(const PositionInfo& p) { return p.Direction == '1'; }
// A position's margin: speculation part plus hedge part.
double MarginOf(const PositionInfo& p) { return p.Margin + p.HedgeMargin; }
// The delta sums below treat any type other than '1' as an option, while GetOptionPremiumValue
// asks for '2'.
bool IsFutures(const InstrumentInfo& instrument) { return instrument.InstrumentType == '1'; }
// Side A of an option position is a long call or a short put, side B a short call or a long put.
bool IsSideA(const PositionInfo& p, const InstrumentInfo& option) {
  // An OPDirect other than '1' is handled as a put.
  return option.OPDirect == '1' ? IsLong(p) : IsShort(p);
}
bool IsSideB(const PositionInfo& p, const InstrumentInfo& option) {
  return option.OPDirect == '1' ? IsShort(p) : IsLong(p);
}

// Adds value to the long or the short sum by the position's direction.
template <typename T>
void AddBySide(const PositionInfo& p, T value, T& longSum, T& shortSum) {
  // A direction that is neither long nor short adds to neither sum, so the two sums need not add
  // up to the gross total.
  if (IsLong(p)) {
    longSum += value;
  } else if (IsShort(p)) {
    shortSum += value;
  }
}

}  // namespace

const char* RealAccount::GetUnderlyingProduct(const PositionInfo& position) const {
  // The rules object is a temporary that is gone when this returns, so the pointer it yields has
  // to refer to data that outlives it, such as the position or its instrument.
  return MarginRules().UnderlyingProduct(position);
}

bool RealAccount::IsExcludedBond(const char* productId, bool includeBond) {
  // With includeBond true nothing is excluded. A null product id isn't treated as a bond either.
  return !includeBond && productId != nullptr && IsBondFuturesProduct(productId);
}

// Builds a new rules object for each call from the current positions and instruments. The
// findPosition callback captures this account, so the object must not outlive it; the methods in
// this file use it within a single expression.
ExchangeMarginRules<RealAccount::PositionMap> RealAccount::MarginRules() const {
  MarginRulePolicy policy;
  policy.ineEcChargedInFull = true;
  policy.findPosition = [this](const char* instrumentId, char direction) { return GetPosition(instrumentId, direction); };
  return ExchangeMarginRules<PositionMap>(m_positions, m_instruments, std::move(policy));
}

bool RealAccount::IsSmallerSide(const PositionInfo& position, int kind) const {
  return MarginRules().IsSmallerSide(position, kind);
}



PoolInfo* RealAccount::GetInstrumentPool(int poolId) const {
  // Null comes back when the application has no pool store, and the pool methods then return 0 or
  // leave the code list unchanged.
  const ProductGroupPools* pools = GetAppProductGroupPools();
  return pools != nullptr ? pools->GetPool(poolId) : nullptr;
}

PoolInfo* RealAccount::FindPoolByName(const char* name) const {
  const ProductGroupPools* pools = GetAppProductGroupPools();
  return pools != nullptr && name != nullptr ? pools->FindPoolByName(name) : nullptr;
}

double RealAccount::ToRatio(double amount, int absolute) const {
  // With absolute equal to 1 the amount is returned as it is. Otherwise it becomes a fraction of
  // dinamicProfit: 50 against 200 gives 0.25. A dinamicProfit of 0 gives 0 instead of a division
  // by zero.
  if (absolute == 1) return amount;
  return dinamicProfit != 0 ? amount / dinamicProfit : 0;
}

// Whole account.

int RealAccount::GetTotalVolume() const {
  // Long and short lots are added together: 3 long and 2 short give 5, where GetNetVolume gives 1.
  int sum = 0;
  for (const auto& entry : m_positions) sum += entry.second->Volume;
  return sum;
}

int RealAccount::GetNetVolume(int& longVolume, int& shortVolume) const {
  longVolume = 0;
  shortVolume = 0;
  for (const auto& entry : m_positions) AddBySide(*entry.second, entry.second->Volume, longVolume, shortVolume);
  return longVolume - shortVolume;
}

// Gross value over futures and options, with no sign for direction; GetFuturesMarketValue is the
// netted one.
double RealAccount::GetMarketValue(bool includeBond) const {
  double sum = 0;
  for (const auto& entry : m_positions) {
    if (!IsExcludedBond(entry.second->ProductID, includeBond)) sum += entry.second->MarketValue;
  }
  return sum;
}

double RealAccount::GetFuturesMarketValue(double& longValue, double& shortValue, bool includeBond) const {
  longValue = 0;
  shortValue = 0;
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
    // A position whose instrument can't be found is left out, since its type is unknown. Options
    // are left out as well.
    if (instrument == nullptr || !IsFutures(*instrument) || IsExcludedBond(p.ProductID, includeBond)) continue;
    AddBySide(p, p.MarketValue, longValue, shortValue);
  }
  return longValue - shortValue;
}

double RealAccount::GetMargins(double& longMargin, double& shortMargin, bool includeBond) const {
  longMargin = 0;
  shortMargin = 0;
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    // No instrument lookup here, so option margins count along with futures margins. The result is
    // long minus short and can be negative.
    if (!IsExcludedBond(p.ProductID, includeBond)) AddBySide(p, MarginOf(p), longMargin, shortMargin);
  }
  return longMargin - shortMargin;
}

// Shared by the account, product and pool delta measures, which differ only in the counted filter.
// Both sums are reset first, and the result is side A minus side B.
double RealAccount::SumOptionDeltaValue(const std::function<bool(const PositionInfo&)>& counted, double& sideA,
                                        double& sideB) const {
  sideA = 0;
  sideB = 0;
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
    // The filter comes last, so it is called for known options and not for futures. The pool
    // filter resolves an underlying product, which is then done only where needed.
    if (instrument == nullptr || IsFutures(*instrument) || !counted(p)) continue;
    // The size of the delta is used because the side already gives the direction. A long call with
    // delta 0.5 on an underlying value of 1000 adds 500 to side A, a long put with delta -0.4 on
    // 1000 adds 400 to side B, and the result is 100.
    const double value = AbsValue(instrument->GetDelta()) * p.UnderlyingValue;
    if (IsSideA(p, *instrument)) {
      sideA += value;
    } else if (IsSideB(p, *instrument)) {
      sideB += value;
    }
  }
  return sideA - sideB;
}

double RealAccount::GetOptionDeltaValue(double& sideA, double& sideB) const {
  return SumOptionDeltaValue([](const PositionInfo&) { return true; }, sideA, sideB);
}

double RealAccount::GetOptionPremiumValue() const {
  double sum = 0;
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
    if (instrument == nullptr || instrument->InstrumentType != '2') continue;
    // Bought and sold options both add a positive amount: 2 lots opened at 30 with a multiplier of
    // 10 give 600 in either direction.
    sum += p.Volume * p.GetAverageOpenPrice() * instrument->VolumeMultiple;
  }
  return sum;
}

double RealAccount::GetOptionMargin(int kind) const { return MarginRules().OptionMargin(kind); }

double RealAccount::GetFuturesMargin(int kind, bool includeBond) const {
  return MarginRules().FuturesMargin(kind, includeBond);
}

double RealAccount::GetTotalTradeValue() const {
  double sum = 0;
  for (const auto& trade : m_subTrades) sum += trade->GetValue();
  return sum;
}

// A loss is positive: commission 10, closeProfit -50 and positionProfit 20 give 10 + 50 - 20 = 40.
// A net gain comes out negative.
double RealAccount::GetNetLoss() const { return commission - closeProfit - positionProfit; }

bool RealAccount::IsAllCffex() const {
  for (const auto& entry : m_positions) {
    const InstrumentInfo* instrument = FindInstrument(entry.second->InstrumentID);
    // Positions with an unknown instrument don't count against the result, and an account without
    // positions gives true.
    if (instrument != nullptr && !Same(instrument->ExchangeID, "CFFEX")) return false;
  }
  return true;
}

// One product.

int RealAccount::GetProductVolume(const char* productId) const {
  int sum = 0;
  for (const auto& entry : m_positions) {
    // The id has to match in full and in case, as strcmp compares it.
    if (Same(entry.second->ProductID, productId)) sum += entry.second->Volume;
  }
  return sum;
}

double RealAccount::GetProductMarketValue(const char* productId) const {
  double sum = 0;
  for (const auto& entry : m_positions) {
    if (Same(entry.second->ProductID, productId)) sum += entry.second->MarketValue;
  }
  return sum;
}

int RealAccount::GetProductNetVolume(const char* productId, int& longVolume, int& shortVolume) const {
  longVolume = 0;
  shortVolume = 0;
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    if (Same(p.ProductID, productId)) AddBySide(p, p.Volume, longVolume, shortVolume);
  }
  return longVolume - shortVolume;
}

double RealAccount::GetProductMargins(const char* productId, double& longMargin, double& shortMargin) const {
  longMargin = 0;
  shortMargin = 0;
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    // Takes in futures and options alike as long as the position carries this product id.
    if (Same(p.ProductID, productId)) AddBySide(p, MarginOf(p), longMargin, shortMargin);
  }
  return longMargin - shortMargin;
}

double RealAccount::GetProductFuturesMarketValue(const char* productId, double& longValue, double& shortValue) const {
  longValue = 0;
  shortValue = 0;
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    // The string comparison goes first, so the instrument is looked up just for positions of this
    // product.
    if (!Same(p.ProductID, productId)) continue;
    const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
    if (instrument != nullptr && IsFutures(*instrument)) AddBySide(p, p.MarketValue, longValue, shortValue);
  }
  return longValue - shortValue;
}

double RealAccount::GetProductOptionDeltaValue(const char* productId, double& sideA, double& sideB) const {
  // Matches the position's own ProductID, whereas GetPoolOptionDeltaValue goes by the underlying
  // product. The lambda keeps only the pointer, which is enough because it is used during this
  // call.
  return SumOptionDeltaValue([productId](const PositionInfo& p) { return Same(p.ProductID, productId); }, sideA,
                             sideB);
}

double RealAccount::GetProductFuturesMargin(const char* productId, int enabled, int kind) const {
  // Any enabled value other than 1 switches the measure off and gives 0. The true selects the
  // futures part of the product's margin; GetProductOptionMargin passes false for the option part.
  return enabled == 1 ? MarginRules().ProductMargin(productId, true, kind) : 0;
}

double RealAccount::GetProductOptionMargin(const char* productId, int enabled, int kind) const {
  return enabled == 1 ? MarginRules().ProductMargin(productId, false, kind) : 0;
}

double RealAccount::GetProductTradeValue(const char* productId) const {
  double sum = 0;
  for (const auto& trade : m_subTrades) {
    if (Same(trade->productId, productId)) sum += trade->GetValue();
  }
  return sum;
}

double RealAccount::GetInstrumentTradeValue(const char* instrumentId) const {
  double sum = 0;
  for (const auto& trade : m_subTrades) {
    if (Same(trade->instrumentId, instrumentId)) sum += trade->GetValue();
  }
  return sum;
}

// Into the caller's map by product.

void RealAccount::AddFuturesMarketValueByProduct(std::map<std::string, double>& byProduct, bool includeBond) const {
  // Adds to what the map already holds and doesn't clear it, so a caller can gather several
  // accounts in one map.
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    // Without this test a position with no product id would create an entry under the empty key.
    if (p.ProductID[0] == '\0' || IsExcludedBond(p.ProductID, includeBond)) continue;
    const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
    if (instrument == nullptr || !IsFutures(*instrument)) continue;
    // Cents are cut off per position, before the sum: 100.9 and 200.8 give 300, not 301. Rounding
    // the finished sum instead would change the result.
    const double value = std::trunc(p.MarketValue);
    if (IsLong(p)) {
      byProduct[p.ProductID] += value;
    } else if (IsShort(p)) {
      byProduct[p.ProductID] -= value;
    }
  }
}

void RealAccount::AddNetExposureByProduct(std::map<std::string, double>& byProduct, bool includeBond) const {
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    if (p.ProductID[0] == '\0' || IsExcludedBond(p.ProductID, includeBond)) continue;
    // The amount netted here is the margin, not the market value, and there is no type test, so
    // option margins go in as well.
    const double value = std::trunc(MarginOf(p));
    if (IsLong(p)) {
      byProduct[p.ProductID] += value;
    } else if (IsShort(p)) {
      byProduct[p.ProductID] -= value;
    }
  }
}

void RealAccount::AddOptionDeltaByUnderlying(std::map<std::string, double>& byProduct) const {
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    if (p.ProductID[0] == '\0') continue;
    const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
    if (instrument == nullptr || IsFutures(*instrument)) continue;
    // The delta keeps its sign here.
    const double value = instrument->GetDelta() * p.UnderlyingValue;
    if (IsSideA(p, *instrument)) {
      // Filed under the underlying product and not under the option's own product id, so options
      // on the same underlying net against each other. Unlike the two methods above, nothing is
      // truncated.
      byProduct[GetUnderlyingProduct(p)] += value;
    } else if (IsSideB(p, *instrument)) {
      byProduct[GetUnderlyingProduct(p)] -= value;
    }
  }
}

// Pools.

int RealAccount::GetPoolVolume(int poolId) const {
  const PoolInfo* pool = GetInstrumentPool(poolId);
  if (pool == nullptr) return 0;
  int sum = 0;
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    // A position counts if the pool accepts its instrument id or product id. Its instrument type
    // is not looked at here.
    if (pool->ContainsFuturesItem(p.InstrumentID, p.ProductID)) sum += p.Volume;
  }
  return sum;
}

int RealAccount::GetPoolNetVolume(int poolId, int& longVolume, int& shortVolume) const {
  const PoolInfo* pool = GetInstrumentPool(poolId);
  // The two outputs are written once the pool is found, so callers should initialise them before
  // the call. The other pool methods with output arguments work the same way.
  if (pool == nullptr) return 0;
  longVolume = 0;
  shortVolume = 0;
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    if (pool->ContainsFuturesItem(p.InstrumentID, p.ProductID)) AddBySide(p, p.Volume, longVolume, shortVolume);
  }
  return longVolume - shortVolume;
}

double RealAccount::GetPoolMarketValue(int poolId, bool includeBond) const {
  const PoolInfo* pool = GetInstrumentPool(poolId);
  if (pool == nullptr) return 0;
  double sum = 0;
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    // The bond test applies even to a product that the pool lists by name.
    if (IsExcludedBond(p.ProductID, includeBond)) continue;
    if (pool->ContainsFuturesItem(p.InstrumentID, p.ProductID)) sum += p.MarketValue;
  }
  return sum;
}

double RealAccount::GetPoolMargins(int poolId, double& longMargin, double& shortMargin, bool includeBond) const {
  const PoolInfo* pool = GetInstrumentPool(poolId);
  if (pool == nullptr) return 0;
  longMargin = 0;
  shortMargin = 0;
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    if (IsExcludedBond(p.ProductID, includeBond)) continue;
    if (pool->ContainsFuturesItem(p.InstrumentID, p.ProductID)) AddBySide(p, MarginOf(p), longMargin, shortMargin);
  }
  return longMargin - shortMargin;
}

double RealAccount::GetPoolMargin(int kind, int poolId) const {
  const PoolInfo* pool = GetInstrumentPool(poolId);
  // kind 1 is long, 2 is short and 3 is both; another value gives 0.
  if (pool == nullptr || kind < 1 || kind > 3) return 0;
  double sum = 0;
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
    if (instrument == nullptr || !pool->ContainsFuturesItem(instrument->InstrumentID, instrument->ProductID)) continue;
    // With long margins of 300 and short margins of 200, kind 1 gives 300, kind 2 gives 200 and
    // kind 3 gives 500. This is a plain sum, without the larger-side rules that
    // GetPoolFuturesMargin gets from MarginRules.
    if (kind == 3 || (kind == 1 && IsLong(p)) || (kind == 2 && IsShort(p))) sum += MarginOf(p);
  }
  return sum;
}

double RealAccount::GetPoolFuturesMarketValue(int poolId, double& longValue, double& shortValue,
                                              bool includeBond) const {
  const PoolInfo* pool = GetInstrumentPool(poolId);
  if (pool == nullptr) return 0;
  longValue = 0;
  shortValue = 0;
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
    // The type and bond tests come before the pool lookup, so options and excluded bonds never
    // reach it.
    if (instrument == nullptr || !IsFutures(*instrument) || IsExcludedBond(p.ProductID, includeBond)) continue;
    if (pool->ContainsFuturesItem(p.InstrumentID, p.ProductID)) AddBySide(p, p.MarketValue, longValue, shortValue);
  }
  return longValue - shortValue;
}

double RealAccount::GetPoolTradeValue(int poolId) const {
  const PoolInfo* pool = GetInstrumentPool(poolId);
  if (pool == nullptr) return 0;
  double sum = 0;
  for (const auto& trade : m_subTrades) {
    if (pool->ContainsFuturesItem(trade->instrumentId, trade->productId)) sum += trade->GetValue();
  }
  return sum;
}

double RealAccount::GetPoolOptionDeltaValue(int poolId, double& sideA, double& sideB) const {
  const PoolInfo* pool = GetInstrumentPool(poolId);
  if (pool == nullptr) return 0;
  // An option belongs to the pool through its own instrument id or through its underlying product,
  // so a pool that lists the underlying can take in the options on it.
  return SumOptionDeltaValue(
      [this, pool](const PositionInfo& p) { return pool->ContainsOptionItem(p.InstrumentID, GetUnderlyingProduct(p)); },
      sideA, sideB);
}

double RealAccount::GetPoolOptionMargin(int poolId, int absolute, int kind) const {
  const PoolInfo* pool = GetInstrumentPool(poolId);
  if (pool == nullptr) return 0;
  // The margin comes from the exchange rules and ToRatio then decides its form: the amount itself
  // for absolute 1, otherwise a share of dinamicProfit.
  return ToRatio(MarginRules().PoolOptionMargin(*pool, kind), absolute);
}

double RealAccount::GetPoolFuturesMargin(int poolId, int absolute, int kind, bool includeBond) const {
  const PoolInfo* pool = GetInstrumentPool(poolId);
  if (pool == nullptr) return 0;
  // The same calculation as the account-wide GetFuturesMargin, with the pool passed as an extra
  // restriction.
  return ToRatio(MarginRules().FuturesMargin(kind, includeBond, pool), absolute);
}

// Adds an instrument or product to the list while avoiding overlap between the two. With rb2510
// listed, adding the product rb removes rb2510 and appends rb; adding rb2601 after that changes
// nothing, because rb already covers it.
void RealAccount::MergeCode(const char* name, std::vector<std::string>& codes) const {
  if (codes.empty()) {
    codes.emplace_back(name);
    return;
  }
  const bool nameIsInstrument = FindInstrument(name) != nullptr;
  bool append = false;
  // The index moves on at the end of the body and not in the loop header, because after an erase
  // the next code sits at the same index.
  for (size_t i = 0; i < codes.size();) {
    const std::string& code = codes[i];
    if (code == name) return;
    if (FindInstrument(code.c_str()) != nullptr) {
      // Set before the possible erase, so a product that displaces the last listed instrument is
      // still appended.
      append = true;
      // An instrument of the product being added gives way to the product.
      if (code.find(name) != std::string::npos) {
        // code refers to the element being erased and must not be used after this line.
        codes.erase(codes.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
    } else if (m_instruments != nullptr && m_instruments->HasProduct(code.c_str())) {
      // An instrument of a product already listed is not added.
      if (nameIsInstrument && std::strstr(name, code.c_str()) != nullptr) return;
      append = true;
    }
    ++i;
  }
  if (append) codes.emplace_back(name);
}

// Walks the pool's items depth first. The same codes and visited lists are passed down through the
// recursion, so nested pools merge into one list and a pool reached by two routes is expanded
// once.
void RealAccount::MergePoolCodes(const PoolInfo& pool, std::vector<std::string>& codes,
                                 std::vector<const PoolInfo*>& visited) const {
  for (const auto& item : pool.GetItems()) {
    const int kind = item->Kind;
    if (kind == 0 || kind == 1 || kind == 3 || kind == 4) {
      MergeCode(item->Name, codes);
      continue;
    }
    // Any other kind names a pool; each pool is expanded once, so pools that name each other end.
    const PoolInfo* nested = FindPoolByName(item->Name);
    // A name that matches no pool is skipped and the remaining items are still handled.
    if (nested == nullptr) continue;
    bool seen = false;
    for (const PoolInfo* done : visited) seen = seen || done == nested;
    if (seen) continue;
    visited.push_back(nested);
    MergePoolCodes(*nested, codes, visited);
  }
}

void RealAccount::ExpandPoolCodes(int poolId, std::vector<std::string>& codes) const {
  const PoolInfo* pool = GetInstrumentPool(poolId);
  if (pool == nullptr) return;
  // The starting pool is marked as visited from the outset, so a nested pool that names it again
  // doesn't expand it a second time.
  std::vector<const PoolInfo*> visited{pool};
  MergePoolCodes(*pool, codes, visited);
}

// Nets side A against side B within one code and then adds up the absolute results, so codes don't
// offset each other. Nets of +300 and -300 give 600, where one net over the whole pool would give
// 0.
double RealAccount::GetPoolOptionAbsExposure(int poolId) const {
  if (GetInstrumentPool(poolId) == nullptr) return 0;
  std::vector<std::string> codes;
  ExpandPoolCodes(poolId, codes);
  double total = 0;
  for (const std::string& code : codes) {
    double sideA = 0;
    double sideB = 0;
    for (const auto& entry : m_positions) {
      const PositionInfo& p = *entry.second;
      const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
      if (instrument == nullptr || IsFutures(*instrument)) continue;
      // A code can be an instrument or an underlying product. MergeCode drops an instrument whose
      // id contains a listed product, which keeps such a position from counting under both.
      if (code != p.InstrumentID && code != GetUnderlyingProduct(p)) continue;
      const double value = instrument->GetDelta() * p.UnderlyingValue;
      if (IsSideA(p, *instrument)) {
        sideA += value;
      } else if (IsSideB(p, *instrument)) {
        sideB += value;
      }
    }
    total += AbsValue(sideA - sideB);
  }
  return total;
}

double RealAccount::GetPoolAbsExposureValue(int poolId, bool withFutures, bool withOptions, bool includeBond) const {
  if (GetInstrumentPool(poolId) == nullptr) return 0;
  // Worked out first because it is also the full result when futures are not wanted. With both
  // switches off the method returns 0. includeBond has no effect on this part.
  const double optionPart = withOptions ? GetPoolOptionAbsExposure(poolId) : 0;
  if (!withFutures) return optionPart;
  std::vector<std::string> codes;
  ExpandPoolCodes(poolId, codes);
  double futuresPart = 0;
  for (const std::string& code : codes) {
    double longValue = 0;
    double shortValue = 0;
    for (const auto& entry : m_positions) {
      const PositionInfo& p = *entry.second;
      const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
      if (instrument == nullptr || !IsFutures(*instrument) || IsExcludedBond(p.ProductID, includeBond)) continue;
      // Futures match by their own product id, while the option part matches by the underlying
      // product.
      if (code == p.InstrumentID || code == p.ProductID) AddBySide(p, p.MarketValue, longValue, shortValue);
    }
    // The absolute value is taken per code, as in the option part: a net of +300 in one code and
    // -200 in another adds 500.
    futuresPart += AbsValue(longValue - shortValue);
  }
  return futuresPart + optionPart;
}
