#pragma once
// Total positions over many accounts, kept in two trees: by instrument
// (instrument -> side -> account) and by product (product -> side ->
// instrument -> account). The data manager fills the instrument tree with the
// operation accounts' positions; the account stores build product trees on
// request and keep one as their cached summary. Positions are added one
// account at a time, a pushed position removes or replaces its account's
// entry, and quotes re-value the instruments.
//
// Prices: lastPrice is the last price of the caller's latest quote of the
// instrument, 0 when it has none. Margins passed in are Margin + HedgeMargin,
// volumes the position's total Volume.
//
// Threads: a summary is used by the one thread of its owner.
#include <map>
#include <memory>
#include <string>

#include "InstrumentPositionSummary.h"
#include "Kelvo_String.h"
#include "ProductPositionSummary.h"

class InstrumentInfo;
class PositionInfo;
class VirtualAccount;

class PositionSummary {
 public:
  using InstrumentMap = std::map<std::string, std::unique_ptr<InstrumentPositionSummary>, std::less<>>;
  using ProductMap = std::map<std::string, std::unique_ptr<ProductPositionSummary>, std::less<>>;

  PositionSummary();
  ~PositionSummary();
  PositionSummary(const PositionSummary&) = delete;
  PositionSummary& operator=(const PositionSummary&) = delete;

  // Account id -> a snapshot account (the id and copies of its positions),
  // when the summary is an account snapshot. Owned by the summary alone; held
  // through shared_ptr only so that this library needs no complete account
  // type to free them.
  using AccountMap = std::map<std::string, std::shared_ptr<VirtualAccount>, std::less<>>;

  Kelvo_String Name;
  AccountMap Accounts;

  // Instrument tree. The summary made for a new id takes name and expiry from
  // instrument (empty and 0 without one); multiple 1 without an instrument.
  void AddInstrumentPosition(const char* accountId, const char* accountName, const char* instrumentId,
                             const InstrumentInfo* instrument, char side, int volume, double lastPrice,
                             double margin);
  // The account's entry of the position's instrument and side leaves the
  // totals; nothing when it has none.
  void RemoveInstrumentPosition(const PositionInfo& position, double lastPrice);
  // The account's entry takes the position's volume and margin; an update
  // never makes an entry.
  void ChangeInstrumentPosition(const PositionInfo& position, double lastPrice);

  // Product tree, under the instrument's ProductID; a new product summary takes
  // productName. Null, and nothing added, when instrument is null.
  ProductPositionSummary* AddProductPosition(const char* accountId, const InstrumentInfo* instrument,
                                             const char* productName, char side, int volume, double margin,
                                             double lastPrice);
  // As for the instrument tree; the product is that of the position's
  // instrument, so nothing happens for a position without one.
  void RemoveProductPosition(const PositionInfo& position, double lastPrice);
  void ChangeProductPosition(const PositionInfo& position, double lastPrice);

  // The side's totals; 0 when the instrument or product is not in the tree.
  int GetInstrumentVolume(const char* instrumentId, char side) const;
  double GetInstrumentMargin(const char* instrumentId, char side) const;
  double GetInstrumentMarketValue(const char* instrumentId, char side) const;
  int GetProductVolume(const char* productId, char side) const;
  double GetProductMargin(const char* productId, char side) const;
  double GetProductMarketValue(const char* productId, char side) const;
  int GetProductInstrumentVolume(const char* productId, const char* instrumentId, char side) const;
  double GetProductInstrumentMargin(const char* productId, const char* instrumentId, char side) const;
  double GetProductInstrumentMarketValue(const char* productId, const char* instrumentId, char side) const;

  // Re-valuation of the instrument tree on a quote: false when the instrument
  // is unknown or the price equals the last one within 0.00001; otherwise the
  // row is marked changed and every entry of a side with lots re-valued.
  bool OnInstrumentMarketPrice(const char* instrumentId, double price, double multiple);
  // Re-valuation of one instrument inside a product: each side whose price
  // moved takes it; a side that holds lots is re-valued and marked changed,
  // with its product. True when some side was re-valued.
  bool OnProductMarketPrice(const char* productId, const char* instrumentId, double price, double multiple);

  // Frees every summary of both trees.
  void Clear();
  // The name and deep copies of both trees, without change marks and last prices.
  void CopyFrom(const PositionSummary& other);

  InstrumentMap& GetInstrumentMap() { return m_instruments; }
  const InstrumentMap& GetInstrumentMap() const { return m_instruments; }
  ProductMap& GetProductMap() { return m_products; }
  const ProductMap& GetProductMap() const { return m_products; }
  // Null when absent.
  InstrumentPositionSummary* FindInstrument(const char* instrumentId) const;
  ProductPositionSummary* FindProduct(const char* productId) const;

 private:
  InstrumentPositionSummary* FindProductInstrument(const char* productId, const char* instrumentId,
                                                   char side) const;

  InstrumentMap m_instruments;
  ProductMap m_products;
};
