// The single-rule sums of a product group: the instrument that stands out
// most in a rule's object (all, an exchange, an instrument or product, a pool),
// and the exchanges' larger-side margin rules applied to one account.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "CommonHelpers.h"
#include "GroupCheckPass.h"
#include "InstrumentManager.h"
#include "Kelvo_Log.h"
#include "PoolInfo.h"
#include "ProductGroupPools.h"
#include "RealAccount.h"
#include "RealGroup.h"
#include "GroupSumHelpers.h"
#include "RiskRule.h"
#include "RiskRuleClasses.h"
#include "SubTrade.h"

using namespace group_sums;

namespace {

// Holds the long and short totals of one instrument or margin kind while positions are added
// through AddBySide. Both start at 0, so a map entry made by operator[] can be added to at once.
struct Sides {
  double longSum = 0;
  double shortSum = 0;
};

// The entry of largest absolute value, with its sign; a strictly larger absolute value replaces.
template <typename Map>
double LargestAbsEntry(const Map& entries) {
  // Starting from 0 makes an empty map give 0. Entries 5, -8 and 8, met in that order, give -8:
  // the later 8 is only equal in size, so the earlier entry stays.
  double best = 0;
  for (const auto& entry : entries) {
    if (AbsValue(entry.second) > AbsValue(best)) best = entry.second;
  }
  return best;
}

// The direction scope of a market-share rule.
int MarginSideOf(const RiskRule& rule) {
  // The scope is stored in the concrete rule classes, so the rule is cast to each in turn. A rule
  // of neither class gets 0.
  if (const auto* volumeRule = dynamic_cast<const MarketVolumeRule*>(&rule)) return volumeRule->m_DirType;
  if (const auto* marginRule = dynamic_cast<const SumPositionMarginRule*>(&rule)) return marginRule->m_DirType;
  return 0;
}

}  // namespace

// A dead band for amounts about to be used as divisors: 0.0001 itself still counts as zero, while
// -5 counts as non-zero, so negative amounts pass.
bool RealGroup::IsNonZeroAmount(double amount) { return amount > 0.0001 || amount < -0.0001; }

// A text that is not a number names pool 0.
const PoolInfo* RealGroup::FindRulePool(const char* objectText) const {
  const int poolId = std::atoi(objectText);
  // A missing pool manager and an unknown id both end as null. Callers must test the result before
  // use; WalkRulePositions then visits nothing and GetMaxTradeValue returns 0.
  const PoolInfo* pool = m_pPoolManager != nullptr ? m_pPoolManager->GetPool(poolId) : nullptr;
  if (pool == nullptr && m_pLog != nullptr) m_pLog->Trace(1, "<Error> can't get poolinfo. [%d]", poolId);
  return pool;
}

// Returns the group-wide sums of the position's instrument and also copies them to
// m_InstrumentSums. With a check pass active, the sums come from one index shared by all callers
// in that pass; otherwise from the caller's own cache. The reference points into one of those maps
// and lives only as long as that map and its entry.
const GroupInstrumentSums& RealGroup::CachedInstrumentSums(std::map<std::string, GroupInstrumentSums>& cache,
                                                           const PositionInfo& position) {
  if (m_pCheckPass != nullptr) {
    std::unordered_map<std::string, GroupInstrumentSums>& all = m_pCheckPass->instrumentSums;
    if (!m_pCheckPass->sumsIndexed) {
      // The index is built at the first request and reused while the flag stays set, so positions
      // changed after that point do not show in the sums.
      m_pCheckPass->sumsIndexed = true;
      // One walk adds each member's positions and trades in member order, as
      // summing one instrument at a time does.
      std::unordered_map<std::string, double> memberTrades;
      for (const RealAccount* member : m_vecMembers) {
        if (member == nullptr) continue;
        for (const auto& entry : member->GetPositions()) {
          const PositionInfo& p = *entry.second;
          // Other directions must be dropped here, because the two-way split below would book them
          // on one side. An instrument held only in such positions gets no index entry and is
          // summed through the caller's cache instead.
          if (p.Direction != '0' && p.Direction != '1') continue;
          GroupInstrumentSums& sums = all[p.InstrumentID];
          if (IsLong(p)) {
            sums.m_nLongVolume += p.Volume;
            sums.m_dLongValue += p.MarketValue;
            sums.m_dLongMargin += MarginOf(p);
          } else {
            sums.m_nShortVolume += p.Volume;
            sums.m_dShortValue += p.MarketValue;
            sums.m_dShortMargin += MarginOf(p);
          }
          // Assigned, not added: open interest belongs to the instrument, not to the position, so
          // adding it for each position would multiply it.
          sums.m_dOpenInterest = p.MarketOpenInterest;
        }
        // Cleared for each member, or the trades of earlier members would be added again with the
        // next one.
        memberTrades.clear();
        for (const auto& trade : member->GetSubTrades()) memberTrades[trade->instrumentId] += trade->GetValue();
        for (const auto& [id, value] : memberTrades) {
          const auto held = all.find(id);
          // Trades only join an instrument that already has an entry, that is, one held by this
          // member or an earlier one. The order of members therefore matters.
          if (held != all.end()) held->second.m_dTradeValue += value;
        }
      }
    }
    // An instrument without an index entry falls through to the per-caller cache below.
    auto found = all.find(position.InstrumentID);
    if (found != all.end()) {
      m_InstrumentSums = found->second;
      return found->second;
    }
  }
  auto found = cache.find(position.InstrumentID);
  if (found == cache.end()) {
    // The result is read back from m_InstrumentSums on the next line, so nothing may overwrite
    // that member in between.
    SumInstrumentPositions(position.InstrumentID, position.ProductID);
    found = cache.emplace(position.InstrumentID, m_InstrumentSums).first;
  } else {
    m_InstrumentSums = found->second;
  }
  return found->second;
}

// Turns the rule's object text into a scope and calls visit for each matching position of each
// member. It returns false, with no visit made, for an unknown object type or a missing pool;
// callers that ignore this just end with an empty map. The scope is set before the first visit, so
// a lambda that captures it by reference can read it.
template <typename Visit>
bool RealGroup::WalkRulePositions(const RiskRule& rule, bool passMissing, RuleScope& scope, Visit visit) {
  const char* text = rule.m_RiskObj;
  const PoolInfo* pool = nullptr;
  scope = RuleScope::None;
  if (rule.m_RiskObjType == 1 || rule.m_RiskObjType == 2) {
    // The order decides how a text is read: "all" first, then an exchange name, and only what is
    // left is taken as an instrument or product id.
    if (std::strcmp(text, "all") == 0)
      scope = RuleScope::All;
    else if (IsListedExchange(text))
      scope = RuleScope::Exchange;
    else
      scope = RuleScope::Id;
  } else if (rule.m_RiskObjType == 3) {
    pool = FindRulePool(text);
    if (pool == nullptr) return false;
    scope = RuleScope::Pool;
  } else {
    return false;
  }
  const bool byProduct = rule.m_RiskObjType == 2;
  for (RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      // The lookup may give null. The all and id scopes pass that null on, so visit has to cope
      // with it; the exchange scope drops such positions.
      const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
      switch (scope) {
        case RuleScope::All:
          visit(*member, p, instrument);
          break;
        case RuleScope::Exchange:
          if (instrument != nullptr && Same(instrument->ExchangeID, text)) visit(*member, p, instrument);
          break;
        case RuleScope::Id:
          if (Same(byProduct ? p.ProductID : p.InstrumentID, text)) visit(*member, p, instrument);
          break;
        case RuleScope::Pool:
          // Without instrument data the pool test can only use the product id stored in the
          // position. Callers ask for this with passMissing; for the others the position is
          // skipped.
          if (instrument == nullptr) {
            if (passMissing && pool->ContainsFuturesItem(p.InstrumentID, p.ProductID)) visit(*member, p, nullptr);
          } else if (pool->ContainsFuturesItem(p.InstrumentID, instrument->ProductID)) {
            visit(*member, p, instrument);
          }
          break;
        case RuleScope::None:
          break;
      }
    }
  }
  return true;
}

// Works on the members' trades, not their positions, so it resolves the scope itself instead of
// using WalkRulePositions. Values are added per instrument over all members before the largest is
// picked: 100 from one member and 50 from another count as 150.
double RealGroup::GetMaxTradeValue(const RiskRule& rule) {
  const char* text = rule.m_RiskObj;
  if (rule.m_RiskObjType < 1 || rule.m_RiskObjType > 3) return 0;
  const PoolInfo* pool = nullptr;
  if (rule.m_RiskObjType == 3) {
    pool = FindRulePool(text);
    if (pool == nullptr) return 0;
  }
  const bool all = pool == nullptr && strcasecmp(text, "all") == 0;
  const bool exchange = pool == nullptr && !all && IsListedExchange(text);
  const bool byProduct = rule.m_RiskObjType == 2;
  ProductMap byInstrument;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& trade : member->GetSubTrades()) {
      if (pool != nullptr || exchange) {
        const InstrumentInfo* instrument = FindInstrument(trade->instrumentId);
        // Exchange and pool membership both need the instrument data, so a trade without it cannot
        // be placed and is left out.
        if (instrument == nullptr) continue;
        if (exchange && !Same(instrument->ExchangeID, text)) continue;
        if (pool != nullptr && !pool->ContainsFuturesItem(trade->instrumentId, instrument->ProductID)) continue;
      } else if (!all && !Same(byProduct ? trade->productId : trade->instrumentId, text)) {
        continue;
      }
      byInstrument[trade->instrumentId] += trade->GetValue();
    }
  }
  if (all && rule.m_RiskObjType == 1 && m_pLog != nullptr) {
    for (const auto& entry : byInstrument) m_pLog->Trace(3, "<App> %s,%f", entry.first.c_str(), entry.second);
  }
  return LargestEntry(byInstrument);
}

// Volumes are added whatever their direction: 3 long and 2 short in one instrument count as 5.
// GetMaxNetVolume is the variant that sets the sides against each other.
double RealGroup::GetMaxPositionVolume(const RiskRule& rule) {
  ProductMap byInstrument;
  RuleScope scope;
  WalkRulePositions(rule, false, scope,
                    [&](const RealAccount&, const PositionInfo& p, const InstrumentInfo*) {
                      byInstrument[p.InstrumentID] += p.Volume;
                    });
  return LargestEntry(byInstrument);
}

// Gathers long and short margin per instrument over all members, then compares the differences.
// Long 100 against short 130 gives an exposure of -30, returned as 30.
double RealGroup::GetMaxExposureMargin(const RiskRule& rule) {
  std::map<std::string, Sides> byInstrument;
  RuleScope scope;
  WalkRulePositions(rule, false, scope, [&](const RealAccount&, const PositionInfo& p, const InstrumentInfo*) {
    Sides& sides = byInstrument[p.InstrumentID];
    AddBySide(p, MarginOf(p), sides.longSum, sides.shortSum);
  });
  double best = 0;
  for (const auto& entry : byInstrument) {
    // Taken only after all members are added, so a long of one member offsets a short of another.
    const double exposure = entry.second.longSum - entry.second.shortSum;
    if (AbsValue(exposure) > AbsValue(best)) best = exposure;
  }
  return AbsValue(best);
}

// Tells whether a position lies on the side whose margin is waived. Level 1 compares the two
// directions of one instrument, level 2 the totals of the whole product. On a tie the long side
// counts as smaller and the short side does not, so with 50 against 50 exactly one side is still
// charged.
bool RealGroup::IsSmallerMarginSide(const RealAccount& account, const PositionInfo& position, int level) const {
  if (level == 1) {
    const PositionInfo* other = account.GetPosition(position.InstrumentID, OppositeDirection(position.Direction));
    // A position with nothing opposite it has no larger side to give way to and stays charged.
    if (other == nullptr) return false;
    return IsLong(position) ? MarginOf(position) <= MarginOf(*other) : MarginOf(position) < MarginOf(*other);
  }
  if (level != 2) return false;
  bool otherSideHeld = false;
  double longSum = 0;
  double shortSum = 0;
  for (const auto& entry : account.GetPositions()) {
    const PositionInfo& p = *entry.second;
    if (!Same(p.ProductID, position.ProductID)) continue;
    AddBySide(p, MarginOf(p), longSum, shortSum);
    // Holding the other side is tracked apart from the sums, because a product held only long with
    // zero margin would otherwise pass longSum <= shortSum and be taken as the smaller side.
    if (IsLong(p) != IsLong(position)) otherSideHeld = true;
  }
  if (!otherSideHeld) return false;
  return IsLong(position) ? longSum <= shortSum : shortSum < longSum;
}

// Charges each instrument by its exchange's rule and returns the largest charge. scopeKind 1 takes
// all positions, 2 an exchange, 3 an instrument and 4 a product, with code as the text to match;
// other kinds select nothing. Value type 2 asks for a ratio to the denominator amount.
double RealGroup::GetNettedMargin(const RealAccount& account, const char* code, int scopeKind, int valueType,
                                  int denominator) {
  // The larger sides of a CFFEX family, decided at its first position.
  struct FamilyDecision {
    bool decided = false;
    bool longInSpeculation = false;
    bool longInHedge = false;
  };
  FamilyDecision bond;
  FamilyDecision index;
  // Walks all family positions of the account, not just those in the rule's scope, so a rule on
  // one instrument still follows the larger side of the whole family. Speculation and hedge
  // margins are compared separately, and a tie goes to the long side.
  auto decide = [&account](FamilyDecision& family, bool (*inFamily)(const char*)) {
    Sides speculation;
    Sides hedge;
    for (const auto& entry : account.GetPositions()) {
      const PositionInfo& p = *entry.second;
      if (!inFamily(p.ProductID)) continue;
      AddBySide(p, p.Margin, speculation.longSum, speculation.shortSum);
      AddBySide(p, p.HedgeMargin, hedge.longSum, hedge.shortSum);
    }
    family.decided = true;
    family.longInSpeculation = speculation.longSum >= speculation.shortSum;
    family.longInHedge = hedge.longSum >= hedge.shortSum;
  };
  std::map<std::string, GroupInstrumentSums> sumsCache;
  ProductMap byInstrument;
  for (const auto& entry : account.GetPositions()) {
    const PositionInfo& p = *entry.second;
    const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
    if (instrument == nullptr) continue;
    if (scopeKind == 2 && !Same(instrument->ExchangeID, code)) continue;
    if (scopeKind == 3 && !Same(p.InstrumentID, code)) continue;
    if (scopeKind == 4 && !Same(p.ProductID, code)) continue;
    if (scopeKind < 1 || scopeKind > 4) continue;
    const char* exchange = instrument->ExchangeID;
    double contribution = 0;
    bool replaceOnlyWhenLarger = false;
    if (Same(exchange, "DCE") || Same(exchange, "GFEX")) {
      // Both sides are charged here. The sums cover the whole group, which equals this account
      // when it is the only member, as it is when GetMaxPositionMargin calls.
      const GroupInstrumentSums& sums = CachedInstrumentSums(sumsCache, p);
      contribution = sums.m_dLongMargin + sums.m_dShortMargin;
    } else if (Same(exchange, "CZCE")) {
      // Netted within one instrument: with long 80 and short 60 the short is skipped and 80 is
      // charged.
      if (IsSmallerMarginSide(account, p, 1)) continue;
      contribution = MarginOf(p);
    } else if (Same(exchange, "INE") || Same(exchange, "SHFE")) {
      // Netted over the product: longs of 100 and 50 in two months outweigh a short of 120, so
      // both longs stay and the short is skipped.
      if (IsSmallerMarginSide(account, p, 2)) continue;
      contribution = MarginOf(p);
    } else if (Same(exchange, "CFFEX") && (IsBondFuturesProduct(p.ProductID) || IsStockIndexFuturesProduct(p.ProductID))) {
      const bool isBond = IsBondFuturesProduct(p.ProductID);
      FamilyDecision& family = isBond ? bond : index;
      if (family.decided) {
        // From the family's second position on, a waived side must not wipe out a charge already
        // stored. A long of 90 followed by its waived short gives 90 and then 0, and the 90 stays.
        replaceOnlyWhenLarger = true;
      } else {
        decide(family, isBond ? &RealGroup::IsBondFuturesProduct : &RealGroup::IsStockIndexFuturesProduct);
      }
      // The two margin kinds are tested on their own, so a position can be charged for one, for
      // both or for neither.
      if (IsLong(p) == family.longInSpeculation) contribution += p.Margin;
      if (IsLong(p) == family.longInHedge) contribution += p.HedgeMargin;
    }
    double& slot = byInstrument[p.InstrumentID];
    // Stores instead of adding. The DCE and GFEX sum already holds both sides, so with long 30 and
    // short 20 each of the two positions yields 50, and adding would make 100.
    if (!replaceOnlyWhenLarger || contribution >= slot) slot = contribution;
  }
  double result = LargestEntry(byInstrument);
  if (valueType == 2 && denominator != 4) {
    double amount = 0;
    if (GetDenominatorAmount(denominator, amount) && IsNonZeroAmount(amount)) result /= amount;
  }
  return result;
}

// Market values of both directions are added per instrument over all members, with no netting;
// GetMaxExposureValue gives the netted figure.
double RealGroup::GetMaxInstrumentValue(const RiskRule& rule) {
  ProductMap byInstrument;
  RuleScope scope;
  WalkRulePositions(rule, false, scope, [&](const RealAccount&, const PositionInfo& p, const InstrumentInfo*) {
    byInstrument[p.InstrumentID] += p.MarketValue;
  });
  return LargestEntry(byInstrument);
}

// Returns the net volume with its sign: long 10 against short 13 gives -3, which beats a net of 2
// elsewhere. UpdateExposureVolume drops the sign itself. Passing true for passMissing lets pool
// positions without instrument data reach the lambda, where they are logged and not counted.
double RealGroup::GetMaxNetVolume(const RiskRule& rule) {
  std::map<std::string, std::pair<int, int>> byInstrument;
  RuleScope scope = RuleScope::None;
  WalkRulePositions(rule, true, scope, [&](const RealAccount&, const PositionInfo& p, const InstrumentInfo* instrument) {
    if (instrument == nullptr && (scope == RuleScope::Id || scope == RuleScope::Pool)) {
      if (m_pLog != nullptr) m_pLog->Trace(1, "<Error> no find instrument. [%s]", p.InstrumentID);
      return;
    }
    auto& counts = byInstrument[p.InstrumentID];
    AddBySide(p, p.Volume, counts.first, counts.second);
  });
  int best = 0;
  for (const auto& entry : byInstrument) {
    const int net = entry.second.first - entry.second.second;
    if (std::abs(net) > std::abs(best)) best = net;
  }
  return best;
}

// Long value minus short value of each instrument over dynamic equity: 300 long and 100 short on
// equity of 1000 give 0.2. The sign is kept.
double RealGroup::GetMaxExposureRatio(const RiskRule& rule) {
  std::map<std::string, GroupInstrumentSums> sumsCache;
  ProductMap byInstrument;
  // Without usable equity every ratio is 0 rather than infinite.
  const bool usable = IsNonZeroAmount(m_dDynamicEquity);
  RuleScope scope;
  WalkRulePositions(rule, false, scope, [&](const RealAccount&, const PositionInfo& p, const InstrumentInfo*) {
    const GroupInstrumentSums& sums = CachedInstrumentSums(sumsCache, p);
    // The sums already cover all members, so each further position of the instrument writes the
    // same figure again; adding would multiply it.
    byInstrument[p.InstrumentID] = usable ? (sums.m_dLongValue - sums.m_dShortValue) / m_dDynamicEquity : 0;
  });
  return LargestAbsEntry(byInstrument);
}

// Like GetMaxExposureRatio, but the rule picks the divisor, and value types other than 2 return
// the plain difference. The divisor is fetched once before the walk. A ratio with code 4, or
// without a usable amount, is 0.
double RealGroup::GetMaxExposureValue(const RiskRule& rule) {
  std::map<std::string, GroupInstrumentSums> sumsCache;
  ProductMap byInstrument;
  double amount = 0;
  const bool known = rule.m_ValueControl != 4 && GetDenominatorAmount(rule.m_ValueControl, amount);
  RuleScope scope;
  WalkRulePositions(rule, false, scope, [&](const RealAccount&, const PositionInfo& p, const InstrumentInfo*) {
    const GroupInstrumentSums& sums = CachedInstrumentSums(sumsCache, p);
    double value = sums.m_dLongValue - sums.m_dShortValue;
    if (rule.m_ValueType == 2) value = known && AbsValue(amount) > 0.00001 ? value / amount : 0;
    byInstrument[p.InstrumentID] = value;
  });
  return LargestAbsEntry(byInstrument);
}

// A group of one account with an instrument or product rule is charged by the exchanges' rules in
// GetNettedMargin. Larger groups and pool rules take the plain sum of long and short margin, so
// the same positions can give a lower figure in a one-account group.
double RealGroup::GetMaxPositionMargin(const RiskRule& rule) {
  if (m_vecMembers.size() == 1 && (rule.m_RiskObjType == 1 || rule.m_RiskObjType == 2)) {
    const RealAccount* member = m_vecMembers.front();
    if (member == nullptr) return 0;
    const char* text = rule.m_RiskObj;
    // The rule type sets the default kind, instrument or product; "all" or an exchange name in the
    // text overrides it.
    int scopeKind = rule.m_RiskObjType == 1 ? 3 : 4;
    if (std::strcmp(text, "all") == 0)
      scopeKind = 1;
    else if (IsListedExchange(text))
      scopeKind = 2;
    return GetNettedMargin(*member, text, scopeKind, rule.m_ValueType, rule.m_ValueControl);
  }
  std::map<std::string, GroupInstrumentSums> sumsCache;
  ProductMap byInstrument;
  double amount = 0;
  const bool known = rule.m_ValueControl != 4 && GetDenominatorAmount(rule.m_ValueControl, amount);
  RuleScope scope;
  WalkRulePositions(rule, false, scope, [&](const RealAccount&, const PositionInfo& p, const InstrumentInfo*) {
    const GroupInstrumentSums& sums = CachedInstrumentSums(sumsCache, p);
    const double margin = sums.m_dLongMargin + sums.m_dShortMargin;
    double value = 0;
    // Value types other than 1 and 2 leave the value at 0.
    if (rule.m_ValueType == 1)
      value = margin;
    else if (rule.m_ValueType == 2)
      value = known && IsNonZeroAmount(amount) ? margin / amount : 0;
    byInstrument[p.InstrumentID] = value;
  });
  return LargestEntry(byInstrument);
}

// Adds each position's share of its instrument's open interest: 200 lots of 10000 give 0.02, and
// another member's 100 lots raise it to 0.03. Positions outside the rule's direction add 0 but
// still create the entry.
double RealGroup::GetMaxMarketShare(const RiskRule& rule) {
  const int side = MarginSideOf(rule);
  ProductMap byInstrument;
  RuleScope scope = RuleScope::None;
  WalkRulePositions(rule, false, scope, [&](const RealAccount&, const PositionInfo& p, const InstrumentInfo*) {
    const double openInterest = p.MarketOpenInterest;
    // Without open interest to divide by, a position adds 0. The threshold depends on the scope:
    // above 0.1 in general, but any size over 0.00001 for pools.
    const bool quoted = scope == RuleScope::Pool ? AbsValue(openInterest) > 0.00001 : openInterest > 0.1;
    const double counted = MatchesDirection(side, p.Direction) ? p.Volume : 0;
    byInstrument[p.InstrumentID] += quoted ? counted / openInterest : 0;
  });
  return LargestAbsEntry(byInstrument);
}
