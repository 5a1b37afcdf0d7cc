/*
 * Runs a dialog that lists the members of one batch group, as a base for a dialog per account
 * kind. The derived class adds columns through the layout, makes a record per member with
 * AddMemberRecord and fills it with Put, Keyed and Colored. The bookmark set on each record ties
 * the rest together: SumMembers reads the accounts back from it, and a click turns it into
 * messages to the detail windows. The Kind given at construction supplies the ids and message
 * numbers that differ.
 */
#include "BatchGroupInfoDlg.h"

#include <algorithm>
#include <cstring>

#include "AccountKey.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRow.h"
#include "MainFrameServices.h"
#include "PostWndMessage.h"
#include "ReportNotify.h"
#include "WndMessageIds.h"

namespace {

constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kGreen = 0x00C800;

}  // namespace

// The layout is built on the address of m_grid, so m_grid must stay declared before m_layout. The
// click handler captures this, which holds because the dialog cannot be copied.
BatchGroupInfoDlg::BatchGroupInfoDlg(const Kind& kind, MainFrameServices* frame, WndHandle viewWnd)
    : m_kind(kind),
      m_pFrame(frame),
      m_viewWnd(viewWnd),
      m_layout(&m_grid, kind.listId, kind.styleRead, ReportPaneLayout::WriteNothing) {
  m_grid.SetControlId(kind.gridId);
  m_grid.SetNotifyHandler([this](const ReportNotify& notify) {
    if (notify.code == NM_CLICK) OnGridClick(notify);
  });
}

CKelvoReportRecord* BatchGroupInfoDlg::GetTotalRecord() const {
  CKelvoReportRecords* footer = m_grid.GetFooterRecords();
  return footer->GetCount() > 0 ? footer->GetAt(0) : nullptr;
}

// Three columns with item positions 0, 2 and 7 give 8 items, not 3; with fewer, the column at
// position 7 would have no item to show.
int BatchGroupInfoDlg::ItemCount() const {
  const CKelvoReportColumns* columns = m_grid.GetColumns();
  int items = std::max(columns->GetAddedCount(), 1);
  for (int i = 0; i < columns->GetAddedCount(); ++i) items = std::max(items, columns->GetAdded(i)->GetItemIndex() + 1);
  return items;
}

// The bookmark is a bare pointer: the member must outlive the record and be of the account type
// that SumMembers and KeyOf cast it to.
CKelvoReportRecord* BatchGroupInfoDlg::AddMemberRecord(void* member) {
  auto* record = new CKelvoReportRecord();
  const int items = ItemCount();
  for (int i = 0; i < items; ++i) record->AddItem(new CKelvoReportRecordItem(""));
  record->SetBookmark(member);
  m_grid.AddRecord(record);
  return record;
}

// Returns null for a missing column, which Keyed and Colored accept, so callers can chain them
// without a test.
CKelvoReportRecordItem* BatchGroupInfoDlg::Put(CKelvoReportRecord* record, CKelvoReportColumn* slot,
                                               const std::string& caption) {
  CKelvoReportRecordItem* item = slot != nullptr ? record->GetItem(slot) : nullptr;
  if (item != nullptr) item->SetCaption(caption);
  return item;
}

// The fraction is lost, so 12.3 and 12.9 get the same key.
void BatchGroupInfoDlg::Keyed(CKelvoReportRecordItem* item, double key) {
  if (item != nullptr) item->SetSortPriority(static_cast<int>(key));
}

void BatchGroupInfoDlg::Colored(CKelvoReportRecordItem* item, int32_t color) {
  if (item != nullptr && color != -1) item->SetTextColor(color);
}

// The band's edges count as neutral: with band 0.01, a value of exactly 0.01 gives -1.
int32_t BatchGroupInfoDlg::SignColor(double value, double band) {
  return value > band ? kRed : (value < -band ? kGreen : -1);
}

// Clicks on anything but a body row, such as the total row, are ignored, as are records without a
// bookmark. The first message carries the account pointer itself, so the account must still exist
// when it is handled.
void BatchGroupInfoDlg::OnGridClick(const ReportNotify& notify) {
  if (notify.pRow == nullptr || notify.pRow->GetType() != CKelvoReportRow::kBodyRow) return;
  CKelvoReportRecord* record = notify.pRow->GetRecord();
  void* account = record != nullptr ? record->GetBookmark() : nullptr;
  if (account == nullptr || m_pFrame == nullptr) return;
  // The same posts as a click on the pane's own rows.
  if (const WndHandle info = m_pFrame->GetAccountInfoWnd(); info != 0)
    PostWndMessage(info, UM_ShowAccountInfo, reinterpret_cast<intptr_t>(account), m_kind.accountKind);
  for (WndHandle wnd : {m_pFrame->GetPosDetailWnd(), m_pFrame->GetAccountOrderWnd(), m_pFrame->GetTradeDetailWnd()}) {
    if (wnd == 0) continue;
    // Each window gets a key of its own, since each message is handled separately.
    std::unique_ptr<AccountKey> key = KeyOf(account);
    PostWndMessage(wnd, UM_SelectAccount, key, m_kind.accountKind);
  }
}

void BatchGroupInfoDlg::OnCancel() {
  // The name, not the group: a reload of the groups may free the group before the message arrives.
  auto name = std::make_unique<char[]>(m_strTitle.size() + 1);
  std::memcpy(name.get(), m_strTitle.c_str(), m_strTitle.size() + 1);
  if (m_viewWnd != 0) PostWndMessage(m_viewWnd, m_kind.closedMessage, name);
  m_bHidden = true;
}
