// The group's margins by product, exchange, pool and the whole group, by side,
// with each exchange's larger-side (单边) netting.
#include <strings.h>

#include <cstring>
#include <string>

#include "InstrumentManager.h"
#include "ProductGroupPools.h"
#include "RealAccount.h"
#include "RealGroup.h"
#include "GroupSumHelpers.h"

using namespace group_sums;

namespace {

// Tested against an instrument's own ExchangeID while positions are walked. CollectLargerSide
// holds back both sides for these three until the whole group is read; amounts from other
// exchanges go straight to the output.
bool IsCloseTodayExchange(const char* exchange) {
  return Same(exchange, "SHFE") || Same(exchange, "CFFEX") || Same(exchange, "INE");
}

// Tested, without case, against the code a caller passes in, and picks the netting collector for
// side 3 in GetOptionMargin and GetPositionMargin. An exchange added here must also be added
// above, or the "all" and single-exchange figures would net different sets of exchanges.
bool IsNettedExchangeCode(const char* code) {
  return strcasecmp(code, "SHFE") == 0 || strcasecmp(code, "CFFEX") == 0 || strcasecmp(code, "INE") == 0;
}

// The zero defaults matter: map operator[] creates the entry on first use and margins are then
// added to it, so a product held on one side keeps 0 on the other.
struct Sides {
  double longSum = 0;
  double shortSum = 0;
};

}  // namespace

// One side, all exchanges (exchange null) or one.
void RealGroup::CollectBySide(ProductMap& out, bool futures, char direction, const char* exchange, bool withBond) {
  // Direction '0' is long and '1' is short. Amounts are added to what out already holds, so a
  // caller that wants one clean result passes an empty map.
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      if (p.Direction != direction) continue;
      const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
      // A position without an instrument record is dropped, since neither its kind nor its
      // exchange can be told.
      if (instrument == nullptr || IsFutures(*instrument) != futures) continue;
      if (exchange != nullptr && !Same(instrument->ExchangeID, exchange)) continue;
      if (futures && IsExcludedBondFutures(p.ProductID, withBond)) continue;
      // Futures are keyed by their own product, options by the product of their underlying, so
      // options on different contracts of one product share an entry.
      out[futures ? std::string(p.ProductID) : std::string(GetUnderlyingProduct(p))] += MarginOf(p);
    }
  }
}

// Nets by product over the whole group for SHFE, CFFEX and INE: if one member's longs come to 300
// and another's shorts to 200, the entry is 300, not 500. On the other exchanges both sides are
// added together, after CZCE has lost its smaller side within each account.
void RealGroup::CollectLargerSide(ProductMap& out, bool futures, bool withBond) {
  std::map<std::string, Sides> bySide;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
      if (instrument == nullptr || IsFutures(*instrument) != futures) continue;
      if (futures && IsExcludedBondFutures(p.ProductID, withBond)) continue;
      const std::string key = futures ? std::string(p.ProductID) : std::string(GetUnderlyingProduct(p));
      const char* exchange = instrument->ExchangeID;
      if (!IsCloseTodayExchange(exchange)) {
        // The test takes a single member, so CZCE netting stays inside one account: a long in one
        // member and a short in another can both be counted.
        if (Same(exchange, "CZCE") && IsSmallerMarginSide(*member, p, 1)) continue;
        out[key] += MarginOf(p);
        continue;
      }
      // INE is reduced twice: first inside the account here, then what is left goes through the
      // group netting below.
      if (Same(exchange, "INE") && IsSmallerMarginSide(*member, p, 2)) continue;
      // Both sums are kept until the last member is read. Choosing a side sooner would compare
      // unfinished totals.
      Sides& sides = bySide[key];
      AddBySide(p, MarginOf(p), sides.longSum, sides.shortSum);
    }
  }
  // A side that never had a position is absent rather than 0; a key held only
  // short takes its short sum.
  for (const auto& entry : bySide) {
    const double value = entry.second.longSum > entry.second.shortSum ? entry.second.longSum : entry.second.shortSum;
    // emplace leaves an existing key alone, so an amount already in out under this key stays as it
    // is and the netted value is not added to it.
    out.emplace(entry.first, value);
  }
}

// The bond flag has no effect on options, because CollectBySide looks at it for futures alone.
void RealGroup::CollectOptionLongMargins(ProductMap& out) { CollectBySide(out, false, '0', nullptr, true); }
void RealGroup::CollectOptionShortMargins(ProductMap& out) { CollectBySide(out, false, '1', nullptr, true); }
void RealGroup::CollectFuturesLongMargins(ProductMap& out, bool withBond) {
  CollectBySide(out, true, '0', nullptr, withBond);
}
void RealGroup::CollectFuturesShortMargins(ProductMap& out, bool withBond) {
  CollectBySide(out, true, '1', nullptr, withBond);
}
void RealGroup::CollectOptionMargins(ProductMap& out) { CollectLargerSide(out, false, true); }
void RealGroup::CollectProductMargins(ProductMap& out, bool withBond) { CollectLargerSide(out, true, withBond); }
void RealGroup::CollectExchangeOptionLongMargins(ProductMap& out, const char* exchange) {
  // CollectBySide reads a null exchange as no filter. Swapping null for a real string keeps the
  // filter on, so a missing code does not turn into a sum over all exchanges.
  CollectBySide(out, false, '0', exchange != nullptr ? exchange : "", true);
}
void RealGroup::CollectExchangeOptionShortMargins(ProductMap& out, const char* exchange) {
  CollectBySide(out, false, '1', exchange != nullptr ? exchange : "", true);
}
void RealGroup::CollectExchangeFuturesLongMargins(ProductMap& out, const char* exchange, bool withBond) {
  CollectBySide(out, true, '0', exchange != nullptr ? exchange : "", withBond);
}
void RealGroup::CollectExchangeFuturesShortMargins(ProductMap& out, const char* exchange, bool withBond) {
  CollectBySide(out, true, '1', exchange != nullptr ? exchange : "", withBond);
}

// Gives the difference of the two sides by underlying product, not the larger one: long 500 and
// short 300 give 200, and so do long 300 and short 500. Expects an empty out, since emplace does
// not replace entries.
void RealGroup::CollectExchangeOptionNetMargins(ProductMap& out, const char* exchange) {
  ProductMap longs;
  ProductMap shorts;
  CollectExchangeOptionLongMargins(longs, exchange);
  CollectExchangeOptionShortMargins(shorts, exchange);
  for (const auto& entry : longs) {
    const auto other = shorts.find(entry.first);
    if (other == shorts.end()) {
      // With nothing on the short side there is nothing to net, so the long margin stands in full.
      out.emplace(entry.first, entry.second);
      continue;
    }
    const double net = entry.second - other->second;
    out.emplace(entry.first, net >= 0.00001 ? net : other->second - entry.second);
  }
  // Products held on both sides are already in out, so this adds just those held short alone.
  for (const auto& entry : shorts) out.emplace(entry.first, entry.second);
}

// Futures counterpart of the option netting, but it keeps the larger side whole: long 500 and
// short 300 give 500. The sums cover all members before they are compared, and out should be empty
// on entry.
void RealGroup::CollectLargerSideMargins(ProductMap& out, const char* exchange) {
  ProductMap longs;
  ProductMap shorts;
  CollectExchangeFuturesLongMargins(longs, exchange, true);
  CollectExchangeFuturesShortMargins(shorts, exchange, true);
  for (const auto& entry : longs) {
    const auto other = shorts.find(entry.first);
    out.emplace(entry.first, other == shorts.end() || entry.second >= other->second ? entry.second : other->second);
  }
  for (const auto& entry : shorts) out.emplace(entry.first, entry.second);
}

// Adds long and short together for one exchange, so 100 long and 60 short normally give 160. A
// null exchange leaves out untouched.
void RealGroup::CollectExchangeNetted(ProductMap& out, const char* exchange, bool futures) {
  if (exchange == nullptr) return;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
      if (instrument == nullptr || IsFutures(*instrument) != futures || !Same(instrument->ExchangeID, exchange)) {
        continue;
      }
      // Where the account's smaller side is skipped, 100 long and 60 short count as 100.
      if (Same(exchange, "CZCE") && IsSmallerMarginSide(*member, p, 1)) continue;
      if (Same(exchange, "INE") && IsSmallerMarginSide(*member, p, 2)) continue;
      out[futures ? std::string(p.ProductID) : std::string(GetUnderlyingProduct(p))] += MarginOf(p);
    }
  }
}

void RealGroup::CollectExchangeOptionMargins(ProductMap& out, const char* exchange) {
  CollectExchangeNetted(out, exchange, false);
}

void RealGroup::CollectExchangeProductMargins(ProductMap& out, const char* exchange) {
  CollectExchangeNetted(out, exchange, true);
}

// Side 1 is long, 2 is short and 3 combines both. For "all" or an exchange the result is the
// margin amount of one product, the largest, and mode is not used; for a single product, mode 1
// gives the amount and other modes the share of the group's net value.
double RealGroup::GetOptionMargin(const char* code, int mode, int side) {
  const Scope scope = ScopeOf(code, true);
  ProductMap entries;
  // Another side value leaves the map empty here, while the exchange branch below treats it like
  // 3.
  if (scope == Scope::All) {
    if (side == 1) CollectOptionLongMargins(entries);
    if (side == 2) CollectOptionShortMargins(entries);
    if (side == 3) CollectOptionMargins(entries);
    return LargestEntry(entries);
  }
  if (scope == Scope::Exchange) {
    if (side == 1)
      CollectExchangeOptionLongMargins(entries, code);
    else if (side == 2)
      CollectExchangeOptionShortMargins(entries, code);
    else if (IsNettedExchangeCode(code))
      CollectExchangeOptionNetMargins(entries, code);
    else
      CollectExchangeOptionMargins(entries, code);
    return LargestEntry(entries);
  }
  double sum = 0;
  for (const RealAccount* member : m_vecMembers) {
    // Members are always asked for amounts (mode 1). Their own ratios would rest on different net
    // values and could not be added; 200 and 300 against a group net value of 10000 give 0.05.
    if (member != nullptr) sum += member->GetProductOptionMargin(code, 1, side);
  }
  return mode == 1 ? sum : RatioToTotal(sum);
}

double RealGroup::GetPositionMargin(const char* code, int mode, int side, bool withFutures, bool withOptions,
                                    bool withBond) {
  // Computed with the same mode as the futures part, so both are amounts or both are ratios when
  // they are added.
  const double optionPart = withOptions ? GetOptionMargin(code, mode, side) : 0;
  if (!withFutures) return optionPart;
  const Scope scope = ScopeOf(code, true);
  ProductMap entries;
  if (scope == Scope::All) {
    if (side == 1) CollectFuturesLongMargins(entries, withBond);
    if (side == 2) CollectFuturesShortMargins(entries, withBond);
    if (side == 3) CollectProductMargins(entries, withBond);
    // The largest futures product and the largest option product are picked separately and may
    // differ: 800 on one and 150 on another give 950.
    return LargestEntry(entries) + optionPart;
  }
  if (scope == Scope::Exchange) {
    if (side == 1)
      CollectExchangeFuturesLongMargins(entries, code, withBond);
    else if (side == 2)
      CollectExchangeFuturesShortMargins(entries, code, withBond);
    else if (IsNettedExchangeCode(code))
      CollectLargerSideMargins(entries, code);
    else
      CollectExchangeProductMargins(entries, code);
    return LargestEntry(entries) + optionPart;
  }
  double futures = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member != nullptr) futures += member->GetProductFuturesMargin(code, 1, side);
  }
  if (mode == 1) return futures + optionPart;
  // optionPart is already a ratio here, so only the futures sum is divided. With no net value the
  // option ratio is 0 too, and so is the result.
  return m_dTotalNetValue != 0 ? futures / m_dTotalNetValue + optionPart : 0;
}

double RealGroup::GetOptionMarginTotal(int side) {
  double sum = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member != nullptr) sum += member->GetOptionMargin(side);
  }
  return sum;
}

// Adds up account totals, whereas GetPositionMargin with "all" picks out the largest product.
double RealGroup::GetPositionMarginTotal(int side, bool withFutures, bool withOptions, bool withBond) {
  const double optionPart = withOptions ? GetOptionMarginTotal(side) : 0;
  if (!withFutures) return optionPart;
  double futures = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    futures += side == 3 && withBond ? member->margin : member->GetFuturesMargin(side, withBond);
  }
  return optionPart + futures;
}

// Nets after summing, so one member's longs offset another's shorts: 500 long in one and 300 short
// in another return 200, with 500 and 300 in the outputs.
double RealGroup::GetAbsMargin(double& longMargin, double& shortMargin, bool withBond) {
  longMargin = 0;
  shortMargin = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    double l = 0, s = 0;
    member->GetMargins(l, s, withBond);
    longMargin += l;
    shortMargin += s;
  }
  return AbsValue(longMargin - shortMargin);
}

double RealGroup::GetPoolAbsMargin(int poolId, double& longMargin, double& shortMargin, bool withBond) {
  longMargin = 0;
  shortMargin = 0;
  // The outputs are cleared before this test, so an unknown pool gives zeros throughout.
  if (!HasPool(poolId)) return 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    double l = 0, s = 0;
    member->GetPoolMargins(poolId, l, s, withBond);
    longMargin += l;
    shortMargin += s;
  }
  return AbsValue(longMargin - shortMargin);
}

// For one product, returns the gap between the group's long and short margin. For "all" or an
// exchange, it finds that gap product by product and returns the widest.
double RealGroup::GetExposureMargin(const char* code, double& longMargin, double& shortMargin, bool withBond) {
  const Scope scope = ScopeOf(code, true);
  if (scope == Scope::Product) {
    longMargin = 0;
    shortMargin = 0;
    if (IsExcludedBondFutures(code, withBond)) return 0;
    for (const RealAccount* member : m_vecMembers) {
      if (member == nullptr) continue;
      double l = 0, s = 0;
      member->GetProductMargins(code, l, s);
      longMargin += l;
      shortMargin += s;
    }
    return AbsValue(longMargin - shortMargin);
  }
  std::map<std::string, Sides> byProduct;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      if (IsExcludedBondFutures(p.ProductID, withBond)) continue;
      if (scope == Scope::Exchange && !InExchange(p, code)) continue;
      Sides& sides = byProduct[p.ProductID];
      AddBySide(p, MarginOf(p), sides.longSum, sides.shortSum);
    }
  }
  // Gaps are never negative, so 0 is a sound start and also the answer when no position matched.
  // Products at 500 against 300 and 100 against 400 have gaps of 200 and 300, and 300 is returned.
  double best = 0;
  for (const auto& entry : byProduct) {
    const double difference = AbsValue(entry.second.longSum - entry.second.shortSum);
    if (difference > best) best = difference;
  }
  return best;
}

double RealGroup::GetPoolOptionMargin(int poolId, int mode, int side) {
  if (!HasPool(poolId)) return 0;
  double sum = 0;
  for (const RealAccount* member : m_vecMembers) {
    // Amounts are requested here as well, so that the division by the group's net value happens
    // once, after the sum.
    if (member != nullptr) sum += member->GetPoolOptionMargin(poolId, 1, side);
  }
  return mode == 1 ? sum : RatioToTotal(sum);
}

double RealGroup::GetPoolPositionMargin(int poolId, int mode, int side, bool withFutures, bool withOptions,
                                        bool withBond) {
  const double optionPart = withOptions ? GetPoolOptionMargin(poolId, mode, side) : 0;
  if (!withFutures) return optionPart;
  // An unknown pool has already made the option part 0, so this returns 0 either way.
  if (!HasPool(poolId)) return optionPart;
  double futures = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member != nullptr) futures += member->GetPoolFuturesMargin(poolId, 1, side, withBond);
  }
  if (mode == 1) return optionPart + futures;
  // The option part arrives already divided, so the futures sum alone is divided before the two
  // are added.
  return m_dTotalNetValue != 0 ? optionPart + futures / m_dTotalNetValue : 0;
}
