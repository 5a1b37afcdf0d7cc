/*
 * Answers the position views' requests by filling one list with pointers to matching positions,
 * then posting counts, copied rows or summaries to the windows concerned. A selection clears the
 * list and refills it from the account stores; later row, export and sort requests work on what
 * that selection left there. Since the list holds plain pointers, positions must leave it before
 * their store drops them. The summary upkeep methods change the instrument summary first, and
 * those that post build their row from it afterwards.
 */
#include "PositionSelection.h"

#include <algorithm>
#include <vector>

#include "InstrumentInfo.h"
#include "MarketInfo.h"
#include "PositionFilter.h"
#include "PositionInfo.h"
#include "PositionList.h"
#include "PositionSnapshot.h"
#include "PositionSummary.h"
#include "PositionTree.h"
#include "PostWndMessage.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RiskCheckServices.h"
#include "TotalPosUpdate.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

namespace {

// Posts a heap record to wnd; skipped while wnd is 0, freed when the post fails.
template <class T>
void PostTo(WndHandle wnd, uint32_t message, std::unique_ptr<T> record, intptr_t lParam = 0) {
  // The record is taken by value, so this early return destroys it and callers need no window test
  // of their own.
  if (wnd == 0 || !record) return;
  PostWndMessage(wnd, message, record, lParam);
}

}  // namespace

PositionSelection::PositionSelection(VirtualAccountManager& virtualAccounts, RealAccountManager& realAccounts,
                                     PositionList& list, PositionSummary& summary, InstrumentManager* instruments,
                                     RiskCheckServices& services)
    : m_virtualAccounts(virtualAccounts),
      m_realAccounts(realAccounts),
      m_list(list),
      m_summary(summary),
      m_instruments(instruments),
      m_services(services) {}

// Gives 0 when the instrument has no quote, so the summary calls below go ahead without a price
// instead of being skipped.
double PositionSelection::LastPriceOf(const char* instrumentId) {
  MarketInfo* quote = m_services.GetLatestQuote(instrumentId);
  if (quote == nullptr) return 0;
  DepthMarketData latest;
  quote->GetDepthMarketData(&latest);
  return latest.LastPrice;
}

// Carries the count alone; the view fetches the rows themselves through OnReqPosSelRows.
void PositionSelection::PostSelectionCount(intptr_t lParam) {
  const WndHandle wnd = m_services.GetTotalPosWnd();
  if (wnd == 0) return;
  PostWndMessage(wnd, UM_PosSelResult, m_list.GetCount(), lParam);
}

void PositionSelection::OnReqAllVirPos(WndHandle replyWnd, bool keep) {
  PostTo(replyWnd, UM_VirPosInstrumentSummary, m_virtualAccounts.BuildInstrumentSummary(keep));
}

void PositionSelection::OnReqAllVirPosByProduct(WndHandle replyWnd, bool keep) {
  PostTo(replyWnd, UM_VirPosProductSummary, m_virtualAccounts.BuildProductSummary(m_instruments, keep));
}

// Kind 0 takes the virtual accounts, 1 the real ones and 2 both, virtual first; another value
// selects nothing. Without a registered view the method returns before Clear, so the previous
// selection survives.
void PositionSelection::OnReqSelectPos(std::unique_ptr<PositionFilter> filter) {
  if (!filter || m_services.GetTotalPosWnd() == 0) return;
  m_list.Clear();
  const PositionFilter& f = *filter;
  if (f.accountKind == 0 || f.accountKind == 2) {
    for (const auto& [id, account] : m_virtualAccounts.GetAccounts()) {
      // Testing the account text once here spares the walk over all positions of an account that
      // cannot match.
      if (!PositionFilter::MatchText(f.account.c_str(), id.c_str())) continue;
      for (int k = 0; k < account->GetPositionCount(); ++k) {
        PositionInfo* position = account->GetPositionAt(k);
        if (f.Matches(*position)) m_list.Add(position);
      }
    }
  }
  if (f.accountKind == 1 || f.accountKind == 2) {
    for (const auto& [id, account] : m_realAccounts.GetAccounts()) {
      if (!PositionFilter::MatchText(f.account.c_str(), account->accountId.c_str())) continue;
      for (const auto& [key, position] : account->GetPositions())
        if (f.Matches(*position)) m_list.Add(position.get());
    }
  }
  // The first page at most; the list clamps the range to its count.
  const int32_t count = m_list.GetCount();
  // The range ends in an index: 250 matches give 0 to 99, a page of 100 rows. With 30 matches min
  // picks 30, one past the last index 29, and the clamp deals with that.
  const int32_t shown = std::min(count, kFirstPage - 1);
  m_list.SetVisibleRange(0, shown);
  m_list.SetFilter(f);
  // Sorting needs the filled list, so it comes last; mode 0 asks for no sort.
  if (f.sortMode != 0) m_list.SetFilterAndSort(f);
  PostWndMessage(m_services.GetTotalPosWnd(), UM_PosSelResult, count, 0);
}

void PositionSelection::OnReqPosSelRows(int32_t first, int32_t last) {
  std::vector<PositionInfo*> rows;
  m_list.GetRange(first, last, rows);
  // The view gets copies, because the live positions may change or go while the message waits. The
  // two indexes repeat the bounds asked for, even if fewer rows were found.
  auto snapshot = std::make_unique<PositionSnapshot>();
  snapshot->FirstIndex = first;
  snapshot->LastIndex = last;
  for (const PositionInfo* position : rows) snapshot->AddCopy(*position);
  PostTo(m_services.GetTotalPosWnd(), UM_PosSelVisibleRows, std::move(snapshot));
}

void PositionSelection::OnReqPosSelExport(void* cookie) {
  auto snapshot = m_list.CopyAll();
  // The cookie is only handed back to the asker and never read here.
  snapshot->Cookie = cookie;
  PostTo(m_services.GetTotalPosWnd(), UM_PosSelExport, std::move(snapshot));
}

void PositionSelection::OnReqPosSelExportAll(const char* text) {
  auto snapshot = m_list.CopyAll();
  snapshot->Text = text != nullptr ? text : "";
  PostTo(m_services.GetTotalPosWnd(), UM_PosSelExportAll, std::move(snapshot));
}

// Does not walk the account stores itself, unlike a new selection; lParam 1 lets the view tell the
// two answers apart.
void PositionSelection::OnSetSelectPosFilter(std::unique_ptr<PositionFilter> filter) {
  if (!filter) return;
  m_list.SetFilterAndSort(*filter);
  PostSelectionCount(1);
}

void PositionSelection::OnRefreshRealPosByProduct(WndHandle /*replyWnd*/) { m_realAccounts.DeletePositionSummary(); }

void PositionSelection::OnReqRealPosByProduct(WndHandle replyWnd, bool keep) {
  PostTo(replyWnd, UM_RealPosProductSummary, m_realAccounts.BuildPositionSummary(keep));
}

// The changed rows are taken before PostTo tests the window, so this call has its effect on the
// account manager even while no summary pane is registered.
void PositionSelection::OnReqVirPosProductRefresh(WndHandle /*wnd*/) {
  PostTo(m_services.GetVirPosWnd(), UM_VirPosProductRefresh, m_virtualAccounts.TakeChangedProductRows());
}

void PositionSelection::OnReqVirPosInstrumentRefresh(WndHandle /*wnd*/) {
  PostTo(m_services.GetVirPosWnd(), UM_VirPosInstrumentRefresh, m_virtualAccounts.TakeChangedInstrumentRows());
}

void PositionSelection::OnDropAccountSelectedPos(const char* accountId) {
  if (accountId == nullptr) return;
  std::vector<PositionInfo*> removed;
  m_list.RemoveAccount(accountId, removed);
  // The removal notices read the positions, so they must go out before the last step takes the
  // positions from the store. Taking them off the list first keeps it from pointing at dropped
  // positions.
  for (const PositionInfo* position : removed) m_services.PostPositionRemoved(*position, 1);
  m_realAccounts.RemoveAccountPositions(accountId);
}

// Used alone, this changes the summary without telling the pane. The margin counted is the sum of
// both parts, so 3000 and 500 go in as 3500.
void PositionSelection::AddSummaryPositionQuietly(const PositionInfo& position, const VirtualAccount& account) {
  if (position.Instrument == nullptr) return;
  m_summary.AddInstrumentPosition(position.AccountID, account.investorName.c_str(), position.InstrumentID,
                                  position.Instrument, position.Direction, position.Volume,
                                  LastPriceOf(position.InstrumentID), position.Margin + position.HedgeMargin);
}

void PositionSelection::AddSummaryPosition(const PositionInfo& position, const VirtualAccount& account) {
  // The quiet variant has the same test, but without it here a row would be posted for a position
  // that was never added.
  if (position.Instrument == nullptr) return;
  AddSummaryPositionQuietly(position, account);
  PostTo(m_services.GetVirPosWnd(), UM_VirPosInstrumentAdd,
         TotalPosUpdate::ForAddedRow(m_summary, position, account.investorName.c_str()));
}

void PositionSelection::UpdateSummaryPosition(const PositionInfo& position) {
  m_summary.ChangeInstrumentPosition(position, LastPriceOf(position.InstrumentID));
  PostTo(m_services.GetVirPosWnd(), UM_VirPosInstrumentChanged, TotalPosUpdate::ForChangedRow(m_summary, position));
}

// The position must still be alive for both calls: the summary subtracts it first, then the row is
// built from what remains.
void PositionSelection::RemoveSummaryPosition(const PositionInfo& position) {
  m_summary.RemoveInstrumentPosition(position, LastPriceOf(position.InstrumentID));
  PostTo(m_services.GetVirPosWnd(), UM_VirPosInstrumentDeleted, TotalPosUpdate::ForRemovedRow(m_summary, position));
}
