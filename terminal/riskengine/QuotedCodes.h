#pragma once
// The instruments quoted so far and their products, as the plan rules of the
// operation accounts select by them. A quote selects the single-instrument
// rules on its instrument, on its product, on "all" and the exchanges, and
// on pools; an account's evaluation between quotes records every rule that
// some quote so far has selected, which is what the next quotes would record.
// Data manager thread only.
#include <set>
#include <string>

class RiskRule;

class QuotedCodes {
 public:
  // True when the instrument or its product was not quoted before, so that
  // rules may be selected that were not.
  bool Add(const char* instrumentId, const char* productId);
  bool Empty() const { return m_instruments.empty(); }
  // Whether some instrument quoted so far selects the rule, as
  // RiskRule::MatchScope decides for one quote (codes ignoring case).
  bool Selects(const RiskRule& rule) const;

 private:
  std::set<std::string, std::less<>> m_instruments;  // lower case
  std::set<std::string, std::less<>> m_products;     // lower case
};
