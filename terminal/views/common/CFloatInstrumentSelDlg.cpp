/*
 * Filters the copied account ids against typed text and shows the matches in a two-column grid, id
 * and kind. LoadAccounts fills the two id lists and calls Filter, which rebuilds the records and
 * highlights the first row. Highlight is where a row becomes the choice: it colours the cells and
 * copies id and kind into the chosen fields. The arrow moves find their starting row again by its
 * colour, so colour and choice must change together. Enter and clicks end in GoTo, which picks
 * pane and window by the chosen kind.
 */
#include "CFloatInstrumentSelDlg.h"

#include "ApplicationObjects.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "FramePanes.h"
#include "MatchForm.h"
#include "PostWndMessage.h"
#include "RealAccountManager.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

CFloatInstrumentSelDlg::CFloatInstrumentSelDlg(FramePanes* panes) : m_pPanes(panes) {
  m_grid.SetControlId(kGridId);
  m_grid.InitialSelectionEnable(false);
  m_grid.AddColumn(new CKelvoReportColumn(0, "账号", 200, false));
  m_grid.AddColumn(new CKelvoReportColumn(1, "名称,", 200, false));
  m_grid.GetPaintManager()->SetNoItemsText("");
  LogFont bold;
  bold.height = -12;
  bold.weight = 700;
  m_grid.GetPaintManager()->SetTextFont(bold);
}

void CFloatInstrumentSelDlg::LoadAccounts(const char* text) {
  // One filled list is enough to skip the whole call, the filtering included; while both are empty
  // a later call reads the stores again.
  if (!m_operationIds.empty() || !m_fundIds.empty()) return;
  if (const VirtualAccountManager* operation = GetAppVirtualAccountManager())
    for (const auto& account : operation->GetAccounts()) m_operationIds.push_back(account.first);
  if (const RealAccountManager* fund = GetAppRealAccountManager())
    for (const auto& account : fund->GetAccounts()) m_fundIds.push_back(account.first);
  Filter(text);
}

void CFloatInstrumentSelDlg::Filter(const char* text) {
  m_grid.GetRecords()->RemoveAll();
  // Text and ids both go through MatchForm with the same limit, so they are compared in one form.
  // Null counts as empty text.
  const std::string wanted = MatchForm(text != nullptr ? text : "", kMatchLength);
  // Empty text lists nothing rather than everything: find("") would match every id.
  if (wanted.empty()) {
    m_grid.Populate();
    return;
  }
  auto addMatches = [&](const std::vector<std::string>& ids, const char* kind) {
    for (const std::string& id : ids) {
      // A match anywhere in the id counts, not just at its start: "23" finds "1234" if MatchForm
      // leaves digits alone.
      if (MatchForm(id, kMatchLength).find(wanted) == std::string::npos) continue;
      auto* record = new CKelvoReportRecord();
      // Item 0 must stay the id and item 1 the kind, because Highlight reads the choice back from
      // these captions.
      record->AddItem(new CKelvoReportRecordItem(id.c_str()))->SetBackgroundColor(kRowColor);
      record->AddItem(new CKelvoReportRecordItem(kind))->SetBackgroundColor(kRowColor);
      m_grid.AddRecord(record);
    }
  };
  addMatches(m_operationIds, kOperationKind);
  addMatches(m_fundIds, kFundKind);
  m_grid.Populate();
  if (m_grid.GetRows()->GetCount() > 0)
    Highlight(0);
  else
    m_strChosenId.clear();
}

int CFloatInstrumentSelDlg::GetHighlightedRow() const {
  CKelvoReportRows* rows = m_grid.GetRows();
  for (int i = 0; i < rows->GetCount(); ++i)
    if (rows->GetAt(i)->GetRecord()->GetItem(0)->GetBackgroundColor() == kHighlightColor) return i;
  return -1;
}

void CFloatInstrumentSelDlg::Highlight(int index) {
  CKelvoReportRows* rows = m_grid.GetRows();
  // Every row is recoloured, so at most one stays grey. If there is no row at index, all turn
  // plain and the previous choice is kept.
  for (int i = 0; i < rows->GetCount(); ++i) {
    CKelvoReportRecord* record = rows->GetAt(i)->GetRecord();
    const int32_t color = i == index ? kHighlightColor : kRowColor;
    record->GetItem(0)->SetBackgroundColor(color);
    record->GetItem(1)->SetBackgroundColor(color);
  }
  CKelvoReportRow* row = rows->GetAt(index);
  if (row == nullptr) return;
  m_strChosenId = row->GetRecord()->GetItem(0)->GetCaption();
  m_strChosenKind = row->GetRecord()->GetItem(1)->GetCaption();
}

void CFloatInstrumentSelDlg::MoveUp() {
  const int at = GetHighlightedRow();
  // Covers both no highlight (-1) and the first row (0); the highlight does not wrap round.
  if (at <= 0) return;
  Highlight(at - 1);
  m_grid.SetFocusedRow(m_grid.GetRows()->GetAt(at - 1));
  m_grid.RedrawControl();
}

void CFloatInstrumentSelDlg::MoveDown() {
  const int at = GetHighlightedRow();
  // With 3 rows and the last one highlighted, at is 2 and 2 + 1 >= 3 stops the move.
  if (at < 0 || at + 1 >= m_grid.GetRows()->GetCount()) return;
  Highlight(at + 1);
  m_grid.SetFocusedRow(m_grid.GetRows()->GetAt(at + 1));
  m_grid.RedrawControl();
}

// Any kind other than kOperationKind leads to the fund side. The posted message carries no id; the
// chosen one is available from GetChosenId or GetSelectedText.
void CFloatInstrumentSelDlg::GoTo(const std::string& kind) {
  const bool operation = kind == kOperationKind;
  if (m_pPanes != nullptr) m_pPanes->ShowPane(operation ? kOperationPane : kFundPane, true);
  PostWndMessage(operation ? m_hVirtualView : m_hRealView, UM_FindAccount, 0, 0);
}

void CFloatInstrumentSelDlg::OnEnter() { GoTo(m_strChosenKind); }

void CFloatInstrumentSelDlg::OnRowClick(CKelvoReportRow* row) {
  if (row == nullptr || row->GetControl() != &m_grid) return;
  Highlight(row->GetIndex());
  m_grid.RedrawControl();
  const bool operation = m_strChosenKind == kOperationKind;
  // Without a registered window for the kind, a click only highlights the row; OnEnter has no such
  // test.
  if ((operation ? m_hVirtualView : m_hRealView) != 0) GoTo(m_strChosenKind);
}

CFloatInstrumentSelDlg::Rect CFloatInstrumentSelDlg::EditRect(int width, int height) const {
  (void)height;
  return {2, 2, width - 4, m_bShowEdit ? 20 : 0};
}

CFloatInstrumentSelDlg::Rect CFloatInstrumentSelDlg::GridRect(int width, int height) const {
  // The shown edit covers 2 to 22 and a gap of 2 follows, so the grid starts at 24. In a 260 x 150
  // window the grid is 256 wide and 124 high with the edit, 146 without, leaving 2 at the bottom.
  const int top = m_bShowEdit ? 2 + 22 : 2;
  return {2, top, width - 4, height - 2 - top};
}
