// Selecting an account in either grid: the account-detail view shows it and
// the three detail views are each given their own key of it. A click on a
// column sorts.
#include <string>

#include "AccountKey.h"
#include "BatchAccountGroup.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportRow.h"
#include "CRealAccountView.h"
#include "MainFrameServices.h"
#include "PostWndMessage.h"
#include "RealAccount.h"
#include "ReportNotify.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "WndMessageIds.h"

void CRealAccountView::OnGridNotify(const ReportNotify& notify, bool batch) {
  if (notify.code == LVN_BEGINDRAG) return OnBeginDrag(notify, batch);
  if (notify.code == KELVO_NM_REPORT_DROP) return OnDrop(notify, batch);
  if (notify.code == NM_DBLCLK) {
    // A group row as 展开.
    if (!batch || m_bGroupPageMode || notify.pRow == nullptr || notify.pRow->GetType() != CKelvoReportRow::kBodyRow)
      return;
    ReportRow* row = GetBatchTable()->GetRow(notify.pRow->GetIndex());
    if (row == nullptr || KindOf(row) != GroupRow) return;
    if (static_cast<BatchAccountGroup*>(row->GetBookmark())->expanded != 0)
      CollapseGroup(notify.pRow->GetIndex());
    else
      ExpandGroup(notify.pRow->GetIndex());
    return;
  }
  if (notify.code == NM_CLICK && notify.pRow == nullptr && notify.pColumn != nullptr) {
    // A pinned account keeps the order; the batch grid sorts only a page of one group.
    const bool sorts = batch ? m_bGroupPageMode : m_accountGrid.GetReportHeader()->IsAllowColumnSort();
    if (!sorts) return;
    ReportTable* table = batch ? GetBatchTable() : GetAccountTable();
    table->Sort(notify.pColumn);
    table->SetAscending(notify.pColumn->IsSortedIncreasing());
    (batch ? m_batchGrid : m_accountGrid).RedrawControl();
    return;
  }
  // The account grid also follows the focused row; the batch grid only clicks.
  const bool select = notify.code == NM_CLICK || (!batch && notify.code == KELVO_NM_REPORT_FOCUS_CHANGED);
  if (!select || notify.pRow == nullptr || notify.pRow->GetType() != CKelvoReportRow::kBodyRow) return;
  ReportTable* table = batch ? GetBatchTable() : GetAccountTable();
  RealAccount* account = AccountOf(table->GetRow(notify.pRow->GetIndex()));
  if (account == nullptr) return;
  if (!batch && notify.code == NM_CLICK && notify.pColumn != nullptr && notify.pColumn == m_slots[FundGridColumns::Pin])
    OnPinClick(account);
  if (!batch && notify.code == NM_CLICK && notify.pColumn != nullptr &&
      notify.pColumn == m_slots[FundGridColumns::Status] && OnStatusClick(account))
    return;
  SelectAccount(account);
}

void CRealAccountView::SelectAccount(RealAccount* account) {
  if (m_ctx.frame == nullptr || account == nullptr) return;
  const WndHandle info = m_ctx.frame->GetAccountInfoWnd();
  if (info != 0) PostWndMessage(info, UM_ShowAccountInfo, reinterpret_cast<intptr_t>(account), kFundAccountKind);
  for (WndHandle wnd : {m_ctx.frame->GetPosDetailWnd(), m_ctx.frame->GetAccountOrderWnd(),
                        m_ctx.frame->GetTradeDetailWnd()}) {
    // A view that does not exist yet is not posted to.
    if (wnd == 0) continue;
    auto key = std::make_unique<AccountKey>(account->accountId.c_str(), account->brokerId.c_str());
    PostWndMessage(wnd, UM_SelectAccount, key, kFundAccountKind);
  }
}
