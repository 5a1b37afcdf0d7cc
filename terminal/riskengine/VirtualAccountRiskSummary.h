#pragma once
// One operation account's positions summed once for one evaluation of its
// plan: per instrument, per product and per underlying product of its
// options, by side, futures and options, with each position's netting by the
// exchanges' larger-side rules decided once. The rule families read their
// figures here instead of walking the positions and building maps per rule.
//
// Every sum adds the same positions in the same order as a walk over the
// account's positions (their arrival order) would, so each figure is the same
// double. Two views of a position's instrument are kept apart, as the
// families keep them: its own link (exchange and class in the scopes "all"
// and exchange, and in the single rules) and the account's instrument store
// (class in the product, pool and whole-account figures). A group whose
// positions disagree on what a scope tests (an instrument's positions on
// product or link, a product's on exchange) is walked again under the
// scope's test.
//
// Built in two stages: the instruments (the single rules), then on demand
// the products, the options' underlying products, the store's classes and
// the netting (the summed rules and margins). Borrows the account and the
// store: valid while neither changes, which holds within one evaluation.
// Data manager thread only.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "PositionInfo.h"

class InstrumentInfo;
class InstrumentManager;
class PoolInfo;
class RiskRule;
class StoredInstrumentMemo;
class VirtualAccount;

class VirtualAccountRiskSummary {
 public:
  // A sum, and whether any position was added to it: some figures take a
  // group only when it holds a position of the kind.
  struct HeldSum {
    double sum = 0;
    bool held = false;
    void Add(double x) {
      sum += x;
      held = true;
    }
  };

  // The exchanges whose rules the families apply, by an instrument's exchange id.
  enum class Exchange : uint8_t { Unknown, Shfe, Cffex, Ine, Czce, Other };  // Unknown: no instrument
  static Exchange ExchangeOf(const InstrumentInfo* instrument);

  // One position and what the families test of it.
  struct PositionFacts {
    const PositionInfo* position = nullptr;
    const InstrumentInfo* link = nullptr;  // the position's own
    Exchange linkExchange = Exchange::Unknown;
    double margin = 0;          // Margin + HedgeMargin
    int instrument = -1;        // its group in Instruments()
    int nextInInstrument = -1;  // the group's next position, in arrival order; -1 last
    // The second stage.
    const InstrumentInfo* stored = nullptr;  // the account's store's instrument of the id
    Exchange storedExchange = Exchange::Unknown;
    int product = -1;
    int nextInProduct = -1;
    int underlying = -1;  // an option (by link or store): its underlying product's group
    int nextInUnderlying = -1;
    bool smallerInPair = false;      // the other side of its instrument charges at least its margin
    bool nettedOnCzce = false;       // linked to CZCE and the smaller side of its instrument
    bool nettedOnIne = false;        // linked to INE and the strictly smaller side of its product
    bool chargedByExchange = false;  // charged by its stored instrument's exchange rules
  };

  // The positions of one instrument id.
  struct InstrumentGroup {
    const char* id = "";
    int first = -1;
    int last = -1;
    double volume = 0;       // total volumes
    double marketValue = 0;  // long and short
    double margin = 0;
    double longValue = 0;  // market values by side
    double shortValue = 0;
    bool uniform = true;  // every position has the first one's product id and link
  };

  // What the scopes "all" and exchange take of one product's positions (or
  // of one underlying product's options), by their links.
  struct ScopeSums {
    double marketValue = 0;  // every position of the product, whatever its class
    double futuresNet = 0;   // futures: long market values added, short ones subtracted, as they come
    HeldSum longMargin;      // the group's class (futures, or options) by side
    HeldSum shortMargin;
    // Not on SHFE, CFFEX or INE (the close-today flag), both sides, the
    // smaller side of a CZCE pair left out (options: of an INE product too).
    HeldSum unnetted;
    // On SHFE, CFFEX or INE, by side, the smaller side of an INE product left
    // out (options: of a CZCE pair too).
    HeldSum closeLong;
    HeldSum closeShort;
    // Both sides, the smaller sides of CZCE pairs and of INE products left out.
    double netted = 0;
  };

  // Margins of a product's positions of one class by the store, as the
  // account model sums them: by side, and by side of the charged ones.
  struct ClassMargins {
    double longSum = 0;
    double shortSum = 0;
    double chargedLong = 0;
    double chargedShort = 0;
    // Side 1 long, 2 short, 3 |long - short| of the charged ones as a whole
    // amount; 0 for any other side.
    double Of(int side) const;
  };

  // The positions of one product id ("" for instruments the position's link
  // did not know).
  struct ProductGroup {
    const char* id = "";
    int first = -1;
    int last = -1;
    bool bondFutures = false;  // the CFFEX families by their product ids
    bool indexFutures = false;
    ScopeSums sums;
    // Every position on one exchange by its link, or every one unlinked
    // (exchange null); else the exchange scopes walk the product.
    bool exchangeUniform = true;
    const char* exchange = nullptr;
    HeldSum sideLong;  // margins of every class, by side
    HeldSum sideShort;
    double storedLongValue = 0;  // the store's futures' market values by side
    double storedShortValue = 0;
    ClassMargins futures;  // by the store's class
    ClassMargins options;
    // By side, + long and - short, of products with an id: the store's
    // futures' whole-number market values and every position's whole-number
    // margins.
    HeldSum netValue;
    HeldSum netMargin;
  };

  // The options of one underlying product ("" when the store knows the
  // option or its underlying not).
  struct UnderlyingGroup {
    std::string id;
    int first = -1;
    int last = -1;
    ScopeSums sums;  // options by their links
    // Over the options with a link.
    int linkedCount = 0;
    bool exchangeUniform = true;
    const char* exchange = nullptr;
  };

  // The positions a single-instrument rule takes (codes compare with case).
  struct SingleScope {
    enum class Kind { None, All, Exchange, Instrument, Product, Pool };
    Kind kind = Kind::None;
    const char* code = "";
    const PoolInfo* pool = nullptr;  // Kind::Pool: its futures items
    bool Takes(const PositionInfo& position) const;
  };

  // An id's first eight bytes as one big-endian number, zero after the id's
  // end: numbers compare as the texts' first eight bytes do.
  struct IdKey {
    uint64_t prefix = 0;
    bool longer = false;  // eight bytes or more: equal prefixes need the texts compared
  };
  static IdKey KeyOf(const char* id);

  VirtualAccountRiskSummary();
  ~VirtualAccountRiskSummary();
  VirtualAccountRiskSummary(const VirtualAccountRiskSummary&) = delete;
  VirtualAccountRiskSummary& operator=(const VirtualAccountRiskSummary&) = delete;

  // Asks the processor to fetch what the stages read of the account's
  // positions and their instruments, ahead of the evaluation: the positions
  // of one account of many are rarely in cache.
  static void Prefetch(const VirtualAccount& account);
  // The first stage for the account, the second asking the store through
  // the memo when there is one (borrowed until Reset); Reset forgets both
  // stages (the buffers stay).
  void Build(const VirtualAccount& account, StoredInstrumentMemo* memo = nullptr);
  void BuildMargins();
  void Reset();
  bool IsBuilt() const { return m_account != nullptr; }
  bool HasMargins() const { return m_hasMargins; }

  const std::vector<PositionFacts>& Positions() const { return m_positions; }
  const std::vector<InstrumentGroup>& Instruments() const { return m_instruments; }
  // Every position's instrument is CFFEX by its link (positions without a link aside).
  bool AllCffex() const { return m_allCffex; }

  // visit(group, volume, marketValue) for every instrument with a position
  // in the scope, in ascending order of ids; the sums are over its positions
  // in the scope.
  template <class Visit>
  void ForEachInstrumentIn(const SingleScope& scope, Visit visit) const;

  // The position value (type 2) a rule measured in this evaluation, which
  // checks of several instruments ask of the same rule; false before it is
  // kept.
  bool FindPositionValue(const RiskRule& rule, double& value) const;
  void KeepPositionValue(const RiskRule& rule, double value) const;

  // The second stage.
  // visit(group, sums) for every product (exchange null) or every product
  // with a position linked to the exchange (ids compared exactly), in
  // ascending order of ids, with the sums over those positions.
  template <class Visit>
  void ForEachProductOn(const char* exchange, Visit visit) const;
  // The same for the options' underlying products.
  template <class Visit>
  void ForEachUnderlyingOn(const char* exchange, Visit visit) const;
  // Exact id; null when the account holds none of it.
  const ProductGroup* FindProduct(const char* id) const;
  double TotalMarketValue() const { return m_totalMarketValue; }
  // The store's futures, by side; UnknownToStore positions are left out.
  double StoredFuturesLongValue() const { return m_storedLongValue; }
  double StoredFuturesShortValue() const { return m_storedShortValue; }
  int UnknownToStore() const { return m_unknownToStore; }
  // What the account model charges for the store's futures (of the pool's
  // futures items when pool is set) and options: side 1 long, 2 short, 3 by
  // the exchanges' rules with the CFFEX bond and stock-index families charged
  // as a whole; 0 for any other side.
  double FuturesMargin(int side, bool includeBondFutures, const PoolInfo* pool) const;
  double OptionMargin(int side) const;
  // The pool's option items; side 3 charges per underlying product the larger side.
  double PoolOptionMargin(const PoolInfo& pool, int side) const;
  // The other side of the position's instrument charges at least its margin
  // (the long side yields on equal margins).
  bool IsSmallerInPair(const PositionInfo& position) const;
  // The position's side of its product sums less margin than the other side,
  // which the account holds; equal sums make the long side the smaller one
  // only when longYieldsOnEqual.
  bool IsSmallerInProduct(const PositionInfo& position, bool longYieldsOnEqual) const;

 private:
  int FindOrAddInstrument(const PositionInfo& position);
  int FindOrAddProduct(const PositionInfo& position);
  int FindOrAddUnderlying(const char* id);
  // The store's instrument of the id, through the memo at place when there
  // is one: twice an instrument group's index for its id, one more for the
  // underlying of its option.
  const InstrumentInfo* FindStored(size_t place, const char* id) const;
  // The product of the underlying of the position's option by the store; "" when it knows either not.
  const char* UnderlyingProductOf(const PositionFacts& facts) const;
  // Index into groups by the id's key; -1 when absent.
  template <class Groups>
  static int FindGroup(const Groups& groups, const std::vector<IdKey>& keys, IdKey key, const char* id);
  bool IsSmallerInPair(const PositionInfo& position, const InstrumentGroup& group) const;
  bool IsSmallerInProduct(const PositionInfo& position, const ProductGroup& product, bool longYieldsOnEqual) const;
  // The groups in order, each with its sums over its positions linked to the
  // exchange (every position when exchange is null); groups are chained
  // through next.
  template <class Groups, class Visit>
  void ForEachGroupOn(const std::vector<int>& order, const Groups& groups, int PositionFacts::*next, bool options,
                      const char* exchange, Visit visit) const;
  // The sums of a scope over a group's positions linked to the exchange,
  // from first on through next; false when it has none.
  bool SumsOn(int first, int PositionFacts::*next, bool options, const char* exchange, ScopeSums& sums) const;
  void AddToSums(ScopeSums& sums, const PositionFacts& facts, bool options) const;
  static bool IsOnExchange(const PositionFacts& facts, const char* exchange);

  const VirtualAccount* m_account = nullptr;
  const InstrumentManager* m_store = nullptr;
  StoredInstrumentMemo* m_storedMemo = nullptr;
  bool m_hasMargins = false;
  bool m_allCffex = true;
  std::vector<PositionFacts> m_positions;
  std::vector<InstrumentGroup> m_instruments;
  std::vector<IdKey> m_instrumentKeys;  // of the groups' ids
  std::vector<int> m_instrumentOrder;   // ascending ids
  std::vector<ProductGroup> m_products;
  std::vector<IdKey> m_productKeys;
  std::vector<int> m_productOrder;
  std::vector<UnderlyingGroup> m_underlyings;
  size_t m_underlyingCount = 0;  // m_underlyings keeps spare entries for their texts' buffers
  std::vector<int> m_underlyingOrder;
  double m_totalMarketValue = 0;
  double m_storedLongValue = 0;
  double m_storedShortValue = 0;
  int m_unknownToStore = 0;
  double m_bondFamilyMargin = 0;  // the CFFEX families charged as a whole over every position
  double m_indexFamilyMargin = 0;
  struct PoolSides {
    HeldSum longSide;
    HeldSum shortSide;
  };
  mutable std::vector<PoolSides> m_poolSides;  // per underlying product, for PoolOptionMargin
  struct RuleFigure {
    const RiskRule* rule;
    double value;
  };
  mutable std::vector<RuleFigure> m_positionValues;
};

template <class Visit>
void VirtualAccountRiskSummary::ForEachInstrumentIn(const SingleScope& scope, Visit visit) const {
  if (scope.kind == SingleScope::Kind::None) return;
  for (int index : m_instrumentOrder) {
    const InstrumentGroup& group = m_instruments[static_cast<size_t>(index)];
    if (group.uniform) {
      if (scope.Takes(*m_positions[static_cast<size_t>(group.first)].position)) {
        visit(group, group.volume, group.marketValue);
      }
      continue;
    }
    double volume = 0;
    double marketValue = 0;
    bool taken = false;
    for (int at = group.first; at >= 0; at = m_positions[static_cast<size_t>(at)].nextInInstrument) {
      const PositionInfo& p = *m_positions[static_cast<size_t>(at)].position;
      if (!scope.Takes(p)) continue;
      taken = true;
      volume += p.Volume;
      marketValue += p.MarketValue;
    }
    if (taken) visit(group, volume, marketValue);
  }
}

template <class Visit>
void VirtualAccountRiskSummary::ForEachProductOn(const char* exchange, Visit visit) const {
  ForEachGroupOn(m_productOrder, m_products, &PositionFacts::nextInProduct, false, exchange, visit);
}

template <class Visit>
void VirtualAccountRiskSummary::ForEachUnderlyingOn(const char* exchange, Visit visit) const {
  ForEachGroupOn(m_underlyingOrder, m_underlyings, &PositionFacts::nextInUnderlying, true, exchange, visit);
}

template <class Groups, class Visit>
void VirtualAccountRiskSummary::ForEachGroupOn(const std::vector<int>& order, const Groups& groups,
                                               int PositionFacts::*next, bool options, const char* exchange,
                                               Visit visit) const {
  for (int index : order) {
    const auto& group = groups[static_cast<size_t>(index)];
    if (exchange == nullptr) {
      visit(group, group.sums);
    } else if (group.exchangeUniform) {
      if (group.exchange != nullptr && std::strcmp(group.exchange, exchange) == 0) visit(group, group.sums);
    } else {
      ScopeSums sums;
      if (SumsOn(group.first, next, options, exchange, sums)) visit(group, sums);
    }
  }
}
