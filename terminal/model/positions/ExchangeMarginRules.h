#pragma once
// The margins the exchanges charge by their larger-side (单边) rules, written
// once for both account kinds over any range of an account's positions (a
// fund account's map by key, an operation account's list in arrival order):
//   rule 1 (CZCE): a position is not charged when the other direction of the
//     same instrument carries at least its margin (a long one also on a tie);
//   rule 2 (SHFE, INE, CFFEX): the same between the two sides of the product;
//   the CFFEX bond and stock-index futures families are charged as a whole:
//     max(hedge long, hedge short) + max(speculation long, speculation short).
// Long is direction '0', short '1'; a position's margin m is Margin +
// HedgeMargin. Kind 1 sums the long side, kind 2 the short side, kind 3 what
// the rules charge; any other kind gives 0.
//
// What the two kinds do differently on purpose is their MarginRulePolicy.
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "PoolInfo.h"
#include "PositionInfo.h"
#include "ProductFamilies.h"

struct MarginRulePolicy {
  // Fund accounts: a position of the INE EC product is always charged in
  // full by rule 2, whatever the other side holds.
  bool ineEcChargedInFull = false;
  // Operation accounts: a product's kind-3 margin |long - short| is cut to a whole amount.
  bool truncateProductMargin = false;
  // Fund accounts hold one position per instrument and direction and find the
  // other direction by its key; when null, rule 1 scans the positions for any
  // opposite position of the instrument.
  std::function<const PositionInfo*(const char* instrumentId, char direction)> findPosition;
};

template <typename Positions>
class ExchangeMarginRules {
 public:
  // The positions and the store are borrowed for the rules' lifetime; instruments may be null (nothing is known).
  ExchangeMarginRules(const Positions& positions, const InstrumentManager* instruments, MarginRulePolicy policy)
      : m_positions(positions), m_instruments(instruments), m_policy(std::move(policy)) {}

  static double MarginOf(const PositionInfo& p) { return p.Margin + p.HedgeMargin; }

  const InstrumentInfo* Find(const char* instrumentId) const {
    return m_instruments != nullptr ? m_instruments->FindInstrument(instrumentId) : nullptr;
  }

  // The product of the underlying of the position's instrument; "" when the store knows either not.
  const char* UnderlyingProduct(const PositionInfo& position) const {
    const InstrumentInfo* option = Find(position.InstrumentID);
    if (option == nullptr) return "";
    const InstrumentInfo* underlying = Find(option->UnderlyingInstrID);
    return underlying != nullptr ? underlying->ProductID : "";
  }

  // Rule 1 or 2: whether the position is on the side that is not charged.
  bool IsSmallerSide(const PositionInfo& position, int rule) const {
    if (rule == 1) return IsSmallerInInstrument(position);
    if (rule != 2) return false;
    if (m_policy.ineEcChargedInFull) {
      const InstrumentInfo* instrument = Find(position.InstrumentID);
      if (instrument != nullptr && IsIneEcProduct(instrument->ExchangeID, position.ProductID)) return false;
    }
    bool otherSideHeld = false;
    double longSum = 0;
    double shortSum = 0;
    for (const auto& element : m_positions) {
      const PositionInfo& p = PositionOf(element);
      if (!Same(p.ProductID, position.ProductID)) continue;
      AddBySide(p, MarginOf(p), longSum, shortSum);
      if ((IsLong(position) && IsShort(p)) || (IsShort(position) && IsLong(p))) otherSideHeld = true;
    }
    if (!otherSideHeld) return false;
    return IsLong(position) ? longSum <= shortSum : shortSum < longSum;
  }

  // Whether the exchange rules without the CFFEX families charge the position.
  bool IsCharged(const PositionInfo& position, const InstrumentInfo& instrument) const {
    const char* exchange = instrument.ExchangeID;
    if (Same(exchange, "CZCE")) return !IsSmallerSide(position, 1);
    if (Same(exchange, "SHFE") || Same(exchange, "INE") || Same(exchange, "CFFEX")) return !IsSmallerSide(position, 2);
    return true;
  }

  // The family's products charged as a whole over all the account's positions.
  double FamilyMargin(bool (*inFamily)(const char* productId)) const {
    double hedgeLong = 0, hedgeShort = 0, speculationLong = 0, speculationShort = 0;
    for (const auto& element : m_positions) {
      const PositionInfo& p = PositionOf(element);
      if (!inFamily(p.ProductID)) continue;
      AddBySide(p, p.HedgeMargin, hedgeLong, hedgeShort);
      AddBySide(p, p.Margin, speculationLong, speculationShort);
    }
    return Larger(hedgeLong, hedgeShort) + Larger(speculationLong, speculationShort);
  }

  // The futures positions, or those of the pool's futures items. A CFFEX
  // family is charged as a whole when its first position comes; in a pool
  // only when the pool holds all four of its products. includeBond false
  // leaves out the bond futures products.
  double FuturesMargin(int kind, bool includeBond, const PoolInfo* pool = nullptr) const {
    if (kind < 1 || kind > 3) return 0;
    const bool bondFamily = pool == nullptr || pool->HasAllBondFutures();
    const bool indexFamily = pool == nullptr || pool->HasAllIndexFutures();
    double sum = 0;
    bool bondFamilyCharged = false;
    bool indexFamilyCharged = false;
    for (const auto& element : m_positions) {
      const PositionInfo& p = PositionOf(element);
      const InstrumentInfo* instrument = Find(p.InstrumentID);
      if (instrument == nullptr || !instrument->IsFutures()) continue;
      if (!includeBond && IsBondFuturesProduct(p.ProductID)) continue;
      if (pool != nullptr && !pool->ContainsFuturesItem(p.InstrumentID, p.ProductID)) continue;
      if (kind != 3) {
        if (CountsBySide(p, kind)) sum += MarginOf(p);
        continue;
      }
      if (Same(instrument->ExchangeID, "CFFEX")) {
        if (bondFamily && IsBondFuturesProduct(p.ProductID)) {
          if (!bondFamilyCharged) sum += FamilyMargin(IsBondFuturesProduct);
          bondFamilyCharged = true;
          continue;
        }
        if (indexFamily && IsStockIndexFuturesProduct(p.ProductID)) {
          if (!indexFamilyCharged) sum += FamilyMargin(IsStockIndexFuturesProduct);
          indexFamilyCharged = true;
          continue;
        }
      }
      if (IsCharged(p, *instrument)) sum += MarginOf(p);
    }
    return sum;
  }

  // Every option position.
  double OptionMargin(int kind) const {
    if (kind < 1 || kind > 3) return 0;
    double sum = 0;
    for (const auto& element : m_positions) {
      const PositionInfo& p = PositionOf(element);
      const InstrumentInfo* instrument = Find(p.InstrumentID);
      if (instrument == nullptr || instrument->IsFutures()) continue;
      if (kind == 3 ? IsCharged(p, *instrument) : CountsBySide(p, kind)) sum += MarginOf(p);
    }
    return sum;
  }

  // The futures (or option) positions of one product: kind 1 the long side,
  // 2 the short side, 3 |long - short| of what the rules charge.
  double ProductMargin(const char* productId, bool futures, int kind) const {
    if (kind < 1 || kind > 3) return 0;
    double longSum = 0;
    double shortSum = 0;
    for (const auto& element : m_positions) {
      const PositionInfo& p = PositionOf(element);
      if (!Same(p.ProductID, productId)) continue;
      const InstrumentInfo* instrument = Find(p.InstrumentID);
      if (instrument == nullptr || instrument->IsFutures() != futures) continue;
      if (kind == 3 && !IsCharged(p, *instrument)) continue;
      AddBySide(p, MarginOf(p), longSum, shortSum);
    }
    if (kind == 1) return longSum;
    if (kind == 2) return shortSum;
    const double difference = std::fabs(longSum - shortSum);
    return m_policy.truncateProductMargin ? std::trunc(difference) : difference;
  }

  // The option positions of the pool's option items; kind 3 charges, per
  // underlying product, the larger of what the rules charge long and short.
  double PoolOptionMargin(const PoolInfo& pool, int kind) const {
    if (kind < 1 || kind > 3) return 0;
    double sum = 0;
    struct Sides {
      double longSum = 0, shortSum = 0;
      bool longHeld = false, shortHeld = false;
    };
    std::map<std::string, Sides> byUnderlying;
    for (const auto& element : m_positions) {
      const PositionInfo& p = PositionOf(element);
      const InstrumentInfo* instrument = Find(p.InstrumentID);
      if (instrument == nullptr || instrument->IsFutures()) continue;
      if (!pool.ContainsOptionItem(p.InstrumentID, p.ProductID)) continue;
      if (kind != 3) {
        if (CountsBySide(p, kind)) sum += MarginOf(p);
        continue;
      }
      if (!IsCharged(p, *instrument)) continue;
      Sides& sides = byUnderlying[UnderlyingProduct(p)];
      if (IsLong(p)) {
        sides.longSum += MarginOf(p);
        sides.longHeld = true;
      } else if (IsShort(p)) {
        sides.shortSum += MarginOf(p);
        sides.shortHeld = true;
      }
    }
    for (const auto& [product, sides] : byUnderlying) {
      if (sides.longHeld && sides.shortHeld) {
        sum += Larger(sides.longSum, sides.shortSum);
      } else if (sides.longHeld) {
        sum += sides.longSum;
      } else if (sides.shortHeld) {
        sum += sides.shortSum;
      }
    }
    return sum;
  }

 private:
  static const PositionInfo& PositionOf(const std::unique_ptr<PositionInfo>& p) { return *p; }
  template <typename Key>
  static const PositionInfo& PositionOf(const std::pair<const Key, std::unique_ptr<PositionInfo>>& entry) {
    return *entry.second;
  }
  static bool Same(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }
  static bool IsLong(const PositionInfo& p) { return p.Direction == '0'; }
  static bool IsShort(const PositionInfo& p) { return p.Direction == '1'; }
  static double Larger(double x, double y) { return x >= y ? x : y; }
  static bool CountsBySide(const PositionInfo& p, int kind) {
    return (kind == 1 && IsLong(p)) || (kind == 2 && IsShort(p));
  }
  static void AddBySide(const PositionInfo& p, double value, double& longSum, double& shortSum) {
    if (IsLong(p)) {
      longSum += value;
    } else if (IsShort(p)) {
      shortSum += value;
    }
  }

  bool IsSmallerInInstrument(const PositionInfo& position) const {
    if (m_policy.findPosition) {
      const PositionInfo* other = m_policy.findPosition(position.InstrumentID, OppositeDirection(position.Direction));
      if (other == nullptr) return false;
      return IsLong(position) ? MarginOf(position) <= MarginOf(*other) : MarginOf(position) < MarginOf(*other);
    }
    const char opposite = OppositeDirection(position.Direction);
    for (const auto& element : m_positions) {
      const PositionInfo& other = PositionOf(element);
      if (other.Direction != opposite || !Same(other.InstrumentID, position.InstrumentID)) continue;
      if (IsLong(position) ? MarginOf(other) >= MarginOf(position) : MarginOf(other) > MarginOf(position)) return true;
    }
    return false;
  }

  const Positions& m_positions;
  const InstrumentManager* m_instruments;
  MarginRulePolicy m_policy;
};
