/*
 * Watches each quoted instrument's positions for a floating loss too large for their account's
 * equity and keeps a list of the running alerts. The flag on a position says whether its alert has
 * started, so start and end are posted on a change of state and not on every quote. While the loss
 * lasts, only the stored numbers are refreshed, and the end message carries them. Flag and list
 * must change together, since the flag decides which branch runs and the list supplies the data.
 */
#include "ProfitRatioRiskCheck.h"

#include <cmath>
#include <cstring>

#include "InstrumentInfo.h"
#include "Kelvo_Log.h"
#include "MarketInfo.h"
#include "PositionInfo.h"
#include "PostWndMessage.h"
#include "RiskCheckServices.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

namespace {

// Below this the dynamic equity counts as none: the ratio is then 0.
constexpr double kEquityFloor = 0.00001;

bool Same(const Kelvo_String& text, const char* other) { return std::strcmp(text.c_str(), other) == 0; }

}  // namespace

ProfitRatioRiskCheck::ProfitRatioRiskCheck(VirtualAccountManager& accounts, RiskCheckServices& services,
                                           Kelvo_Log* log)
    : m_accounts(accounts), m_services(services), m_pLog(log) {}

ProfitRatioRiskCheck::~ProfitRatioRiskCheck() = default;

// The halves pass through uint32_t so that a negative low half is not sign-extended over the high
// one. Low 0 and high 0x40140000 form 0x4014000000000000, which is 5.0.
double ProfitRatioRiskCheck::FromHalves(int32_t low, int32_t high) {
  const uint64_t bits = static_cast<uint64_t>(static_cast<uint32_t>(low)) |
                        (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Only stores the value; running alerts are measured against it when their instrument's next quote
// arrives.
void ProfitRatioRiskCheck::OnSetGlobalProfitRatio(int32_t low, int32_t high) { m_globalRatio = FromHalves(low, high); }

void ProfitRatioRiskCheck::OnSetProductProfitRatio(const char* productId, int32_t low, int32_t high) {
  m_productRatios.emplace_back(productId != nullptr ? productId : "", FromHalves(low, high));
}

// Zero means "not set" on either side. Product items 5 and then 3 yield 3, and with a global ratio
// of 4 the result is 3; a product ratio of 6 would give 4. A last product item of 0 falls back to
// the global ratio.
double ProfitRatioRiskCheck::ThresholdOf(const char* productId) const {
  // The last item of the product counts; the list is searched whole.
  double product = 0;
  for (const auto& [id, ratio] : m_productRatios)
    if (id == productId) product = ratio;
  if (product == 0) return m_globalRatio;
  if (m_globalRatio == 0) return product;
  return product <= m_globalRatio ? product : m_globalRatio;
}

// A linear search over all four key fields. The iterator is good only until m_alerts next changes.
ProfitRatioRiskCheck::Alerts::iterator ProfitRatioRiskCheck::FindAlert(const char* accountId,
                                                                       const char* instrumentId, char direction,
                                                                       const char* brokerId) {
  for (auto it = m_alerts.begin(); it != m_alerts.end(); ++it) {
    const ProfitRatioRiskItem& item = **it;
    if (Same(item.AccountID, accountId) && item.Direction == direction && Same(item.InstrumentID, instrumentId) &&
        Same(item.BrokerID, brokerId))
      return it;
  }
  return m_alerts.end();
}

// The message decides the window, so each view can be unregistered without affecting the other's
// posts.
void ProfitRatioRiskCheck::Post(uint32_t message, const ProfitRatioRiskItem& item) {
  const bool toRiskView = message == UM_ProfitRatioRisk || message == UM_ProfitRatioRiskCancel;
  const WndHandle wnd = toRiskView ? m_services.GetRiskWnd() : m_services.GetAccInfoWnd();
  if (wnd == 0) return;
  // The stored item stays in m_alerts and is updated later, so the message needs an object of its
  // own.
  auto copy = std::make_unique<ProfitRatioRiskItem>(item);
  // A failed post leaves the copy here, which frees it.
  PostWndMessage(wnd, message, copy);
}

void ProfitRatioRiskCheck::PostStart(const ProfitRatioRiskItem& item) {
  Post(UM_ProfitRatioAlert, item);
  Post(UM_ProfitRatioRisk, item);
}

void ProfitRatioRiskCheck::PostEnd(const ProfitRatioRiskItem& item) {
  Post(UM_ProfitRatioAlertEnd, item);
  Post(UM_ProfitRatioRiskCancel, item);
}

void ProfitRatioRiskCheck::CheckProfitRatioRisk(const MarketInfo& quote, const InstrumentInfo& instrument) {
  // With no threshold set there is nothing to compare, which spares the walk over the positions on
  // each quote.
  if (m_globalRatio == 0 && m_productRatios.empty()) return;
  const double threshold = ThresholdOf(instrument.ProductID);
  const char* instrumentId = quote.m_DepthMarketData.InstrumentID;
  m_services.ForEachPositionOf(instrumentId, [&](PositionInfo& position) {
    VirtualAccount* account = m_accounts.GetVirtualAccount(position.AccountID);
    if (account == nullptr) return;
    double ratio = 0;
    // Equity at or below the floor leaves the ratio at 0, which avoids dividing by zero or a
    // negative value; such a position counts as not over.
    if (account->DanimicProfit > kEquityFloor) ratio = position.FloatProfit / account->DanimicProfit;
    // The ratio is a fraction and the threshold a percentage: a profit of -600 on equity 10000
    // gives -0.06, and 6 exceeds a threshold of 5. Gains never count, and exactly 5 percent is not
    // yet over.
    const bool over = std::fabs(ratio * 100) > threshold && ratio < 0 && threshold != 0;
    const char* accountId = account->accountId.c_str();
    if (over && position.ProfitRatioAlert == 0) {
      position.ProfitRatioAlert = 1;
      auto item = std::make_unique<ProfitRatioRiskItem>();
      item->AccountID = accountId;
      item->InstrumentID = position.InstrumentID;
      item->Direction = position.Direction;
      item->Threshold = threshold;
      item->Ratio = ratio;
      m_alerts.push_back(std::move(item));
      PostStart(*m_alerts.back());
    } else if (!over && position.ProfitRatioAlert == 1) {
      position.ProfitRatioAlert = 0;
      const auto found = FindAlert(accountId, instrumentId, position.Direction, "");
      // The return leaves only the lambda, so the remaining positions are still checked.
      if (found == m_alerts.end()) return;
      // The end carries what the alert last stored.
      PostEnd(**found);
      m_alerts.erase(found);
    } else if (over) {
      // The alert is already running: its numbers are refreshed in place and nothing is posted.
      const auto found = FindAlert(accountId, instrumentId, position.Direction, "");
      if (found == m_alerts.end()) return;
      (*found)->Threshold = threshold;
      (*found)->Ratio = ratio;
      if (m_pLog != nullptr)
        m_pLog->Trace(4, "<Debug> CheckProfitRatioRisk update RatioRisk:[%s][%s][%c][%lf][%lf]", accountId,
                      instrumentId, position.Direction, threshold, ratio);
    }
  });
}

// Does nothing while the account still holds the position, so call it after the removal. The end
// is posted even when no alert is stored, and it carries the ids and direction but not the last
// threshold or ratio.
void ProfitRatioRiskCheck::EndProfitRatioAlerts(const VirtualAccount& account, const char* instrumentId,
                                                char direction) {
  if (account.FindPosition(instrumentId, direction) != nullptr) return;
  ProfitRatioRiskItem ended;
  ended.AccountID = account.accountId.c_str();
  ended.InstrumentID = instrumentId;
  ended.Direction = direction;
  PostEnd(ended);
  const auto found = FindAlert(ended.AccountID.c_str(), instrumentId, direction, ended.BrokerID.c_str());
  if (found != m_alerts.end()) m_alerts.erase(found);
}

// Posts before clearing, since the messages are copied from the stored items. The flags on the
// positions are not reset here, so those positions are expected to be dropped as well.
void ProfitRatioRiskCheck::EndAll() {
  for (const auto& alert : m_alerts) PostEnd(*alert);
  m_alerts.clear();
}
