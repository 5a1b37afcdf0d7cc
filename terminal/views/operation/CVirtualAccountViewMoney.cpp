// Money pushes and answers of operation accounts, the account risk
// evaluation and the risk events handed to the accounts-at-risk pane.
#include <cstring>

#include "AccountRiskBatch.h"
#include "AccountRiskReceiver.h"
#include "CKelvoReportColumn.h"
#include "CVirtualAccountView.h"
#include "InvestorMoneyList.h"
#include "KVMonitorRecords.h"
#include "MainFrameServices.h"
#include "PublicData.h"
#include "RecordText.h"
#include "ReportCell.h"
#include "PaneRow.h"
#include "ReportRow.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "VirtualAccountQueue.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

namespace {

// Copies value into field; true (and both marks of the column set) when it changed.
bool CopyMarked(double& field, double value, VirtualAccount& account, int mark) {
  // The comparison is exact, so a change too small to show still marks the column, while an equal
  // value marks nothing.
  if (field == value) return false;
  field = value;
  CVirtualAccountView::MarkChanged(account, mark);
  return true;
}

// An operation account's event (type 2); the id is cut to the event's field.
std::unique_ptr<AccountRiskEvent> MakeRiskEvent(int kind, const char* instrumentId, VirtualAccount* account) {
  auto event = std::make_unique<AccountRiskEvent>();
  std::memset(event.get(), 0, sizeof(AccountRiskEvent));
  // The event borrows the account and does not own it.
  event->Account = account;
  event->Kind = kind;
  event->AccountType = 2;
  // Copying at most one byte less than the field leaves the last zero from memset as the
  // terminator.
  if (instrumentId != nullptr) std::strncpy(event->InstrumentID, instrumentId, sizeof event->InstrumentID - 1);
  return event;
}

}  // namespace

// Paints the account's row and passes the event on. An account without a row still has its event
// sent.
void CVirtualAccountView::RaiseRisk(int kind, const char* instrumentId, VirtualAccount* account) {
  if (auto* row = account != nullptr ? static_cast<ReportRow*>(account->viewRow) : nullptr) {
    // The back colour is never left for a stale row's writes.
    CKelvoReportColumn* column = GetColumn(AccountGridColumns::AccountId);
    ReportCell* key = column != nullptr ? row->PeekCell(column) : nullptr;
    // Pushes raise the same risk again and again; a row whose key cell already has the colour is
    // not repainted.
    if (key == nullptr || key->GetBackColor() != GetRiskColor()) row->SetBackColor(GetRiskColor());
  }
  // Without the accounts-at-risk pane the event is freed here.
  if (AccountRiskReceiver* receiver = m_ctx.frame != nullptr ? m_ctx.frame->GetAccountRiskReceiver() : nullptr)
    receiver->OnReciveRisk(MakeRiskEvent(kind, instrumentId, account));
}

// Withdraws the event only; the row keeps whatever back colour it has.
void CVirtualAccountView::ClearRisk(int kind, const char* instrumentId, VirtualAccount* account) {
  if (AccountRiskReceiver* receiver = m_ctx.frame != nullptr ? m_ctx.frame->GetAccountRiskReceiver() : nullptr)
    receiver->OnReciveRiskCancel(MakeRiskEvent(kind, instrumentId, account));
}

// Places the ratio r among four lines and raises at most one kind: 2 at the force-close line, 17
// near it, 1 at the warning line, 16 near it. With risk kind '3' a higher ratio is worse,
// otherwise a lower one is. The tests run from the gravest down, so their order decides the
// result.
void CVirtualAccountView::EvaluateAccountRisk(VirtualAccount* account, double r, bool fromNotice) {
  const char kind = m_ctx.publicData != nullptr ? m_ctx.publicData->VirtualRiskKind : '0';
  const bool up = kind == '3';
  const double w = account->append;
  const double f = account->forceClose;
  const double wPre = account->GetWarningPreLine(GetAddMarginRiskTip(), up);
  const double fPre = account->GetForceClosePreLine(GetForceCloseRiskTip(), up);
  int raise = 0;
  bool clearAll = false;
  if (up) {
    // With a warning line of 80, its early line at 70, force close at 100 and its early line at
    // 95, a ratio of 60 clears all, 75 raises 16, 85 raises 1, 97 raises 17 and 100 raises 2.
    if (wPre > r) {
      clearAll = true;
    } else if (r >= f && f != 0) {
      // A line of 0 counts as not set. Without the test, any ratio from 0 up would reach it.
      raise = 2;
    } else if (r >= fPre && f != 0) {
      raise = 17;
    } else if (r > w && w != 0) {
      raise = 1;
    } else if (w != 0) {
      raise = 16;
    } else {
      // With no warning line and no force-close line reached, a call from a notice withdraws the
      // risks, while any other leaves them as they stand.
      clearAll = fromNotice;
      if (!clearAll) return;
    }
  } else {
    // The mirror case: with a warning line of 120, its early line at 130, force close at 100 and
    // its early line at 105, a ratio of 140 clears all, 125 raises 16, 110 raises 1, 103 raises 17
    // and 100 raises 2.
    if (r > wPre) {
      clearAll = true;
    } else if (r <= f) {
      raise = 2;
    } else if (r <= fPre) {
      raise = 17;
    } else if (r <= w) {
      raise = 1;
    } else {
      raise = 16;
    }
  }
  if (raise != 0) RaiseRisk(raise, "", account);
  // The kinds not raised are withdrawn so that an account moving between levels does not keep its
  // old one: raising 17 cancels 1, 2 and 16. With clearAll raise is 0, and all four go.
  for (int kindOf : {1, 2, 16, 17})
    if (kindOf != raise || clearAll) ClearRisk(kindOf, "", account);
}

// Reached (11) and near (13) are judged apart, and each call either raises or withdraws each of
// them.
void CVirtualAccountView::CheckMarginLimit(VirtualAccount* account) {
  if (account->IsMarginLimitReached())
    RaiseRisk(11, "", account);
  else
    ClearRisk(11, "", account);
  if (account->IsMarginLimitNear(GetTotalMarginTip()))
    RaiseRisk(13, "", account);
  else
    ClearRisk(13, "", account);
}

void CVirtualAccountView::CheckStopProfit(VirtualAccount* account) {
  const double equity = account->DanimicProfit;
  const double line = account->stopProfitLine;
  // Line and automatic flag together identify a request, so changing either during a crossing lets
  // a new one be queued.
  const std::pair<double, int> setting(line, account->stopProfitAuto);
  // A line of 0 switches the check off, and an equity equal to the line has not crossed it.
  if (equity > 0 && line > 0 && equity > line) {
    auto queued = m_stopProfitQueued.find(account);
    // One request per crossing: the pushes that follow every 500 ms would
    // close the account again or post another notice.
    if (queued != m_stopProfitQueued.end() && queued->second == setting) return;
    m_stopProfitQueued[account] = setting;
    if (m_ctx.queue != nullptr) m_ctx.queue->ReqStopProfitCloseToQueue(GetWnd(), account->accountId.c_str());
  } else {
    // Falling back arms the check again. With a line of 100000, equity 100500 queues a request,
    // 101000 does not, 99000 erases the entry and the next rise above the line queues once more.
    m_stopProfitQueued.erase(account);
  }
}

// Copies a push into the account, then derives ratio, equity and risk from the new values, so the
// copies must stay ahead of the calculations. Fields copied through CopyMarked mark their column
// when they change; plain assignments do not.
void CVirtualAccountView::ApplyMoneyPush(VirtualAccount* a, const InvestorMoneyField& m) {
  a->premium = m.Premium;
  a->marketValueEquity = m.MarketValue;
  a->cashIn = m.CashIn;
  a->BeginBalance = m.PreBalance;
  CopyMarked(a->closeProfit, m.CloseProfit, *a, MarkCloseProfit);
  CopyMarked(a->margin, m.CurrMargin, *a, MarkMargin);
  // With profitWayOne set, the push's position and trade profit are not taken, and equity is not
  // recomputed below.
  if (!m_ctx.profitWayOne) {
    CopyMarked(a->positionProfit, m.PositionProfit, *a, MarkPositionProfit);
    CopyMarked(a->tradeProfit, m.Reserve, *a, MarkTradeProfit);
  }
  // A margin of 0.1 or less gives 0 instead of a division by next to nothing. A profit of 500 on a
  // margin of 2000 gives 0.25.
  const float ratio = a->margin > 0.1 ? static_cast<float>(a->positionProfit / a->margin) : 0.0f;
  if (ratio != a->profitRatio) {
    a->profitRatio = ratio;
    MarkChanged(*a, MarkProfitRatio);
  }
  CopyMarked(a->commission, m.Commission, *a, MarkCommission);
  CopyMarked(a->avalible, m.Available, *a, MarkAvailable);
  CopyMarked(a->frozenMargin, m.FrozenMargin, *a, MarkFrozenMargin);
  CopyMarked(a->frozenCommission, m.FrozenCommission, *a, MarkFrozenCommission);
  a->withQutoa = m.WithdrawQuota;
  a->Withdraw = m.Withdraw;
  a->Deposit = m.Deposit;
  // Some message fields carry something other than their names say: this one fills HistoryMaxP,
  // Reserve fills the trade profit and Credit the priority fund. OnReciveQryInvestorMoney maps
  // them the same way.
  a->HistoryMaxP = m.ExchangeDeliveryMargin;
  a->totalDeposit = m.Balance;
  a->priorityFund = m.Credit;
  a->mortgage = m.Mortgage;
  if (!m_ctx.profitWayOne) {
    a->UpdateDynamicProfit();
    MarkChanged(*a, MarkEquity);
  }
  const char kind = m_ctx.publicData != nullptr ? m_ctx.publicData->VirtualRiskKind : '0';
  const double r = a->GetRiskRatio(kind);
  a->riskValue = static_cast<float>(r);
  CopyMarked(a->CloseByVol, m.SpecProductCloseProfit, *a, MarkCloseByTrade);
  a->DumpMoney(m_ctx.log);
  // Lines and limits are judged only once the account has money data; the stop-profit check below
  // runs regardless.
  if (a->HasMoneyData()) {
    EvaluateAccountRisk(a, r);
    CheckMarginLimit(a);
  }
  CheckStopProfit(a);
}

// Applies a list of pushes. Each record updates its account at once, but the row's cells may be
// left stale for later; totals, batch rows and redraws follow once, after the whole list.
void CVirtualAccountView::OnReciveInvestorMoney(std::unique_ptr<InvestorMoneyList> list) {
  if (list == nullptr) return;
  const AccountRiskBatch riskBatch(m_ctx.frame);
  std::vector<const ReportRow*> pushedRows;
  pushedRows.reserve(list->MoneyCount());
  for (size_t i = 0; i < list->MoneyCount(); ++i) {
    const InvestorMoneyField& money = list->Money(i);
    VirtualAccount* account = m_ctx.accounts->GetVirtualAccount(RecordText(money.AccountID).c_str());
    if (account == nullptr) continue;
    auto* row = static_cast<PaneRow*>(account->viewRow);
    const bool defer = m_bDeferPushedRows && row != nullptr;
    if (defer) {
      // A record of a row written since (its cells deleted) is dropped; one
      // kept with flashing switched since is written first.
      if (!row->IsStale())
        m_deferredFlash.Take(row->GetId());
      else if (m_deferredFlash.Of(row->GetId(), IsFlick()).flick != IsFlick())
        row->BringUpToDate();
    }
    ApplyMoneyPush(account, money);
    if (row != nullptr) pushedRows.push_back(row);
    if (defer) {
      // The marks the row's write would clear go with the row's record.
      m_deferredFlash.Push(row->GetId(), account->changedColumns, IsFlick());
      // The marks are cleared only after Push has received them, or their flash would be lost.
      std::memset(account->changedColumns, 0, MarkCount);
      row->MarkStale();
    } else {
      UpdateAccountRow(account);
    }
    if (IsFlick()) Flash(row);
  }
  const bool oneSide = GetColumn(AccountGridColumns::OneSideRisk) != nullptr &&
                       GetColumn(AccountGridColumns::OneSideRisk)->IsVisible();
  UpdateTotals();
  AccountPaneParts::RedrawPushedRows(m_wndAccountGrid, *m_accountPane.GetTable(), pushedRows);
  if (m_bShowBatch) {
    RefreshBatchRows();
    UpdateBatchFooter();
    m_wndBatchGrid.RedrawControl();
  }
  RefreshGroupWindows();
  // The one-sided ratios are requested only while something shows them: the visible column or the
  // batch grid.
  if ((oneSide || m_bShowBatch) && m_ctx.queue != nullptr) m_ctx.queue->ReqVirAccRatiosToQueue(GetWnd());
}

void CVirtualAccountView::FinishMoneyAnswers() {
  // While the window's next message is another money answer, the totals wait. A run of 200 answers
  // is thus summed once, after the last, instead of 200 times.
  if (!m_bAnswerTotalsDue || WndSystem::Queue().IsNextDelivery(GetWnd(), UM_RspQryInvestorMoney)) return;
  m_bAnswerTotalsDue = false;
  UpdateTotals();
  m_wndAccountGrid.RedrawControl();
}

// Takes the queried figures of a single account. Unlike a push it does not look at profitWayOne,
// and it writes the row at once.
void CVirtualAccountView::OnReciveQryInvestorMoney(std::unique_ptr<InvestorMoneyField> money) {
  if (money == nullptr) return;
  const std::string id = RecordText(money->AccountID);
  VirtualAccount* a = m_ctx.accounts->GetVirtualAccount(id.c_str());
  if (a == nullptr) {
    Log(1, "<Error> no find viracc. [%s]", id.c_str());
    return;
  }
  // What earlier pushes left for the row is written before this answer's marks.
  if (auto* stale = static_cast<ReportRow*>(a->viewRow)) stale->BringUpToDate();
  // All columns are marked, changed or not, because an answer renews the whole row.
  for (int mark = 0; mark < MarkCount; ++mark) MarkChanged(*a, mark);
  const InvestorMoneyField& m = *money;
  a->closeProfit = m.CloseProfit;
  a->BeginBalance = m.PreBalance;
  a->margin = m.CurrMargin;
  a->positionProfit = m.PositionProfit;
  a->frozenMargin = m.FrozenMargin;
  a->frozenCommission = m.FrozenCommission;
  a->preCredit = m.PreCredit;
  a->preMortgage = m.PreMortgage;
  a->mortgage = m.Mortgage;
  a->HistoryMaxP = m.ExchangeDeliveryMargin;
  a->totalDeposit = m.Balance;
  a->cashIn = m.CashIn;
  a->premium = m.Premium;
  a->marketValueEquity = m.MarketValue;
  a->tradeProfit = m.Reserve;
  a->commission = m.Commission;
  a->avalible = m.Available;
  a->withQutoa = m.WithdrawQuota;
  a->Withdraw = m.Withdraw;
  a->Deposit = m.Deposit;
  a->priorityFund = m.Credit;
  a->CloseByVol = m.SpecProductCloseProfit;
  if (a->margin > 0.1) a->profitRatio = static_cast<float>(a->positionProfit / a->margin);
  // Previous balance without the earlier credit and mortgage, plus today's movements. A PreBalance
  // of 1000, withdrawal 100, deposit 200, close profit 50, position profit 30, commission 10 and
  // premium 5, the rest 0, give 1175.
  a->DanimicProfit = m.PreBalance - m.PreCredit - m.PreMortgage + m.Mortgage - m.Withdraw + m.Deposit +
                     m.CloseProfit + m.PositionProfit - m.Commission + m.Premium;
  const char kind = m_ctx.publicData != nullptr ? m_ctx.publicData->VirtualRiskKind : '0';
  const double r = a->GetRiskRatio(kind);
  a->riskValue = static_cast<float>(r);
  a->UpdateRiskStatusText();
  a->UpdateDynamicProfit();
  if (a->HasMoneyData()) {
    EvaluateAccountRisk(a, r);
    CheckMarginLimit(a);
  }
  // The totals are left to FinishMoneyAnswers, which needs this flag to act.
  m_bAnswerTotalsDue = true;
  UpdateAccountRow(a);
  m_wndAccountGrid.RedrawControl();
  // This path flashes whether or not flashing is on; the timer only restores colours.
  Flash(static_cast<ReportRow*>(a->viewRow));
  // Batch rows are refreshed only after loading is complete and while that grid is in use.
  if (m_bLoaded && m_bShowBatch) {
    RefreshBatchRowsOf(a);
    RefreshBatchRows();
    UpdateBatchFooter();
    m_wndBatchGrid.RedrawControl();
  }
  RefreshGroupWindows();
}
