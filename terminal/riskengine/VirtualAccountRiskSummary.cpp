#include "VirtualAccountRiskSummary.h"

#include <algorithm>
#include <cmath>

#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "PoolInfo.h"
#include "ProductFamilies.h"
#include "VirtualAccount.h"

namespace {

bool Same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
bool IsLong(const PositionInfo& p) { return p.Direction == '0'; }
bool IsShort(const PositionInfo& p) { return p.Direction == '1'; }
double Larger(double x, double y) { return x >= y ? x : y; }

uint64_t HashOf(const char* text) {
  uint64_t hash = 14695981039346656037ull;
  for (const char* at = text; *at != '\0'; ++at) hash = (hash ^ static_cast<unsigned char>(*at)) * 1099511628211ull;
  return hash;
}

// Appends position index at to a group's list kept through next.
template <class Group>
void Chain(Group& group, int at, std::vector<VirtualAccountRiskSummary::PositionFacts>& positions,
           int VirtualAccountRiskSummary::PositionFacts::*next) {
  if (group.last >= 0) {
    positions[static_cast<size_t>(group.last)].*next = at;
  } else {
    group.first = at;
  }
  group.last = at;
}

const char* IdText(const char* id) { return id; }
const char* IdText(const std::string& id) { return id.c_str(); }

// The first count groups in ascending order of their ids.
template <class Groups>
void SortById(std::vector<int>& order, const Groups& groups, size_t count) {
  order.resize(count);
  for (size_t i = 0; i < count; ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return std::strcmp(IdText(groups[static_cast<size_t>(a)].id), IdText(groups[static_cast<size_t>(b)].id)) < 0;
  });
}

// A group's exchange by its positions' links stays uniform while each one
// agrees with the first.
void TakeExchange(bool first, const InstrumentInfo* link, bool& uniform, const char*& exchange) {
  const char* own = link != nullptr ? link->ExchangeID : nullptr;
  if (first) {
    exchange = own;
  } else if ((own == nullptr) != (exchange == nullptr) || (own != nullptr && !Same(own, exchange))) {
    uniform = false;
  }
}

}  // namespace

double VirtualAccountRiskSummary::ClassMargins::Of(int side) const {
  if (side == 1) return longSum;
  if (side == 2) return shortSum;
  if (side == 3) return std::trunc(std::fabs(chargedLong - chargedShort));
  return 0;
}

bool VirtualAccountRiskSummary::SingleScope::Takes(const PositionInfo& p) const {
  switch (kind) {
    case Kind::All: return true;
    case Kind::Exchange: return p.Instrument != nullptr && Same(p.Instrument->ExchangeID, code);
    case Kind::Instrument: return Same(p.InstrumentID, code);
    case Kind::Product: return Same(p.ProductID, code);
    case Kind::Pool: return pool->ContainsFuturesItem(p.InstrumentID, p.ProductID);
    case Kind::None: break;
  }
  return false;
}

VirtualAccountRiskSummary::VirtualAccountRiskSummary() = default;
VirtualAccountRiskSummary::~VirtualAccountRiskSummary() = default;

void VirtualAccountRiskSummary::Reset() {
  m_account = nullptr;
  m_store = nullptr;
  m_hasMargins = false;
}

int VirtualAccountRiskSummary::FindOrAddInstrument(const PositionInfo& position) {
  const uint64_t hash = HashOf(position.InstrumentID);
  for (size_t i = 0; i < m_instruments.size(); ++i) {
    if (m_instruments[i].hash == hash && Same(m_instruments[i].id, position.InstrumentID)) return static_cast<int>(i);
  }
  InstrumentGroup& group = m_instruments.emplace_back();
  group.id = position.InstrumentID;
  group.hash = hash;
  return static_cast<int>(m_instruments.size() - 1);
}

int VirtualAccountRiskSummary::FindOrAddProduct(const PositionInfo& position) {
  const uint64_t hash = HashOf(position.ProductID);
  for (size_t i = 0; i < m_products.size(); ++i) {
    if (m_products[i].hash == hash && Same(m_products[i].id, position.ProductID)) return static_cast<int>(i);
  }
  ProductGroup& group = m_products.emplace_back();
  group.id = position.ProductID;
  group.hash = hash;
  return static_cast<int>(m_products.size() - 1);
}

int VirtualAccountRiskSummary::FindOrAddUnderlying(const std::string& id) {
  for (size_t i = 0; i < m_underlyingCount; ++i) {
    if (m_underlyings[i].id == id) return static_cast<int>(i);
  }
  if (m_underlyingCount == m_underlyings.size()) m_underlyings.emplace_back();
  UnderlyingGroup& group = m_underlyings[m_underlyingCount];
  std::string text = std::move(group.id);  // keeps the buffer of an earlier evaluation's text
  group = UnderlyingGroup();
  text.assign(id);
  group.id = std::move(text);
  return static_cast<int>(m_underlyingCount++);
}

void VirtualAccountRiskSummary::Build(const VirtualAccount& account) {
  Reset();
  m_account = &account;
  m_store = account.instruments;
  m_positions.clear();
  m_instruments.clear();
  m_allCffex = true;
  for (const auto& owned : account.positions) {
    const PositionInfo& p = *owned;
    const int at = static_cast<int>(m_positions.size());
    PositionFacts& facts = m_positions.emplace_back();
    facts.position = &p;
    facts.link = p.Instrument;
    facts.margin = p.Margin + p.HedgeMargin;
    if (facts.link != nullptr && !Same(facts.link->ExchangeID, "CFFEX")) m_allCffex = false;
    facts.instrument = FindOrAddInstrument(p);
    InstrumentGroup& group = m_instruments[static_cast<size_t>(facts.instrument)];
    if (group.first >= 0) {
      const PositionInfo& first = *m_positions[static_cast<size_t>(group.first)].position;
      if (first.Instrument != p.Instrument || !Same(first.ProductID, p.ProductID)) group.uniform = false;
    }
    Chain(group, at, m_positions, &PositionFacts::nextInInstrument);
    group.volume += p.Volume;
    group.marketValue += p.MarketValue;
    group.margin += facts.margin;
    if (IsLong(p)) group.longValue += p.MarketValue;
    if (IsShort(p)) group.shortValue += p.MarketValue;
  }
  SortById(m_instrumentOrder, m_instruments, m_instruments.size());
}

void VirtualAccountRiskSummary::BuildMargins() {
  if (m_account == nullptr || m_hasMargins) return;
  m_hasMargins = true;
  m_products.clear();
  m_underlyingCount = 0;
  m_totalMarketValue = 0;
  m_storedLongValue = 0;
  m_storedShortValue = 0;
  m_unknownToStore = 0;
  double familySides[2][4] = {};  // bond, index: hedge long, hedge short, speculation long, speculation short
  for (size_t at = 0; at < m_positions.size(); ++at) {
    PositionFacts& facts = m_positions[at];
    const PositionInfo& p = *facts.position;
    facts.stored = m_store != nullptr ? m_store->FindInstrument(p.InstrumentID) : nullptr;
    facts.product = FindOrAddProduct(p);
    ProductGroup& product = m_products[static_cast<size_t>(facts.product)];
    TakeExchange(product.first < 0, facts.link, product.exchangeUniform, product.exchange);
    Chain(product, static_cast<int>(at), m_positions, &PositionFacts::nextInProduct);
    if (IsLong(p)) {
      product.sideLong.Add(facts.margin);
    } else if (IsShort(p)) {
      product.sideShort.Add(facts.margin);
    }
    m_totalMarketValue += p.MarketValue;
    if (facts.stored == nullptr) ++m_unknownToStore;
    for (int family = 0; family < 2; ++family) {
      if (!(family == 0 ? IsBondFuturesProduct(p.ProductID) : IsStockIndexFuturesProduct(p.ProductID))) continue;
      double* sides = familySides[family];
      if (IsLong(p)) {
        sides[0] += p.HedgeMargin;
        sides[2] += p.Margin;
      } else if (IsShort(p)) {
        sides[1] += p.HedgeMargin;
        sides[3] += p.Margin;
      }
    }
  }
  m_bondFamilyMargin = Larger(familySides[0][0], familySides[0][1]) + Larger(familySides[0][2], familySides[0][3]);
  m_indexFamilyMargin = Larger(familySides[1][0], familySides[1][1]) + Larger(familySides[1][2], familySides[1][3]);

  // The netting needs every position's group complete.
  for (size_t at = 0; at < m_positions.size(); ++at) {
    PositionFacts& facts = m_positions[at];
    const PositionInfo& p = *facts.position;
    const ProductGroup& product = m_products[static_cast<size_t>(facts.product)];
    facts.smallerInPair = IsSmallerInPair(p);
    if (facts.link != nullptr) {
      facts.nettedOnCzce = Same(facts.link->ExchangeID, "CZCE") && facts.smallerInPair;
      facts.nettedOnIne = Same(facts.link->ExchangeID, "INE") && IsSmallerInProduct(p, product, false);
    }
    if (facts.stored != nullptr) {
      const char* exchange = facts.stored->ExchangeID;
      if (Same(exchange, "CZCE")) {
        facts.chargedByExchange = !facts.smallerInPair;
      } else if (Same(exchange, "SHFE") || Same(exchange, "INE") || Same(exchange, "CFFEX")) {
        facts.chargedByExchange = !IsSmallerInProduct(p, product, true);
      } else {
        facts.chargedByExchange = true;
      }
    }
    const bool linkedOption = facts.link != nullptr && !facts.link->IsFutures();
    if (linkedOption || (facts.stored != nullptr && !facts.stored->IsFutures())) {
      facts.underlying = FindOrAddUnderlying(m_account->GetUnderlyingKey(p));
      UnderlyingGroup& group = m_underlyings[static_cast<size_t>(facts.underlying)];
      if (linkedOption) TakeExchange(group.linkedCount++ == 0, facts.link, group.exchangeUniform, group.exchange);
      Chain(group, static_cast<int>(at), m_positions, &PositionFacts::nextInUnderlying);
    }
  }

  for (const PositionFacts& facts : m_positions) {
    const PositionInfo& p = *facts.position;
    ProductGroup& product = m_products[static_cast<size_t>(facts.product)];
    AddToSums(product.sums, facts, false);
    if (facts.underlying >= 0) AddToSums(m_underlyings[static_cast<size_t>(facts.underlying)].sums, facts, true);
    if (facts.stored != nullptr) {
      const bool futures = facts.stored->IsFutures();
      if (futures) {
        if (IsLong(p)) {
          product.storedLongValue += p.MarketValue;
          m_storedLongValue += p.MarketValue;
        } else if (IsShort(p)) {
          product.storedShortValue += p.MarketValue;
          m_storedShortValue += p.MarketValue;
        }
      }
      ClassMargins& margins = futures ? product.futures : product.options;
      if (IsLong(p)) {
        margins.longSum += facts.margin;
        if (facts.chargedByExchange) margins.chargedLong += facts.margin;
      } else if (IsShort(p)) {
        margins.shortSum += facts.margin;
        if (facts.chargedByExchange) margins.chargedShort += facts.margin;
      }
    }
    if (p.ProductID[0] != '\0' && (IsLong(p) || IsShort(p))) {
      if (facts.stored != nullptr && facts.stored->IsFutures()) {
        const double value = std::trunc(p.MarketValue);
        product.netValue.Add(IsLong(p) ? value : -value);
      }
      const double margin = std::trunc(facts.margin);
      product.netMargin.Add(IsLong(p) ? margin : -margin);
    }
  }
  SortById(m_productOrder, m_products, m_products.size());
  SortById(m_underlyingOrder, m_underlyings, m_underlyingCount);
}

const VirtualAccountRiskSummary::ProductGroup* VirtualAccountRiskSummary::FindProduct(const char* id) const {
  const uint64_t hash = HashOf(id);
  for (const ProductGroup& group : m_products) {
    if (group.hash == hash && Same(group.id, id)) return &group;
  }
  return nullptr;
}

bool VirtualAccountRiskSummary::IsSmallerInPair(const PositionInfo& position) const {
  const uint64_t hash = HashOf(position.InstrumentID);
  for (const InstrumentGroup& group : m_instruments) {
    if (group.hash != hash || !Same(group.id, position.InstrumentID)) continue;
    const char opposite = OppositeDirection(position.Direction);
    const double margin = position.Margin + position.HedgeMargin;
    for (int at = group.first; at >= 0; at = m_positions[static_cast<size_t>(at)].nextInInstrument) {
      const PositionFacts& other = m_positions[static_cast<size_t>(at)];
      if (other.position->Direction != opposite) continue;
      if (IsLong(position) ? other.margin >= margin : other.margin > margin) return true;
    }
    return false;
  }
  return false;
}

bool VirtualAccountRiskSummary::IsSmallerInProduct(const PositionInfo& position, bool longYieldsOnEqual) const {
  const ProductGroup* product = FindProduct(position.ProductID);
  return product != nullptr && IsSmallerInProduct(position, *product, longYieldsOnEqual);
}

bool VirtualAccountRiskSummary::IsSmallerInProduct(const PositionInfo& position, const ProductGroup& product,
                                                   bool longYieldsOnEqual) const {
  const double longSum = product.sideLong.sum;
  const double shortSum = product.sideShort.sum;
  if (longYieldsOnEqual) {
    // The account model's rule: a position of neither side has no other side.
    const bool otherSideHeld = (IsLong(position) && product.sideShort.held) || (IsShort(position) && product.sideLong.held);
    if (!otherSideHeld) return false;
    return IsLong(position) ? longSum <= shortSum : shortSum < longSum;
  }
  // Any position that is not long counts as short here.
  const bool otherSideHeld = IsLong(position) ? product.sideShort.held : product.sideLong.held;
  if (!otherSideHeld) return false;
  return IsLong(position) ? longSum < shortSum : shortSum < longSum;
}

bool VirtualAccountRiskSummary::IsOnExchange(const PositionFacts& facts, const char* exchange) {
  return facts.link != nullptr && Same(facts.link->ExchangeID, exchange);
}

void VirtualAccountRiskSummary::AddToSums(ScopeSums& sums, const PositionFacts& facts, bool options) const {
  const PositionInfo& p = *facts.position;
  if (!options) sums.marketValue += p.MarketValue;
  if (facts.link == nullptr || facts.link->IsFutures() == options) return;
  if (!options) {
    if (p.Direction == '0') {
      sums.futuresNet += p.MarketValue;
    } else if (p.Direction == '1') {
      sums.futuresNet -= p.MarketValue;
    }
  }
  const double margin = facts.margin;
  if (IsLong(p)) sums.longMargin.Add(margin);
  if (IsShort(p)) sums.shortMargin.Add(margin);
  if (!p.CloseTodayExchange) {
    if (!facts.nettedOnCzce && !(options && facts.nettedOnIne)) sums.unnetted.Add(margin);
  } else if (!facts.nettedOnIne && !(options && facts.nettedOnCzce)) {
    if (IsLong(p)) sums.closeLong.Add(margin);
    if (IsShort(p)) sums.closeShort.Add(margin);
  }
  if (!facts.nettedOnCzce && !facts.nettedOnIne) sums.netted += margin;
}

bool VirtualAccountRiskSummary::ProductSumsOn(const ProductGroup& group, const char* exchange, ScopeSums& sums) const {
  bool taken = false;
  for (int at = group.first; at >= 0; at = m_positions[static_cast<size_t>(at)].nextInProduct) {
    const PositionFacts& facts = m_positions[static_cast<size_t>(at)];
    if (!IsOnExchange(facts, exchange)) continue;
    AddToSums(sums, facts, false);
    taken = true;
  }
  return taken;
}

bool VirtualAccountRiskSummary::UnderlyingSumsOn(const UnderlyingGroup& group, const char* exchange,
                                                 ScopeSums& sums) const {
  bool taken = false;
  for (int at = group.first; at >= 0; at = m_positions[static_cast<size_t>(at)].nextInUnderlying) {
    const PositionFacts& facts = m_positions[static_cast<size_t>(at)];
    if (!IsOnExchange(facts, exchange)) continue;
    AddToSums(sums, facts, true);
    taken = true;
  }
  return taken;
}

double VirtualAccountRiskSummary::FuturesMargin(int side, bool includeBondFutures, const PoolInfo* pool) const {
  if (side < 1 || side > 3) return 0;
  // In a pool a CFFEX family is charged as a whole only when the pool holds all of its products.
  const bool bondFamily = pool == nullptr || pool->HasAllBondFutures();
  const bool indexFamily = pool == nullptr || pool->HasAllIndexFutures();
  bool bondFamilyCharged = false;
  bool indexFamilyCharged = false;
  double sum = 0;
  for (const PositionFacts& facts : m_positions) {
    const PositionInfo& p = *facts.position;
    if (facts.stored == nullptr || !facts.stored->IsFutures()) continue;
    const bool bond = IsBondFuturesProduct(p.ProductID);
    if (bond && !includeBondFutures) continue;
    if (pool != nullptr && !pool->ContainsFuturesItem(p.InstrumentID, p.ProductID)) continue;
    if (side != 3) {
      if (side == 1 ? IsLong(p) : IsShort(p)) sum += facts.margin;
      continue;
    }
    // The family's charge comes with its first position.
    bool& familyCharged = bond ? bondFamilyCharged : indexFamilyCharged;
    const bool inFamily = bond ? bondFamily : indexFamily && IsStockIndexFuturesProduct(p.ProductID);
    if (inFamily && Same(facts.stored->ExchangeID, "CFFEX")) {
      if (!familyCharged) sum += bond ? m_bondFamilyMargin : m_indexFamilyMargin;
      familyCharged = true;
      continue;
    }
    if (facts.chargedByExchange) sum += facts.margin;
  }
  return sum;
}

double VirtualAccountRiskSummary::OptionMargin(int side) const {
  if (side < 1 || side > 3) return 0;
  double sum = 0;
  for (const PositionFacts& facts : m_positions) {
    if (facts.stored == nullptr || facts.stored->IsFutures()) continue;
    const PositionInfo& p = *facts.position;
    if (side == 3 ? facts.chargedByExchange : (side == 1 ? IsLong(p) : IsShort(p))) sum += facts.margin;
  }
  return sum;
}

double VirtualAccountRiskSummary::PoolOptionMargin(const PoolInfo& pool, int side) const {
  if (side < 1 || side > 3) return 0;
  double sum = 0;
  m_poolSides.assign(m_underlyingCount, PoolSides());
  for (const PositionFacts& facts : m_positions) {
    const PositionInfo& p = *facts.position;
    if (facts.stored == nullptr || facts.stored->IsFutures()) continue;
    if (!pool.ContainsOptionItem(p.InstrumentID, p.ProductID)) continue;
    if (side != 3) {
      if (side == 1 ? IsLong(p) : IsShort(p)) sum += facts.margin;
      continue;
    }
    if (!facts.chargedByExchange) continue;
    PoolSides& sides = m_poolSides[static_cast<size_t>(facts.underlying)];
    if (IsLong(p)) {
      sides.longSide.Add(facts.margin);
    } else if (IsShort(p)) {
      sides.shortSide.Add(facts.margin);
    }
  }
  if (side != 3) return sum;
  for (int index : m_underlyingOrder) {
    const PoolSides& sides = m_poolSides[static_cast<size_t>(index)];
    if (sides.longSide.held && sides.shortSide.held) {
      sum += Larger(sides.longSide.sum, sides.shortSide.sum);
    } else if (sides.longSide.held) {
      sum += sides.longSide.sum;
    } else if (sides.shortSide.held) {
      sum += sides.shortSide.sum;
    }
  }
  return sum;
}
