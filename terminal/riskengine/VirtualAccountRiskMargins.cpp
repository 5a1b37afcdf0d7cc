// The netted margin of a scope: what a product, an exchange, the whole
// market, a pool or the whole account is charged for one side, for futures,
// options or both, with opposite positions netted the way each exchange
// charges them. Single products, pools and the whole account are the account
// model's figures; the whole market and the exchanges are netted here.
#include <strings.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "ProductFamilies.h"
#include "VirtualAccount.h"
#include "VirtualAccountRisk.h"

namespace {

using SumMap = std::map<std::string, double>;

bool IsAll(const char* code) { return strcasecmp(code, "all") == 0; }
bool IsLong(const PositionInfo& p) { return p.Direction == '0'; }
bool IsShort(const PositionInfo& p) { return p.Direction == '1'; }
double MarginOf(const PositionInfo& p) { return p.Margin + p.HedgeMargin; }
bool OnExchange(const PositionInfo& p, const char* exchangeId) {
  return std::strcmp(p.Instrument->ExchangeID, exchangeId) == 0;
}
bool IsCloseTodayCode(const char* code) {
  return strcasecmp(code, "SHFE") == 0 || strcasecmp(code, "CFFEX") == 0 || strcasecmp(code, "INE") == 0;
}

double ValueOf(const SumMap& sums) {
  double best = 0;
  for (const auto& [key, sum] : sums) {
    if (sum > best) best = sum;
  }
  return best;
}

// Per key the larger of its long and short sums, or the one sum it has; keys
// already in target keep their entry.
void MergeLargerSide(SumMap& target, const SumMap& longSums, const SumMap& shortSums) {
  for (const auto& [key, longSum] : longSums) {
    const auto shortAt = shortSums.find(key);
    const double merged = shortAt == shortSums.end() ? longSum : (longSum > shortAt->second ? longSum : shortAt->second);
    target.emplace(key, merged);
  }
  for (const auto& [key, shortSum] : shortSums) target.emplace(key, shortSum);
}

}  // namespace

std::string VirtualAccountRisk::GetUnderlyingProduct(const PositionInfo& position) const {
  return Account != nullptr ? Account->GetUnderlyingKey(position) : std::string();
}

bool VirtualAccountRisk::IsSmallerSide(const PositionInfo& position, int mode) const {
  if (Account == nullptr) return false;
  if (mode == 1) return Account->IsSmallerSide(position, 1);
  if (mode != 2) return false;
  const char opposite = IsLong(position) ? '1' : '0';
  bool otherSideHeld = false;
  double longSum = 0;
  double shortSum = 0;
  for (const auto& p : Account->positions) {
    if (std::strcmp(p->ProductID, position.ProductID) != 0) continue;
    if (IsLong(*p)) longSum += MarginOf(*p);
    if (IsShort(*p)) shortSum += MarginOf(*p);
    if (p->Direction == opposite) otherSideHeld = true;
  }
  if (!otherSideHeld) return false;
  return IsLong(position) ? longSum < shortSum : shortSum < longSum;
}

double VirtualAccountRisk::GetScopeMargin(const char* code, int side, bool futures, bool options,
                                          bool includeBondFutures) const {
  const double optionPart = options ? GetScopeOptionMargin(code, side) : 0;
  if (!futures) return optionPart;
  if (Account == nullptr || code == nullptr) return 0;
  auto bondExcluded = [&](const PositionInfo& p) { return !includeBondFutures && IsBondFuturesProduct(p.ProductID); };
  // Left out by the netting of CZCE pairs and INE products.
  auto nettedAway = [&](const PositionInfo& p) {
    return (OnExchange(p, "CZCE") && IsSmallerSide(p, 1)) || (OnExchange(p, "INE") && IsSmallerSide(p, 2));
  };
  SumMap sums;
  if (IsAll(code)) {
    if (side == 1 || side == 2) {
      for (const auto& p : Account->positions) {
        if (p->Instrument == nullptr || !p->Instrument->IsFutures() || bondExcluded(*p)) continue;
        if (side == 1 ? IsLong(*p) : IsShort(*p)) sums[p->ProductID] += MarginOf(*p);
      }
    } else if (side == 3) {
      for (const auto& p : Account->positions) {
        if (p->Instrument == nullptr || !p->Instrument->IsFutures() || p->CloseTodayExchange || bondExcluded(*p)) continue;
        if (OnExchange(*p, "CZCE") && IsSmallerSide(*p, 1)) continue;
        sums[p->ProductID] += MarginOf(*p);
      }
      SumMap longSums;
      SumMap shortSums;
      for (const auto& p : Account->positions) {
        if (p->Instrument == nullptr || !p->Instrument->IsFutures() || !p->CloseTodayExchange || bondExcluded(*p)) continue;
        if (OnExchange(*p, "INE") && IsSmallerSide(*p, 2)) continue;
        if (IsLong(*p)) longSums[p->ProductID] += MarginOf(*p);
        if (IsShort(*p)) shortSums[p->ProductID] += MarginOf(*p);
      }
      MergeLargerSide(sums, longSums, shortSums);
    }
    return ValueOf(sums) + optionPart;
  }
  if (IsListedExchange(code)) {
    SumMap longSums;
    SumMap shortSums;
    for (const auto& p : Account->positions) {
      if (p->Instrument == nullptr || !p->Instrument->IsFutures() || !OnExchange(*p, code)) continue;
      if (side == 1 || side == 2) {
        if (bondExcluded(*p)) continue;
        if (side == 1 ? IsLong(*p) : IsShort(*p)) sums[p->ProductID] += MarginOf(*p);
      } else if (IsCloseTodayCode(code)) {
        if (IsLong(*p)) longSums[p->ProductID] += MarginOf(*p);
        if (IsShort(*p)) shortSums[p->ProductID] += MarginOf(*p);
      } else if (!nettedAway(*p)) {
        sums[p->ProductID] += MarginOf(*p);
      }
    }
    MergeLargerSide(sums, longSums, shortSums);
    return ValueOf(sums) + optionPart;
  }
  return Account->GetProductFuturesMargin(code, 1, side) + optionPart;
}

double VirtualAccountRisk::GetScopeOptionMargin(const char* code, int side) const {
  if (Account == nullptr || code == nullptr) return 0;
  auto nettedAway = [&](const PositionInfo& p) {
    return (OnExchange(p, "CZCE") && IsSmallerSide(p, 1)) || (OnExchange(p, "INE") && IsSmallerSide(p, 2));
  };
  auto isOption = [](const PositionInfo& p) { return p.Instrument != nullptr && !p.Instrument->IsFutures(); };
  SumMap sums;
  if (IsAll(code)) {
    if (side == 1 || side == 2) {
      for (const auto& p : Account->positions) {
        if (isOption(*p) && (side == 1 ? IsLong(*p) : IsShort(*p))) sums[GetUnderlyingProduct(*p)] += MarginOf(*p);
      }
    } else if (side == 3) {
      for (const auto& p : Account->positions) {
        if (isOption(*p) && !p->CloseTodayExchange && !nettedAway(*p)) sums[GetUnderlyingProduct(*p)] += MarginOf(*p);
      }
      SumMap longSums;
      SumMap shortSums;
      for (const auto& p : Account->positions) {
        if (!isOption(*p) || !p->CloseTodayExchange || nettedAway(*p)) continue;
        if (IsLong(*p)) longSums[GetUnderlyingProduct(*p)] += MarginOf(*p);
        if (IsShort(*p)) shortSums[GetUnderlyingProduct(*p)] += MarginOf(*p);
      }
      MergeLargerSide(sums, longSums, shortSums);
    }
    return ValueOf(sums);
  }
  if (IsListedExchange(code)) {
    SumMap longSums;
    SumMap shortSums;
    for (const auto& p : Account->positions) {
      if (!isOption(*p) || !OnExchange(*p, code)) continue;
      if (side == 1 || side == 2) {
        if (side == 1 ? IsLong(*p) : IsShort(*p)) sums[GetUnderlyingProduct(*p)] += MarginOf(*p);
      } else if (IsCloseTodayCode(code)) {
        if (IsLong(*p)) longSums[GetUnderlyingProduct(*p)] += MarginOf(*p);
        if (IsShort(*p)) shortSums[GetUnderlyingProduct(*p)] += MarginOf(*p);
      } else if (!nettedAway(*p)) {
        sums[GetUnderlyingProduct(*p)] += MarginOf(*p);
      }
    }
    for (const auto& [key, longSum] : longSums) {
      const auto shortAt = shortSums.find(key);
      sums[key] = shortAt == shortSums.end() ? longSum : std::fabs(longSum - shortAt->second);
    }
    for (const auto& [key, shortSum] : shortSums) sums.emplace(key, shortSum);
    return ValueOf(sums);
  }
  return Account->GetProductOptionMargin(code, 1, side);
}

double VirtualAccountRisk::GetPoolOptionMargin(const PoolManager* pools, int poolId, int side) const {
  if (Account == nullptr || pools == nullptr) return 0;
  return Account->GetPoolOptionMargin(*pools, poolId, 1, side);
}

double VirtualAccountRisk::GetPoolMargin(const PoolManager* pools, int poolId, int side, bool futures, bool options,
                                         bool includeBondFutures) const {
  const double optionPart = options ? GetPoolOptionMargin(pools, poolId, side) : 0;
  if (!futures) return optionPart;
  if (Account == nullptr || pools == nullptr) return 0;
  return Account->GetPoolFuturesMargin(*pools, poolId, 1, side, includeBondFutures) + optionPart;
}

double VirtualAccountRisk::GetAccountOptionMargin(int side) const {
  return Account != nullptr ? Account->GetOptionMargin(side) : 0;
}

double VirtualAccountRisk::GetAccountMargin(int side, bool futures, bool options, bool includeBondFutures) const {
  const double optionPart = options ? GetAccountOptionMargin(side) : 0;
  if (!futures) return optionPart;
  if (Account == nullptr) return 0;
  if (side == 3 && includeBondFutures) return Account->margin;
  return Account->GetFuturesMargin(side, includeBondFutures) + optionPart;
}
