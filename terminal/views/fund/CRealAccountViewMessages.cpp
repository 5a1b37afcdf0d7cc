// Keeping the fund-account rows current: money pushes and answers, the risk
// colour of accounts below their margin, connection and status records, and
// the view's timers (first refresh, market values, flash ends).
#include <cstring>

#include "AccountRiskBatch.h"
#include "AccountRiskEvent.h"
#include "AccountRiskReceiver.h"
#include "AccountRiskState.h"
#include "AccountRiskStateList.h"
#include "BatchAccountGroup.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CRealAccountView.h"
#include "PositionSnapshot.h"
#include "RemarkEditBuffer.h"
#include "CTradeCacheCenter.h"
#include "FundCells.h"
#include "InvestorMoneyList.h"
#include "InvestorPositionMap.h"
#include "KVMonitorAccountRecords.h"
#include "KVMonitorTradingRecords.h"
#include "Kelvo_Log.h"
#include "MainFrameServices.h"
#include "PostWndMessage.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RecordText.h"
#include "ReportCell.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

using namespace FundGridColumns;
using namespace FundCells;

// Rows of both grids that are made here draw their numbers from the one sequence kept with the
// flash ends.
PaneRow* CRealAccountView::NewRow(void* object, RowKind kind) {
  return new PaneRow(object, kind, GetRows(), GetFlashEnds().NextNumber());
}

void CRealAccountView::Acknowledge(uint32_t message) {
  if (m_ctx.cacheCenter != nullptr) m_ctx.cacheCenter->SetNeedSend(message);
}

// Take moves the record out of the message into a local owner, which frees it when the branch
// ends. Acknowledge comes before Take, so a message that arrives without its record is still
// acknowledged and only its handler is skipped.
void CRealAccountView::OnWndMessage(WndMessage& message) {
  switch (message.message) {
    case UM_RtnInvestorMoney: {
      Acknowledge(UM_RtnInvestorMoney);
      if (auto list = message.record.Take<InvestorMoneyList>()) OnRtnInvestorMoney(*list);
      break;
    }
    case UM_RspQryInvestorMoney: {
      Acknowledge(UM_RspQryInvestorMoney);
      if (auto money = message.record.Take<InvestorMoneyField>()) OnRspQryInvestorMoney(*money);
      // Runs after each answer, even one without a record, because totals left due by an earlier
      // answer may have to be written now.
      FinishMoneyAnswers();
      break;
    }
    case UM_RspQryInvestorMoneyError:
      Acknowledge(UM_RspQryInvestorMoneyError);
      // A failed query counts as an answer as well; otherwise the count would fall short of the
      // number of accounts and the notices sent by CountMoneyAnswer would wait.
      CountMoneyAnswer();
      m_accountGrid.RedrawControl();
      break;
    case UM_RealRemarkEdited:
      OnRemarkEdited(message.record.Take<RemarkEditBuffer>());
      break;
    case UM_RspAccountPositions:
      // The data manager's answer; not acknowledged.
      OnRspAccountPositions(message.record.Take<PositionSnapshot>());
      break;
    case UM_ShowBatchGroup:
      OnShowBatchGroup(message.record.Take<char[]>());
      break;
    case UM_RealGroupDlgClosed:
      OnRealGroupDlgClosed(message.record.Take<char[]>());
      break;
    case UM_RefreshAccounts:
      // From here on OnRspQryInvestorMoney also keeps the batch grid current. Before this, the
      // answers leave that grid alone and RefreshBatch fills it in one go.
      m_bFirstRefreshDone = true;
      RefreshBatch();
      RefreshGroupDialogs();
      break;
    case UM_AccountRiskCleared:
      // wParam carries the account's address, so the account must still exist when the message is
      // delivered. An account without a row is skipped inside SetRowBack.
      if (auto* account = reinterpret_cast<RealAccount*>(message.wParam))
        SetRowBack(static_cast<ReportRow*>(account->viewRow), GetBackColor());
      m_accountGrid.RedrawControl();
      break;
    case UM_AccountRiskNotice: {
      Acknowledge(UM_AccountRiskNotice);
      if (auto notice = message.record.Take<RiskNoticeField>()) OnAccountRiskNotice(*notice);
      break;
    }
    case UM_FrontDisconnected:
      Acknowledge(UM_FrontDisconnected);
      OnFrontDisconnected();
      break;
    case UM_RspUpdAccountStatus:
    case UM_RtnAccountStatus: {
      // Two message ids share this branch, so the id that really came is acknowledged instead of a
      // fixed one.
      Acknowledge(message.message);
      if (auto status = message.record.Take<AccountStatusField>()) OnAccountStatus(*status);
      break;
    }
    case UM_RtnCancelTimes:
    case UM_RspQryCancelTimes: {
      Acknowledge(message.message);
      if (auto times = message.record.Take<CancelTimesField>()) OnCancelTimes(*times);
      break;
    }
    case UM_RtnSubTrade: {
      Acknowledge(UM_RtnSubTrade);
      if (auto trade = message.record.Take<TradeField>()) OnRtnSubTrade(*trade);
      break;
    }
    case UM_RspQryRealBrokerInfo: {
      Acknowledge(UM_RspQryRealBrokerInfo);
      if (auto broker = message.record.Take<RealBrokerInfoField>()) OnRspQryRealBrokerInfo(*broker);
      break;
    }
    case UM_AccountTimer:
      OnTimerMessage(static_cast<uint32_t>(message.wParam));
      break;
    case UM_RtnInvestorPosition: {
      Acknowledge(UM_RtnInvestorPosition);
      if (auto batch = message.record.Take<InvestorPositionMap>()) OnRtnInvestorPosition(*batch);
      break;
    }
    case UM_RspQryRealPositions:
      Acknowledge(UM_RspQryRealPositions);
      OnRspQryRealPositions(message);
      break;
    case UM_RspQryRealPositionsFinish:
      Acknowledge(UM_RspQryRealPositionsFinish);
      OnRspQryRealPositionsFinish();
      break;
    case UM_FindAccount:
      OnFindAccount();
      break;
    default:
      break;
  }
  // Whatever came with a message this view does not read is freed here.
  message.record.Reset();
}

// Colours the cells of all columns in the account layout together. CheckPushedRisk depends on
// this: it reads the account cell alone to tell whether the whole row is coloured.
void CRealAccountView::SetRowBack(ReportRow* row, int32_t color) {
  if (row == nullptr) return;
  CKelvoReportColumns* columns = m_accountGrid.GetColumns();
  for (int i = 0; i < GetAccountLayout().GetColumnCount(); ++i)
    if (ReportCell* cell = row->FindCell(columns->GetAt(i))) cell->SetBackColor(color);
}

void CRealAccountView::RaiseRisk(RealAccount& account, bool cancel) {
  auto event = std::make_unique<AccountRiskEvent>();
  // Zeroes the fields that are not set below. This only works while AccountRiskEvent stays a plain
  // struct; a member with a constructor, such as a string, would be overwritten.
  std::memset(event.get(), 0, sizeof(AccountRiskEvent));
  event->Account = &account;
  event->Kind = 0;
  event->AccountType = 1;
  AccountRiskReceiver* receiver = m_ctx.frame != nullptr ? m_ctx.frame->GetAccountRiskReceiver() : nullptr;
  // Without the accounts-at-risk pane the event is freed here.
  if (receiver == nullptr) return;
  if (cancel)
    receiver->OnReciveRiskCancel(std::move(event));
  else
    receiver->OnReciveRisk(std::move(event));
}

// Compares the equity just applied with the margin and acts on changes only. With margin 1000, a
// push of equity 900 colours the row and raises the risk; a following 950 finds kind 0 recorded
// and returns; 1000 counts as covered, so the colour goes and the risk is cancelled. Call it after
// ApplyMoney, or it judges the old figures.
void CRealAccountView::CheckPushedRisk(RealAccount& account) {
  auto* row = static_cast<ReportRow*>(account.viewRow);
  // The back colour is never left for a stale row's writes.
  ReportCell* key = row != nullptr ? row->PeekCell(m_slots[Account]) : nullptr;
  const bool coloured = key != nullptr && key->GetBackColor() == GetRiskColor();
  const bool kind0 = HasRiskKind0(account);
  if (account.dinamicProfit >= account.margin) {
    if (coloured) SetRowBack(row, GetBackColor());
    if (kind0) RaiseRisk(account, true);
    return;
  }
  if (kind0) return;
  if (!coloured) SetRowBack(row, GetRiskColor());
  RaiseRisk(account, false);
}

// An account without a state, or a pane without the state list, counts as having no risk, so a
// shortfall is then raised on each push.
bool CRealAccountView::HasRiskKind0(const RealAccount& account) const {
  const AccountRiskState* state = m_ctx.riskStates != nullptr ? m_ctx.riskStates->FindByRealAccount(&account) : nullptr;
  return state != nullptr && state->HasKind0();
}

// The message is posted, so the group window reads the account later, through the address in
// wParam, and sees the values it holds by then.
void CRealAccountView::PostMoneyChanged(RealAccount* account) {
  const WndHandle group = m_ctx.frame != nullptr ? m_ctx.frame->GetRealGroupWnd() : 0;
  if (group != 0) PostWndMessage(group, UM_RealAccountMoneyChanged, reinterpret_cast<intptr_t>(account), 0);
}

// Keeps the marks of a push under the row's id instead of writing cells; RefreshAccountRow takes
// them out again by the same id. The marks are needed only for flashing, so with flashing off none
// are pushed.
void CRealAccountView::DeferMoneyCells(PaneRow* row, const uint8_t* pushMarks) {
  // A money column added on one side only stops the build here, before marks could be read past
  // the end of an array.
  static_assert(kMoneyMarks == RealAccount::MoneyColumnCount);
  if (IsFlick())
    m_deferredFlash.Push(row->GetId(), pushMarks, true);
  else
    m_deferredFlash.Of(row->GetId(), false);
  row->MarkStale();
}

void CRealAccountView::RefreshAccountRow(ReportRow& row) {
  auto& paneRow = static_cast<PaneRow&>(row);
  // Taken out before the check below, so that nothing stays stored for a row that no longer stands
  // for its account. That is also why the account's viewRow is compared with this row.
  const auto deferred = m_deferredFlash.Take(paneRow.GetId());
  RealAccount* account = KindOf(&row) == AccountRow ? AccountOf(&row) : nullptr;
  if (account == nullptr || account->viewRow != &row) return;
  // The texts of every change since the row was last written, then the
  // colours: resting where a flash ended, the flash where one still runs.
  UpdateMoneyCells(account, false);
  // Resting colours must come before the flash: RestFlashColors repaints all the money cells and
  // would wipe a flash that is still running.
  if (deferred.ended) RestFlashColors(&row, m_slots);
  if (IsFlick()) FlashMarkedCells(&row, deferred.after);
  UpdateSingleSideRiskCell(account);
}

// The marks are indexed by the account's own money columns and translated here into grid columns.
// TotalProfit has no mark; it is the sum of position and close profit, so it flashes when either
// of them changed.
void CRealAccountView::FlashMarkedCells(ReportRow* row, const uint8_t* marks) {
  const int32_t color = GetFlickColor();
  auto flash = [&](int column) {
    if (ReportCell* cell = CellOf(row, m_slots[column])) cell->SetForeColor(color);
  };
  const bool position = marks[RealAccount::ColumnPositionProfit] != 0;
  const bool close = marks[RealAccount::ColumnCloseProfit] != 0;
  if (marks[RealAccount::ColumnMargin]) flash(Margin);
  if (position) flash(PositionProfit);
  if (marks[RealAccount::ColumnProfitRatio]) flash(ProfitRatio);
  if (close) flash(CloseProfit);
  if (marks[RealAccount::ColumnAvailable]) flash(Available);
  if (marks[RealAccount::ColumnCommission]) flash(Commission);
  if (marks[RealAccount::ColumnFrozenMargin]) flash(FrozenMargin);
  if (marks[RealAccount::ColumnFrozenCommission]) flash(FrozenCommission);
  if (position || close) flash(TotalProfit);
}

void CRealAccountView::OnRtnInvestorMoney(const InvestorMoneyList& list) {
  // Lives until the function returns, so the risks raised and cancelled in the loop all fall
  // within its lifetime.
  const AccountRiskBatch riskBatch(m_ctx.frame);
  std::vector<const ReportRow*> pushedRows;
  pushedRows.reserve(list.MoneyCount());
  for (size_t i = 0; i < list.MoneyCount(); ++i) {
    const InvestorMoneyField& money = list.Money(i);
    RealAccount* account =
        m_ctx.accounts != nullptr ? m_ctx.accounts->GetRealAccount(RecordText(money.AccountID).c_str(), "") : nullptr;
    if (account == nullptr) continue;
    if (account->viewRow != nullptr) pushedRows.push_back(static_cast<const ReportRow*>(account->viewRow));
    // This push's own marks apart from those a stale row still waits for.
    uint8_t* marks = account->changedColumns;
    // The marks are set aside and cleared so that ApplyMoney leaves only those of this push, which
    // DeferMoneyCells needs for the flash. If available is waiting and this push changes margin,
    // pushed holds margin alone, while the account ends up with both.
    uint8_t waiting[RealAccount::MoneyColumnCount];
    std::memcpy(waiting, marks, sizeof waiting);
    std::memset(marks, 0, sizeof waiting);
    account->ApplyMoney(money, true, m_bExcludeFrozen, m_nRiskFormula, !m_bServerProfit);
    uint8_t pushed[RealAccount::MoneyColumnCount];
    std::memcpy(pushed, marks, sizeof pushed);
    // Puts the waiting marks back beside the new ones, so that the next write of the cells still
    // covers the earlier changes.
    for (int mark = 0; mark < RealAccount::MoneyColumnCount; ++mark) marks[mark] |= waiting[mark];
    CheckPushedRisk(*account);
    auto* row = static_cast<PaneRow*>(account->viewRow);
    // An account without a row has nothing to mark stale, so it takes the direct path.
    const bool defer = m_bDeferPushedRows && row != nullptr;
    if (defer)
      DeferMoneyCells(row, pushed);
    else
      UpdateMoneyCells(account);
    if (IsFlick()) GetFlashEnds().Add(row);
    if (!account->GetGroupLinks().empty()) PostMoneyChanged(account);
    // A deferred row gets only the value stored; RefreshAccountRow writes its cell later, together
    // with the money texts.
    if (defer)
      StoreSingleSideRisk(*account);
    else
      UpdateSingleSideRiskCell(account);
  }
  // The rows of one batch share one flash end.
  GetFlashEnds().Arm();
  // Totals and the batch grid are done once after the loop, not per account, so their cost does
  // not grow with each account in the push. Each grid is redrawn after its totals are written.
  UpdateAccountTotals();
  AccountPaneParts::RedrawPushedRows(m_accountGrid, *GetAccountTable(), pushedRows);
  RefreshBatchGrid();
  UpdateBatchTotals();
  m_batchGrid.RedrawControl();
  RefreshGroupDialogs();
}

// Handles the answer for a single account. Unlike a push it is written to the cells at once and
// never deferred. Only a shortfall is acted on here; the risk colour is taken away by
// CheckPushedRisk or by UM_AccountRiskCleared.
void CRealAccountView::OnRspQryInvestorMoney(const InvestorMoneyField& money) {
  const std::string id = RecordText(money.AccountID);
  Log(4, "><Debug> [Real]recive qry money. [%s][%.2lf][%.2lf][%.2lf][%.2lf][%.2lf][%.2lf][%.2lf][%.2lf][%.2f]",
      id.c_str(), money.PreBalance, money.Balance, money.Available, money.CurrMargin, money.Commission,
      money.PositionProfit, money.CloseProfit, money.ExchangeDeliveryMargin, money.SpecProductCloseProfit);
  RealAccount* account = m_ctx.accounts != nullptr ? m_ctx.accounts->GetRealAccount(id.c_str(), "") : nullptr;
  if (account == nullptr) {
    Log(1, "<Error>OnReciveQryInvestorMoney no find real account[%s]", id.c_str());
    return;
  }
  // What earlier pushes left for the row is written before this answer's marks.
  if (auto* stale = static_cast<ReportRow*>(account->viewRow)) stale->BringUpToDate();
  account->ApplyMoney(money, false, m_bExcludeFrozen, m_nRiskFormula);
  auto* row = static_cast<PaneRow*>(account->viewRow);
  if (account->dinamicProfit < account->margin) {
    SetRowBack(row, GetRiskColor());
    RaiseRisk(*account, false);
  }
  // The account totals are not computed here but left to FinishMoneyAnswers, which OnWndMessage
  // calls right after this method.
  m_bAnswerTotalsDue = true;
  UpdateMoneyCells(account);
  GetFlashEnds().Add(row);
  GetFlashEnds().Arm();
  if (!account->GetGroupLinks().empty()) PostMoneyChanged(account);
  // An answer for an unknown account has returned above and is not counted, because the count is
  // compared with the number of known accounts.
  CountMoneyAnswer();
  m_accountGrid.RedrawControl();
  if (m_bFirstRefreshDone && m_bBatchShown) {
    RefreshBatchRowsOfAccount(account);
    RefreshBatchGrid();
    UpdateBatchTotals();
    m_batchGrid.RedrawControl();
  }
  RefreshGroupDialogs();
}

// Saves work when answers arrive in a run: with 50 of them queued back to back, the totals are
// computed once, after the last. The flag stays set on the early return, so the last answer still
// settles the totals even if it named an unknown account itself.
void CRealAccountView::FinishMoneyAnswers() {
  if (!m_bAnswerTotalsDue || WndSystem::Queue().IsNextDelivery(GetWnd(), UM_RspQryInvestorMoney)) return;
  m_bAnswerTotalsDue = false;
  UpdateAccountTotals();
  m_accountGrid.RedrawControl();
}

// Reports once as many answers as accounts have come in. The test is "at least", so with three
// accounts the third answer passes and so does each one counted after it.
void CRealAccountView::CountMoneyAnswer() {
  ++m_nMoneyAnswers;
  if (m_ctx.accounts == nullptr || m_nMoneyAnswers < m_ctx.accounts->GetAccountCount()) return;
  Log(2, "<App> [RealVew] qrytimes arrive at[%d],send", m_nMoneyAnswers);
  // Picks the accounts whose beginning balance is zero or below, with a small margin for rounding.
  // Written as a negated comparison, it also picks a balance that is not a number.
  for (const auto& entry : m_ctx.accounts->GetAccounts())
    if (!(entry.second->beginBalance > 0.00001)) PostMoneyChanged(entry.second.get());
}

void CRealAccountView::RefreshBatch() {
  RefreshBatchGrid();
  UpdateBatchTotals();
  m_batchGrid.RedrawControl();
}

void CRealAccountView::OnTimerMessage(uint32_t owner) {
  if (owner == kFirstRefreshOwner) {
    // Posted instead of run in place, so the first refresh goes through the queue and the
    // UM_RefreshAccounts branch, which also sets m_bFirstRefreshDone.
    PostWndMessage(GetWnd(), UM_RefreshAccounts, 0, 0);
    return;
  }
  if (owner == kMarketRefreshOwner) {
    UpdateAllMarketValueCells();
    m_accountGrid.RedrawControl();
    m_bMarketRefreshPending = false;
    return;
  }
  // An owner that is neither of the two fixed ones is taken for a flash end, so a new timer of
  // this view needs its own test above this line.
  GetFlashEnds().OnTimer(owner);
}

// The rows may come from both grids. The two flags remember which grids were touched, so each is
// redrawn at most once, after its last row.
void CRealAccountView::EndFlash(const std::vector<PaneRow*>& rows) {
  bool accountRows = false;
  bool batchRows = false;
  for (PaneRow* row : rows) {
    const bool inAccount = row->GetTable() == GetAccountTable();
    (inAccount ? accountRows : batchRows) = true;
    if (inAccount && row->IsStale()) {
      // Its flash is over before its cells were written: they are written resting.
      m_deferredFlash.End(row->GetId(), IsFlick());
      continue;
    }
    // Each grid has its own column objects, so the slots must come from the grid the row belongs
    // to, or its cells would not be found.
    RestFlashColors(row, inAccount ? m_slots : m_batchSlots);
  }
  if (accountRows) m_accountGrid.RedrawControl();
  if (batchRows) m_batchGrid.RedrawControl();
}

// Gives cells the colour they have without a flash. Plain amounts go back to the text colour,
// while the profit columns are coloured again from the account's current values. The ratio is
// compared with a much finer limit than the amounts, since its numbers are far smaller.
void CRealAccountView::RestFlashColors(ReportRow* row, CKelvoReportColumn* const* slots) {
  const int32_t text = TextColor();
  const RealAccount* account = AccountOf(row);
  for (int column : {DynamicEquity, Margin, Available, FrozenMargin, MaxDrawdown, MaxDrawdownYesterday, Mortgage,
                     FrozenCommission, Commission})
    if (ReportCell* cell = row->FindCell(slots[column])) cell->SetForeColor(text);
  // A row that stands for no account has no values to choose profit colours from, so only its
  // plain columns are reset.
  if (account == nullptr) return;
  SetColorOnly(row->FindCell(slots[PositionProfit]), account->positionProfit, 0.1, text);
  SetColorOnly(row->FindCell(slots[CloseProfit]), account->closeProfit, 0.1, text);
  SetColorOnly(row->FindCell(slots[ProfitRatio]), account->profitRatio, 0.00001, text);
  SetColorOnly(row->FindCell(slots[TotalProfit]), account->positionProfit + account->closeProfit, 0.1, text);
}

void CRealAccountView::WriteConnectCell(RealAccount& account) {
  AccountPaneParts::WriteConnectState(CellOf(static_cast<ReportRow*>(account.viewRow), m_slots[ConnectStatus]),
                                      account.connectStatus);
}

void CRealAccountView::OnAccountRiskNotice(const RiskNoticeField& notice) {
  Log(2, "<App> OnReciveConnectState");
  RealAccount* account = m_ctx.accounts != nullptr
                             ? m_ctx.accounts->GetRealAccount(RecordText(notice.AccountID).c_str(), "")
                             : nullptr;
  if (account == nullptr) return;
  const std::string text = RecordText(notice.Message);
  // Must be stored before WriteConnectCell, which reads the state from the account and not from
  // the notice. '0' is logged as connected and '1' as broken; any other value is stored and shown
  // as it came. The notice's text goes to the log only.
  account->connectStatus = notice.Kind;
  if (notice.Kind == '0')
    Log(2, "<App> OnReciveConnectState Connect [%s][%s]", account->accountId.c_str(), text.c_str());
  else if (notice.Kind == '1')
    Log(2, "<App> OnReciveConnectState break [%s][%s]", account->accountId.c_str(), text.c_str());
  else
    Log(4, "OnReciveConnectState unknown [%s][%s]", account->accountId.c_str(), text.c_str());
  WriteConnectCell(*account);
  // Until the query of every account's positions runs, an account that comes
  // back is queried again on its own.
  if (notice.Kind == '0' && (m_ctx.publicData == nullptr || !m_ctx.publicData->FundPositionQueryRunning))
    QueryAccountAgain(*account);
  m_accountGrid.RedrawControl();
}

// Sets all accounts to '2', which is neither the connected '0' nor the broken '1' of a notice. An
// account leaves this state when a notice of its own arrives. The grid is redrawn once, after the
// loop.
void CRealAccountView::OnFrontDisconnected() {
  Log(3, "<Warn> OnReciveFrontConnectFail");
  if (m_ctx.accounts == nullptr) return;
  for (const auto& entry : m_ctx.accounts->GetAccounts()) {
    Log(4, "<Debug> OnReciveFrontConnectFail unknown");
    entry.second->connectStatus = '2';
    WriteConnectCell(*entry.second);
  }
  m_accountGrid.RedrawControl();
}

// Status answers and status pushes both end here. An account that is unknown or has no row is
// passed over before anything is changed.
void CRealAccountView::OnAccountStatus(const AccountStatusField& status) {
  RealAccount* account = m_ctx.accounts != nullptr
                             ? m_ctx.accounts->GetRealAccount(RecordText(status.InvestorID).c_str(), "")
                             : nullptr;
  auto* row = account != nullptr ? static_cast<ReportRow*>(account->viewRow) : nullptr;
  if (row == nullptr) return;
  account->accountStatus = status.Status;
  // WriteOpenStatus fills the status cell and also tells whether the account is open; that result
  // decides between the normal text colour and grey for the row.
  const bool open = AccountPaneParts::WriteOpenStatus(row->FindCell(m_slots[Status]), status.Status);
  SetRowTextColor(open ? TextColor() : kGrey, row);
  m_accountGrid.RedrawControl();
}
