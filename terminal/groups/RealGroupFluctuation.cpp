// The adverse-fluctuation rules of a product group: how far a quote has moved
// against each side within half the limit band, and the group's holding of
// that side in the quoted product.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "CommonHelpers.h"
#include "DepthMarketData.h"
#include "GroupCheckPass.h"
#include "GroupFrame.h"
#include "GroupRuleSteps.h"
#include "GroupSumHelpers.h"
#include "InstrumentInfo.h"
#include "Kelvo_Log.h"
#include "PositionInfo.h"
#include "RealAccount.h"
#include "RealGroup.h"
#include "RiskPlan.h"
#include "RiskPlanItem.h"
#include "RiskRule.h"

using namespace group_rules;
using namespace group_sums;

namespace {

// Moves closer together than this count as equal, so a quote that leaves both moves in place costs
// no line.
constexpr double kUnchanged = 0.0000001;

// Rise and fall of the last price as fractions of half the limit band; at most
// one is above 0. Without a band (upper not above lower) both are 0, and a
// move that is not a finite number counts as 0.
void Fluctuation(const DepthMarketData& quote, double& rise, double& fall) {
  rise = 0;
  fall = 0;
  const double pre = quote.PreSettlementPrice;
  // Written as a negated test so that a NaN price also returns here, as does a price too near 0 to
  // divide by.
  if (!(pre < -0.00001 || pre > 0.0001)) return;
  if (!(quote.UpperLimitPrice > quote.LowerLimitPrice)) return;
  // Half the limit band as a fraction of the previous settlement. With 100 before, limits 110 and
  // 90 and a last price of 105, the band is 0.1, rise is 0.05 / 0.1 = 0.5, and fall comes out at
  // -0.5 and is set to 0 below.
  const double band = (quote.UpperLimitPrice - quote.LowerLimitPrice) / (2 * pre);
  rise = (quote.LastPrice / pre - 1) / band;
  fall = (1 - quote.LastPrice / pre) / band;
  if (!std::isfinite(rise) || !(rise > 0)) rise = 0;
  if (!std::isfinite(fall) || !(fall > 0)) fall = 0;
}

bool IsUnchanged(double stored, double computed) {
  const double d = stored - computed;
  return d > -kUnchanged && d < kUnchanged;
}

// An "all" or exchange rule keeps the largest move and the instrument that
// made it; that instrument replaces it with its own current move.
double KeepLargest(double& stored, char (&holder)[32], const char* instrumentId, double move) {
  // If A holds 0.6, a quote of B with 0.4 changes nothing. When A then moves to 0.2, 0.2 is
  // stored, and B takes over at its next quote if its move is at least that large. On a tie the
  // newer instrument becomes the holder.
  if (std::strcmp(holder, instrumentId) == 0) {
    stored = move;
  } else if (!(stored > move)) {
    stored = move;
    CopyText(holder, instrumentId);
  }
  return stored;
}

}  // namespace

// Builds the pass's position index on first use and returns it afterwards. The pass is
// dereferenced without a test, so callers must check that one is open, and the reference ends with
// EndCheckPass.
GroupCheckPass& RealGroup::PassIndex() {
  GroupCheckPass& pass = *m_pCheckPass;
  if (pass.indexed) return pass;
  pass.indexed = true;
  for (const RealAccount* member : m_vecMembers) {
    // Accounts count by having entries at all, whatever their direction or volume, which matches
    // the direct walk in CountFluctuateValue.
    if (member != nullptr && !member->GetPositions().empty()) pass.anyPosition = true;
  }
  // One walk in the order of the direct sums, so each product's running
  // totals are cut at the same steps.
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      // Direction '0' is long and '1' is short. Anything else is left out, as it is in the direct
      // sums.
      if (p.Direction != '0' && p.Direction != '1') continue;
      const int side = p.Direction == '0' ? 0 : 1;
      GroupCheckPass::SideIndex& index = pass.sides[side];
      index.total += p.Volume;
      GroupCheckPass::Held& held = index.byInstrument[p.InstrumentID];
      held.volume += p.Volume;
      // Kept apart from the volume, so a position with volume 0 still counts as held. The -1
      // answer of CountRuleVolume depends on that distinction.
      held.held = true;
      if (const InstrumentInfo* instrument = FindInstrument(p.InstrumentID)) {
        index.byExchange[instrument->ExchangeID] += p.Volume;
      } else {
        // The total and the instrument sums remain valid without the instrument's data; only the
        // exchange sums lack this volume. The mark makes CountRuleVolume avoid them.
        index.missingInstrument = true;
      }
      GroupCheckPass::ProductSums& sums = pass.products[side][p.ProductID];
      sums.volume = static_cast<int64_t>(static_cast<double>(sums.volume) + p.Volume);
      // Every step cuts the running total to a whole number, so 10.6 and 10.6 give 10 and then 20,
      // not 21. Adding everything first and cutting once would make indexed and direct sums
      // disagree.
      sums.margin = static_cast<int64_t>(static_cast<double>(sums.margin) + MarginOf(p));
      sums.value = static_cast<int64_t>(static_cast<double>(sums.value) + p.MarketValue);
    }
  }
  return pass;
}

template <typename Amount>
int64_t RealGroup::SumProductSide(const char* productId, bool longSide, Amount amount) {
  // Walks all member accounts for one product and one side, and the callable picks the figure to
  // add. The total is cut after each position, as in PassIndex, so changing the walk order or the
  // rounding here means changing it there too.
  int64_t sum = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      if (!Same(p.ProductID, productId)) continue;
      if (longSide ? p.Direction != '0' : p.Direction != '1') continue;
      sum = static_cast<int64_t>(static_cast<double>(sum) + amount(p));
    }
  }
  return sum;
}

// The six product sums share this pattern: inside a check pass they read the index, otherwise they
// walk the positions, with the same result for unchanged positions. A product with no entry on
// that side gives 0.
int64_t RealGroup::SumProductLongVolume(const char* productId) {
  if (m_pCheckPass != nullptr) {
    const auto& sums = PassIndex().products[0];
    const auto found = sums.find(productId);
    return found != sums.end() ? found->second.volume : 0;
  }
  return SumProductSide(productId, true, [](const PositionInfo& p) { return static_cast<double>(p.Volume); });
}

int64_t RealGroup::SumProductShortVolume(const char* productId) {
  if (m_pCheckPass != nullptr) {
    const auto& sums = PassIndex().products[1];
    const auto found = sums.find(productId);
    return found != sums.end() ? found->second.volume : 0;
  }
  return SumProductSide(productId, false, [](const PositionInfo& p) { return static_cast<double>(p.Volume); });
}

// Both paths take the margin from MarginOf, so a change to how a position's margin is chosen
// reaches the indexed and the direct sum alike.
int64_t RealGroup::SumProductLongMargin(const char* productId) {
  if (m_pCheckPass != nullptr) {
    const auto& sums = PassIndex().products[0];
    const auto found = sums.find(productId);
    return found != sums.end() ? found->second.margin : 0;
  }
  return SumProductSide(productId, true, [](const PositionInfo& p) { return MarginOf(p); });
}

int64_t RealGroup::SumProductShortMargin(const char* productId) {
  if (m_pCheckPass != nullptr) {
    const auto& sums = PassIndex().products[1];
    const auto found = sums.find(productId);
    return found != sums.end() ? found->second.margin : 0;
  }
  return SumProductSide(productId, false, [](const PositionInfo& p) { return MarginOf(p); });
}

int64_t RealGroup::SumProductLongValue(const char* productId) {
  if (m_pCheckPass != nullptr) {
    const auto& sums = PassIndex().products[0];
    const auto found = sums.find(productId);
    return found != sums.end() ? found->second.value : 0;
  }
  return SumProductSide(productId, true, [](const PositionInfo& p) { return p.MarketValue; });
}

int64_t RealGroup::SumProductShortValue(const char* productId) {
  if (m_pCheckPass != nullptr) {
    const auto& sums = PassIndex().products[1];
    const auto found = sums.find(productId);
    return found != sums.end() ? found->second.value : 0;
  }
  return SumProductSide(productId, false, [](const PositionInfo& p) { return p.MarketValue; });
}

// Counts one side's volume for a rule object, which may be "all", an exchange or an instrument.
// For "all" the result -1 means that the side holds volume but not in the quoted instrument: with
// 5 long in A only, a quote of B gives -1 and a quote of A gives 5. With nothing held the result
// is 0.
int64_t RealGroup::CountRuleVolume(const char* objectText, const char* instrumentId, bool longSide) {
  const char direction = longSide ? '0' : '1';
  const bool all = std::strcmp(objectText, "all") == 0;
  const bool exchange = !all && IsListedExchange(objectText);
  if (m_pCheckPass != nullptr) {
    const GroupCheckPass::SideIndex& index = PassIndex().sides[longSide ? 0 : 1];
    // A missing instrument takes the walk below, which logs it.
    if (!exchange || !index.missingInstrument) {
      if (exchange) {
        const auto found = index.byExchange.find(objectText);
        return found != index.byExchange.end() ? found->second : 0;
      }
      // For "all" the entry looked up is the quoted instrument, needed only to learn whether it is
      // held; the volume returned is the side's total.
      const auto found = index.byInstrument.find(all ? instrumentId : objectText);
      const bool held = found != index.byInstrument.end() && found->second.held;
      if (all) return index.total != 0 && !held ? -1 : index.total;
      return held ? found->second.volume : 0;
    }
  }
  int64_t sum = 0;
  bool quotedHeld = false;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      if (p.Direction != direction) continue;
      if (all) {
        sum += p.Volume;
        if (Same(p.InstrumentID, instrumentId)) quotedHeld = true;
      } else if (exchange) {
        const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
        if (instrument == nullptr) {
          if (m_pLog != nullptr) m_pLog->Trace(1, "<Error> CountFluctuateValue. no find instrument[%s]", p.InstrumentID);
          // One position without instrument data ends the exchange count with 0, dropping what was
          // added so far. EvaluateFluctuation treats that 0 as a side with nothing held.
          return 0;
        }
        if (Same(instrument->ExchangeID, objectText)) sum += p.Volume;
      } else if (Same(p.InstrumentID, objectText)) {
        sum += p.Volume;
      }
    }
  }
  if (all && sum != 0 && !quotedHeld) return -1;
  return sum;
}

int64_t RealGroup::CountRuleLongVolume(const char* objectText, const char* instrumentId) {
  return CountRuleVolume(objectText, instrumentId, true);
}

int64_t RealGroup::CountRuleShortVolume(const char* objectText, const char* instrumentId) {
  return CountRuleVolume(objectText, instrumentId, false);
}

// Applies a quote to the rules of kinds 30, 31 and 32 that cover it. The instrument must be known,
// since its exchange decides which exchange rules are covered. The first rule that is breached
// ends the call, leaving the rules after it for a later quote.
void RealGroup::CountFluctuateValue(RiskPlan& plan, const char* instrumentId, const char* productId,
                                    const DepthMarketData& quote) {
  const InstrumentInfo* quoted = FindInstrument(quote.InstrumentID);
  if (quoted == nullptr) {
    if (m_pLog != nullptr) m_pLog->Trace(1, "<Error> CountFluctuateValue. no find instrument[%s]", quote.InstrumentID);
    return;
  }
  char exchange[9] = {};
  CopyText(exchange, quoted->ExchangeID);
  bool anyPosition = false;
  if (m_pCheckPass != nullptr) {
    anyPosition = PassIndex().anyPosition;
  } else {
    for (const RealAccount* member : m_vecMembers) {
      if (member != nullptr && !member->GetPositions().empty()) anyPosition = true;
    }
  }
  for (const int32_t type : {30, 31, 32}) {
    for (const auto& owned : *plan.GetRuleList(type)) {
      RiskRule& rule = *owned;
      const char* text = rule.m_RiskObj;
      // Text that is neither "all" nor a listed exchange has to equal the quoted instrument id
      // exactly.
      const bool covered = std::strcmp(text, "all") == 0 ||
                           (IsListedExchange(text) ? std::strcmp(text, exchange) == 0
                                                   : std::strcmp(text, quote.InstrumentID) == 0);
      if (!covered || !IsListedInSecondGrid(plan, rule) || !rule.MatchScope(instrumentId, productId)) continue;
      if (!anyPosition) {
        // Nothing held: the rule is cleared.
        AdverseFields fields = AdverseFieldsOf(rule);
        // Kinds without stored moves give a null pointer here. The two entries are the downward
        // and upward move.
        if (fields.values != nullptr) fields.values[0] = fields.values[1] = 0;
        rule.m_AdverseState = 1;
        auto line = NewRuleLine(plan, rule, true);
        line->m_CurrentValue = LastValueOf(rule);
        if (type == 32) line->m_MotherType = rule.m_ValueControl;
        line->m_RiskLevel = 1;
        // Posted directly and not through PublishLine, so the cleared line goes out on each
        // covered quote without a test for change.
        if (IsLineListed(*line)) PostLine(std::move(line));
        continue;
      }
      if (EvaluateFluctuation(plan, rule, instrumentId, productId, exchange, quote)) return;
    }
  }
}

// Updates the rule's stored moves from the quote and judges both sides. True means a side was
// breached, which stops CountFluctuateValue; an unchanged or unlisted rule gives false.
bool RealGroup::EvaluateFluctuation(RiskPlan& plan, RiskRule& rule, const char* instrumentId, const char* productId,
                                    const char* exchange, const DepthMarketData& quote) {
  AdverseFields fields = AdverseFieldsOf(rule);
  if (fields.values == nullptr) return false;
  // A falling price works against long positions and a rising one against short positions, so down
  // pairs with the long side and up with the short side throughout.
  double& down = fields.values[0];
  double& up = fields.values[1];
  double rise = 0;
  double fall = 0;
  Fluctuation(quote, rise, fall);
  const char* text = rule.m_RiskObj;
  // On -1 the side holds other instruments but not the quoted one, so this quote's move harms
  // nothing there and must not enter the largest move.
  if (CountRuleLongVolume(text, instrumentId) == -1) fall = 0;
  if (CountRuleShortVolume(text, instrumentId) == -1) rise = 0;

  if (IsUnchanged(down, fall) && IsUnchanged(up, rise)) return false;
  auto line = NewRuleLine(plan, rule, true);
  line->m_CurrentValue = LastValueOf(rule);
  if (rule.m_RiskRuleType == 32) line->m_MotherType = rule.m_ValueControl;
  line->m_RiskLevel = rule.m_AdverseLevel;
  // Tested before anything is stored. The old moves therefore stay, and the change is still found
  // once the line is listed.
  if (!IsLineListed(*line)) return false;

  if (std::strcmp(text, "all") == 0 || std::strcmp(text, exchange) == 0) {
    // Each side remembers its own holder, because the largest rise and the largest fall may come
    // from different instruments.
    line->m_ShortAdverseValue = KeepLargest(up, *fields.upInstrument, instrumentId, rise);
    line->m_LongAdverseValue = KeepLargest(down, rule.m_MaxObj, instrumentId, fall);
  } else {
    down = line->m_LongAdverseValue = fall;
    up = line->m_ShortAdverseValue = rise;
  }
  // Exactly 0 means nothing is held on the side, so its stored move is cleared. A result of -1
  // does not match, and the largest move from another instrument is kept.
  if (CountRuleLongVolume(text, instrumentId) == 0) line->m_LongAdverseValue = down = 0;
  if (CountRuleShortVolume(text, instrumentId) == 0) line->m_ShortAdverseValue = up = 0;

  auto quantity = [&](bool longSide) -> int64_t {
    // The holding is measured in the quoted product, not over the rule's whole object: volume for
    // kind 30, margin for 31 and market value for 32.
    switch (rule.m_RiskRuleType) {
      case 30:
        return longSide ? SumProductLongVolume(productId) : SumProductShortVolume(productId);
      case 31:
        return longSide ? SumProductLongMargin(productId) : SumProductShortMargin(productId);
      default:
        return longSide ? SumProductLongValue(productId) : SumProductShortValue(productId);
    }
  };
  auto second = std::make_unique<RiskPlanItem>();
  line->CopyFrom(*second);
  // Each side posts its own row; passing both limits on a side raises the
  // rule's action level and ends the quote's call, so the long side's breach
  // leaves the short side unjudged.
  auto judge = [&](std::unique_ptr<RiskPlanItem> row, double move, bool longSide) {
    // Both limits must be exceeded, not just met. With limits 0.5 and 10, a move of 0.6 on 12 lots
    // passes but on 10 lots does not. The move is this quote's own, not the stored largest, and
    // the holding is summed only once the move has passed.
    const bool passed =
        move > rule.m_WarningAmount && static_cast<double>(quantity(longSide)) > rule.m_ForceCloseAmount;
    // Written for each side judged, so when the long side does not pass, the short side's result
    // is the one that remains on the rule.
    rule.m_AdverseState = passed ? rule.m_AdverseLevel : 1;
    row->m_RiskLevel = rule.m_AdverseState;
    PostLine(std::move(row));
    return passed;
  };
  return judge(std::move(line), fall, true) || judge(std::move(second), rise, false);
}
