// What a risk officer does from the positions pane: the manual force close of
// the selected position (强平), clearing the shown operation account (全部清仓),
// the hedge-only filter and the part a close takes, the force-close and
// proxy-order dialogs preset from a row, and the items the two grids' menus
// carry ahead of their report items.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "CAccountInfoView.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportRow.h"
#include "CommonHelpers.h"
#include "ForceClosePresets.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KelvoPrompt.h"
#include "MainFrameServices.h"
#include "MonitorApi.h"
#include "PositionCloseRequest.h"
#include "PositionInfo.h"
#include "PositionTypeAsker.h"
#include "ProxyOrderDialog.h"
#include "RealAccount.h"
#include "ReportNotify.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "ThirdOrderPreset.h"
#include "VirtualAccount.h"
#include "VirtualAccountClearing.h"

namespace {

// The volume edit's text as a decimal number, read as atoi reads it (blanks,
// a sign, digits; anything else is 0). A number past the range of a long
// long reads as its end, so that it stays above any position's volume.
long long ReadVolume(const std::string& text) {
  errno = 0;
  const long long volume = std::strtoll(text.c_str(), nullptr, 10);
  return errno == ERANGE ? (volume > 0 ? LLONG_MAX : LLONG_MIN) : volume;
}

}  // namespace

bool CAccountInfoView::IsControlActive(int id) const {
  const Control* control = GetControl(id);
  return control != nullptr && control->shown && control->enabled;
}

void CAccountInfoView::RequestFocus(int control, bool selectAll) {
  m_focusRequest = {control, selectAll, m_focusRequest.serial + 1};
  NotifyControls();
}

void CAccountInfoView::Inform(KelvoPrompt* prompt, const char* text) {
  if (prompt != nullptr) prompt->Information(text, "");
}

const PositionInfo* CAccountInfoView::FocusedPosition() const {
  const CKelvoReportRow* focused = m_positionsGrid.GetFocusedRow();
  if (focused == nullptr || focused->GetType() != CKelvoReportRow::kBodyRow) return nullptr;
  return PositionOf(const_cast<CAccountInfoView*>(this)->GetPositionsTable()->GetRow(focused->GetIndex()));
}

// ---- 强平 (button 5) ----

void CAccountInfoView::OnClickForceClose() {
  // A hidden or disabled button is never pressed.
  if (!IsControlActive(IdForceClose)) return;
  LogUi("AccountInfo Vew Click Close");
  if (m_ctx.monitorApi == nullptr || !m_ctx.monitorApi->IsLoggedIn()) return Inform(m_pPrompt, kDisconnectedText);
  const PositionInfo* selected =
      m_pCloseRow != nullptr && GetPositionsTable()->Contains(m_pCloseRow) ? PositionOf(m_pCloseRow) : nullptr;
  if (selected == nullptr) return;
  if (!m_ctx.forceCloseRight) return Inform(m_pPrompt, kNoRightText);
  // The question below lets messages rebuild the rows: the copy is what is closed.
  PositionInfo position;
  position.CopyFrom(*selected);
  const std::string brokerId = m_pShownReal != nullptr ? m_pShownReal->brokerId.c_str() : "";
  const bool hedge = GetControl(IdHedge)->checked;

  const long long volume = ReadVolume(GetControl(IdVolumeEdit)->text);
  if (volume <= 0) {
    Inform(m_pPrompt, kBadVolumeText);
    return RequestFocus(IdVolumeEdit, false);
  }
  if (volume > position.Volume) {
    Inform(m_pPrompt, kAboveTotalText);
    return RequestFocus(IdVolumeEdit, true);
  }
  if (hedge ? volume > position.HedgeVolume : volume > position.SpecVolume)
    return Inform(m_pPrompt, hedge ? kAboveHedgeText : kAboveSpeculationText);
  const SystemConfigItem* checkFrozen =
      m_ctx.systemConfig != nullptr ? m_ctx.systemConfig->GetConfig(kCheckFrozenSetting) : nullptr;
  if (checkFrozen != nullptr && checkFrozen->value == 1 &&
      (hedge ? position.HedgeFrozenVolume : position.FrozenVolume) > 0)
    return Inform(m_pPrompt, hedge ? kHedgeFrozenText : kSpeculationFrozenText);
  if (m_pPrompt == nullptr || m_pPrompt->Question(kConfirmText, "") != KelvoPrompt::kYes) return;
  const InstrumentInfo* instrument =
      m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(position.InstrumentID) : nullptr;
  if (instrument == nullptr) {
    Inform(m_pPrompt, kBadInstrumentText);
    return RequestFocus(IdVolumeEdit, true);
  }

  // The requests carry the shown fund account's broker id, none for an operation account.
  CopyText(position.BrokerID, brokerId.c_str());
  const int lots = static_cast<int>(volume);
  if (!SplitsCloses(instrument->ExchangeID)) {
    if (!SendClose(position, lots, '1', hedge)) Inform(m_pPrompt, kDisconnectedText);
    return;
  }
  // Yesterday's lots of the chosen part first, then today's.
  const int yesterday = hedge ? position.HedgeVolume - position.HedgeTodayVolume
                              : position.SpecVolume - position.TodayVolume;
  const int first = yesterday > 0 ? std::min(lots, yesterday) : 0;
  if (first > 0 && !SendClose(position, first, '4', hedge)) return Inform(m_pPrompt, kDisconnectedText);
  if (lots - first > 0 && !SendClose(position, lots - first, '3', hedge)) Inform(m_pPrompt, kDisconnectedText);
}

bool CAccountInfoView::SendClose(const PositionInfo& position, int volume, char offset, bool hedge) {
  ClosePositionField order = PositionCloseRequest(position, position.BrokerID, volume, offset, hedge ? '3' : '1');
  MonitorApi* api = m_ctx.monitorApi;
  return api->ReqClosePosition(&order, api->GetRequestID()) == 0;
}

// ---- 全部清仓 (button 14), 只显示套保 (15), 套保 (12) and 投机 (13) ----

void CAccountInfoView::OnClickClearAll() {
  if (!IsControlActive(IdClearAll)) return;
  LogUi("AccountInfo Vew Click Clear Position");
  VirtualAccountClearing* clearing = GetFrame() != nullptr ? GetFrame()->GetVirtualAccountClearing() : nullptr;
  if (m_pShownVirtual != nullptr && clearing != nullptr) clearing->ClearAccountPositions(m_pShownVirtual);
}

void CAccountInfoView::OnClickShowHedgeOnly() {
  LogUi("AccountInfo Vew Click Show Hedge");
  m_bHedgeOnly = !m_bHedgeOnly;
  FindControl(IdHedgeOnly)->checked = m_bHedgeOnly;
  NotifyControls();
  if (m_pShownVirtual != nullptr) {
    RebuildOperationPositions();
  } else if (m_pShownReal != nullptr) {
    RebuildFundPositions();
  } else if (m_pShownGroup != nullptr) {
    RebuildGroupPositions();
  }
}

void CAccountInfoView::OnClickHedge() {
  LogUi("AccountInfo Vew Client Ar");
  FindControl(IdHedge)->checked = true;
  FindControl(IdSpeculation)->checked = false;
  NotifyControls();
}

void CAccountInfoView::OnClickSpeculation() {
  LogUi("AccountInfo Vew Click hedge");
  FindControl(IdSpeculation)->checked = true;
  FindControl(IdHedge)->checked = false;
  NotifyControls();
}

// ---- the force-close dialog (32835) ----

void CAccountInfoView::OnForceCloseMenu(KelvoPrompt& prompt) {
  if (!m_ctx.forceCloseRight) return Inform(&prompt, kNoRightText);
  ForceClosePresets presets;
  // The dialog closes operation accounts: a fund account's or a group's row presets nothing.
  const PositionInfo* position = m_pShownVirtual != nullptr ? FocusedPosition() : nullptr;
  if (position != nullptr) {
    presets.accountId = position->AccountID;
    presets.instrumentId = position->InstrumentID;
    presets.direction = position->Direction;
    presets.volume = position->Volume;
    presets.offset = '1';
    const InstrumentInfo* instrument =
        m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(position->InstrumentID) : nullptr;
    if (instrument != nullptr && SplitsClosesIgnoringCase(instrument->ExchangeID)) {
      const bool withYesterday = position->Volume > position->TodayVolume + position->HedgeTodayVolume;
      presets.offset = withYesterday ? '4' : '3';
      presets.volume = withYesterday ? position->SpecVolume - position->TodayVolume : position->TodayVolume;
    }
  }
  if (GetFrame() != nullptr) GetFrame()->RunForceCloseDlg(presets);
}

// ---- the proxy-order dialog (32811 and the double-click) ----

void CAccountInfoView::OnProxyOrder() {
  const PositionInfo* position = FocusedPosition();
  if (position == nullptr || m_pShownVirtual == nullptr || GetFrame() == nullptr) return;
  ThirdOrderPreset preset;
  preset.accountId = m_pShownVirtual->accountId.c_str();
  preset.instrumentId = position->InstrumentID;
  preset.direction = OppositeDirection(position->Direction);
  preset.offset = '1';
  if (ProxyOrderDialog* dialog = GetFrame()->ShowProxyOrderDlg()) dialog->FillFromPosition(preset);
}

void CAccountInfoView::OnDblClickPosition(const ReportNotify& notify) {
  if (m_pShownGroup != nullptr || notify.pRow == nullptr || notify.pRow->GetType() != CKelvoReportRow::kBodyRow)
    return;
  const int index = notify.pRow->GetIndex();
  ReportRow* row = GetPositionsTable()->GetRow(index);
  const PositionInfo* shown = PositionOf(row);
  // Without its instrument there is no exchange and no price format: nothing to preset.
  const InstrumentInfo* instrument = shown != nullptr && m_ctx.instruments != nullptr
                                         ? m_ctx.instruments->FindInstrument(shown->InstrumentID)
                                         : nullptr;
  if (instrument == nullptr) return;
  m_nSelectedRow = index;
  if (GetFrame() == nullptr || GetFrame()->GetProxyOrderDlg() == nullptr) return;
  m_pCloseRow = row;

  ThirdOrderPreset preset;
  preset.accountId = shown->AccountID;
  preset.instrumentId = shown->InstrumentID;
  preset.direction = OppositeDirection(shown->Direction);
  preset.exchangeId = instrument->ExchangeID;
  // The open price by trade at the instrument's displayed precision.
  const double openPrice = shown->SpecVolume != 0 ? shown->OpenPrice : shown->HedgeOpenPrice;
  preset.price = FormatToDouble(instrument->PriceFormat, openPrice);
  // Which lots: today's when the position holds only today's, else the
  // yesterday's part (the whole part where a close does not name the day);
  // the user chooses the part when both have them.
  int speculation = 0;
  int hedge = 0;
  bool ask = false;
  bool hedgePart = false;
  if (shown->TodayVolume + shown->HedgeTodayVolume == shown->Volume) {
    preset.offset = SplitsCloses(instrument->ExchangeID) ? '3' : '1';
    speculation = shown->TodayVolume;
    hedge = shown->HedgeTodayVolume;
    hedgePart = shown->HedgeTodayVolume != 0 && shown->TodayVolume == 0;
    ask = shown->HedgeTodayVolume != 0 && shown->TodayVolume != 0;
  } else {
    preset.offset = '1';
    const bool split = SplitsCloses(instrument->ExchangeID);
    speculation = split ? shown->SpecVolume - shown->TodayVolume : shown->SpecVolume;
    hedge = split ? shown->HedgeVolume - shown->HedgeTodayVolume : shown->HedgeVolume;
    hedgePart = shown->HedgeVolume != shown->HedgeTodayVolume && shown->SpecVolume == shown->TodayVolume;
    ask = shown->HedgeVolume != shown->HedgeTodayVolume && shown->SpecVolume != shown->TodayVolume;
  }
  if (ask) {
    // The question is modal: the rows and the proxy-order dialog may go meanwhile.
    PositionTypeAsker* asker = GetFrame()->GetPositionTypeAsker();
    const int choice = asker != nullptr ? asker->GetChoice() : 0;
    if (choice != PositionTypeAsker::kSpeculation && choice != PositionTypeAsker::kHedge) return;
    hedgePart = choice == PositionTypeAsker::kHedge;
  }
  preset.volume = hedgePart ? hedge : speculation;
  preset.hedge = hedgePart ? 1 : 0;
  if (ProxyOrderDialog* dialog = GetFrame()->GetProxyOrderDlg()) dialog->FillFromOrder(preset);
}

// ---- the menus ----

PaneMenuItems CAccountInfoView::ActionMenuItems(const PaneMenuTarget& target) {
  bool proxyOrder = false;
  bool forceClose = false;
  if (target.gridId == kPositionsGridId) {
    if (target.place == PaneMenuTarget::DataRow && target.rowIndex >= 0) m_nSelectedRow = target.rowIndex;
    proxyOrder = target.RowHit() && m_pShownVirtual != nullptr && m_ctx.orderRight;
    forceClose = m_ctx.forceCloseRight;
  }
  return {
      {CmdProxyOrder, "第三方报单", 0, proxyOrder},
      {CmdForceCloseDialog, "强平", 0, forceClose},
      {0, "", 0},
  };
}
