// Cancel counts, market risks, risk lines, connection states and account
// statuses of operation accounts, and the start-up steps once every view is
// ready and once the positions have arrived.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CKelvoReportColumn.h"
#include "CKelvoReportHeader.h"
#include "AccountDetailView.h"
#include "AccountRiskBatch.h"
#include "ApplicationObjects.h"
#include "CMarketInfoView.h"
#include "CVirtualAccountView.h"
#include "CancelTimesInfo.h"
#include "KVMonitorRecords.h"
#include "MainFrameServices.h"
#include "MonitorApi.h"
#include "MonitorWndSlot.h"
#include "PostWndMessage.h"
#include "RealAccountManager.h"
#include "RecordText.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

using namespace AccountGridColumns;

// Stores the count, then weighs it against the account's limit. With a limit of 500 and a tip of
// 80 the threshold is 400: a count of 399 raises nothing, 400 to 499 raises risk 10, and 500 or
// more raises risk 5.
void CVirtualAccountView::OnCancelTimes(std::unique_ptr<CancelTimesField> times, bool pushed) {
  if (times == nullptr) return;
  const std::string id = RecordText(times->InvestorID);
  VirtualAccount* account = m_ctx.accounts->GetVirtualAccount(id.c_str());
  if (account == nullptr) {
    // Only a push for an unknown account is logged; an answer to a query for one is dropped
    // silently.
    if (pushed) Log(1, "<Error>[virtual] OnReciveCancelTimes, no find account[%s]", id.c_str());
    return;
  }
  const std::string instrument = RecordText(times->InstrumentID);
  bool added = false;
  const CancelTimesInfo* info =
      AccountPaneParts::StoreCancelTimes(*account, id.c_str(), instrument.c_str(), times->Times, added);
  // An answer about a count already held changes nothing the detail view shows.
  if (pushed || added) TellAccountInfoView(account, *info);
  // The account's own cancelLimit wins over cancelTimes. When both are zero there is no limit to
  // weigh, but the count has been stored and told by then.
  const int limit = account->cancelLimit != 0 ? account->cancelLimit : account->cancelTimes;
  if (limit == 0) return;
  const int count = times->Times;
  // The threshold is cut to a whole number: a limit of 33 with a tip of 80 gives 26.4, so 26 is
  // the first count that warns.
  const int threshold = limit * GetCancelTimesTip() / 100;
  // The limit is tested first because a count at the limit also passes the threshold; in the other
  // order risk 5 would hardly be reached.
  if (count >= limit)
    RaiseRisk(5, instrument.c_str(), account);
  else if (threshold <= count)
    RaiseRisk(10, instrument.c_str(), account);
}

void CVirtualAccountView::TellAccountInfoView(VirtualAccount* account, const CancelTimesInfo& info) {
  // Only the account-detail view showing this very account hears of it.
  const AccountDetailView* detail = GetAppAccountDetailView();
  AccountPaneParts::TellCancelTimes(m_ctx.frame, detail != nullptr && detail->GetShownVirtualAccount() == account,
                                    info);
}

// The notice names an instrument but no account. Types '0' and '1' raise risks 6 and 7 for the
// accounts holding the short or long side; '3' and '4' clear those same two numbers.
void CVirtualAccountView::OnReciveMarketRisk(std::unique_ptr<MarketRiskField> risk) {
  if (risk == nullptr) return;
  const std::string instrument = RecordText(risk->InstrumentID);
  // Must be a named local: it has to live until the method returns, so that it spans the raises of
  // the whole loop. An unnamed temporary would be gone at the end of this line.
  const AccountRiskBatch riskBatch(m_ctx.frame);
  switch (risk->MarketRiskType) {
    case '0':
      for (auto& entry : m_ctx.accounts->GetAccounts())
        if (entry.second->HasShortPosition(instrument.c_str())) RaiseRisk(6, instrument.c_str(), entry.second.get());
      break;
    case '1':
      for (auto& entry : m_ctx.accounts->GetAccounts())
        if (entry.second->HasLongPosition(instrument.c_str())) RaiseRisk(7, instrument.c_str(), entry.second.get());
      break;
    case '3':
      // No account is passed and no position is tested, since an account may have closed its
      // position after the risk was raised.
      ClearRisk(6, instrument.c_str(), nullptr);
      break;
    case '4':
      ClearRisk(7, instrument.c_str(), nullptr);
      break;
    default:
      break;
  }
}

// Writes both lines from the account into its row. A null row is harmless, as CellOf then returns
// null, but the account itself must exist. Hidden columns are skipped while the account keeps the
// figures.
void CVirtualAccountView::ShowRiskLines(VirtualAccount* account) {
  auto* row = static_cast<ReportRow*>(account->viewRow);
  char text[64];
  if (m_columns[WarningLine] != nullptr && m_columns[WarningLine]->IsVisible()) {
    std::snprintf(text, sizeof text, "%.2f", account->append);
    if (ReportCell* cell = CellOf(row, WarningLine)) {
      cell->SetText(text);
      // The key holds the unrounded figure, while the text is rounded to two decimals.
      cell->SetDoubleKey(account->append);
    }
  }
  if (m_columns[ForceCloseLine] != nullptr && m_columns[ForceCloseLine]->IsVisible()) {
    std::snprintf(text, sizeof text, "%.2f", account->forceClose);
    if (ReportCell* cell = CellOf(row, ForceCloseLine)) {
      cell->SetText(text);
      cell->SetDoubleKey(account->forceClose);
    }
  }
}

void CVirtualAccountView::OnReciveQryRiskValue(std::unique_ptr<RiskValueField> value) {
  if (value == nullptr) return;
  VirtualAccount* account = m_ctx.accounts->GetVirtualAccount(RecordText(value->InvestorID).c_str());
  // An answer for an account without a row is dropped before anything is stored, unlike
  // OnReciveRiskNotice, which stores the lines either way.
  if (account == nullptr || account->viewRow == nullptr) return;
  account->append = value->WarningLine;
  account->forceClose = value->ForceCloseLine;
  ShowRiskLines(account);
  m_wndAccountGrid.RedrawControl();
}

// Both lines come as one text: "80.5|90" sets append to 80.5 and forceClose to 90. A text without
// a bar sets append alone and zeroes forceClose. A part that is not a number reads as 0, as atof
// does.
void CVirtualAccountView::OnReciveRiskNotice(std::unique_ptr<RiskNoticeField> notice) {
  if (notice == nullptr) return;
  VirtualAccount* account = m_ctx.accounts->GetVirtualAccount(RecordText(notice->AccountID).c_str());
  if (account == nullptr) return;
  const std::string text = RecordText(notice->Message);
  const size_t bar = text.find('|');
  // With no bar, find gives npos and substr takes the whole text, so this line serves both forms.
  account->append = std::atof(text.substr(0, bar).c_str());
  // The npos test is needed: npos + 1 wraps to 0, and the whole text would be read again as the
  // second figure.
  account->forceClose = bar == std::string::npos ? 0 : std::atof(text.substr(bar + 1).c_str());
  const bool riskPane = m_ctx.frame != nullptr && m_ctx.frame->GetAccountRiskReceiver() != nullptr;
  // Runs after both lines are stored, so the evaluation meets the new pair, and only when a pane
  // can receive the result and the account has money figures.
  if (riskPane && account->HasMoneyData()) EvaluateAccountRisk(account, account->riskValue, true);
  if (account->viewRow != nullptr) ShowRiskLines(account);
  m_wndAccountGrid.RedrawControl();
}

void CVirtualAccountView::OnReciveUserConnectState(std::unique_ptr<RiskNoticeField> notice) {
  if (notice == nullptr) return;
  const std::string id = RecordText(notice->AccountID);
  const std::string text = RecordText(notice->Message);
  const char state = notice->Kind;
  Log(3, "<App>[virtual] OnReciveUserConnectState [%s][%s][%c]", id.c_str(), text.c_str(), state);
  VirtualAccount* account = m_ctx.accounts->GetVirtualAccount(id.c_str());
  if (account == nullptr) return;
  // Stored before the cell is looked for, so an account without a row still keeps its state and
  // FillRow can write it later.
  account->connectState = state;
  if (ReportCell* cell = CellOf(static_cast<ReportRow*>(account->viewRow), ConnectState)) {
    if (state == '0')
      Log(3, "<App>OnReciveUserConnectState Connect [%s][%s]", id.c_str(), text.c_str());
    else if (state == '1')
      Log(3, "<App>OnReciveUserConnectState break [%s][%s]", id.c_str(), text.c_str());
    else
      Log(3, "<App>OnReciveUserConnectState unknown [%s][%s]", id.c_str(), text.c_str());
    AccountPaneParts::WriteConnectState(cell, state);
  }
  m_wndAccountGrid.RedrawControl();
}

void CVirtualAccountView::OnAccountStatus(std::unique_ptr<AccountStatusField> status) {
  if (status == nullptr) return;
  VirtualAccount* account = m_ctx.accounts->GetVirtualAccount(RecordText(status->InvestorID).c_str());
  if (account == nullptr) return;
  auto* row = static_cast<ReportRow*>(account->viewRow);
  if (ReportCell* cell = row != nullptr ? CellOf(row, OpenStatus) : nullptr) {
    account->openStatus = status->Status;
    // Colours the whole row by the status, -1 meaning no colour of its own. SetRowTextColor leaves
    // the ConnectState cell out.
    SetRowTextColor(row, AccountPaneParts::WriteOpenStatus(cell, status->Status) ? -1 : kGrey);
  }
  m_wndAccountGrid.RedrawControl();
}

// The record is cleared before the fields are set, so whatever is not named here goes out as zero.
// At most 12 characters of the id are copied.
void CVirtualAccountView::MakeRiskValueQuery(const char* accountId, QryRiskValueField& query) {
  // Stops the build if a change to the record alters its 32-byte size.
  static_assert(sizeof(QryRiskValueField) == 32);
  std::memset(&query, 0, sizeof query);
  std::strncpy(query.InvestorID, accountId, 12);
  query.AccountType = '0';
}

// The window is registered before the requests go out, so its slot is filled by the time they are
// sent. Without a monitor API the grids are still set up.
void CVirtualAccountView::OnAllViewsReady() {
  if (m_ctx.monitorApi != nullptr) {
    m_ctx.monitorApi->RegisterWnd(GetWnd(), SlotVirtualAccountView);
    m_ctx.monitorApi->PostVirtualRiskNotice();
    m_ctx.monitorApi->ReqQryOptvaluationmodel();
    // One query per account, each under a request number of its own.
    for (auto& entry : m_ctx.accounts->GetAccounts()) {
      QryRiskValueField query;
      MakeRiskValueQuery(entry.second->accountId.c_str(), query);
      m_ctx.monitorApi->ReqQryRiskValue(&query, m_ctx.monitorApi->GetRequestID());
    }
  }
  // The grid the stored check box names: the batch grid sorts by header and
  // takes rows dragged from the account grid only with pages.
  ShowBatchGrid(m_bShowBatch);
  if (!m_bShowBatch) {
    m_wndBatchGrid.GetReportHeader()->AllowColumnSort(false);
    // The same drag name as the account grid uses in CreateAccountGrid, with mode 1 here against 7
    // there.
    m_wndBatchGrid.EnableDragDrop("VirtaulList", 1);
  }
  const bool fundAccounts = m_ctx.fundAccounts != nullptr && m_ctx.fundAccounts->GetAccountCount() > 0;
  // Either kind of account is enough to start the queries; with neither there is nothing to ask
  // for.
  if (m_ctx.frame != nullptr && (m_ctx.accounts->GetAccountCount() > 0 || fundAccounts))
    m_ctx.frame->StartAccountQueries();
  m_bBatchLayoutDone = false;
  ShownChanged();
}

// The near-delivery check needs both position queries. If the fund side is still outstanding it is
// not started here, and the flag records that this side is done.
void CVirtualAccountView::OnPositionsFinished() {
  if (m_ctx.frame != nullptr && m_ctx.frame->GetMarketView() != nullptr) m_ctx.frame->GetMarketView()->RepopulateGrid();
  m_bPositionsQueried = true;
  if (m_ctx.frame != nullptr && m_ctx.frame->IsFundPositionsQueried()) m_ctx.frame->StartNearDeliveryCheck();
}
