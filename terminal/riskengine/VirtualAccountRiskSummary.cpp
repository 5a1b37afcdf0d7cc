/*
 * Condenses an account's positions into groups by instrument, product and option underlying, so
 * that risk rules can read sums without walking the account again. Build comes first and makes the
 * instrument groups; BuildMargins then links positions to products, decides which ones are netted
 * away, and sums what remains. Groups refer to positions by index and chain them through
 * PositionFacts, so the order of m_positions is fixed between builds. The groups also point at id
 * texts inside the account's positions, which must therefore stay in place while the summary is
 * read.
 */
#include "VirtualAccountRiskSummary.h"

#include <algorithm>
#include <cmath>

#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "PoolInfo.h"
#include "ProductFamilies.h"
#include "StoredInstrumentMemo.h"
#include "VirtualAccount.h"

namespace {

bool Same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
// Same, for codes that mostly differ in their first byte, as rules test every instrument.
bool SameCode(const char* a, const char* b) { return a[0] == b[0] && std::strcmp(a, b) == 0; }
bool IsLong(const PositionInfo& p) { return p.Direction == '0'; }
bool IsShort(const PositionInfo& p) { return p.Direction == '1'; }
double Larger(double x, double y) { return x >= y ? x : y; }

// One of a family's product ids; first letters are compared first, as this
// runs for every product of every evaluation.
template <size_t N>
bool IsOneOf(const char* id, const char* const (&ids)[N]) {
  for (const char* candidate : ids) {
    if (candidate[0] == id[0] && Same(candidate, id)) return true;
  }
  return false;
}

// Appends position index at to a group's list kept through next.
template <class Group>
void Chain(Group& group, int at, std::vector<VirtualAccountRiskSummary::PositionFacts>& positions,
           int VirtualAccountRiskSummary::PositionFacts::*next) {
  // The list keeps the order of appending: adding 0, 3 and 5 sets first to 0, links 0 to 3 and 3
  // to 5, and leaves last at 5. A position has one link per next member, so it can be in only one
  // list of each kind.
  if (group.last >= 0) {
    positions[static_cast<size_t>(group.last)].*next = at;
  } else {
    group.first = at;
  }
  group.last = at;
}

// The groups in ascending order of their ids, by the ids' keys, which decide
// most comparisons without the texts.
template <class Groups>
void SortByKey(std::vector<int>& order, const Groups& groups,
               const std::vector<VirtualAccountRiskSummary::IdKey>& keys) {
  // Only indices are sorted. The groups stay where they are, because the positions refer to them
  // by index.
  order.resize(groups.size());
  for (size_t i = 0; i < groups.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const VirtualAccountRiskSummary::IdKey& keyA = keys[static_cast<size_t>(a)];
    const VirtualAccountRiskSummary::IdKey& keyB = keys[static_cast<size_t>(b)];
    if (keyA.prefix != keyB.prefix) return keyA.prefix < keyB.prefix;
    // Equal prefixes mean that both ids are shorter than eight bytes, and then equal, or that both
    // have at least eight, where only the texts can decide.
    return keyA.longer && std::strcmp(groups[static_cast<size_t>(a)].id, groups[static_cast<size_t>(b)].id) < 0;
  });
}

// A group's exchange by its positions' links stays uniform while each one
// agrees with the first.
void TakeExchange(bool first, const InstrumentInfo* link, bool& uniform, const char*& exchange) {
  // A position without an instrument counts as a null exchange, so a group mixing linked and
  // unlinked positions is not uniform. The null test comes before the text comparison, which
  // cannot take a null.
  const char* own = link != nullptr ? link->ExchangeID : nullptr;
  if (first) {
    exchange = own;
  } else if (own != exchange && ((own == nullptr) != (exchange == nullptr) || !Same(own, exchange))) {
    uniform = false;
  }
}

}  // namespace

// The first letter picks the few names worth comparing. A missing instrument is Unknown, which is
// kept apart from Other because BuildMargins charges every position on an Other exchange.
VirtualAccountRiskSummary::Exchange VirtualAccountRiskSummary::ExchangeOf(const InstrumentInfo* instrument) {
  if (instrument == nullptr) return Exchange::Unknown;
  const char* id = instrument->ExchangeID;
  switch (id[0]) {
    case 'S': return Same(id, "SHFE") ? Exchange::Shfe : Exchange::Other;
    case 'C': return Same(id, "CFFEX") ? Exchange::Cffex : Same(id, "CZCE") ? Exchange::Czce : Exchange::Other;
    case 'I': return Same(id, "INE") ? Exchange::Ine : Exchange::Other;
    default: return Exchange::Other;
  }
}

// Sides 1 and 2 give the full long or short margin. Side 3 gives the whole amount of the
// difference between the charged sides: 120.7 long and 50.2 short give 70.
double VirtualAccountRiskSummary::ClassMargins::Of(int side) const {
  if (side == 1) return longSum;
  if (side == 2) return shortSum;
  if (side == 3) return std::trunc(std::fabs(chargedLong - chargedShort));
  return 0;
}

// An exchange scope passes over positions without a linked instrument. A pool scope needs a pool
// that is not null.
bool VirtualAccountRiskSummary::SingleScope::Takes(const PositionInfo& p) const {
  switch (kind) {
    case Kind::All: return true;
    case Kind::Exchange: return p.Instrument != nullptr && SameCode(p.Instrument->ExchangeID, code);
    case Kind::Instrument: return SameCode(p.InstrumentID, code);
    case Kind::Product: return SameCode(p.ProductID, code);
    case Kind::Pool: return pool->ContainsFuturesItem(p.InstrumentID, p.ProductID);
    case Kind::None: break;
  }
  return false;
}

// Only hints to the processor, with no effect on results. The second loop reads the instrument
// links, which is why it runs after the first has asked for every position.
void VirtualAccountRiskSummary::Prefetch(const VirtualAccount& account) {
  for (const auto& owned : account.positions) {
    const PositionInfo& p = *owned;
    __builtin_prefetch(p.InstrumentID);
    __builtin_prefetch(&p.Margin);
    __builtin_prefetch(&p.MarketValue);
    __builtin_prefetch(&p.CloseTodayExchange);
  }
  // And of their instruments, once the links arrive.
  for (const auto& owned : account.positions) {
    if (const InstrumentInfo* link = owned->Instrument) {
      __builtin_prefetch(link->ExchangeID);
      __builtin_prefetch(&link->InstrumentType);
    }
  }
}

VirtualAccountRiskSummary::VirtualAccountRiskSummary() = default;
VirtualAccountRiskSummary::~VirtualAccountRiskSummary() = default;

// Drops the account and marks the margins as not built. The groups themselves stay until Build and
// BuildMargins clear them, so nothing may be read from them in between.
void VirtualAccountRiskSummary::Reset() {
  m_account = nullptr;
  m_store = nullptr;
  m_storedMemo = nullptr;
  m_hasMargins = false;
}

// Packs the first eight bytes with the first one highest, so that comparing the numbers orders ids
// as strcmp does: "AB" becomes 0x4142000000000000 and sorts before "ABC". An id of exactly eight
// bytes also counts as longer, which costs a text comparison but loses nothing.
VirtualAccountRiskSummary::IdKey VirtualAccountRiskSummary::KeyOf(const char* id) {
  IdKey key;
  size_t length = 0;
  for (; length < 8 && id[length] != '\0'; ++length) {
    key.prefix |= static_cast<uint64_t>(static_cast<unsigned char>(id[length])) << (56 - 8 * length);
  }
  key.longer = length == 8;
  return key;
}

template <class Groups>
int VirtualAccountRiskSummary::FindGroup(const Groups& groups, const std::vector<IdKey>& keys, IdKey key,
                                         const char* id) {
  // keys[i] must belong to groups[i], so whoever appends a group has to append its key as well.
  for (size_t i = 0; i < keys.size(); ++i) {
    // Equal prefixes of texts shorter than eight bytes are equal texts.
    if (keys[i].prefix == key.prefix && (!key.longer || Same(groups[i].id, id))) return static_cast<int>(i);
  }
  return -1;
}

int VirtualAccountRiskSummary::FindOrAddInstrument(const PositionInfo& position) {
  const IdKey key = KeyOf(position.InstrumentID);
  const int found = FindGroup(m_instruments, m_instrumentKeys, key, position.InstrumentID);
  if (found >= 0) return found;
  // Adding a group can move the others in memory, so callers get an index and take their reference
  // afterwards.
  m_instruments.push_back(InstrumentGroup());
  m_instruments.back().id = position.InstrumentID;
  m_instrumentKeys.push_back(key);
  return static_cast<int>(m_instruments.size() - 1);
}

int VirtualAccountRiskSummary::FindOrAddProduct(const PositionInfo& position) {
  const IdKey key = KeyOf(position.ProductID);
  const int found = FindGroup(m_products, m_productKeys, key, position.ProductID);
  if (found >= 0) return found;
  static const ProductGroup kNone;  // copied: cheaper than clearing a new group in place
  m_products.push_back(kNone);
  ProductGroup& group = m_products.back();
  group.id = position.ProductID;
  group.bondFutures = IsOneOf(group.id, kBondFuturesProducts);
  group.indexFutures = IsOneOf(group.id, kStockIndexFuturesProducts);
  m_productKeys.push_back(key);
  return static_cast<int>(m_products.size() - 1);
}

const InstrumentInfo* VirtualAccountRiskSummary::FindStored(size_t place, const char* id) const {
  if (m_store == nullptr) return nullptr;
  // The memo is optional; without one the store is searched by id each time.
  return m_storedMemo != nullptr ? m_storedMemo->Find(*m_store, place, id) : m_store->FindInstrument(id);
}

const char* VirtualAccountRiskSummary::UnderlyingProductOf(const PositionFacts& facts) const {
  // The account model's key, with the option as the store knows it.
  const InstrumentInfo* option = facts.stored;
  // An option that the store does not know, or whose underlying it does not know, gets the empty
  // text, so all of these share one underlying group.
  if (option == nullptr) return "";
  // Each instrument group owns two places in the memo: the even one for the instrument itself, the
  // odd one for its underlying. Group 3 uses 6 and 7, so the two look-ups never displace each
  // other.
  const size_t place = 2 * static_cast<size_t>(facts.instrument) + 1;
  const InstrumentInfo* underlying = FindStored(place, option->UnderlyingInstrID);
  return underlying != nullptr ? underlying->ProductID : "";
}

int VirtualAccountRiskSummary::FindOrAddUnderlying(const char* id) {
  // Only the first m_underlyingCount entries belong to this evaluation. Those behind them are left
  // from earlier ones and wait to be reused, so the size of the vector must not be taken as the
  // count.
  for (size_t i = 0; i < m_underlyingCount; ++i) {
    if (m_underlyings[i].id == id) return static_cast<int>(i);
  }
  if (m_underlyingCount == m_underlyings.size()) m_underlyings.emplace_back();
  UnderlyingGroup& group = m_underlyings[m_underlyingCount];
  std::string text = std::move(group.id);  // keeps the buffer of an earlier evaluation's text
  // Wipes the sums, the position list and the exchange marks that an earlier evaluation left in
  // the entry.
  group = UnderlyingGroup();
  text.assign(id);
  group.id = std::move(text);
  return static_cast<int>(m_underlyingCount++);
}

// Makes the facts of each position and the instrument groups only. Products, underlyings and
// netting wait for BuildMargins, so rules on single instruments do not pay for them.
void VirtualAccountRiskSummary::Build(const VirtualAccount& account, StoredInstrumentMemo* memo) {
  Reset();
  m_account = &account;
  m_store = account.instruments;
  m_storedMemo = memo;
  // Kept figures go by rule address and hold for one set of positions, so they must go with the
  // old positions.
  m_positionValues.clear();
  m_positions.clear();
  m_instruments.clear();
  m_instrumentKeys.clear();
  // Stays true for an account without positions, and positions without a linked instrument do not
  // change it.
  m_allCffex = true;
  for (const auto& owned : account.positions) {
    const PositionInfo& p = *owned;
    const int at = static_cast<int>(m_positions.size());
    PositionFacts& facts = m_positions.emplace_back();
    facts.position = &p;
    facts.link = p.Instrument;
    facts.linkExchange = ExchangeOf(facts.link);
    facts.margin = p.Margin + p.HedgeMargin;
    if (facts.link != nullptr && facts.linkExchange != Exchange::Cffex) m_allCffex = false;
    facts.instrument = FindOrAddInstrument(p);
    InstrumentGroup& group = m_instruments[static_cast<size_t>(facts.instrument)];
    // Must come before Chain, because a negative first is what marks the group's first position.
    // Every later one is compared with that first one by linked instrument and product.
    if (group.first >= 0) {
      const PositionInfo& first = *m_positions[static_cast<size_t>(group.first)].position;
      if (first.Instrument != p.Instrument || !Same(first.ProductID, p.ProductID)) group.uniform = false;
    }
    Chain(group, at, m_positions, &PositionFacts::nextInInstrument);
    // Volume, value and margin add up over both directions: 3 long and 2 short make a volume of 5,
    // not 1. Only longValue and shortValue keep the sides apart.
    group.volume += p.Volume;
    group.marketValue += p.MarketValue;
    group.margin += facts.margin;
    if (IsLong(p)) group.longValue += p.MarketValue;
    if (IsShort(p)) group.shortValue += p.MarketValue;
  }
  SortByKey(m_instrumentOrder, m_instruments, m_instrumentKeys);
}

// Runs at most once per Build, and does nothing without an account. The passes cannot be merged:
// netting needs complete product sums, and the final sums need the netting marks.
void VirtualAccountRiskSummary::BuildMargins() {
  if (m_account == nullptr || m_hasMargins) return;
  m_hasMargins = true;
  m_products.clear();
  m_productKeys.clear();
  m_underlyingCount = 0;
  m_totalMarketValue = 0;
  m_storedLongValue = 0;
  m_storedShortValue = 0;
  m_unknownToStore = 0;
  double familySides[2][4] = {};  // bond, index: hedge long, hedge short, speculation long, speculation short
  for (size_t at = 0; at < m_positions.size(); ++at) {
    PositionFacts& facts = m_positions[at];
    const PositionInfo& p = *facts.position;
    // The store is asked once per instrument id.
    const InstrumentGroup& instrument = m_instruments[static_cast<size_t>(facts.instrument)];
    const PositionFacts& first = m_positions[static_cast<size_t>(instrument.first)];
    // Positions are visited in the order in which the groups were chained, so the group's first
    // position has its stored instrument before any later one copies it.
    if (&first == &facts) {
      facts.stored = FindStored(2 * static_cast<size_t>(facts.instrument), p.InstrumentID);
      facts.storedExchange = facts.stored == facts.link ? facts.linkExchange : ExchangeOf(facts.stored);
    } else {
      facts.stored = first.stored;
      facts.storedExchange = first.storedExchange;
    }
    facts.product = FindOrAddProduct(p);
    ProductGroup& product = m_products[static_cast<size_t>(facts.product)];
    // Called before Chain, since an empty product list is what tells it that this is the first
    // position.
    TakeExchange(product.first < 0, facts.link, product.exchangeUniform, product.exchange);
    Chain(product, static_cast<int>(at), m_positions, &PositionFacts::nextInProduct);
    if (IsLong(p)) {
      product.sideLong.Add(facts.margin);
    } else if (IsShort(p)) {
      product.sideShort.Add(facts.margin);
    }
    m_totalMarketValue += p.MarketValue;
    if (facts.stored == nullptr) ++m_unknownToStore;
    if (product.bondFutures || product.indexFutures) {
      double* sides = familySides[product.bondFutures ? 0 : 1];
      if (IsLong(p)) {
        sides[0] += p.HedgeMargin;
        sides[2] += p.Margin;
      } else if (IsShort(p)) {
        sides[1] += p.HedgeMargin;
        sides[3] += p.Margin;
      }
    }
  }
  // Hedge and speculation margins are netted apart, each charging its larger side. Hedge sides of
  // 10 and 30 with speculation sides of 50 and 20 give 30 + 50 = 80.
  m_bondFamilyMargin = Larger(familySides[0][0], familySides[0][1]) + Larger(familySides[0][2], familySides[0][3]);
  m_indexFamilyMargin = Larger(familySides[1][0], familySides[1][1]) + Larger(familySides[1][2], familySides[1][3]);

  // The netting needs every position's group complete.
  for (size_t at = 0; at < m_positions.size(); ++at) {
    PositionFacts& facts = m_positions[at];
    const PositionInfo& p = *facts.position;
    const ProductGroup& product = m_products[static_cast<size_t>(facts.product)];
    // Two kinds of mark are set here: the nettedOn marks go by the exchange of the linked
    // instrument, chargedByExchange by that of the stored one.
    facts.smallerInPair = IsSmallerInPair(p, m_instruments[static_cast<size_t>(facts.instrument)]);
    facts.nettedOnCzce = facts.linkExchange == Exchange::Czce && facts.smallerInPair;
    facts.nettedOnIne = facts.linkExchange == Exchange::Ine && IsSmallerInProduct(p, product, false);
    // CZCE nets within one instrument, while SHFE, INE and CFFEX net the whole product. With 80
    // long and 100 short in an SHFE product, only the short positions are charged. Other exchanges
    // charge both sides, and an instrument unknown to the store is left at the mark's default.
    switch (facts.storedExchange) {
      case Exchange::Unknown: break;
      case Exchange::Czce: facts.chargedByExchange = !facts.smallerInPair; break;
      case Exchange::Shfe:
      case Exchange::Ine:
      case Exchange::Cffex: facts.chargedByExchange = !IsSmallerInProduct(p, product, true); break;
      case Exchange::Other: facts.chargedByExchange = true; break;
    }
    // Being an option by either the link or the store is enough. PoolOptionMargin relies on this,
    // as it uses the underlying index of every stored option without testing it.
    const bool linkedOption = facts.link != nullptr && !facts.link->IsFutures();
    if (linkedOption || (facts.stored != nullptr && !facts.stored->IsFutures())) {
      facts.underlying = FindOrAddUnderlying(UnderlyingProductOf(facts));
      UnderlyingGroup& group = m_underlyings[static_cast<size_t>(facts.underlying)];
      // Only linked options take part in the exchange test, so they are counted apart from the
      // list's own length.
      if (linkedOption) TakeExchange(group.linkedCount++ == 0, facts.link, group.exchangeUniform, group.exchange);
      Chain(group, static_cast<int>(at), m_positions, &PositionFacts::nextInUnderlying);
    }
  }

  for (const PositionFacts& facts : m_positions) {
    const PositionInfo& p = *facts.position;
    ProductGroup& product = m_products[static_cast<size_t>(facts.product)];
    // The product sums take the futures margins and the underlying sums the option margins; an
    // option adds only its market value to its product.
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
      // These class margins go by the stored instrument, so a position unknown to the store enters
      // none of them.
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
        // Each position is cut to a whole amount before it is added, so two values of 10.6 make
        // 20, not 21. Cutting the total instead would change the figures.
        const double value = std::trunc(p.MarketValue);
        product.netValue.Add(IsLong(p) ? value : -value);
      }
      const double margin = std::trunc(facts.margin);
      product.netMargin.Add(IsLong(p) ? margin : -margin);
    }
  }
  SortByKey(m_productOrder, m_products, m_productKeys);
  // The order covers only the entries in use, not those left from earlier evaluations.
  m_underlyingOrder.resize(m_underlyingCount);
  for (size_t i = 0; i < m_underlyingCount; ++i) m_underlyingOrder[i] = static_cast<int>(i);
  std::sort(m_underlyingOrder.begin(), m_underlyingOrder.end(), [&](int a, int b) {
    return m_underlyings[static_cast<size_t>(a)].id < m_underlyings[static_cast<size_t>(b)].id;
  });
}

bool VirtualAccountRiskSummary::FindPositionValue(const RiskRule& rule, double& value) const {
  for (const RuleFigure& figure : m_positionValues) {
    // The address alone identifies the rule, so a change to its scope is not noticed until the
    // next Build clears the figures.
    if (figure.rule != &rule) continue;
    value = figure.value;
    return true;
  }
  return false;
}

void VirtualAccountRiskSummary::KeepPositionValue(const RiskRule& rule, double value) const {
  // No test for a figure already kept: the caller looks first, and on a duplicate the earlier
  // entry would win.
  m_positionValues.push_back({&rule, value});
}

// Needs BuildMargins to have run, since Build does not fill the products. The pointer holds until
// the products are built again.
const VirtualAccountRiskSummary::ProductGroup* VirtualAccountRiskSummary::FindProduct(const char* id) const {
  const int found = FindGroup(m_products, m_productKeys, KeyOf(id), id);
  return found >= 0 ? &m_products[static_cast<size_t>(found)] : nullptr;
}

bool VirtualAccountRiskSummary::IsSmallerInPair(const PositionInfo& position) const {
  const int found = FindGroup(m_instruments, m_instrumentKeys, KeyOf(position.InstrumentID), position.InstrumentID);
  return found >= 0 && IsSmallerInPair(position, m_instruments[static_cast<size_t>(found)]);
}

// Compares the position with each single opposite position of its instrument, not with their sum.
// On equal margins the long one yields: with 100 on both sides the long is the smaller and the
// short is not, so a pair never drops out altogether.
bool VirtualAccountRiskSummary::IsSmallerInPair(const PositionInfo& position, const InstrumentGroup& group) const {
  const char opposite = OppositeDirection(position.Direction);
  const double margin = position.Margin + position.HedgeMargin;
  for (int at = group.first; at >= 0; at = m_positions[static_cast<size_t>(at)].nextInInstrument) {
    const PositionFacts& other = m_positions[static_cast<size_t>(at)];
    if (other.position->Direction != opposite) continue;
    if (IsLong(position) ? other.margin >= margin : other.margin > margin) return true;
  }
  return false;
}

bool VirtualAccountRiskSummary::IsSmallerInProduct(const PositionInfo& position, bool longYieldsOnEqual) const {
  const ProductGroup* product = FindProduct(position.ProductID);
  return product != nullptr && IsSmallerInProduct(position, *product, longYieldsOnEqual);
}

// Compares the full long and short margins of the product and tells whether the position's side is
// the smaller. With 100 on each side, longYieldsOnEqual makes the long side yield; without it
// neither side yields and both stay.
bool VirtualAccountRiskSummary::IsSmallerInProduct(const PositionInfo& position, const ProductGroup& product,
                                                   bool longYieldsOnEqual) const {
  const double longSum = product.sideLong.sum;
  const double shortSum = product.sideShort.sum;
  if (longYieldsOnEqual) {
    // The account model's rule: a position of neither side has no other side.
    const bool otherSideHeld =
        (IsLong(position) && product.sideShort.held) || (IsShort(position) && product.sideLong.held);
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

// One routine serves products and underlyings: options picks the class whose margins are added.
// Market value is taken before the class test, so a product's value covers its options and its
// unlinked positions too.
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
  // Positions split by CloseTodayExchange into one unnetted sum or separate long and short sums.
  // For futures, the first leaves out only what CZCE netting removed and the second only what INE
  // netting removed; for options, either removal keeps the position out of both.
  if (!p.CloseTodayExchange) {
    if (!facts.nettedOnCzce && !(options && facts.nettedOnIne)) sums.unnetted.Add(margin);
  } else if (!facts.nettedOnIne && !(options && facts.nettedOnCzce)) {
    if (IsLong(p)) sums.closeLong.Add(margin);
    if (IsShort(p)) sums.closeShort.Add(margin);
  }
  if (!facts.nettedOnCzce && !facts.nettedOnIne) sums.netted += margin;
}

// Adds to the given sums without clearing them and walks one group's list for a single exchange.
// The result tells a group with no linked position there from one whose margins add up to 0.
bool VirtualAccountRiskSummary::SumsOn(int first, int PositionFacts::*next, bool options, const char* exchange,
                                       ScopeSums& sums) const {
  bool taken = false;
  for (int at = first; at >= 0; at = m_positions[static_cast<size_t>(at)].*next) {
    const PositionFacts& facts = m_positions[static_cast<size_t>(at)];
    if (!IsOnExchange(facts, exchange)) continue;
    AddToSums(sums, facts, options);
    taken = true;
  }
  return taken;
}

// Sides 1 and 2 add the full margin of that direction; side 3 adds what is charged after netting.
// Any other side gives 0.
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
    const ProductGroup& product = m_products[static_cast<size_t>(facts.product)];
    const bool bond = product.bondFutures;
    if (bond && !includeBondFutures) continue;
    if (pool != nullptr && !pool->ContainsFuturesItem(p.InstrumentID, p.ProductID)) continue;
    if (side != 3) {
      if (side == 1 ? IsLong(p) : IsShort(p)) sum += facts.margin;
      continue;
    }
    // The family's charge comes with its first position.
    bool& familyCharged = bond ? bondFamilyCharged : indexFamilyCharged;
    const bool inFamily = bond ? bondFamily : indexFamily && product.indexFutures;
    if (inFamily && facts.storedExchange == Exchange::Cffex) {
      // The family margin already covers all its positions, so it is added once and the later ones
      // are skipped: a bond family of 80 spread over three positions adds 80, not 240. The amount
      // is that of the whole account, which is why a pool must hold the complete family.
      if (!familyCharged) sum += bond ? m_bondFamilyMargin : m_indexFamilyMargin;
      familyCharged = true;
      continue;
    }
    // Reached by positions outside a family charged as a whole, which count one by one according
    // to the exchange's netting.
    if (facts.chargedByExchange) sum += facts.margin;
  }
  return sum;
}

// Side 3 adds the charged positions of both directions, whereas ClassMargins::Of takes their
// difference.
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
  // The working sums are a member reused by each call, so a second call overwrites those of the
  // first.
  m_poolSides.assign(m_underlyingCount, PoolSides());
  for (const PositionFacts& facts : m_positions) {
    const PositionInfo& p = *facts.position;
    if (facts.stored == nullptr || facts.stored->IsFutures()) continue;
    if (!pool.ContainsOptionItem(p.InstrumentID, p.ProductID)) continue;
    if (side != 3) {
      if (side == 1 ? IsLong(p) : IsShort(p)) sum += facts.margin;
      continue;
    }
    // Exchange netting comes first; the comparison of sides per underlying then works only on what
    // is still charged.
    if (!facts.chargedByExchange) continue;
    PoolSides& sides = m_poolSides[static_cast<size_t>(facts.underlying)];
    if (IsLong(p)) {
      sides.longSide.Add(facts.margin);
    } else if (IsShort(p)) {
      sides.shortSide.Add(facts.margin);
    }
  }
  if (side != 3) return sum;
  // Going through the underlyings by id adds the amounts in the same order whatever the order of
  // the positions, which keeps the rounding of the sum stable.
  for (int index : m_underlyingOrder) {
    const PoolSides& sides = m_poolSides[static_cast<size_t>(index)];
    // Each underlying charges its larger side: 40 long and 70 short on one, with 20 long alone on
    // another, give 70 + 20 = 90. The held marks keep an absent side from being compared as a 0.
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
