/*
 * Filters account ids by typed text and shows the matches in a one-column report grid with a
 * marked row. The mark has no variable of its own: it is the row whose first cell has kMarkColor,
 * so GetMarkedRow searches for that colour and Filter has to mark row 0 again after each rebuild.
 * OnInitDialog must run before Filter, which matches against the lists loaded there. A double
 * click or Enter posts the id to the owner and hides the window. Visibility and place are plain
 * state here, and the window handler is called so that the real window can follow.
 */
#include "CAccountSearchDropDlg.h"

#include <memory>

#include "AccountPickedBuffer.h"
#include "ApplicationObjects.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CKelvoReportSelectedRows.h"
#include "MatchForm.h"
#include "PostWndMessage.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

CAccountSearchDropDlg::CAccountSearchDropDlg() { m_grid.SetControlId(kGridId); }

void CAccountSearchDropDlg::OnInitDialog() {
  // The guard keeps a repeated call from adding a second column.
  if (m_pColumn == nullptr) {
    m_pColumn = m_grid.AddColumn(new CKelvoReportColumn(0, kColumnCaption, kColumnWidth, true, -1, true, true));
    m_grid.InitialSelectionEnable(false);
    m_grid.SetFullColumnScrolling(false);
    CKelvoReportPaintManager* paint = m_grid.GetPaintManager();
    paint->SetColumnStyle(1);
    paint->SetGridStyle(false, CKelvoReportPaintManager::kGridNoLines);
    paint->SetNoItemsText("");
    // The dialog's own font: System 10.
    LogFont font;
    // A negative height gives the character height in pixels: 10 points at 96 dpi are 10 * 96 / 72
    // = 13.3, hence -13.
    font.height = -13;
    font.weight = 700;
    font.SetFaceName("System");
    paint->SetTextFont(font);
  }
  // Once either list holds an account, neither is read again. The pointers are borrowed, so the
  // accounts must live as long as Filter may run.
  if (!m_operationAccounts.empty() || !m_fundAccounts.empty()) return;
  if (const VirtualAccountManager* operation = GetAppVirtualAccountManager())
    for (const auto& account : operation->GetAccounts()) m_operationAccounts.push_back(account.second.get());
  if (const RealAccountManager* fund = GetAppRealAccountManager())
    for (const auto& account : fund->GetAccounts()) m_fundAccounts.push_back(account.second.get());
}

void CAccountSearchDropDlg::Filter(int mode, const char* text) {
  m_grid.GetRecords()->RemoveAll();
  const std::string wanted = MatchForm(text != nullptr ? text : "", kMatchLength);
  if (wanted.empty()) {
    m_grid.Populate();
    return;
  }
  auto addIfMatched = [&](const char* id) {
    // The text may start anywhere in the compared part of the id: "b1" finds "AB12".
    if (MatchForm(id, kMatchLength).find(wanted) == std::string::npos) return;
    auto* record = new CKelvoReportRecord();
    record->AddItem(new CKelvoReportRecordItem(id))->SetBackgroundColor(kRowColor);
    m_grid.AddRecord(record);
  };
  if (mode != 0) {
    for (const RealAccount* account : m_fundAccounts) addIfMatched(account->accountId.c_str());
  } else {
    for (const VirtualAccount* account : m_operationAccounts) addIfMatched(account->accountId.c_str());
  }
  m_grid.Populate();
  if (m_grid.GetRows()->GetCount() > 0) {
    Mark(0);
    m_grid.RedrawControl();
  }
}

int CAccountSearchDropDlg::GetMarkedRow() const {
  CKelvoReportRows* rows = m_grid.GetRows();
  for (int i = 0; i < rows->GetCount(); ++i)
    if (rows->GetAt(i)->GetRecord()->GetItem(0)->GetBackgroundColor() == kMarkColor) return i;
  return -1;
}

void CAccountSearchDropDlg::GetMarkedText(std::string& text) const {
  const int marked = GetMarkedRow();
  if (marked >= 0) text = m_grid.GetRows()->GetAt(marked)->GetRecord()->GetItem(0)->GetCaption();
}

// Sets the colour of every row, so no older mark survives; an index outside the rows clears the
// mark. The caller has to redraw the grid.
void CAccountSearchDropDlg::Mark(int index) {
  CKelvoReportRows* rows = m_grid.GetRows();
  for (int i = 0; i < rows->GetCount(); ++i)
    rows->GetAt(i)->GetRecord()->GetItem(0)->SetBackgroundColor(i == index ? kMarkColor : kRowColor);
}

void CAccountSearchDropDlg::MoveMarkUp() {
  const int marked = GetMarkedRow();
  // Covers both no mark (-1) and the top row (0).
  if (marked <= 0) return;
  Mark(marked - 1);
  // The focus moves along because OnGridKeyDown takes the mark from the focused row.
  m_grid.SetFocusedRow(m_grid.GetRows()->GetAt(marked - 1));
  m_grid.RedrawControl();
}

void CAccountSearchDropDlg::MoveMarkDown() {
  const int marked = GetMarkedRow();
  if (marked < 0 || marked + 1 >= m_grid.GetRows()->GetCount()) return;
  Mark(marked + 1);
  m_grid.SetFocusedRow(m_grid.GetRows()->GetAt(marked + 1));
  m_grid.RedrawControl();
}

void CAccountSearchDropDlg::OnGridNotify(const ReportNotify& notify) {
  CKelvoReportRow* row = notify.pRow;
  if (row == nullptr || row->GetControl() != &m_grid) return;
  switch (notify.code) {
    case NM_CLICK:
    case NM_RCLICK:
      Mark(row->GetIndex());
      m_grid.RedrawControl();
      break;
    case NM_DBLCLK:
      Pick(row->GetRecord()->GetItem(0)->GetCaption());
      break;
    default:
      break;
  }
}

void CAccountSearchDropDlg::OnGridKeyDown() {
  CKelvoReportRow* focused = m_grid.GetFocusedRow();
  if (m_grid.GetRows()->GetCount() == 0 || focused == nullptr) return;
  Mark(focused->GetIndex());
  m_grid.RedrawControl();
}

void CAccountSearchDropDlg::OnEnter() {
  std::string id;
  // Enter goes by the grid's selection, not by the mark. With nothing selected an empty id is
  // posted and the window still hides.
  if (CKelvoReportRow* selected = m_grid.GetSelectedRows()->GetAt(0)) id = selected->GetRecord()->GetItem(0)->GetCaption();
  Pick(id);
}

void CAccountSearchDropDlg::Pick(const std::string& id) {
  auto buffer = std::make_unique<AccountPickedBuffer>(id);
  // Not posted (no owner): the buffer is still ours and goes here.
  PostWndMessage(m_hOwner, UM_AccountPicked, buffer);
  Hide();
}

void CAccountSearchDropDlg::Show() {
  m_bShown = true;
  WindowChanged();
}

void CAccountSearchDropDlg::Hide() {
  m_bShown = false;
  WindowChanged();
}

void CAccountSearchDropDlg::MoveWindow(const Rect& rect) {
  m_rect = rect;
  WindowChanged();
}

void CAccountSearchDropDlg::WindowChanged() {
  if (m_windowChanged) m_windowChanged();
}
