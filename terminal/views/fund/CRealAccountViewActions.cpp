// What the user does to a fund account from the pane: the open permission
// through the 状态 cell, the remark through the editor, and the moves of its
// positions into or out of an operation account as orders to the risk server.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CKelvoReportRow.h"
#include "CRealAccountView.h"
#include "CRemarkEditDlg.h"
#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "ConfigTransaction.h"
#include "InstrumentInfo.h"
#include "KelvoDBParam.h"
#include "KelvoPrompt.h"
#include "Kelvo_Log.h"
#include "MonitorApi.h"
#include "PositionInfo.h"
#include "PositionSnapshot.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RemarkEditBuffer.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "VirtualAccount.h"

namespace {

// Clears the whole field first, so no old bytes stay behind the text. The copy is cut to the
// smaller of most and size - 1, which keeps a closing zero in place: with a size of 4 and a most
// of 12, "abcdef" is stored as "abc". The size must be at least 1, because size - 1 would wrap
// round for 0.
void CopyText(char* to, size_t size, const char* from, size_t most) {
  std::memset(to, 0, size);
  std::strncpy(to, from, std::min(most, size - 1));
}

}  // namespace

void CRealAccountView::ShowBox(const char* text, const char* caption) {
  if (m_pPrompt != nullptr) m_pPrompt->Information(text, caption);
}

// The grid's row index is used as the index into the account table. Null comes back when nothing
// has the focus or when the focused row is not a body row, so callers test the result before they
// use it.
RealAccount* CRealAccountView::GetFocusedAccount() {
  const CKelvoReportRow* row = m_accountGrid.GetFocusedRow();
  if (row == nullptr || row->GetType() != CKelvoReportRow::kBodyRow) return nullptr;
  return AccountOf(GetAccountTable()->GetRow(row->GetIndex()));
}

// ---- open permission ----

bool CRealAccountView::OnStatusClick(RealAccount* account) {
  // Without the right the click selects like any other.
  if (!m_ctx.forceCloseRight || account == nullptr) return false;
  // Only '0' turns into '1'; whatever else the account holds turns into '0'. The question and the
  // request both go by this new status, not by the present one.
  const char status = account->accountStatus == '0' ? '1' : '0';
  char question[160];
  std::snprintf(question, sizeof question, status == '1' ? kOpenForbidQuestion : kOpenAllowQuestion,
                account->accountId.c_str());
  // From here the click counts as handled, even when the user declines or there is nobody to ask.
  // False is kept for clicks that should merely select the row.
  if (m_pPrompt == nullptr || m_pPrompt->Question(question, "") != KelvoPrompt::kYes) return true;
  if (m_ctx.monitorApi == nullptr) return true;
  // The row changes when the answer or the push arrives.
  AccountStatusField request;
  // Fields that are not set below go out as zero bytes.
  std::memset(&request, 0, sizeof request);
  CopyText(request.InvestorID, sizeof request.InvestorID, account->accountId.c_str(), 12);
  CopyText(request.BrokerID, sizeof request.BrokerID, account->brokerId.c_str(), 10);
  request.Status = status;
  m_ctx.monitorApi->ReqUpdAccountStatus(&request, m_ctx.monitorApi->GetRequestID());
  return true;
}

// ---- remarks ----

void CRealAccountView::OnEditRemark() {
  RealAccount* account = GetFocusedAccount();
  if (account == nullptr) return;
  // The two ids are kept rather than the pointer, because the edited text comes back later through
  // OnRemarkEdited, which looks the account up again in the store.
  m_strRemarkAccount = account->accountId.c_str();
  m_strRemarkBroker = account->brokerId.c_str();
  if (m_pPrompt == nullptr) return;
  CRemarkEditDlg::RunForAccount(m_ctx.runRemarkEditDlg, m_ctx.frame, *m_pPrompt, CRemarkEditDlg::kRealMode,
                                account->remark.c_str());
}

// Takes over the buffer, which is freed on return. OnEditRemark must have run before: without the
// account id it keeps, the text has no account to go to and is dropped.
void CRealAccountView::OnRemarkEdited(std::unique_ptr<RemarkEditBuffer> buffer) {
  if (buffer == nullptr || m_strRemarkAccount.empty() || m_ctx.accounts == nullptr) return;
  RealAccount* account = m_ctx.accounts->GetRealAccount(m_strRemarkAccount.c_str(), m_strRemarkBroker.c_str());
  if (account == nullptr) return;
  // Ends the text within the buffer whatever was filled in, since the copies below read up to the
  // first zero.
  buffer->text[RemarkEditBuffer::kSize - 1] = '\0';
  // Set before the save, because SaveRealRemarkToDB takes the text from the account and not from
  // the buffer.
  account->remark = buffer->text;
  // The row and its cell are optional. The remark is still kept on the account and saved when
  // neither is there to show it.
  if (auto* row = static_cast<ReportRow*>(account->viewRow))
    if (ReportCell* cell = row->FindCell(m_slots[FundGridColumns::Remark])) cell->SetText(buffer->text);
  SaveRealRemarkToDB(account);
  m_accountGrid.RedrawControl();
}

// Replaces the stored remark by a delete and an insert inside one transaction, so a failure
// halfway does not lose the old one. An empty remark is stored as a row too. True comes back only
// after the commit has succeeded.
bool CRealAccountView::SaveRealRemarkToDB(RealAccount* account) {
  if (m_ctx.db == nullptr || account == nullptr) return false;
  if (m_ctx.log != nullptr) m_ctx.log->Trace(3, "CRealAccountView::SaveRealRemarkToDB");
  // Deleting first lets the same two statements serve an account with or without a stored remark.
  const char* deleteSql = "delete from RealAccountremark where accountid = ? and brokerid = ?;";
  const char* insertSql = "insert into RealAccountremark(accountid,remark,brokerid) values(?,?,?);";
  ConfigTransaction transaction(m_ctx.db);
  int rc = transaction.GetBeginResult();
  // Names the step tried last, for the log. If the insert returns 5, the commit is skipped, rc
  // stays 5 and the log line carries the insert statement.
  const char* failed = ConfigTransaction::kBegin;
  if (rc == 0) {
    rc = m_ctx.db->ExecuteBound(deleteSql, {KelvoDBParam::MakeText(account->accountId.c_str()),
                                            KelvoDBParam::MakeText(account->brokerId.c_str())});
    failed = deleteSql;
  }
  if (rc == 0) {
    rc = m_ctx.db->ExecuteBound(insertSql, {KelvoDBParam::MakeText(account->accountId.c_str()),
                                            KelvoDBParam::MakeText(account->remark.c_str()),
                                            KelvoDBParam::MakeText(account->brokerId.c_str())});
    failed = insertSql;
  }
  if (rc == 0) {
    // A commit that fails takes the same way out as a failed statement: rollback, log line and
    // message box.
    rc = transaction.Commit();
    failed = ConfigTransaction::kCommit;
  }
  if (rc == 0) return true;
  // The old row stays: it goes back with the transaction.
  transaction.Rollback();
  if (m_ctx.log != nullptr)
    m_ctx.log->Trace(1, "<Error> Save remark of %s fail(%d): %s", account->accountId.c_str(), rc, failed);
  ShowBox(kSaveFailedText);
  return false;
}

// ---- position moves ----

bool CRealAccountView::CanMove(VirtualAccount* operation) {
  // The checks go from the account to the login to the right and stop at the first that fails, so
  // the user gets one message at most. Both move commands call this before they look at the fund
  // account.
  if (operation == nullptr) {
    ShowBox(kNoAccountText, "提示");
    return false;
  }
  if (m_ctx.monitorApi == nullptr || !m_ctx.monitorApi->IsLoggedIn()) {
    ShowBox(kDisconnectedText);
    return false;
  }
  if (!m_ctx.orderRight) {
    ShowBox(kNoOrderRightText);
    return false;
  }
  return true;
}

// Sends one order in the name of the operation account, for the instrument of the fund's position
// and with the fund's average open price as the limit. Direction and offset come from the caller,
// because moving in repeats the fund's side while moving out reverses it.
void CRealAccountView::SendMoveOrder(const char* operationId, const PositionInfo& fund, char direction, char offset,
                                     char hedge, int volume) {
  // No order of 0 lots: the operation account may hold none of a part.
  if (volume < 1 || m_ctx.monitorApi == nullptr) return;
  InputOrderField order;
  std::memset(&order, 0, sizeof order);
  CopyText(order.InvestorID, sizeof order.InvestorID, operationId, 12);
  CopyText(order.InstrumentID, sizeof order.InstrumentID, fund.InstrumentID, 30);
  // Without the public data the reference is 0 and the order still goes out.
  const int ref = m_ctx.publicData != nullptr ? m_ctx.publicData->NextRequestId() : 0;
  char refText[16];
  // The reference travels as text. An int needs at most 11 characters with its sign, so the limit
  // of 12 cuts nothing off.
  std::snprintf(refText, sizeof refText, "%d", ref);
  CopyText(order.OrderRef, sizeof order.OrderRef, refText, 12);
  order.OrderPriceType = '2';
  order.Direction = direction;
  // Just the first character of each flag array is set; the zeros behind it come from the memset.
  order.CombOffsetFlag[0] = offset;
  order.CombHedgeFlag[0] = hedge;
  order.LimitPrice = fund.GetAverageOpenPrice();
  order.VolumeTotalOriginal = volume;
  order.TimeCondition = '3';
  order.VolumeCondition = '1';
  order.MinVolume = 1;
  order.ContingentCondition = '1';
  order.StopPrice = 0;
  order.ForceCloseReason = '0';
  order.IsAutoSuspend = 0;
  CopyText(order.BusinessUnit, sizeof order.BusinessUnit, "Kelvo", 20);
  order.UserForceClose = 5;
  // A refused request is logged by the API; the move goes on.
  m_ctx.monitorApi->ReqOrderInsert(&order, m_ctx.monitorApi->GetRequestID());
}

// Repeats the fund's positions in the operation account on the same side. A position with 3
// speculation and 2 hedge lots gives two orders, 3 lots with hedge flag '1' and 2 lots with '3'.
// The fund's lots are at hand in the account, so the orders go out at once, unlike in
// MovePositionsOut.
void CRealAccountView::MovePositionsIn(VirtualAccount* operation, RealAccount* fund) {
  if (!CanMove(operation)) return;
  if (fund == nullptr) fund = GetFocusedAccount();
  if (fund == nullptr) return;
  for (const auto& entry : fund->GetPositions()) {
    const PositionInfo& position = *entry.second;
    if (position.SpecVolume >= 1)
      SendMoveOrder(operation->accountId.c_str(), position, position.Direction, '0', '1', position.SpecVolume);
    if (position.HedgeVolume >= 1)
      SendMoveOrder(operation->accountId.c_str(), position, position.Direction, '0', '3', position.HedgeVolume);
  }
}

// Only starts the move. How much can be closed depends on the operation account's lots, so these
// are requested first, and OnRspAccountPositions sends the orders when they arrive.
void CRealAccountView::MovePositionsOut(VirtualAccount* operation, RealAccount* fund) {
  if (!CanMove(operation)) return;
  if (fund == nullptr) fund = GetFocusedAccount();
  if (fund == nullptr || !m_ctx.requestAccountPositions) return;
  m_ctx.requestAccountPositions(GetWnd(), operation->accountId.c_str(), fund);
}

// Second half of MovePositionsOut. The first loop just compares and asks, the second sends, so no
// order is out before the user has answered.
void CRealAccountView::OnRspAccountPositions(std::unique_ptr<PositionSnapshot> snapshot) {
  if (snapshot == nullptr || m_ctx.accounts == nullptr) return;
  // The fund account of the request, when the store still holds it.
  auto* fund = static_cast<RealAccount*>(snapshot->Cookie);
  bool known = false;
  // The pointer is compared with the accounts of the store before anything is read through it, as
  // the account may have gone while the request was under way.
  for (const auto& entry : m_ctx.accounts->GetAccounts()) known = known || entry.second.get() == fund;
  if (!known) return;
  const char* operationId = snapshot->Text.c_str();
  for (const auto& entry : fund->GetPositions()) {
    const PositionInfo& f = *entry.second;
    const PositionInfo* o = snapshot->Find(f.InstrumentID, f.Direction);
    // Today's lots and older ones are compared apart, for speculation and for hedge. If the fund
    // has 5 lots with 3 of today, and the operation account 5 with 1 of today, the totals agree
    // but the user is still asked. A missing position counts as short.
    const bool enough = o != nullptr && o->TodayVolume >= f.TodayVolume && o->HedgeTodayVolume >= f.HedgeTodayVolume &&
                        o->SpecVolume - o->TodayVolume >= f.SpecVolume - f.TodayVolume &&
                        o->HedgeVolume - o->HedgeTodayVolume >= f.HedgeVolume - f.HedgeTodayVolume;
    if (enough) continue;
    char question[256];
    std::snprintf(question, sizeof question, kShortfallQuestion, operationId);
    // Without a prompt the answer counts as no. After a yes the loop ends, so one question covers
    // all the shortfalls.
    if (m_pPrompt == nullptr || m_pPrompt->QuestionDefaultNo(question, "") != KelvoPrompt::kYes) return;
    break;
  }
  for (const auto& entry : fund->GetPositions()) {
    const PositionInfo& f = *entry.second;
    const PositionInfo* o = snapshot->Find(f.InstrumentID, f.Direction);
    // The operation account has nothing to close here.
    if (o == nullptr) continue;
    // Closing takes the side opposite to the one held.
    const char direction = f.Direction == '0' ? '1' : '0';
    const char* exchange = f.Instrument != nullptr ? f.Instrument->ExchangeID : "";
    // These two exchanges tell today's lots from older ones on closing, so the offsets are '3' and
    // '4' there. Elsewhere both parts use '1', though still as two orders.
    const bool closeToday = std::strcmp(exchange, "SHFE") == 0 || std::strcmp(exchange, "INE") == 0;
    // Sends today's lots and the older ones separately, each cut to what the operation account
    // holds of that part. If the fund has 5 lots with 3 of today, and the operation account 4 with
    // 1 of today, the orders are for 1 and 2 lots. One part's shortage is not made up from the
    // other, and SendMoveOrder drops a part of 0.
    auto sendPart = [&](char hedge, int fundToday, int fundVolume, int opToday, int opVolume) {
      if (fundToday > 0)
        SendMoveOrder(operationId, f, direction, closeToday ? '3' : '1', hedge, std::min(fundToday, opToday));
      if (fundVolume - fundToday > 0)
        SendMoveOrder(operationId, f, direction, closeToday ? '4' : '1', hedge,
                      std::min(fundVolume - fundToday, opVolume - opToday));
    };
    // Both parts when both hold a lot; without speculation lots only the hedge part.
    const bool speculation = f.SpecVolume >= 1;
    const bool hedge = f.HedgeVolume >= 1;
    if (speculation) sendPart('1', f.TodayVolume, f.SpecVolume, o->TodayVolume, o->SpecVolume);
    if (!speculation || hedge) sendPart('3', f.HedgeTodayVolume, f.HedgeVolume, o->HedgeTodayVolume, o->HedgeVolume);
  }
}
