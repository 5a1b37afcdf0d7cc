#pragma once
// The per-trade floating-loss check of operation-account positions on every
// quote: a position whose per-trade floating profit, against its account's
// dynamic equity, falls below minus its threshold starts an alert, which ends
// once it comes back. Alerts go to the account-information view (1204 start,
// 1205 end) and the risk-account view (1176, 1177). The thresholds are the
// global one and the products' own, the smaller counting. Data manager thread.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProfitRatioRiskItem.h"

class InstrumentInfo;
class Kelvo_Log;
class MarketInfo;
class RiskCheckServices;
class VirtualAccount;
class VirtualAccountManager;

class ProfitRatioRiskCheck {
 public:
  // All borrowed; log may be null.
  ProfitRatioRiskCheck(VirtualAccountManager& accounts, RiskCheckServices& services, Kelvo_Log* log);
  ~ProfitRatioRiskCheck();
  ProfitRatioRiskCheck(const ProfitRatioRiskCheck&) = delete;
  ProfitRatioRiskCheck& operator=(const ProfitRatioRiskCheck&) = delete;

  // Types 40 and 41: the double arrives as its low and high 32-bit halves.
  void OnSetGlobalProfitRatio(int32_t low, int32_t high);
  void OnSetProductProfitRatio(const char* productId, int32_t low, int32_t high);
  static double FromHalves(int32_t low, int32_t high);

  // The quote's instrument's positions, after their profit was recomputed.
  void CheckProfitRatioRisk(const MarketInfo& quote, const InstrumentInfo& instrument);
  // The account no longer holds the position: its alert ends.
  void EndProfitRatioAlerts(const VirtualAccount& account, const char* instrumentId, char direction);
  // Every alert ends with what it last stored, in the order they started
  // (a new login drops the positions; those still losing start again).
  void EndAll();

  // The threshold in percent of a product's positions; 0 for none.
  double ThresholdOf(const char* productId) const;
  double GetGlobalProfitRatio() const { return m_globalRatio; }
  const std::vector<std::unique_ptr<ProfitRatioRiskItem>>& GetAlerts() const { return m_alerts; }

 private:
  using Alerts = std::vector<std::unique_ptr<ProfitRatioRiskItem>>;
  Alerts::iterator FindAlert(const char* accountId, const char* instrumentId, char direction, const char* brokerId);
  // The four posts, each with a copy; nothing while the view is unregistered.
  void Post(uint32_t message, const ProfitRatioRiskItem& item);
  void PostStart(const ProfitRatioRiskItem& item);
  void PostEnd(const ProfitRatioRiskItem& item);

  VirtualAccountManager& m_accounts;
  RiskCheckServices& m_services;
  Kelvo_Log* m_pLog;
  double m_globalRatio = 0;
  std::vector<std::pair<std::string, double>> m_productRatios;  // in arrival order, never replaced
  Alerts m_alerts;                                                // in the order they started
};
