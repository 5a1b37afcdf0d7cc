// The fund accounts' positions on the user-interface thread: pushed batches,
// query answers and the end of the query, with what each change tells the
// account-detail view, the total fund-position dialog and the product-group
// view; and the two position-derived cells, 持仓市值 and 单边风险度.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "AccountDetailView.h"
#include "ApplicationObjects.h"
#include "CKelvoReportColumn.h"
#include "CMarketInfoView.h"
#include "CRealAccountView.h"
#include "CTradeCacheCenter.h"
#include "CommonHelpers.h"
#include "DataManagerQueue.h"
#include "FundCells.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "InvestorPositionMap.h"
#include "KVMonitorQueryRecords.h"
#include "MainFrameServices.h"
#include "MonitorApi.h"
#include "PositionPart.h"
#include "PositionQueryView.h"
#include "PostWndMessage.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RealGroupPositionRules.h"
#include "RecordText.h"
#include "ReportCell.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

using namespace FundGridColumns;
using namespace FundCells;

namespace {

// A record of any other entry type carries only its frozen volume.
constexpr int32_t kFullUpdate = 0;
// A queried record of this entry type carries only its frozen volume.
constexpr int32_t kQueriedFrozenOnly = 1;
// Id of the system option that switches the position pushes on. SubscribePushes creates it with
// value 0 when it is absent, and only the value 1 subscribes.
constexpr int kSubscribeOption = 18;

// Long option positions carry no margin.
void DropOptionMargin(const InstrumentInfo& instrument, InvestorPositionField& record) {
  // Any type other than '1' is treated as an option here. The caller's record itself is changed,
  // so this has to run before the record's figures are taken into a position.
  if (instrument.InstrumentType != '1' && record.Direction == '0') record.Margin = 0;
}

}  // namespace

// Returns the detail view only while it shows this very account object, compared by address;
// otherwise null, also when there is no view.
AccountDetailView* CRealAccountView::DetailShowing(const RealAccount& account) const {
  AccountDetailView* detail = GetAppAccountDetailView();
  if (detail == nullptr || detail->GetShownRealAccount() != &account) return nullptr;
  return detail;
}

bool CRealAccountView::DetailShowsGroup() const {
  const AccountDetailView* detail = GetAppAccountDetailView();
  return detail != nullptr && detail->IsShowingGroup();
}

void CRealAccountView::PostPositionCopy(WndHandle wnd, uint32_t message, const PositionInfo& position,
                                        intptr_t lParam) {
  // Without a window the copy is not made at all.
  if (wnd == 0) return;
  // The message carries a copy rather than the stored position, which a later record may change or
  // remove before the window reads it.
  auto copy = std::make_unique<PositionInfo>();
  copy->CopyFrom(position);
  PostWndMessage(wnd, message, copy, lParam);
}

// Passes a position on only while the detail view shows the position's account, so changes of
// other accounts cause no message.
void CRealAccountView::PostToDetail(const RealAccount& account, uint32_t message, const PositionInfo& position) {
  if (m_ctx.frame == nullptr || DetailShowing(account) == nullptr) return;
  PostPositionCopy(m_ctx.frame->GetAccountInfoWnd(), message, position);
}

// The level travels as lParam. A pushed batch sends 0, 1 or 2 as worked out by ApplyPushedRecord;
// the query handlers send 0.
void CRealAccountView::PostToTotalPositions(intptr_t level) {
  const WndHandle wnd = m_ctx.frame != nullptr ? m_ctx.frame->GetTotalRealPosWnd() : 0;
  if (wnd != 0) PostWndMessage(wnd, UM_PositionChanged, 0, level);
}

// Refreshes the group's figures for one instrument after a position in it changed. An account
// outside any group, or a frame without the rules object, leaves nothing to do.
void CRealAccountView::RecalcGroup(RealAccount& account, const char* instrumentId) {
  RealGroupPositionRules* rules = m_ctx.frame != nullptr ? m_ctx.frame->GetRealGroupPositionRules() : nullptr;
  if (rules == nullptr || account.GetGroupLinks().empty()) return;
  // An account can have several group links; the first one decides which group is recalculated.
  const char* group = account.GetGroupLinks().front()->groupName.c_str();
  rules->RecalcGroupExposureMargin(group, instrumentId);
  rules->RecalcGroupPositionVolume(group, instrumentId);
  rules->RecalcGroupPositionValue(group, instrumentId);
  rules->RecalcGroupExposureCount(group, instrumentId);
  rules->RecalcGroupFluctuationVolume(group, instrumentId);
  rules->RecalcGroupFluctuationValue(group, instrumentId);
}

// Revalues one position and keeps the account's total in step by adding only the difference: a
// position going from 1000 to 1200 raises positionMarketValue by 200. Without a market view the
// value stays and the difference is 0, but the open value is still updated.
void CRealAccountView::ValuePosition(RealAccount& account, PositionInfo& position) {
  const double before = position.MarketValue;
  if (CMarketInfoView* market = m_ctx.frame != nullptr ? m_ctx.frame->GetMarketView() : nullptr)
    position.UpdateMarketValue(*market);
  account.positionMarketValue += position.MarketValue - before;
  position.UpdateOpenValue();
}

// Builds a position from a record, values it and hands it to the account. The result points to an
// object the account owns, or is null when the account refuses it; the net volume and the detail
// view hear of it only after it was accepted, so refused lots are not counted.
PositionInfo* CRealAccountView::AddNewPosition(RealAccount& account, const InvestorPositionField& record) {
  std::unique_ptr<PositionInfo> created = PositionInfo::FromInvestorPosition(record);
  PositionInfo* position = created.get();
  ValuePosition(account, *position);
  if (!account.AddPosition(created.release())) return nullptr;  // freed by the account
  m_ctx.accounts->AddNetVolume(position->InstrumentID, position->ProductID, position->Direction, position->Volume);
  PostToDetail(account, UM_PositionChanged, *position);
  return position;
}

// ---- pushed positions ----

void CRealAccountView::OnRtnInvestorPosition(InvestorPositionMap& batch) {
  if (m_ctx.accounts == nullptr || m_ctx.instruments == nullptr) return;
  // The instruments are gathered over the whole batch, not per account, so the closing loop goes
  // through all of them for each touched account.
  std::set<std::string> instrumentsMet;
  std::vector<RealAccount*> touched;
  int level = 1;
  for (auto& [accountId, byInstrument] : batch.Accounts()) {
    RealAccount* account = m_ctx.accounts->FindRealAccount(accountId.c_str());
    // Records of an unknown account are skipped whole, as are those of an unknown instrument
    // below.
    if (account == nullptr) continue;
    for (auto& [instrumentId, records] : byInstrument) {
      const InstrumentInfo* instrument = m_ctx.instruments->FindInstrument(instrumentId.c_str());
      if (instrument == nullptr) continue;
      for (InvestorPositionField& record : records) {
        // The batch is walked account by account, so a look at the last entry is enough to keep an
        // account from being listed again for its next record.
        if (touched.empty() || touched.back() != account) touched.push_back(account);
        DropOptionMargin(*instrument, record);
        ApplyPushedRecord(*account, record, level);
        instrumentsMet.insert(instrumentId);
      }
    }
  }
  const bool showsGroup = DetailShowsGroup();
  RealGroupPositionRules* rules = m_ctx.frame != nullptr ? m_ctx.frame->GetRealGroupPositionRules() : nullptr;
  const WndHandle detailWnd = m_ctx.frame != nullptr ? m_ctx.frame->GetAccountInfoWnd() : 0;
  // The costly follow-up work waits until the batch is applied and then runs once per touched
  // account, so cells and rules see the final positions rather than the state after each record.
  for (RealAccount* account : touched) {
    if (showsGroup && detailWnd != 0)
      PostWndMessage(detailWnd, UM_RealPositionsUpdated, reinterpret_cast<intptr_t>(account), 0);
    UpdateMarketValueCell(account);
    if (rules != nullptr) {
      rules->RecheckOptionPremiumForAccount(account);
      rules->RecheckPositionMarginForAccount(account);
    }
    UpdateSingleSideRiskCell(account);
    for (const std::string& instrumentId : instrumentsMet) {
      m_ctx.accounts->ApplyLastQuote(account, instrumentId.c_str());
      RecalcGroup(*account, instrumentId.c_str());
    }
  }
  // One message covers the whole batch, with the level its records left behind.
  PostToTotalPositions(level);
}

// Applies one record to the position with its instrument and direction: it updates the position,
// removes it when no lots are left, or creates it when the account holds none. Speculation and
// hedge lots share one position and are told apart by HedgeFlag.
void CRealAccountView::ApplyPushedRecord(RealAccount& account, InvestorPositionField& record, int& level) {
  const std::string instrumentId = RecordText(record.InstrumentID);
  PositionInfo* position = account.GetPosition(instrumentId.c_str(), record.Direction);
  const bool fullUpdate = record.EntryType == kFullUpdate;
  if (position != nullptr) {
    // Kept before the totals are recomputed, since the net volume is corrected by the difference:
    // 5 lots becoming 8 add 3.
    const int32_t oldVolume = position->Volume;
    PositionPart part = PositionPart::Of(*position, record.HedgeFlag);
    if (fullUpdate) {
      part.volume = record.Volume;
      part.tasVolume = record.TASPOS;
      // The total has to be rebuilt from both parts before the test below, which decides on the
      // whole position and not on the part just written.
      PositionPart::RecomputeTotals(*position);
    }
    // With 3 speculation and 2 hedge lots, a full record that sets speculation to 0 leaves a total
    // of 2 and the position stays; a second one that sets hedge to 0 gives 0 and removes it. A
    // record with only a frozen volume never removes a position.
    if (position->Volume != 0 || !fullUpdate) {
      if (fullUpdate) {
        position->Direction = record.Direction;
        part.TakeFigures(record);
      }
      // Frozen volume is taken from both kinds of record, so it stands outside the full-update
      // block.
      part.frozenVolume = record.FrozenVolume;
      ValuePosition(account, *position);
      m_ctx.accounts->AddNetVolume(position->InstrumentID, position->ProductID, position->Direction,
                                   position->Volume - oldVolume);
      m_ctx.accounts->OnPositionChanged(&account, position);
      PostToDetail(account, UM_PositionChanged, *position);
    } else {
      // Copied before the removal, because the stored position must not be used after
      // RemovePosition while the detail view still has to learn which one went.
      auto copy = std::make_unique<PositionInfo>();
      copy->CopyFrom(*position);
      // All lots held before this record leave the net volume, so the old volume is taken off and
      // not the new one, which is already 0.
      m_ctx.accounts->AddNetVolume(position->InstrumentID, position->ProductID, position->Direction, -oldVolume);
      account.RemovePosition(position);
      PostToDetail(account, UM_PositionRemoved, *copy);
    }
  } else if (record.Volume != 0) {
    // Level 0 sticks for the rest of the batch. Starting at 1, an added position gives 2, a later
    // removal gives 0, and another added position leaves it at 0.
    if (AddNewPosition(account, record) != nullptr && level != 0) level = 2;
  }
  // Looked up again because the pointer from the top may belong to a removed position, or be null
  // although a position has just been added.
  PositionInfo* after = account.GetPosition(instrumentId.c_str(), record.Direction);
  if (after == nullptr) {
    level = 0;
    return;
  }
  if (m_ctx.frame != nullptr) PostPositionCopy(m_ctx.frame->GetTotalRealPosWnd(), UM_PositionChanged, *after);
}

// ---- queried positions ----

void CRealAccountView::OnRspQryRealPositions(WndMessage& message) {
  // A nonzero lParam means the message holds a single record, zero means it holds a list. The two
  // differ in when the account's closing work runs: after the one record, or once per account
  // after the whole list.
  if (message.lParam != 0) {
    auto record = message.record.Take<InvestorPositionField>();
    if (record == nullptr) return;
    const std::string instrumentId = RecordText(record->InstrumentID);
    RealAccount* account = m_ctx.accounts != nullptr
                               ? m_ctx.accounts->GetRealAccount(RecordText(record->InvestorID).c_str(), "")
                               : nullptr;
    // The instrument is registered with the market view before the record is applied, because a
    // new position is valued through that view while it is being added.
    if (CMarketInfoView* market = m_ctx.frame != nullptr ? m_ctx.frame->GetMarketView() : nullptr)
      market->AddInstrument(instrumentId.c_str());
    if (ApplyQueriedRecord(*record) && account != nullptr) RecalcGroup(*account, instrumentId.c_str());
    // Runs even when the record was rejected, for example for a volume of 0, so the account's risk
    // cell and limits are still refreshed.
    if (account != nullptr) OnPositionsAnswered(*account);
    return;
  }
  auto records = message.record.Take<PositionQueryList>();
  if (records == nullptr) {
    Log(1, "<Error>  pRealPosInfo is null");
    return;
  }
  std::vector<RealAccount*> met;
  for (InvestorPositionField& record : *records) {
    const std::string instrumentId = RecordText(record.InstrumentID);
    RealAccount* account = m_ctx.accounts != nullptr
                               ? m_ctx.accounts->GetRealAccount(RecordText(record.InvestorID).c_str(), "")
                               : nullptr;
    if (CMarketInfoView* market = m_ctx.frame != nullptr ? m_ctx.frame->GetMarketView() : nullptr)
      market->AddInstrument(instrumentId.c_str());
    if (account == nullptr) {
      Log(1, "<Error>  pRealAccount is null");
      // One unknown account costs only its own record; the rest of the list is still applied.
      continue;
    }
    if (ApplyQueriedRecord(record)) RecalcGroup(*account, instrumentId.c_str());
    // Records of different accounts may alternate in a list, so the whole of met is searched, not
    // just its last entry.
    if (std::find(met.begin(), met.end(), account) == met.end()) met.push_back(account);
  }
  for (RealAccount* account : met) OnPositionsAnswered(*account);
}

// Stores one queried record and returns true when the caller should recalculate the account's
// group. An unknown account, an unknown instrument or a volume of 0 or less returns false and
// changes no position.
bool CRealAccountView::ApplyQueriedRecord(InvestorPositionField& record) {
  RealAccount* account =
      m_ctx.accounts != nullptr ? m_ctx.accounts->GetRealAccount(RecordText(record.InvestorID).c_str(), "") : nullptr;
  if (account == nullptr) {
    Log(1, "<Error>  pRealAccount is null");
    return false;
  }
  // Unlike a pushed record, an answer without volume does not remove a position that is already
  // held.
  if (record.Volume <= 0) {
    Log(1, "<Error>  pMonitorPosition volume <= 0");
    return false;
  }
  const std::string instrumentId = RecordText(record.InstrumentID);
  const InstrumentInfo* instrument =
      m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(instrumentId.c_str()) : nullptr;
  if (instrument == nullptr) return false;
  DropOptionMargin(*instrument, record);
  PositionInfo* position = account->GetPosition(instrumentId.c_str(), record.Direction);
  if (position == nullptr) {
    AddNewPosition(*account, record);
    return true;
  }
  const int32_t oldVolume = position->Volume;
  // A record with only a frozen volume leaves the lots as they are, so the net volume correction
  // below is then 0.
  if (record.EntryType != kQueriedFrozenOnly) {
    PositionPart part = PositionPart::Of(*position, record.HedgeFlag);
    part.volume = record.Volume;
    part.tasVolume = record.TASPOS;
    part.TakeFigures(record);
    PositionPart::RecomputeTotals(*position);
  }
  // The answer's frozen volume always lands in the speculation part.
  position->FrozenVolume = record.FrozenVolume;
  m_ctx.accounts->AddNetVolume(position->InstrumentID, position->ProductID, position->Direction,
                               position->Volume - oldVolume);
  m_ctx.accounts->OnPositionChanged(account, position);
  return true;
}

// Closing work for an account after its answers: the one-sided risk is recomputed, the group rules
// check margin and option premium again, and the total-position dialog is told.
void CRealAccountView::OnPositionsAnswered(RealAccount& account) {
  UpdateSingleSideRiskCell(&account);
  if (RealGroupPositionRules* rules = m_ctx.frame != nullptr ? m_ctx.frame->GetRealGroupPositionRules() : nullptr) {
    rules->RecheckPositionMarginForAccount(&account);
    rules->RecheckOptionPremiumForAccount(&account);
  }
  PostToTotalPositions(0);
}

void CRealAccountView::OnRspQryRealPositionsFinish() {
  // The cells are rewritten only when applying the stored quotes returns true.
  if (m_ctx.accounts != nullptr && m_ctx.accounts->ApplyAllQuotes()) UpdateAllMarketValueCells();
  SubscribePushes();
  m_bPositionsLoaded = true;
  if (m_ctx.frame != nullptr) {
    const PositionQueryView* operation = m_ctx.frame->GetVirtualAccountView();
    // The near-delivery check needs the operation accounts' positions too. While their query is
    // still running, it is not started from here.
    if (operation != nullptr && operation->IsPositionQueryFinished()) m_ctx.frame->StartNearDeliveryCheck();
  }
  PostToTotalPositions(0);
}

void CRealAccountView::SubscribePushes() {
  // A missing option is added with value 0, so pushes stay off until the setting is changed to 1.
  if (m_ctx.systemConfig != nullptr && m_ctx.systemConfig->GetConfig(kSubscribeOption) == nullptr) {
    auto* item = new SystemConfigItem();
    item->id = kSubscribeOption;
    item->value = 0;
    m_ctx.systemConfig->InsertConfig(item);
  }
  if (ReadSystemValue(kSubscribeOption, 0) != 1 || m_ctx.accounts == nullptr || m_ctx.monitorApi == nullptr) return;
  for (const auto& entry : m_ctx.accounts->GetAccounts()) {
    RealAccount& account = *entry.second;
    // The mark limits each account to one subscription, so a later finished query asks only for
    // accounts that have none yet.
    if (account.pushSubscribed != 0) continue;
    SubPushInfoField subscription;
    std::memset(&subscription, 0, sizeof subscription);
    // Id fields are filled over zeroed memory, so a shorter id is followed by zeros; at most 12
    // characters are copied.
    std::strncpy(subscription.InvestorID, account.accountId.c_str(), 12);
    subscription.AccountType = '1';
    std::strncpy(subscription.BrokerID, account.brokerId.c_str(), 10);
    subscription.Int28 = 2;
    m_ctx.monitorApi->ReqSubPushInfo(&subscription, m_ctx.monitorApi->GetRequestID());
    account.pushSubscribed = 1;
  }
}

void CRealAccountView::QueryAccountAgain(RealAccount& account) {
  // The lots leave the totals with their positions, so the answer counts them once.
  if (m_ctx.accounts != nullptr)
    for (const auto& held : account.GetPositions()) {
      const PositionInfo& position = *held.second;
      m_ctx.accounts->AddNetVolume(position.InstrumentID, position.ProductID, position.Direction, -position.Volume);
    }
  // Once the old positions are gone, the first answer for an instrument and direction takes the
  // new-position path. Five lots held were taken off as -5 above and come back as +5 with the
  // answer.
  account.ClearPositions();
  if (m_ctx.monitorApi == nullptr) return;
  QryInvestorField money;
  std::memset(&money, 0, sizeof money);
  std::strncpy(money.InvestorID, account.accountId.c_str(), 12);
  std::strncpy(money.BrokerID, account.brokerId.c_str(), 10);
  // Money and positions are two separate requests, each with its own request id.
  m_ctx.monitorApi->ReqQryInvestorMoney(&money, m_ctx.monitorApi->GetRequestID());
  QryInvestorInstrumentField positions;
  std::memset(&positions, 0, sizeof positions);
  std::strncpy(positions.InvestorID, account.accountId.c_str(), 12);
  std::strncpy(positions.BrokerID, account.brokerId.c_str(), 10);
  m_ctx.monitorApi->ReqQryInvestorPosition(&positions, m_ctx.monitorApi->GetRequestID());
}

// ---- the two cells ----

void CRealAccountView::UpdateMarketValueCell(RealAccount* account) {
  CKelvoReportColumn* slot = m_slots[MarketValue];
  // A hidden column is skipped, so its cells can hold older text until the next update after it is
  // shown.
  if (account->viewRow == nullptr || slot == nullptr || !slot->IsVisible()) return;
  SetTextKey(CellOf(static_cast<ReportRow*>(account->viewRow), slot), Format("%.2f", account->positionMarketValue),
             account->positionMarketValue);
}

// Stores the margin that long and short sides do not cover for each other, as a share of equity.
// With 30000 long, 10000 short and an equity of 100000 the ratio is 0.2; a difference of up to
// 0.0001 counts as none.
void CRealAccountView::StoreSingleSideRisk(RealAccount& account) {
  const double longMargin = account.GetLongMargin();
  const double shortMargin = account.GetShortMargin();
  double oneSided = 0;
  if (longMargin - shortMargin > 0.0001)
    oneSided = longMargin - shortMargin;
  else if (shortMargin - longMargin > 0.0001)
    oneSided = shortMargin - longMargin;
  // Without positive equity there is nothing to divide by, and the ratio is set to 1.0, that is
  // 100 %.
  account.netMarginRatio = account.dinamicProfit > 0.000001 ? oneSided / account.dinamicProfit : 1.0;
}

void CRealAccountView::UpdateSingleSideRiskCell(RealAccount* account) {
  // Stored before the cell is looked up, so netMarginRatio is refreshed whatever happens to the
  // column.
  StoreSingleSideRisk(*account);
  ReportCell* cell = CellOf(static_cast<ReportRow*>(account->viewRow), m_slots[SingleSideRisk]);
  // The key is the percentage times 100000: a ratio of 0.2 shows "20.00%" and has the key 2000000.
  if (account->dinamicProfit > 0.000001)
    SetTextKey(cell, Format("%.2lf%%", account->netMarginRatio * 100), account->netMarginRatio * 100 * 100000);
  else
    // Without equity the key is 100000, not the 10000000 of a 100 % ratio with equity.
    SetTextKey(cell, "100%", 100000);
}

void CRealAccountView::UpdateAllMarketValueCells() {
  if (m_ctx.accounts == nullptr) return;
  for (const auto& entry : m_ctx.accounts->GetAccounts()) UpdateMarketValueCell(entry.second.get());
}
