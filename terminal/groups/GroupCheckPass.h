#pragma once
// What a product group keeps while a check pass is open: each rule's value
// as first computed, and an index of the members' positions for the price
// fluctuation counts and product sums. Valid only while the positions, money,
// plans and pools it was built from stay as they are; the group drops it when
// the pass ends.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "GroupInstrumentSums.h"
#include "RealGroup.h"

class RiskRule;

struct GroupCheckPass {
  // Rule values by rule, for variant 0 and 1 (the overnight rules' after-close flag).
  std::unordered_map<const RiskRule*, double> ruleValues[2];

  // The value each rule's line showed when last built in the pass; a rule
  // whose inputs stay the same shows it again, so it is not built again while
  // its last posted value equals it and no repost flag asks for it.
  struct Shown {
    int variant = 0;
    double value = 0;
  };
  std::unordered_map<const RiskRule*, Shown> shown;

  struct Held {
    int64_t volume = 0;
    bool held = false;  // a position of the side exists, whatever its volume
  };
  struct SideIndex {
    int64_t total = 0;
    bool missingInstrument = false;  // some position's instrument is not in the store
    std::unordered_map<std::string, Held> byInstrument;
    std::unordered_map<std::string, int64_t> byExchange;
  };
  // The product sums cut towards 0 after each position, in walk order.
  struct ProductSums {
    int64_t volume = 0;
    int64_t margin = 0;
    int64_t value = 0;
  };
  // The group sums of every instrument the members hold, as SumInstrumentPositions gives them.
  bool sumsIndexed = false;
  std::unordered_map<std::string, GroupInstrumentSums> instrumentSums;

  bool indexed = false;
  bool anyPosition = false;
  int allOnCffex = -1;  // AllPositionsOnCffex once asked: 0 or 1
  SideIndex sides[2];  // [0] long, [1] short
  std::unordered_map<std::string, ProductSums> products[2];
};

template <typename Compute>
double RealGroup::RuleValue(const RiskRule& rule, int variant, Compute compute) {
  if (m_pCheckPass == nullptr) return compute();
  auto& values = m_pCheckPass->ruleValues[variant != 0 ? 1 : 0];
  const auto found = values.find(&rule);
  if (found != values.end()) return found->second;
  const double value = compute();
  values.emplace(&rule, value);
  return value;
}
