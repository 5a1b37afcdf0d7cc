// The per-trade floating-profit ratio alerts: the thresholds, the check of
// the fund accounts on each quote, the risk engine's alerts of the operation
// accounts, and the alert dialog.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "AccountInfoQueue.h"
#include "CAccountInfoView.h"
#include "CProfitRatioAlertDlg.h"
#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "MainFrameServices.h"
#include "MarketInfo.h"
#include "PositionInfo.h"
#include "PostWndMessage.h"
#include "ProfitRatioRiskItem.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RiskProductConfig.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "WndMessageIds.h"

namespace {

// Below this the dynamic equity counts as none: the ratio is then 0.
constexpr double kEquityFloor = 0.00001;

bool Same(const Kelvo_String& text, const char* other) { return std::strcmp(text.c_str(), other) == 0; }

// A holder of the quoted instrument, as the store's quote index gives it.
struct Holder {
  // The pointers are borrowed from the fund account store and serve just for the check that
  // collected them. Either position may be null when the account holds one side, so it is tested
  // before use.
  RealAccount* account;
  PositionInfo* longPosition;
  PositionInfo* shortPosition;
};

// The distance is in holders, not bytes. With 20 holders, i = 0 fetches holder 8 and i = 11
// fetches holder 19; from i = 12 on nothing is left to fetch, and holders 0 to 7 are checked
// without a prefetch.
constexpr size_t kPrefetchAhead = 8;

// What the check of a holder reads: the account's equity and the fields of
// the positions' revaluation.
void Prefetch(const Holder& holder) {
  __builtin_prefetch(&holder.account->dinamicProfit);
  for (const PositionInfo* position : {holder.longPosition, holder.shortPosition}) {
    if (position == nullptr) continue;
    __builtin_prefetch(&position->Volume, 1);
    __builtin_prefetch(&position->OpenPrice, 1);
    __builtin_prefetch(&position->MarketValue, 1);
    __builtin_prefetch(&position->TasVolume, 1);
    __builtin_prefetch(&position->ProfitRatioAlert, 1);
  }
}

// An alert's keys: account id, broker id, instrument id and direction.
std::unique_ptr<ProfitRatioRiskItem> AlertKeys(const char* accountId, const char* brokerId, const char* instrumentId,
                                               char direction) {
  auto keys = std::make_unique<ProfitRatioRiskItem>();
  keys->AccountID = accountId;
  keys->BrokerID = brokerId;
  keys->InstrumentID = instrumentId;
  keys->Direction = direction;
  return keys;
}

}  // namespace

// ---- thresholds ----

void CAccountInfoView::ReadRiskProductConfig() {
  // Both are emptied before the read, so after a failed one m_productProfitRatios holds nothing
  // and each product falls back to the global ratio.
  m_profitRatioThresholds.clear();
  m_productProfitRatios.clear();
  if (m_ctx.db == nullptr || !LoadRiskProductConfig(*m_ctx.db, m_profitRatioThresholds)) {
    Log(1, "<Error>Read Riskconfig fail");
    return;
  }
  for (const auto& record : m_profitRatioThresholds) {
    m_productProfitRatios[record->code] = record->value;
    if (m_ctx.queue != nullptr) m_ctx.queue->SetProductProfitRatioToQueue(record->code.c_str(), record->value);
  }
}

// A missing store, a missing setting and text that atof cannot read as a number all give 0, which
// the callers take as no global limit.
double CAccountInfoView::GetGlobalProfitRatio() const {
  const SystemConfigItem* ratio =
      m_ctx.systemConfig != nullptr ? m_ctx.systemConfig->GetConfig(kGlobalProfitRatioSetting) : nullptr;
  return ratio != nullptr ? std::atof(ratio->valuestr.c_str()) : 0;
}

// Returns the stricter of the two limits, in percent, where 0 means not set. With global 5, a
// product at 3 gives 3, one at 8 gives 5, and one at 0 or absent gives 5; with global 0, a product
// at 8 gives 8. If both are unset the result is 0, which raises no alert.
double CAccountInfoView::ProfitRatioThresholdOf(const char* productId, double global) const {
  // The product's last record counts.
  const auto product = m_productProfitRatios.find(productId);
  if (product == m_productProfitRatios.end() || product->second == 0) return global;
  return global == 0 ? product->second : std::min(product->second, global);
}

// ---- the check of the fund accounts ----

bool CAccountInfoView::BeginProfitRatioCheck(const MarketInfo& quote, ProfitRatioQuote& checked) const {
  static_assert(sizeof(DepthMarketData::InstrumentID) < sizeof checked.instrumentId);
  DepthMarketData copy;
  // The market view's record is read under its own lock.
  const_cast<MarketInfo&>(quote).GetDepthMarketData(&copy);
  CopyText(checked.instrumentId, copy.InstrumentID, sizeof copy.InstrumentID);
  const double global = GetGlobalProfitRatio();
  const InstrumentInfo* instrument =
      m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(checked.instrumentId) : nullptr;
  if (instrument == nullptr || m_ctx.fundAccounts == nullptr) return false;
  if (global == 0 && m_profitRatioThresholds.empty()) return false;
  checked.threshold = ProfitRatioThresholdOf(instrument->ProductID, global);
  checked.inputs.instruments = m_ctx.instruments;
  checked.inputs.log = m_ctx.log;
  // Every position revalued holds the quoted instrument: its market row is looked up once.
  if (const std::function<MarketRow*(const char*)> rows = MarketRows()) {
    MarketRow* row = rows(checked.instrumentId);
    checked.inputs.marketRow = [row](const char*) { return row; };
  }
  return true;
}

// Runs in stages: collect the holders of the quoted instrument, check each side, apply the sorted
// changes, sweep alerts whose position is gone, then offer the dialog. The check already flips the
// positions' flags, so each change it reports has to reach ApplyProfitRatioChange, or the list and
// the flags part ways.
void CAccountInfoView::CheckProfitRatioRisk(const MarketInfo& quote) {
  ProfitRatioQuote checked;
  if (!BeginProfitRatioCheck(quote, checked)) return;
  std::vector<Holder> holders;
  m_ctx.fundAccounts->ForEachHolder(checked.instrumentId, [&holders](RealAccount& account, PositionInfo* longPosition,
                                                                     PositionInfo* shortPosition) {
    holders.push_back({&account, longPosition, shortPosition});
  });
  // The holders come in no order; their starts and ends are applied in the
  // store's, by account id, each account's long side before its short one.
  std::vector<ProfitRatioChange> changes;
  for (size_t i = 0; i < holders.size(); ++i) {
    // The positions are spread over the heap: the next ones are fetched while these are checked.
    if (i + kPrefetchAhead < holders.size()) Prefetch(holders[i + kPrefetchAhead]);
    const Holder& holder = holders[i];
    for (PositionInfo* position : {holder.longPosition, holder.shortPosition}) {
      ProfitRatioChange change;
      if (CheckProfitRatioPosition(*holder.account, position, checked.threshold, checked.inputs, change))
        changes.push_back(change);
    }
  }
  if (changes.size() > 1)
    std::stable_sort(changes.begin(), changes.end(), [](const ProfitRatioChange& a, const ProfitRatioChange& b) {
      // Both sides of one account compare equal here, so the stable sort keeps the long side ahead
      // of the short one, as they were pushed. Ids are ordered byte-wise: 10 comes before 9.
      return std::strcmp(a.account->accountId.c_str(), b.account->accountId.c_str()) < 0;
    });
  for (const ProfitRatioChange& change : changes) ApplyProfitRatioChange(change);
  // The alerts whose position went: unless the store lost a position (it
  // counts each) or a record of the risk engine's came since the last sweep,
  // every position the list names is still there.
  const uint64_t removals = m_ctx.fundAccounts->GetPositionRemovals();
  if (removals != m_nSweptRemovals || m_bAlertsUnswept) {
    m_nSweptRemovals = removals;
    m_bAlertsUnswept = false;
    for (auto alert = m_profitRatioAlerts.begin(); alert != m_profitRatioAlerts.end();) {
      // When no fund account is found, IsProfitRatioPositionGone answers false for the null
      // pointer, so alerts of accounts outside the fund store outlive this sweep.
      const RealAccount* account = m_ctx.fundAccounts->FindRealAccount((*alert)->AccountID.c_str());
      alert = IsProfitRatioPositionGone(**alert, account) ? EndGoneProfitRatioAlert(alert) : alert + 1;
    }
  }
  PopUpProfitRatioAlertDlg();
}

// Does the same check by walking every fund account and looking up both sides, without the quote
// index. Changes are applied as they are found, in the order of GetAccounts, and the sweep runs
// for each account whatever the removal count says.
void CAccountInfoView::CheckProfitRatioRiskOverAllAccounts(const MarketInfo& quote) {
  ProfitRatioQuote checked;
  if (!BeginProfitRatioCheck(quote, checked)) return;
  for (const auto& [id, held] : m_ctx.fundAccounts->GetAccounts()) {
    RealAccount& account = *held;
    for (const char direction : {'0', '1'}) {
      ProfitRatioChange change;
      if (CheckProfitRatioPosition(account, account.GetPosition(checked.instrumentId, direction), checked.threshold,
                                   checked.inputs, change))
        ApplyProfitRatioChange(change);
    }
    for (auto alert = m_profitRatioAlerts.begin(); alert != m_profitRatioAlerts.end();)
      alert = IsProfitRatioPositionGone(**alert, &account) ? EndGoneProfitRatioAlert(alert) : alert + 1;
  }
  // Every fund account has just been swept, so the count is recorded here too; the next
  // CheckProfitRatioRisk then skips its sweep unless something changed since.
  m_nSweptRemovals = m_ctx.fundAccounts->GetPositionRemovals();
  m_bAlertsUnswept = false;
  PopUpProfitRatioAlertDlg();
}

// Returns true when the position crosses the limit in either direction, and fills change just in
// that case. A position that stays on its side returns false, though an alert still over the limit
// gets its figures refreshed.
bool CAccountInfoView::CheckProfitRatioPosition(const RealAccount& account, PositionInfo* position, double threshold,
                                                const PositionCellInputs& inputs, ProfitRatioChange& change) {
  if (position == nullptr) return false;
  RevaluePosition(*position, inputs);
  // Equity at or below the floor gives ratio 0, which avoids a division by zero and counts as not
  // over the limit.
  const double ratio = account.dinamicProfit > kEquityFloor ? position->FloatProfit / account.dinamicProfit : 0;
  // The ratio is a fraction and the threshold a percentage. A floating loss of 600 on equity of
  // 10000 gives -0.06, so 6 is over a limit of 5; a loss of 400 gives 4 and is not, and a profit
  // of 600 is ruled out by its sign.
  const bool over = std::fabs(ratio * 100) > threshold && ratio < 0 && threshold != 0;
  if (over == (position->ProfitRatioAlert != 0)) {
    if (over) {
      const auto found = FindProfitRatioAlert(account, *position);
      // The alert may be missing although the flag is set: OnProfitRatioAlertEnd erases from the
      // list without touching the position.
      if (found != m_profitRatioAlerts.end()) {
        (*found)->Threshold = threshold;
        (*found)->Ratio = ratio;
      }
    }
    return false;
  }
  position->ProfitRatioAlert = over ? 1 : 0;
  change = ProfitRatioChange{&account, position, over, threshold, ratio};
  return true;
}

CAccountInfoView::ProfitRatioAlerts::iterator CAccountInfoView::FindProfitRatioAlert(const RealAccount& account,
                                                                                     const PositionInfo& position) {
  return std::find_if(m_profitRatioAlerts.begin(), m_profitRatioAlerts.end(), [&](const auto& alert) {
    return Same(alert->AccountID, account.accountId.c_str()) && alert->Direction == position.Direction &&
           Same(alert->InstrumentID, position.InstrumentID) && Same(alert->BrokerID, account.brokerId.c_str());
  });
}

void CAccountInfoView::ApplyProfitRatioChange(const ProfitRatioChange& change) {
  const RealAccount& account = *change.account;
  const PositionInfo& position = *change.position;
  auto keys = AlertKeys(account.accountId.c_str(), account.brokerId.c_str(), position.InstrumentID, position.Direction);
  if (change.raised) {
    keys->Threshold = change.threshold;
    keys->Ratio = change.ratio;
    // Marks a new alert for PopUpProfitRatioAlertDlg, which shows nothing while this is not 1.
    m_nNewProfitRatioAlert = 1;
    m_profitRatioAlerts.push_back(std::move(keys));
    PostToRiskAccountView(UM_ProfitRatioRisk, *m_profitRatioAlerts.back());
    return;
  }
  const auto found = FindProfitRatioAlert(account, position);
  if (found != m_profitRatioAlerts.end()) {
    if (m_pProfitRatioDlg != nullptr) m_pProfitRatioDlg->RemovePositionRow(*keys);
    m_profitRatioAlerts.erase(found);
  }
  PostToRiskAccountView(UM_ProfitRatioRiskCancel, *keys);
}

// The ids are compared first because a sweep may offer any alert against one account; an alert of
// another account, or a null account, counts as not gone.
bool CAccountInfoView::IsProfitRatioPositionGone(const ProfitRatioRiskItem& alert, const RealAccount* account) const {
  return account != nullptr && Same(alert.AccountID, account->accountId.c_str()) &&
         Same(alert.BrokerID, account->brokerId.c_str()) &&
         account->GetPosition(alert.InstrumentID.c_str(), alert.Direction) == nullptr;
}

CAccountInfoView::ProfitRatioAlerts::iterator CAccountInfoView::EndGoneProfitRatioAlert(
    ProfitRatioAlerts::iterator alert) {
  const ProfitRatioRiskItem& gone = **alert;
  // The keys are copied because the erase below destroys the alert that gone refers to, while the
  // cancel is posted afterwards.
  const auto keys = AlertKeys(gone.AccountID.c_str(), gone.BrokerID.c_str(), gone.InstrumentID.c_str(), gone.Direction);
  const std::string instrumentId = keys->InstrumentID.c_str();
  if (m_pProfitRatioDlg != nullptr) m_pProfitRatioDlg->RemovePositionRow(*keys);
  Log(4, "<Debug> CheckProfitRatioRisk Delete :[%s]", instrumentId.c_str());
  // erase hands back the iterator to the next alert, so the sweeping loops must not step on after
  // it.
  alert = m_profitRatioAlerts.erase(alert);
  PostToRiskAccountView(UM_ProfitRatioRiskCancel, *keys);
  Log(4, "<Debug> CheckProfitRatioRisk Post to Riskaccountview :[%s]", instrumentId.c_str());
  return alert;
}

void CAccountInfoView::PostToRiskAccountView(uint32_t message, const ProfitRatioRiskItem& alert) {
  const WndHandle wnd = GetFrame() != nullptr ? GetFrame()->GetRiskAccountWnd() : 0;
  if (wnd == 0) return;
  auto copy = std::make_unique<ProfitRatioRiskItem>(alert);
  // A failed post leaves the copy here, which frees it.
  PostWndMessage(wnd, message, copy);
}

// ---- the alert dialog ----

void CAccountInfoView::PopUpProfitRatioAlertDlg() {
  const SystemConfigItem* shown = nullptr;
  if (m_ctx.systemConfig != nullptr) {
    shown = m_ctx.systemConfig->GetConfig(kProfitRatioDialogSetting);
    if (shown == nullptr) {
      // The setting is created switched off, so a first run without it returns below without a
      // dialog.
      auto* item = new SystemConfigItem;  // the store takes it
      item->id = kProfitRatioDialogSetting;
      item->value = 0;
      m_ctx.systemConfig->InsertConfig(item);
      shown = item;
    }
  }
  // The dialog needs a standing alert, the setting at 1 and the new-alert mark.
  // OnProfitRatioDlgClosed clears the mark, so alerts already listed do not bring a closed dialog
  // back on the next quote.
  if (m_profitRatioAlerts.empty() || shown == nullptr || shown->value != 1 || m_nNewProfitRatioAlert != 1) return;
  if (m_pProfitRatioDlg != nullptr) {
    m_pProfitRatioDlg->ShowWindow(CProfitRatioAlertDlg::kShow);
  } else {
    m_pProfitRatioDlg =
        m_ctx.makeProfitRatioAlertDlg ? m_ctx.makeProfitRatioAlertDlg() : std::make_unique<CProfitRatioAlertDlg>();
    m_pProfitRatioDlg->SetNotifyWindow(GetWnd());
    m_pProfitRatioDlg->Create(CProfitRatioAlertDlg::kDialogId, GetWnd());
    m_pProfitRatioDlg->SetWindowText(kProfitRatioDialogTitle);
    m_pProfitRatioDlg->CenterWindow();
    m_pProfitRatioDlg->ShowWindow(CProfitRatioAlertDlg::kShowNormal);
  }
  m_pProfitRatioDlg->SetPositionList(m_profitRatioAlerts);
}

// ---- the risk engine's alerts of the operation accounts ----

void CAccountInfoView::OnProfitRatioAlert(std::unique_ptr<ProfitRatioRiskItem> alert) {
  if (alert == nullptr) return;
  m_profitRatioAlerts.push_back(std::move(alert));
  // The record may name a position that is not held, which the removal count cannot tell; the mark
  // makes the next CheckProfitRatioRisk sweep regardless.
  m_bAlertsUnswept = true;
  PopUpProfitRatioAlertDlg();
}

// Drops the dialog row and the first list entry that matches; an end without a matching alert
// leaves the list as it is.
void CAccountInfoView::OnProfitRatioAlertEnd(std::unique_ptr<ProfitRatioRiskItem> alert) {
  if (alert == nullptr) return;
  if (m_pProfitRatioDlg != nullptr) {
    m_pProfitRatioDlg->RemovePositionRow(*alert);
    Log(4, "<Debug> CheckProfitRatioRisk Delete :[%s]", alert->InstrumentID.c_str());
  }
  // The broker id is not compared.
  const auto found = std::find_if(m_profitRatioAlerts.begin(), m_profitRatioAlerts.end(), [&](const auto& held) {
    return Same(held->AccountID, alert->AccountID.c_str()) && Same(held->InstrumentID, alert->InstrumentID.c_str()) &&
           held->Direction == alert->Direction;
  });
  if (found != m_profitRatioAlerts.end()) m_profitRatioAlerts.erase(found);
}

void CAccountInfoView::OnProfitRatioDlgClosed() {
  Log(3, "<App> CLICK m_ClickProfitByVolumeRation]");
  m_nNewProfitRatioAlert = 0;
}
