#pragma once
// The price-limit risk of operation-account positions: the data manager's
// copy of the server's product limit/forbid records (product -> account ->
// record) and, on every quote, the check of the quoted instrument's
// positions against the limit price on their side. Each check posts the
// position's current level to the price-limit view: 1210 with lParam 0 at
// force-close level (with a position copy), lParam 1 at warning level, or
// 1211 when there is none. Data manager thread.
#include <map>
#include <memory>
#include <string>

#include "KVMonitorRiskRecords.h"

class InstrumentInfo;
class Kelvo_Log;
class MarketInfo;
class PositionInfo;
class RiskCheckServices;
class VirtualAccountManager;
struct DepthMarketData;

class ProductLimitRiskCheck {
 public:
  // Account id -> the stored record, and product id -> its accounts.
  using ProductNode = std::map<std::string, std::unique_ptr<ProductLimitForbidField>, std::less<>>;
  using Store = std::map<std::string, ProductNode, std::less<>>;

  // All borrowed; log may be null.
  ProductLimitRiskCheck(VirtualAccountManager& accounts, RiskCheckServices& services, Kelvo_Log* log);
  ~ProductLimitRiskCheck();
  ProductLimitRiskCheck(const ProductLimitRiskCheck&) = delete;
  ProductLimitRiskCheck& operator=(const ProductLimitRiskCheck&) = delete;

  // Type 46: a pushed change or a query row, by its UpdateType.
  void OnProductLimit(std::unique_ptr<ProductLimitForbidField> record);
  // Type 48: every stored record's positions against their latest quotes.
  void OnReCheckProductLimit();
  // Type 68.
  void OnClearProductLimit() { m_store.clear(); }

  // The quoted instrument's positions (from the data manager's index) of
  // every account with a record of its product.
  void CheckProductLimit(const MarketInfo& quote, const InstrumentInfo& instrument);
  // The level reached (2 force close, 1 warning, 0 none), posted to the view.
  int CheckDownLimitRisk(const PositionInfo& position, const DepthMarketData& quote,
                         const ProductLimitForbidField& record);
  int CheckUpLimitRisk(const PositionInfo& position, const DepthMarketData& quote,
                       const ProductLimitForbidField& record);

  const Store& GetStore() const { return m_store; }

 private:
  void CheckPosition(const DepthMarketData& quote, const PositionInfo& position,
                     const ProductLimitForbidField& record);
  // Posts the level row; a force-level one with a copy of the position.
  void PostLevel(const PositionInfo& position, const DepthMarketData& quote, int level, double warnLimit,
                 double forceLimit);
  void PostCancel(const PositionInfo& position);

  VirtualAccountManager& m_accounts;
  RiskCheckServices& m_services;
  Kelvo_Log* m_pLog;
  Store m_store;
};
