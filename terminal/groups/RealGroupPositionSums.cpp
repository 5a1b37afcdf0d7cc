// The group's sums of positions and trades by instrument, product, exchange,
// pool and the whole group.
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>

#include "CommonHelpers.h"
#include "InstrumentManager.h"
#include "Kelvo_Log.h"
#include "PoolInfo.h"
#include "ProductFamilies.h"
#include "ProductGroupPools.h"
#include "RealAccount.h"
#include "RealGroup.h"
#include "GroupSumHelpers.h"
#include "SubTrade.h"

using namespace group_sums;

// Returns null when no instrument manager is set, so callers test the result before using it. The
// record belongs to the manager's side, and callers here do not free it.
InstrumentInfo* RealGroup::FindInstrument(const char* instrumentId) const {
  return m_pInstrumentManager != nullptr ? m_pInstrumentManager->FindInstrument(instrumentId) : nullptr;
}

// Decides which path the sums below take. A null code counts as a product. With allNoCase "ALL"
// means the whole group; without it "ALL" fails the first test and goes on to the exchange and
// product checks.
RealGroup::Scope RealGroup::ScopeOf(const char* code, bool allNoCase) const {
  if (code == nullptr) return Scope::Product;
  if (allNoCase ? strcasecmp(code, "all") == 0 : std::strcmp(code, "all") == 0) return Scope::All;
  // Anything that is neither "all" nor a listed exchange falls through to Product, so a mistyped
  // exchange is looked up as a product code and raises no error.
  if (IsListedExchange(code)) return Scope::Exchange;
  return Scope::Product;
}

// Exchange ids pass the listing test without case but match instruments exactly.
bool RealGroup::InExchange(const PositionInfo& position, const char* exchange) const {
  // A position whose instrument cannot be found belongs to no exchange, so exchange sums leave it
  // out while "all" sums that skip this lookup still count it.
  const InstrumentInfo* instrument = FindInstrument(position.InstrumentID);
  return instrument != nullptr && Same(instrument->ExchangeID, exchange);
}

// Turns a group amount into a share of the group's net value: 500 of 10000 is 0.05. A zero net
// value gives 0 instead of a division by zero; a negative one gives a ratio with the opposite
// sign.
double RealGroup::RatioToTotal(double amount) const { return m_dTotalNetValue != 0 ? amount / m_dTotalNetValue : 0; }

// False both when no pool manager is set and when the manager does not know the id.
bool RealGroup::HasPool(int poolId) const {
  return m_pPoolManager != nullptr && m_pPoolManager->GetPool(poolId) != nullptr;
}

// Leaves its result in m_InstrumentSums and returns nothing. The next call clears those fields, so
// a caller must read them before asking for another instrument.
void RealGroup::SumInstrumentPositions(const char* instrumentId, const char* /*productId*/) {
  m_InstrumentSums.Clear();
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    if (const PositionInfo* p = member->GetPosition(instrumentId, '0')) {
      m_InstrumentSums.m_nLongVolume += p->Volume;
      m_InstrumentSums.m_dLongValue += p->MarketValue;
      m_InstrumentSums.m_dLongMargin += MarginOf(*p);
      // Assigned, not added: this is the market's figure for the instrument, not the member's, so
      // adding it for each holder would multiply it. The last position read sets the value.
      m_InstrumentSums.m_dOpenInterest = p->MarketOpenInterest;
    }
    if (const PositionInfo* p = member->GetPosition(instrumentId, '1')) {
      m_InstrumentSums.m_nShortVolume += p->Volume;
      m_InstrumentSums.m_dShortValue += p->MarketValue;
      m_InstrumentSums.m_dShortMargin += MarginOf(*p);
      m_InstrumentSums.m_dOpenInterest = p->MarketOpenInterest;
    }
  }
  for (const RealAccount* member : m_vecMembers) {
    // Asked of members whether or not they hold a position, so trades in an instrument that has
    // since been closed out are still counted.
    if (member != nullptr) m_InstrumentSums.m_dTradeValue += member->GetInstrumentTradeValue(instrumentId);
  }
}

// For a product, the volumes of all members are added. For "all" or an exchange, the result is the
// largest product volume and not the total: 30 lots of one product and 12 of another give 30.
int RealGroup::GetPositionVolume(const char* code) {
  const Scope scope = ScopeOf(code, true);
  if (scope == Scope::Product) {
    int sum = 0;
    for (const RealAccount* member : m_vecMembers) {
      if (member != nullptr) sum += member->GetProductVolume(code);
    }
    return sum;
  }
  std::map<std::string, double> byProduct;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      if (scope == Scope::Exchange && !InExchange(p, code)) continue;
      // Long and short lots are added together, since direction is not looked at: 10 long and 4
      // short count as 14.
      byProduct[p.ProductID] += p.Volume;
    }
  }
  return static_cast<int>(LargestEntry(byProduct));
}

// Takes the same two paths as GetPositionVolume, with market value in place of lots.
double RealGroup::GetPositionValue(const char* code) {
  const Scope scope = ScopeOf(code, true);
  if (scope == Scope::Product) {
    double sum = 0;
    for (const RealAccount* member : m_vecMembers) {
      if (member != nullptr) sum += member->GetProductMarketValue(code);
    }
    return sum;
  }
  ProductMap byProduct;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      if (scope == Scope::Exchange && !InExchange(p, code)) continue;
      byProduct[p.ProductID] += p.MarketValue;
    }
  }
  return LargestEntry(byProduct);
}

// Works from trades, not positions, so a product that was traded and is no longer held still
// counts. For "all" or an exchange the result is the product with the largest traded value.
double RealGroup::GetTradeValue(const char* code) {
  const Scope scope = ScopeOf(code, true);
  if (scope == Scope::Product) {
    double sum = 0;
    for (const RealAccount* member : m_vecMembers) {
      if (member != nullptr) sum += member->GetProductTradeValue(code);
    }
    return sum;
  }
  ProductMap byProduct;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& trade : member->GetSubTrades()) {
      // The instrument is looked up just for the exchange filter. With "all", a trade whose
      // instrument has no record is still counted under the product id it carries.
      if (scope == Scope::Exchange) {
        const InstrumentInfo* instrument = FindInstrument(trade->instrumentId);
        if (instrument == nullptr || !Same(instrument->ExchangeID, code)) continue;
      }
      byProduct[trade->productId] += trade->GetValue();
    }
  }
  return LargestEntry(byProduct);
}

// The group's lots as a share of the market's open interest. A product gives its own ratio; "all"
// or an exchange gives the highest ratio among products. Contracts the group does not hold add
// nothing to the open interest.
double RealGroup::GetOpenInterestRatio(const char* code) {
  const Scope scope = ScopeOf(code, true);
  struct Share {
    double volume = 0;
    double openInterest = 0;
  };
  std::map<std::string, Share> byProduct;
  std::set<std::string> counted;  // instruments whose open interest is in
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      if (scope == Scope::Product && !Same(p.ProductID, code)) continue;
      if (scope == Scope::Exchange && !InExchange(p, code)) continue;
      // A single product needs one total, so its positions share one key; the other scopes keep an
      // entry for each product.
      Share& share = byProduct[scope == Scope::Product ? std::string() : std::string(p.ProductID)];
      share.volume += p.Volume;
      // Volume is added for each position, open interest once for each instrument. Two members
      // with 10 and 20 lots of a contract with open interest 1000 give 30 / 1000 = 0.03; counting
      // the 1000 twice would halve that.
      if (counted.insert(p.InstrumentID).second) share.openInterest += p.MarketOpenInterest;
    }
  }
  if (scope == Scope::Product) {
    // No member holds the product, so there is no first entry to read below.
    if (byProduct.empty()) return 0;
    const Share& share = byProduct.begin()->second;
    return share.openInterest != 0 ? share.volume / share.openInterest : 0;
  }
  double best = 0;
  for (const auto& entry : byProduct) {
    // A product with almost no open interest counts as 0, so that a near-zero divisor cannot
    // produce a huge ratio and win the comparison.
    const double ratio = entry.second.openInterest > 0.0001 ? entry.second.volume / entry.second.openInterest : 0;
    if (ratio > best) best = ratio;
  }
  return best;
}

int RealGroup::GetTotalVolume() {
  int sum = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member != nullptr) sum += member->GetTotalVolume();
  }
  return sum;
}

// Each instrument counts once for the whole group, however many members hold it and on whichever
// side. The figure comes from the first position met.
double RealGroup::GetTotalOpenInterest() {
  std::set<std::string> counted;
  double sum = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& entry : member->GetPositions()) {
      if (counted.insert(entry.second->InstrumentID).second) sum += entry.second->MarketOpenInterest;
    }
  }
  return sum;
}

double RealGroup::GetTotalOpenInterestRatio() {
  const double openInterest = GetTotalOpenInterest();
  // Open interest is a double, so this is not an integer division: 50 lots against 2000 give
  // 0.025.
  return openInterest != 0 ? GetTotalVolume() / openInterest : 0;
}

// For a product, the signed net of all members. For "all" or an exchange, the signed net of the
// product furthest from zero, with the outputs holding that product's two sides. Here "all" must
// be in lower case.
int RealGroup::GetNetVolume(const char* code, int& longVolume, int& shortVolume) {
  longVolume = 0;
  shortVolume = 0;
  const Scope scope = ScopeOf(code, false);
  if (scope == Scope::Product) {
    for (const RealAccount* member : m_vecMembers) {
      if (member == nullptr) continue;
      int l = 0, s = 0;
      member->GetProductNetVolume(code, l, s);
      longVolume += l;
      shortVolume += s;
    }
    return longVolume - shortVolume;
  }
  std::map<std::string, std::pair<int, int>> byProduct;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      if (scope == Scope::Exchange && !InExchange(p, code)) continue;
      auto& sides = byProduct[p.ProductID];
      AddBySide(p, p.Volume, sides.first, sides.second);
    }
  }
  int best = 0;
  for (const auto& entry : byProduct) {
    const int net = entry.second.first - entry.second.second;
    // Sizes are compared but the sign is kept: products at 10 long, 4 short and 2 long, 11 short
    // net to 6 and -9, so -9 is returned with 2 and 11 in the outputs. On a tie the first product
    // in key order stays. If all products net to 0, the outputs stay 0 although positions exist.
    if (std::abs(net) > std::abs(best)) {
      best = net;
      longVolume = entry.second.first;
      shortVolume = entry.second.second;
    }
  }
  return best;
}

// Values options by their share of the underlying and nets long against short. For "all" or an
// exchange, the outputs and the signed result describe one underlying product, the one with the
// largest net size.
double RealGroup::GetOptionDeltaExposure(const char* code, double& longValue, double& shortValue) {
  longValue = 0;
  shortValue = 0;
  const Scope scope = ScopeOf(code, true);
  if (scope == Scope::Product) {
    for (const RealAccount* member : m_vecMembers) {
      if (member == nullptr) continue;
      double l = 0, s = 0;
      member->GetProductOptionDeltaValue(code, l, s);
      longValue += l;
      shortValue += s;
    }
    return longValue - shortValue;
  }
  std::map<std::string, PerProduct> byProduct;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
      if (instrument == nullptr || IsFutures(*instrument)) continue;
      if (scope == Scope::Exchange && !Same(instrument->ExchangeID, code)) continue;
      // The delta's sign is dropped because IsExposureLong decides the side; keeping it would
      // apply the direction twice. A delta of -0.4 on an underlying value of 50000 gives an
      // exposure of 20000.
      const double exposure = AbsValue(instrument->GetDelta()) * p.UnderlyingValue;
      // Keyed by the underlying's product, so calls and puts with different strikes and expiries
      // on one product net against each other.
      PerProduct& sides = byProduct[GetUnderlyingProduct(p)];
      if (IsExposureLong(p, *instrument))
        sides.longSum += exposure;
      else
        sides.shortSum += exposure;
    }
  }
  double best = 0;
  for (const auto& entry : byProduct) {
    const double net = entry.second.longSum - entry.second.shortSum;
    if (AbsValue(net) > AbsValue(best)) {
      best = net;
      longValue = entry.second.longSum;
      shortValue = entry.second.shortSum;
    }
  }
  return best;
}

double RealGroup::GetExposureValue(const char* code, double& longValue, double& shortValue, bool withFutures,
                                   bool withOptions) {
  double optionLong = 0;
  double optionShort = 0;
  // Gathered into locals that start at 0, so with options switched off the outputs begin at 0 and
  // the futures sides can simply be added to them.
  if (withOptions) GetOptionDeltaExposure(code, optionLong, optionShort);
  longValue = optionLong;
  shortValue = optionShort;
  if (!withFutures) return 0;
  const Scope scope = ScopeOf(code, true);
  if (scope == Scope::Product) {
    for (const RealAccount* member : m_vecMembers) {
      if (member == nullptr) continue;
      double l = 0, s = 0;
      member->GetProductFuturesMarketValue(code, l, s);
      longValue += l;
      shortValue += s;
    }
    // The outputs already hold the option sides, so for a single product this nets futures and
    // options together.
    return longValue - shortValue;
  }
  std::map<std::string, PerProduct> byProduct;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
      if (instrument == nullptr || !IsFutures(*instrument)) continue;
      if (scope == Scope::Exchange && !Same(instrument->ExchangeID, code)) continue;
      PerProduct& sides = byProduct[p.ProductID];
      AddBySide(p, p.MarketValue, sides.longSum, sides.shortSum);
    }
  }
  double best = 0;
  // The winning product's sides wait here because longValue and shortValue already hold the option
  // part; writing to them inside the loop would lose it.
  double bestLong = 0;
  double bestShort = 0;
  for (const auto& entry : byProduct) {
    const double net = entry.second.longSum - entry.second.shortSum;
    if (AbsValue(net) > AbsValue(best)) {
      best = net;
      bestLong = entry.second.longSum;
      bestShort = entry.second.shortSum;
    }
  }
  longValue += bestLong;
  shortValue += bestShort;
  return best;
}

// Nets across the whole group, so a long in one product offsets a short in another. Compare
// GetProductNettedExposureValue, where they do not cancel. withBond affects the futures part
// alone.
double RealGroup::GetTotalExposureValue(double& longValue, double& shortValue, bool withFutures, bool withOptions,
                                        bool withBond) {
  longValue = 0;
  shortValue = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    double l = 0, s = 0;
    if (withFutures) {
      member->GetFuturesMarketValue(l, s, withBond);
      longValue += l;
      shortValue += s;
    }
    if (withOptions) {
      member->GetOptionDeltaValue(l, s);
      longValue += l;
      shortValue += s;
    }
  }
  return longValue - shortValue;
}

// Nets long and short within a product over all members, then adds the sizes of the nets. Products
// at +300 and -200 give a result of 500, with longValue 300 and shortValue -200, so the short
// output is zero or below.
double RealGroup::GetProductNettedExposureValue(double& longValue, double& shortValue, bool withFutures,
                                                bool withOptions, bool withBond) {
  longValue = 0;
  shortValue = 0;
  ProductMap futures;
  ProductMap options;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    // Each position's value is cut to a whole number before it is added.
    if (withFutures) member->AddFuturesMarketValueByProduct(futures, withBond);
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      const InstrumentInfo* instrument = FindInstrument(p.InstrumentID);
      if (instrument == nullptr) continue;
      // Futures were already added for the whole account above, so this walk over the positions
      // picks up options alone.
      if (!IsFutures(*instrument) && withOptions) {
        // Option exposure takes the delta's size; the side comes from call or put and the direction.
        const double exposure = AbsValue(instrument->GetDelta()) * p.UnderlyingValue;
        options[GetUnderlyingProduct(p)] += IsExposureLong(p, *instrument) ? exposure : -exposure;
      }
    }
  }
  double result = 0;
  // Futures and options sit in separate maps and do not offset each other, even on the same
  // product: +300 in futures and -100 in options add up to 400, not 200.
  for (const ProductMap* entries : {&futures, &options}) {
    for (const auto& entry : *entries) {
      if (m_pLog != nullptr) {
        m_pLog->Trace(4, "<Debug> [0x%08x][GROUP][%s] Product[%s] MaketValue[%f]", static_cast<unsigned>(m_nGroupId),
                      m_strGroupName.c_str(), entry.first.c_str(), entry.second);
      }
      if (entry.second > 0)
        longValue += entry.second;
      else
        shortValue += entry.second;
      result += AbsValue(entry.second);
    }
  }
  return result;
}

int RealGroup::GetLongShortVolume(int& longVolume, int& shortVolume) {
  longVolume = 0;
  shortVolume = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    int l = 0, s = 0;
    member->GetNetVolume(l, s);
    longVolume += l;
    shortVolume += s;
  }
  return longVolume - shortVolume;
}

double RealGroup::GetDayLoss() {
  double sum = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member != nullptr) sum += member->GetNetLoss();
  }
  return sum;
}

// One member with a position elsewhere is enough for false. A group with no members returns true,
// so callers that need actual holdings must check for them separately.
bool RealGroup::AllPositionsOnCffex() {
  for (const RealAccount* member : m_vecMembers) {
    if (member != nullptr && !member->IsAllCffex()) return false;
  }
  return true;
}

double RealGroup::GetOptionPremiumValue() {
  double sum = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member != nullptr) sum += member->GetOptionPremiumValue();
  }
  return sum;
}

double RealGroup::GetMarketValueTotal(bool withBond) {
  double sum = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member != nullptr) sum += member->GetMarketValue(withBond);
  }
  return sum;
}

double RealGroup::GetTradeValueTotal() {
  double sum = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member != nullptr) sum += member->GetTotalTradeValue();
  }
  return sum;
}

// Pools: the accounts read the same registry (ProductGroupPools); a pool the
// group does not find gives 0 and zeroed outputs.

int RealGroup::GetPoolVolume(int poolId) {
  // The same guard opens the other pool sums: without it, members would be asked about a pool id
  // the group itself cannot find.
  if (!HasPool(poolId)) return 0;
  int sum = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member != nullptr) sum += member->GetPoolVolume(poolId);
  }
  return sum;
}

double RealGroup::GetPoolMarketValue(int poolId, bool withBond) {
  if (!HasPool(poolId)) return 0;
  double sum = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member != nullptr) sum += member->GetPoolMarketValue(poolId, withBond);
  }
  return sum;
}

double RealGroup::GetPoolTradeValue(int poolId) {
  if (!HasPool(poolId)) return 0;
  double sum = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member != nullptr) sum += member->GetPoolTradeValue(poolId);
  }
  return sum;
}

int RealGroup::GetPoolLongShortVolume(int poolId, int& longVolume, int& shortVolume) {
  longVolume = 0;
  shortVolume = 0;
  // Tested after the outputs are cleared, so an unknown pool does not leave a caller's old numbers
  // in them.
  if (!HasPool(poolId)) return 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    int l = 0, s = 0;
    member->GetPoolNetVolume(poolId, l, s);
    longVolume += l;
    shortVolume += s;
  }
  return longVolume - shortVolume;
}

// Adds futures market value and option delta value into the same two outputs, and nets them once
// at the end over all members and products in the pool.
double RealGroup::GetPoolExposureValue(int poolId, double& longValue, double& shortValue, bool withFutures,
                                       bool withOptions, bool withBond) {
  longValue = 0;
  shortValue = 0;
  if (!HasPool(poolId)) return 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    double l = 0, s = 0;
    if (withFutures) {
      member->GetPoolFuturesMarketValue(poolId, l, s, withBond);
      longValue += l;
      shortValue += s;
    }
    if (withOptions) {
      // Cleared between the two calls so that the futures figures, already added above, cannot be
      // carried into the option part.
      l = 0;
      s = 0;
      member->GetPoolOptionDeltaValue(poolId, l, s);
      longValue += l;
      shortValue += s;
    }
  }
  return longValue - shortValue;
}

// Fetches the pool itself instead of calling HasPool, because the pool object is needed to test
// each position.
double RealGroup::GetPoolOpenInterest(int poolId) {
  const PoolInfo* pool = m_pPoolManager != nullptr ? m_pPoolManager->GetPool(poolId) : nullptr;
  if (pool == nullptr) return 0;
  std::set<std::string> counted;
  double sum = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      if (!pool->ContainsFuturesItem(p.InstrumentID, p.ProductID)) continue;
      // Two members holding the same contract add its open interest once, as in
      // GetTotalOpenInterest.
      if (counted.insert(p.InstrumentID).second) sum += p.MarketOpenInterest;
    }
  }
  return sum;
}

double RealGroup::GetPoolOpenInterestRatio(int poolId) {
  const double openInterest = GetPoolOpenInterest(poolId);
  // An unknown pool has an open interest of 0, so it ends here with 0 and the volume is not asked
  // for.
  return openInterest != 0 ? GetPoolVolume(poolId) / openInterest : 0;
}

double RealGroup::GetPoolAbsExposureValue(int poolId, bool withCodes, bool withOptions, bool withBond) {
  if (!HasPool(poolId)) return 0;
  double total = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    // The running total is cut to a whole number after each member, so fractions do not build up:
    // 10.7 and 5.6 give 10 and then 15, where cutting once at the end would give 16.
    total = std::trunc(total + member->GetPoolAbsExposureValue(poolId, withCodes, withOptions, withBond));
  }
  return total;
}

// The class list is a string of digits in which '1' stands for futures and '2' for options, so
// "12" satisfies both this test and the next. A null list matches neither.
bool RealGroup::ClassArrayHasFutures(const char* classArray) {
  return classArray != nullptr && std::strchr(classArray, '1') != nullptr;
}

bool RealGroup::ClassArrayHasOptions(const char* classArray) {
  return classArray != nullptr && std::strchr(classArray, '2') != nullptr;
}

// Goes from the option to its underlying instrument and from there to the product. The result is
// never null, so callers can build a string from it directly. It is not the caller's to free; the
// sums copy it into their map keys.
const char* RealGroup::GetUnderlyingProduct(const PositionInfo& position) const {
  const InstrumentInfo* instrument = FindInstrument(position.InstrumentID);
  if (instrument == nullptr) return "";
  // The underlying is found by id through the same manager, so an option whose underlying is not
  // loaded gets the fallback instead of a product.
  const InstrumentInfo* underlying = FindInstrument(instrument->UnderlyingInstrID);
  return underlying != nullptr ? underlying->ProductID : "";
}

// True means leave the position out. With withBond set nothing is excluded and the product is not
// looked at.
bool RealGroup::IsExcludedBondFutures(const char* productId, bool withBond) {
  return !withBond && IsBondFuturesProduct(productId);
}

// Uses the same numbers as the side arguments of the margin methods: 1 takes long ('0'), 2 takes
// short ('1') and 3 takes both. Another scope matches nothing.
bool RealGroup::MatchesDirection(int scope, char direction) {
  return scope == 3 || (scope == 1 && direction == '0') || (scope == 2 && direction == '1');
}

bool RealGroup::IsStockIndexFuturesProduct(const char* productId) {
  // The leading :: reaches the free function of the same name; without it this method would call
  // itself without end. The null test comes first, so that function does not receive a null id.
  return productId != nullptr && ::IsStockIndexFuturesProduct(productId);
}

bool RealGroup::IsBondFuturesProduct(const char* productId) {
  // Here too the :: avoids endless recursion. A null id counts as not a bond product, so
  // IsExcludedBondFutures keeps such a position in.
  return productId != nullptr && ::IsBondFuturesProduct(productId);
}
