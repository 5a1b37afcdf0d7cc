// The netted margin of a scope: what a product, an exchange, the whole
// market, a pool or the whole account is charged for one side, for futures,
// options or both, with opposite positions netted the way each exchange
// charges them. Single products, pools and the whole account are charged as
// the account model charges them; the whole market and the exchanges are
// netted here. The sums come from the evaluation's summary of the account.
#include <strings.h>

#include <cmath>
#include <cstring>
#include <string>

#include "CommonHelpers.h"
#include "PoolInfo.h"
#include "PoolManager.h"
#include "ProductFamilies.h"
#include "VirtualAccount.h"
#include "VirtualAccountRisk.h"
#include "VirtualAccountRiskSummary.h"

namespace {

using ProductGroup = VirtualAccountRiskSummary::ProductGroup;
using ScopeSums = VirtualAccountRiskSummary::ScopeSums;
using HeldSum = VirtualAccountRiskSummary::HeldSum;
using UnderlyingGroup = VirtualAccountRiskSummary::UnderlyingGroup;

bool IsAll(const char* code) { return strcasecmp(code, "all") == 0; }
bool IsCloseTodayCode(const char* code) {
  return strcasecmp(code, "SHFE") == 0 || strcasecmp(code, "CFFEX") == 0 || strcasecmp(code, "INE") == 0;
}

// The value of per-group sums: the largest, starting from 0.
void TakeLargest(double& best, double sum) {
  if (sum > best) best = sum;
}

// A group's long and short sums as one: the larger of the two (the short one
// on a tie), or the one it has; false when it has neither.
bool LargerSide(const HeldSum& longSide, const HeldSum& shortSide, double& merged) {
  if (longSide.held) {
    merged = shortSide.held && !(longSide.sum > shortSide.sum) ? shortSide.sum : longSide.sum;
    return true;
  }
  merged = shortSide.sum;
  return shortSide.held;
}

// Side 3 of the scope "all": what is not netted where it is held, else the larger netted side.
bool BothSidesOfAll(const ScopeSums& sums, double& value) {
  if (sums.unnetted.held) {
    value = sums.unnetted.sum;
    return true;
  }
  return LargerSide(sums.closeLong, sums.closeShort, value);
}

}  // namespace

std::string VirtualAccountRisk::GetUnderlyingProduct(const PositionInfo& position) const {
  return Account != nullptr ? Account->GetUnderlyingKey(position) : std::string();
}

bool VirtualAccountRisk::IsSmallerSide(const PositionInfo& position, int mode) const {
  if (Account == nullptr || (mode != 1 && mode != 2)) return false;
  EvaluationScope evaluation(*this);
  const VirtualAccountRiskSummary& summary = MarginSummary();
  return mode == 1 ? summary.IsSmallerInPair(position) : summary.IsSmallerInProduct(position, false);
}

double VirtualAccountRisk::GetScopeMargin(const char* code, int side, bool futures, bool options,
                                          bool includeBondFutures) const {
  const double optionPart = options ? GetScopeOptionMargin(code, side) : 0;
  if (!futures) return optionPart;
  if (Account == nullptr || code == nullptr) return 0;
  EvaluationScope evaluation(*this);
  const VirtualAccountRiskSummary& summary = MarginSummary();
  auto bondExcluded = [&](const ProductGroup& product) { return !includeBondFutures && product.bondFutures; };
  double best = 0;
  if (IsAll(code)) {
    summary.ForEachProductOn(nullptr, [&](const ProductGroup& product, const ScopeSums& sums) {
      if (bondExcluded(product)) return;
      double value = 0;
      if (side == 1 || side == 2) {
        TakeLargest(best, side == 1 ? sums.longMargin.sum : sums.shortMargin.sum);
      } else if (side == 3 && BothSidesOfAll(sums, value)) {
        TakeLargest(best, value);
      }
    });
    return best + optionPart;
  }
  if (IsListedExchange(code)) {
    summary.ForEachProductOn(code, [&](const ProductGroup& product, const ScopeSums& sums) {
      double value = 0;
      if (side == 1 || side == 2) {
        if (!bondExcluded(product)) TakeLargest(best, side == 1 ? sums.longMargin.sum : sums.shortMargin.sum);
      } else if (IsCloseTodayCode(code)) {
        if (LargerSide(sums.longMargin, sums.shortMargin, value)) TakeLargest(best, value);
      } else {
        TakeLargest(best, sums.netted);
      }
    });
    return best + optionPart;
  }
  const ProductGroup* product = summary.FindProduct(code);
  return (product != nullptr ? product->futures.Of(side) : 0) + optionPart;
}

double VirtualAccountRisk::GetScopeOptionMargin(const char* code, int side) const {
  if (Account == nullptr || code == nullptr) return 0;
  EvaluationScope evaluation(*this);
  const VirtualAccountRiskSummary& summary = MarginSummary();
  double best = 0;
  if (IsAll(code)) {
    summary.ForEachUnderlyingOn(nullptr, [&](const UnderlyingGroup&, const ScopeSums& sums) {
      double value = 0;
      if (side == 1 || side == 2) {
        TakeLargest(best, side == 1 ? sums.longMargin.sum : sums.shortMargin.sum);
      } else if (side == 3 && BothSidesOfAll(sums, value)) {
        TakeLargest(best, value);
      }
    });
    return best;
  }
  if (IsListedExchange(code)) {
    summary.ForEachUnderlyingOn(code, [&](const UnderlyingGroup&, const ScopeSums& sums) {
      if (side == 1 || side == 2) {
        TakeLargest(best, side == 1 ? sums.longMargin.sum : sums.shortMargin.sum);
      } else if (IsCloseTodayCode(code)) {
        // Both sides held: what one side charges more than the other.
        if (sums.longMargin.held) {
          TakeLargest(best, sums.shortMargin.held ? std::fabs(sums.longMargin.sum - sums.shortMargin.sum)
                                                  : sums.longMargin.sum);
        } else if (sums.shortMargin.held) {
          TakeLargest(best, sums.shortMargin.sum);
        }
      } else {
        TakeLargest(best, sums.netted);
      }
    });
    return best;
  }
  const ProductGroup* product = summary.FindProduct(code);
  return product != nullptr ? product->options.Of(side) : 0;
}

double VirtualAccountRisk::GetPoolOptionMargin(const PoolManager* pools, int poolId, int side) const {
  if (Account == nullptr || pools == nullptr) return 0;
  const PoolInfo* pool = pools->GetPool(poolId);
  if (pool == nullptr) return 0;
  EvaluationScope evaluation(*this);
  return MarginSummary().PoolOptionMargin(*pool, side);
}

double VirtualAccountRisk::GetPoolMargin(const PoolManager* pools, int poolId, int side, bool futures, bool options,
                                         bool includeBondFutures) const {
  const double optionPart = options ? GetPoolOptionMargin(pools, poolId, side) : 0;
  if (!futures) return optionPart;
  if (Account == nullptr || pools == nullptr) return 0;
  const PoolInfo* pool = pools->GetPool(poolId);
  if (pool == nullptr) return 0 + optionPart;
  EvaluationScope evaluation(*this);
  return MarginSummary().FuturesMargin(side, includeBondFutures, pool) + optionPart;
}

double VirtualAccountRisk::GetAccountOptionMargin(int side) const {
  if (Account == nullptr) return 0;
  EvaluationScope evaluation(*this);
  return MarginSummary().OptionMargin(side);
}

double VirtualAccountRisk::GetAccountMargin(int side, bool futures, bool options, bool includeBondFutures) const {
  const double optionPart = options ? GetAccountOptionMargin(side) : 0;
  if (!futures) return optionPart;
  if (Account == nullptr) return 0;
  if (side == 3 && includeBondFutures) return Account->margin;
  EvaluationScope evaluation(*this);
  return MarginSummary().FuturesMargin(side, includeBondFutures, nullptr) + optionPart;
}
