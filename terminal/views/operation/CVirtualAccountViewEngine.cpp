// The risk engine's answers to the operation-account pane: the positions to
// close when an account is cleared or crosses its stop-profit line, the
// one-sided ratio, net position cost and net exposure of each account, the
// share count, and the risk colour of an account's row.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "AccountValueMaps.h"
#include "CClearPosConfirmDlg.h"
#include "CKelvoReportRecordItem.h"
#include "CVirtualAccountView.h"
#include "CommonHelpers.h"
#include "DockedView.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KVMonitorRecords.h"
#include "KelvoPrompt.h"
#include "Kelvo_String.h"
#include "LoginSharedFields.h"
#include "MainFrameServices.h"
#include "MonitorApi.h"
#include "PositionInfo.h"
#include "PositionSnapshot.h"
#include "PostWndMessage.h"
#include "ProductLimitRisk.h"
#include "PublicData.h"
#include "RecordText.h"
#include "SystemConfigManager.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "VirAccMoneyRecord.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "VirtualAccountQueue.h"
#include "VirtualBatchAccountGroup.h"
#include "VirtualBatchRow.h"
#include "WndMessageIds.h"

using namespace AccountGridColumns;

namespace {

// At 1 this setting makes OnClearPosData refuse the whole snapshot as soon as one position in it
// has frozen volume.
constexpr int kSettingCheckFrozen = 20;

// The 64-byte buffer bounds the result: longer text is cut, not overrun.
std::string Printf(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The exchanges whose closes name today's or yesterday's lots.
bool SplitsCloses(const char* exchangeId) {
  return std::strcmp(exchangeId, "SHFE") == 0 || std::strcmp(exchangeId, "INE") == 0;
}

}  // namespace

// Without a prompt the text is dropped. The void result lets callers show a box and leave in one
// return statement.
void CVirtualAccountView::ShowBox(const char* text) {
  if (m_pPrompt != nullptr) m_pPrompt->Information(text, "");
}

// ---- clearing positions ----

void CVirtualAccountView::ClearSpecPositions(VirtualAccount* account) {
  // A null account ends quietly, while a missing force-close right is told to the user.
  if (account == nullptr) return;
  if (!m_ctx.forceCloseRight) return ShowBox(kNoRightText);
  // This puts a request on the queue under this window's handle; no close order is sent from here.
  if (m_ctx.queue != nullptr) m_ctx.queue->ReqClearSpecPosToQueue(GetWnd(), account->accountId.c_str());
}

void CVirtualAccountView::ClearHedgePositions(VirtualAccount* account) {
  if (account == nullptr) return;
  if (!m_ctx.forceCloseRight) return ShowBox(kNoRightText);
  if (m_ctx.queue != nullptr) m_ctx.queue->ReqClearHedgePosToQueue(GetWnd(), account->accountId.c_str());
}

// Both questions default to No and both need a Yes before anything is queued. Without a prompt
// nobody can confirm, so nothing is cleared.
void CVirtualAccountView::ClearAccountPositions(VirtualAccount* account) {
  if (account == nullptr || m_pPrompt == nullptr) return;
  if (m_pPrompt->QuestionDefaultNo(kClearAccountQuestion, "") != KelvoPrompt::kYes) return;
  if (m_pPrompt->QuestionDefaultNo(CClearPosConfirmDlg::kSecondQuestion, "") != KelvoPrompt::kYes) return;
  ClearSpecPositions(account);
  ClearHedgePositions(account);
}

// The dialog lives on this stack frame and borrows the accounts, this view and the prompt, so
// runClearPosDlg must be done with it when it returns.
void CVirtualAccountView::OnBatchClear() {
  if (!m_ctx.runClearPosDlg || m_pPrompt == nullptr) return;
  CClearPosConfirmDlg dialog(*m_ctx.accounts, *this, *m_pPrompt);
  m_ctx.runClearPosDlg(dialog);
}

bool CVirtualAccountView::IsConnected() const { return m_ctx.monitorApi != nullptr && m_ctx.monitorApi->IsLoggedIn(); }

// Sends one close order. False means either a link that is down or a refused request;
// OnClearPosData treats the two alike, with the same text and an end to the loop.
bool CVirtualAccountView::SendClose(const PositionInfo& position, int volume, char offset, char hedge) {
  if (!IsConnected()) return false;
  ClosePositionField order;
  // Zeroing the whole record first makes fields not set below go out as zeros instead of stack
  // garbage.
  std::memset(&order, 0, sizeof order);
  CopyText(order.AccountID, position.AccountID);
  CopyText(order.InstrumentID, position.InstrumentID);
  // A close trades against the position it reduces, so the order takes the opposite side.
  order.Direction = OppositeDirection(position.Direction);
  order.Volume = volume;
  order.Price = 0;
  order.CombOffsetFlag = offset;
  order.HedgeFlag = hedge;
  // A refused request would pass for a sent one: the clear stops as when the link is down.
  return m_ctx.monitorApi->ReqClosePosition(&order, m_ctx.monitorApi->GetRequestID()) == 0;
}

// Turns a snapshot of positions into close orders for either the hedge part or the speculative
// part of each one. The method owns the snapshot, and each path past the null check empties it
// with DeleteAll.
void CVirtualAccountView::OnClearPosData(std::unique_ptr<PositionSnapshot> snapshot, bool hedge) {
  if (snapshot == nullptr) return;
  const char flag = hedge ? '3' : '1';
  // The frozen check walks the whole snapshot before the first order goes out. With frozen volumes
  // 0, 0 and 5 nothing is sent, whereas a check inside the sending loop would have closed two
  // positions before stopping at the third.
  if (ReadSetting(kSettingCheckFrozen) == 1) {
    for (const auto& position : snapshot->Positions) {
      if ((hedge ? position->HedgeFrozenVolume : position->FrozenVolume) > 0) {
        ShowBox(hedge ? kHedgeFrozenText : kSpecFrozenText);
        snapshot->DeleteAll();
        return;
      }
    }
  }
  for (const auto& held : snapshot->Positions) {
    const PositionInfo& position = *held;
    // The link is tested again for each position because it can drop between orders. The rest
    // would fail as well, so the loop ends; orders already sent are not taken back.
    if (!IsConnected()) {
      ShowBox(kDisconnectedText);
      break;
    }
    // A bad volume or an unknown instrument costs only that position: the user is told and the
    // loop goes on.
    if (position.Volume <= 0) {
      ShowBox(kBadVolumeText);
      continue;
    }
    // The instrument is needed for its exchange, which decides below whether the close must be
    // split.
    const InstrumentInfo* instrument =
        m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(position.InstrumentID) : nullptr;
    if (instrument == nullptr) {
      ShowBox(kBadInstrumentText);
      continue;
    }
    // The two parts are closed by separate calls with a different hedge value. A position without
    // the part asked for is normal and is passed over without a box.
    const int volume = hedge ? position.HedgeVolume : position.SpecVolume;
    if (volume <= 0) continue;
    bool sent = true;
    if (SplitsCloses(instrument->ExchangeID)) {
      const int today = hedge ? position.HedgeTodayVolume : position.TodayVolume;
      // Yesterday's lots are what today's do not cover, held between 0 and volume. Volume 10 with
      // today 4 gives 6 from yesterday and 4 from today; a today of 12 gives 0 and 10, so the two
      // orders together equal volume.
      const int yesterday = std::min(std::max(volume - today, 0), volume);
      // Offset '4' closes yesterday's lots and '3' today's. An empty part sends no order, and
      // today's part is tried only if yesterday's went out.
      if (yesterday > 0) sent = SendClose(position, yesterday, '4', flag);
      if (sent && volume - yesterday > 0) sent = SendClose(position, volume - yesterday, '3', flag);
    } else {
      // Other exchanges get one order for the full volume, with the plain close offset '1'.
      sent = SendClose(position, volume, '1', flag);
    }
    if (!sent) {
      ShowBox(kDisconnectedText);
      break;
    }
  }
  // The loop's breaks lead here too, so the snapshot is emptied after a partial clear as well.
  snapshot->DeleteAll();
}

// ---- the stop-profit line crossed ----

void CVirtualAccountView::OnStopProfitCloseData(std::unique_ptr<ProductLimitRisk> record) {
  // A Count of zero or less ends the call with no close and no notice.
  if (record == nullptr || record->Count <= 0) return;
  VirtualAccount* account = m_ctx.accounts->GetVirtualAccount(record->AccountID.c_str());
  if (account == nullptr) return;
  if (!m_ctx.forceCloseRight) {
    // The flag in the shared login fields limits the no-right box to one showing, since crossings
    // can repeat. Without login fields there is nowhere to remember it, and the box appears each
    // time.
    uint8_t* shown = m_ctx.login != nullptr ? &m_ctx.login->m_bNoForceCloseRightShown : nullptr;
    if (shown != nullptr && *shown != 0) return;
    if (shown != nullptr) *shown = 1;
    return ShowBox(kNoRightText);
  }
  const bool automatic = account->stopProfitAuto != 0;
  if (automatic) {
    // Unlike ClearAccountPositions, this path asks no question: the account's own setting has
    // already chosen the automatic close.
    ClearSpecPositions(account);
    ClearHedgePositions(account);
  }
  // The zero time stands in the notice when there is no public data to ask for the server's time.
  char time[16] = "00:00:00";
  if (m_ctx.publicData != nullptr) m_ctx.publicData->GetServerTimeText(time);
  char text[512];
  // Both formats take the same arguments in the same order, so a change to one must be made to the
  // other. Text beyond the buffer is cut.
  std::snprintf(text, sizeof text,
                automatic ? "%s|账户:%s 动态权益超过设置止盈线,当前值[%lf],止盈线设置[%lf],已自动平仓"
                          : "%s|账户:%s 动态权益超过设置止盈线,当前值[%lf],止盈线设置[%lf],请手动平仓",
                time, account->accountId.c_str(), account->DanimicProfit, account->stopProfitLine);
  Log(3, "<App> [%s]", text);
  PostLocalNotice(text);
}

void CVirtualAccountView::PostLocalNotice(const std::string& text) {
  auto notice = std::make_unique<RiskNoticeField>();
  // Fields other than Message must not carry heap garbage to the receiver.
  std::memset(notice.get(), 0, sizeof(RiskNoticeField));
  CopyText(notice->Message, text.c_str());
  DockedView* messages = m_ctx.frame != nullptr ? m_ctx.frame->GetView(kMessagePane) : nullptr;
  // A failed post leaves the notice here, freed on return.
  PostWndMessage(messages != nullptr ? messages->GetViewWnd() : 0, UM_LocalNotice, notice);
}

// ---- figures ----

void CVirtualAccountView::WriteOneSideRisk(ReportRow* row, double ratio) {
  if (ReportCell* cell = CellOf(row, OneSideRisk)) {
    // The text is a percentage and the key a scaled number: a ratio of 0.4567 shows as 45.67% with
    // key 45670. The key keeps digits that the text rounds away.
    cell->SetText(Printf("%.2f%%", ratio * 100));
    cell->SetDoubleKey(ratio * 100000);
  }
}

void CVirtualAccountView::OnVirAccMoney(std::unique_ptr<VirAccMoneyRecord> record) {
  if (record == nullptr) return;
  const std::string id = RecordText(record->AccountID);
  VirtualAccount* account = m_ctx.accounts->GetVirtualAccount(id.c_str());
  if (account == nullptr) {
    Log(1, "<error> no find acc [%s]", id.c_str());
    return;
  }
  // The figures are stored on the account before its cells are written, because the total below is
  // summed from the accounts and not from the grid.
  account->oneSideRisk = record->MarginRatio;
  account->netPositionCost = record->NetOpenValue;
  auto* row = static_cast<ReportRow*>(account->viewRow);
  WriteOneSideRisk(row, account->oneSideRisk);
  if (ReportCell* cell = CellOf(row, NetPositionCost)) {
    cell->SetText(Printf("%.2f", account->netPositionCost));
    cell->SetDoubleKey(account->netPositionCost);
  }
  // Summing afresh over the accounts, instead of adding to a running total, keeps a repeated
  // record for one account from counting twice.
  double sum = 0;
  for (const auto& entry : m_ctx.accounts->GetAccounts())
    if (entry.second != nullptr) sum += entry.second->netPositionCost;
  if (CKelvoReportRecordItem* total = AccountPaneParts::TotalItem(m_wndAccountGrid, m_columns[NetPositionCost]))
    total->SetCaption(Printf("%.2f", sum));
  m_wndAccountGrid.RedrawControl();
}

void CVirtualAccountView::OnVirAccRatios(std::unique_ptr<AccountValueMaps> maps) {
  if (maps == nullptr) return;
  const std::map<std::string, double>& ratios = maps->FirstMap;
  // Returns a pointer into the received map, good until this method ends. Null means no ratio came
  // for the account, which differs from a ratio of 0; such accounts keep their old value.
  auto ratioOf = [&](const VirtualAccount* account) {
    const auto found = account != nullptr ? ratios.find(account->accountId.c_str()) : ratios.end();
    return found != ratios.end() ? &found->second : nullptr;
  };
  if (IsAccountGridVisible()) {
    ReportTable* table = m_accountPane.GetTable();
    for (int i = 0; i < table->GetRowCount(); ++i) {
      ReportRow* row = table->GetRow(i);
      auto* account = static_cast<VirtualAccount*>(row->GetBookmark());
      // A row without an account is caught here too, since ratioOf gives null for a null account.
      if (const double* ratio = ratioOf(account)) {
        account->oneSideRisk = *ratio;
        WriteOneSideRisk(row, *ratio);
      }
    }
    m_wndAccountGrid.RedrawControl();
  } else if (IsBatchGridVisible()) {
    ReportTable* table = m_batchPane.GetTable();
    for (int i = 0; i < table->GetRowCount(); ++i) {
      auto* row = static_cast<VirtualBatchRow*>(table->GetRow(i));
      // The level tells what the untyped bookmark points to, an account or a group, so it must be
      // tested before either cast.
      if (row->GetLevel() == VirtualBatchRow::AccountLevel) {
        auto* account = static_cast<VirtualAccount*>(row->GetBookmark());
        if (const double* ratio = ratioOf(account)) {
          account->oneSideRisk = *ratio;
          WriteOneSideRisk(row, *ratio);
        }
        continue;
      }
      // A group row shows no ratio; its members keep theirs.
      for (VirtualAccount* member : static_cast<VirtualBatchAccountGroup*>(row->GetBookmark())->members)
        if (const double* ratio = ratioOf(member)) member->oneSideRisk = *ratio;
    }
    m_wndBatchGrid.RedrawControl();
  }
}

// Calls made while one is pending do nothing, so a burst shares a single timer. The pending flag
// has to be cleared again before a further timer can start.
void CVirtualAccountView::StartExposureTimer() {
  if (m_bVirAccDataPending) return;
  m_bVirAccDataPending = true;
  if (ArmTimer(kDataMs, kDataTimer)) return;
  // Without a timer nothing would ask again: ask now.
  m_bVirAccDataPending = false;
  if (m_ctx.queue != nullptr) m_ctx.queue->ReqVirAccDataToQueue(GetWnd());
}

void CVirtualAccountView::OnVirAccData(std::unique_ptr<AccountValueMaps> maps) {
  if (maps == nullptr) return;
  std::string text;
  auto write = [&](ReportRow* row, double exposure) {
    if (ReportCell* cell = CellOf(row, Exposure)) {
      cell->SetText(FormatAmount(exposure, text));
      cell->SetDoubleKey(exposure);
    }
  };
  for (const auto& [id, value] : maps->FirstMap) {
    VirtualAccount* account = m_ctx.accounts->GetVirtualAccount(id.c_str());
    if (account == nullptr) continue;
    // The sign is dropped: a value of -250000 is stored and shown as 250000.
    account->exposureValue = std::fabs(value);
    write(static_cast<ReportRow*>(account->viewRow), account->exposureValue);
  }
  ReportTable* batch = m_batchPane.GetTable();
  // An account's viewRow leads to one row only, so the batch rows are found by walking their
  // table. This must follow the loop above, whose stored values it reads.
  for (int i = 0; i < batch->GetRowCount(); ++i) {
    auto* row = static_cast<VirtualBatchRow*>(batch->GetRow(i));
    if (row->GetLevel() == VirtualBatchRow::AccountLevel) {
      write(row, static_cast<VirtualAccount*>(row->GetBookmark())->exposureValue);
      continue;
    }
    // Members are added by size and do not offset each other: exposures of 100 and 40 give 140
    // whichever side each was on.
    double sum = 0;
    for (const VirtualAccount* member : static_cast<VirtualBatchAccountGroup*>(row->GetBookmark())->members)
      if (member != nullptr) sum += std::fabs(member->exposureValue);
    write(row, sum);
  }
  // Both tables have been written by now; only a grid on screen needs drawing.
  if (IsAccountGridVisible()) m_wndAccountGrid.RedrawControl();
  if (IsBatchGridVisible()) m_wndBatchGrid.RedrawControl();
}

// ---- share count, risk colour ----

void CVirtualAccountView::OnRspQryVirAccountAmount(std::unique_ptr<AccountAmountField> amount) {
  if (amount == nullptr) return;
  VirtualAccount* account = m_ctx.accounts->GetVirtualAccount(RecordText(amount->AccountID).c_str());
  if (account == nullptr) return;
  const int32_t shares = amount->shar;
  account->shares = shares;
  auto* row = static_cast<ReportRow*>(account->viewRow);
  auto put = [&](int column, const std::string& value, double key) {
    if (ReportCell* cell = CellOf(row, column)) {
      cell->SetText(value);
      cell->SetDoubleKey(key);
    }
  };
  // The division needs a positive count. Zero shows a dash for the unit value, and a negative
  // count is stored on the account but leaves the cells as they were.
  if (shares > 0) {
    put(Shares, std::to_string(shares), shares);
    // An equity of 1500000 over 1000000 shares shows as 1.5000.
    const double unitValue = account->marketValueEquity / shares;
    put(UnitNetValue, Printf("%.04f", unitValue), unitValue);
    Kelvo_String suffix;
    PublicData::AppendUnitSuffix(m_fMoneyUnit, suffix);
    // The text is in the chosen money unit but the key is the unscaled amount, so it does not
    // depend on the unit. With a unit of 10000, 1234567 gives 123.457 plus the suffix, and key
    // 1234567.
    put(TotalNetValue, Printf("%.03f", account->DanimicProfit / m_fMoneyUnit) + suffix.c_str(), account->DanimicProfit);
  } else if (shares == 0) {
    put(Shares, "0", 0);
    put(UnitNetValue, "-", 0);
  }
  m_wndAccountGrid.RedrawControl();
}

void CVirtualAccountView::OnRiskHappen(std::unique_ptr<char[]> accountId) {
  if (accountId == nullptr) return;
  VirtualAccount* account = m_ctx.accounts->GetVirtualAccount(accountId.get());
  if (account == nullptr) {
    Log(1, "<error> no find account [%s]", accountId.get());
    return;
  }
  auto* row = static_cast<ReportRow*>(account->viewRow);
  if (row == nullptr) return;
  ReportCell* key = CellOf(row, AccountId);
  // The account id cell stands for the whole row: if it already has the risk colour, the row is
  // not painted again.
  if (key == nullptr || key->GetBackColor() != GetRiskColor()) row->SetBackColor(GetRiskColor());
  // A negative index has no place in the grid to look up. Otherwise just this row is redrawn.
  if (CKelvoReportRow* shown = row->GetIndex() >= 0 ? m_wndAccountGrid.GetTopRow(row->GetIndex()) : nullptr)
    m_wndAccountGrid.RedrawRow(shown);
}
