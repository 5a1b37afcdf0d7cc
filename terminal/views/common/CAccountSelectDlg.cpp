/*
 * Keeps two report grids in step: store ids with a tick on the left, chosen ids on the right. The
 * grids are the data: a tick is the icon of a cell, and the chosen ids are read back from the
 * captions of the right grid. A search refills the left grid alone and takes its ticks from the
 * right one, so choices that the filter hides are kept. Changes to the chosen ids go through
 * SortIds when something is added, since RebuildChosen shows ids in the order it gets. The mode
 * and the initial ids must be set before OnInitDialog.
 */
#include "CAccountSelectDlg.h"

#include <cstdlib>
#include <cstdio>
#include <unordered_set>

#include "AccountIdItem.h"
#include "ApplicationObjects.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "KelvoPrompt.h"
#include "Kelvo_Queue.h"
#include "Kelvo_String.h"
#include "PublicData.h"
#include "RealAccountManager.h"
#include "VirtualAccountManager.h"

namespace {

void SetUpGrid(CKelvoReportControl& grid, int id, const char* first, int firstWidth, const char* second,
               int secondWidth) {
  grid.SetControlId(id);
  grid.InitialSelectionEnable(false);
  grid.GetReportHeader()->AllowColumnRemove(false);
  grid.GetReportHeader()->AllowColumnReorder(false);
  grid.GetReportHeader()->AllowColumnSort(false);
  grid.AddColumn(new CKelvoReportColumn(0, first, firstWidth, false));
  grid.AddColumn(new CKelvoReportColumn(1, second, secondWidth, false));
  CKelvoReportPaintManager* paint = grid.GetPaintManager();
  paint->SetFixedRowHeight(true);
  // A font height may be negative (a character height in pixels), so its absolute value is used to
  // look up the padding.
  paint->SetRowHeight(paint->GetDefaultRowHeight() + PublicData::GetRowHeightPadding(std::abs(paint->GetTextFont().height)));
}

// Cuts to kSearchLength bytes and lowers A to Z alone; other bytes, such as those of Chinese
// names, stay as they are. Text and id both pass through here, so the comparison ignores case for
// those letters.
std::string SearchForm(const std::string& text) {
  std::string out = text.substr(0, CAccountSelectDlg::kSearchLength);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

CAccountSelectDlg::CAccountSelectDlg(KelvoPrompt& prompt) : m_prompt(prompt) {
  SetUpGrid(m_available, kAvailableGrid, "选择", 50, "账户名", 200);
  SetUpGrid(m_chosen, kChosenGrid, "已选择", 200, "删除", 50);
}

int CAccountSelectDlg::CompareAccountIds(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void*) {
  const std::string& x = static_cast<AccountIdItem*>(a)->id;
  const std::string& y = static_cast<AccountIdItem*>(b)->id;
  if (x == y) return 0;
  // Signed bytes put a byte of 0x80 or more before ASCII: 0xD5 counts as -43 and 'A' as 65. The
  // end counts as 0, so "AB" comes before "ABC" (0 < 67), but "A" comes after "A" followed by 0xD5
  // (0 > -43).
  for (size_t i = 0;; ++i) {
    const int p = i < x.size() ? static_cast<signed char>(x[i]) : 0;
    const int q = i < y.size() ? static_cast<signed char>(y[i]) : 0;
    if (p != q) return p < q ? -1 : 1;
    // Ends the loop for ids that differ only in trailing zero bytes, where p and q are equal at
    // each step.
    if (i >= x.size() && i >= y.size()) return 0;
  }
}

void CAccountSelectDlg::SortIds(std::vector<std::string>& ids) {
  Kelvo_Queue queue(0, 0);
  // The strings are moved into the queue's items, so ids holds emptied strings until the loop
  // below refills it in sorted order.
  for (std::string& id : ids) queue.AddItemAtTail(new AccountIdItem(std::move(id)));
  queue.QSort(&CAccountSelectDlg::CompareAccountIds, nullptr);
  ids.clear();
  while (Kelvo_QueueObject* item = queue.RemoveItemAtHead(0)) {
    ids.push_back(std::move(static_cast<AccountIdItem*>(item)->id));
    // An item taken off the queue belongs to this loop, which frees it after moving the string
    // out.
    delete item;
  }
}

void CAccountSelectDlg::SetSelectedAccounts(const std::vector<std::string>& ids) {
  std::vector<std::string> sorted = ids;
  SortIds(sorted);
  // The new ids are sorted among themselves and not merged with earlier ones. OnInitDialog shows
  // m_initialIds without sorting, so the chosen grid starts in order after a single call.
  m_initialIds.insert(m_initialIds.end(), sorted.begin(), sorted.end());
}

std::vector<std::string> CAccountSelectDlg::StoreIds() const {
  std::vector<std::string> ids;
  if (m_nMode == 1) {
    if (const VirtualAccountManager* store = GetAppVirtualAccountManager())
      for (const auto& account : store->GetAccounts()) ids.push_back(account.first);
  } else if (const RealAccountManager* store = GetAppRealAccountManager()) {
    for (const auto& account : store->GetAccounts()) ids.push_back(account.first);
  }
  return ids;
}

bool CAccountSelectDlg::IsTicked(CKelvoReportRow* row) {
  return row->GetRecord()->GetItem(0)->GetIconIndex() == kIconTicked;
}

void CAccountSelectDlg::SetTicked(CKelvoReportRow* row, bool ticked) {
  row->GetRecord()->GetItem(0)->SetIconIndex(ticked ? kIconTicked : kIconEmpty);
}

void CAccountSelectDlg::FillAvailable(const std::vector<std::string>& ids, const std::vector<std::string>& ticked) {
  m_available.GetRecords()->RemoveAll();
  // Ticked ids that are not in the list have no effect here; they stay visible in the chosen grid.
  const std::unordered_set<std::string> tickedIds(ticked.begin(), ticked.end());
  for (const std::string& id : ids) {
    auto* record = new CKelvoReportRecord();
    const bool on = tickedIds.count(id) != 0;
    record->AddItem(new CKelvoReportRecordItem(""))->SetIconIndex(on ? kIconTicked : kIconEmpty);
    record->AddItem(new CKelvoReportRecordItem(id.c_str()));
    m_available.AddRecord(record);
  }
  m_available.Populate();
}

// Does not sort: callers that add an id must call SortIds first.
void CAccountSelectDlg::RebuildChosen(std::vector<std::string> ids) {
  m_chosen.GetRecords()->RemoveAll();
  for (const std::string& id : ids) {
    auto* record = new CKelvoReportRecord();
    record->AddItem(new CKelvoReportRecordItem(id.c_str()));
    record->AddItem(new CKelvoReportRecordItem(""))->SetIconIndex(kIconDelete);
    m_chosen.AddRecord(record);
  }
  m_chosen.Populate();
}

void CAccountSelectDlg::OnInitDialog() {
  FillAvailable(StoreIds(), m_initialIds);
  RebuildChosen(m_initialIds);
  UpdateSelectAll();
  UpdateCount();
}

std::vector<std::string> CAccountSelectDlg::ChosenIds() const {
  std::vector<std::string> ids;
  CKelvoReportRows* rows = m_chosen.GetRows();
  for (int i = 0; i < rows->GetCount(); ++i) ids.push_back(rows->GetAt(i)->GetRecord()->GetItem(0)->GetCaption());
  return ids;
}

std::vector<std::pair<std::string, bool>> CAccountSelectDlg::AvailableRows() const {
  std::vector<std::pair<std::string, bool>> out;
  CKelvoReportRows* rows = m_available.GetRows();
  for (int i = 0; i < rows->GetCount(); ++i)
    out.emplace_back(rows->GetAt(i)->GetRecord()->GetItem(1)->GetCaption(), IsTicked(rows->GetAt(i)));
  return out;
}

void CAccountSelectDlg::UpdateSelectAll() {
  CKelvoReportRows* rows = m_available.GetRows();
  // An empty list counts as fully ticked, so the next press of the button goes to UnselectAll,
  // which then leaves the chosen ids alone.
  m_bSelectAll = true;
  for (int i = 0; i < rows->GetCount(); ++i)
    if (!IsTicked(rows->GetAt(i))) m_bSelectAll = false;
}

void CAccountSelectDlg::UpdateCount() {
  char text[32];
  std::snprintf(text, sizeof text, "(%d)", m_chosen.GetRows()->GetCount());
  m_strCount = text;
}

// Does not look for duplicates. OnAvailableClick calls it for a row without a tick, which means
// that the id is not chosen yet.
void CAccountSelectDlg::AddChosen(const std::string& id) {
  std::vector<std::string> ids = ChosenIds();
  ids.push_back(id);
  SortIds(ids);
  RebuildChosen(std::move(ids));
}

void CAccountSelectDlg::RemoveChosen(const std::string& id) {
  CKelvoReportRows* rows = m_chosen.GetRows();
  for (int i = 0; i < rows->GetCount(); ++i) {
    CKelvoReportRecord* record = rows->GetAt(i)->GetRecord();
    if (record->GetItem(0)->GetCaption() == id) {
      m_chosen.GetRecords()->RemoveRecord(record);
      // Stops at the first match: one call removes one row, and the loop does not go on over rows
      // whose record was just removed.
      break;
    }
  }
  m_chosen.Populate();
}

void CAccountSelectDlg::OnAvailableClick(CKelvoReportRow* row, int column) {
  if (row == nullptr || row->GetControl() != &m_available) return;
  if (column == 0) {
    // A copy, because the chosen grid is changed below while the id is still needed.
    const std::string id = row->GetRecord()->GetItem(1)->GetCaption();
    if (IsTicked(row)) {
      SetTicked(row, false);
      RemoveChosen(id);
    } else {
      SetTicked(row, true);
      AddChosen(id);
    }
    UpdateSelectAll();
    m_available.RedrawControl();
  }
  // A click on another column changes nothing, and the count is merely written again.
  UpdateCount();
}

void CAccountSelectDlg::OnChosenClick(CKelvoReportRow* row, int column) {
  if (row == nullptr || row->GetControl() != &m_chosen) return;
  if (column == 1) {
    const std::string id = row->GetRecord()->GetItem(0)->GetCaption();
    CKelvoReportRows* available = m_available.GetRows();
    // The id may be hidden by the search or unknown to the store. Then no tick changes and just
    // the chosen row goes.
    for (int i = 0; i < available->GetCount(); ++i) {
      if (available->GetAt(i)->GetRecord()->GetItem(1)->GetCaption() == id) {
        SetTicked(available->GetAt(i), false);
        UpdateSelectAll();
        m_available.RedrawControl();
        break;
      }
    }
    // Comes last because row belongs to the grid being changed and must not be used after its
    // record is removed.
    m_chosen.GetRecords()->RemoveRecord(row->GetRecord());
    m_chosen.Populate();
  }
  UpdateCount();
}

void CAccountSelectDlg::SelectAll() {
  std::vector<std::string> ids = ChosenIds();
  std::unordered_set<std::string> chosen(ids.begin(), ids.end());
  CKelvoReportRows* rows = m_available.GetRows();
  for (int i = 0; i < rows->GetCount(); ++i) {
    SetTicked(rows->GetAt(i), true);
    const std::string& id = rows->GetAt(i)->GetRecord()->GetItem(1)->GetCaption();
    // Adds the listed ids to those already chosen, each once: chosen A, C and listed A, B give A,
    // B, C. Ids hidden by the search are not added.
    if (chosen.insert(id).second) ids.push_back(id);
  }
  SortIds(ids);
  RebuildChosen(std::move(ids));
  m_available.RedrawControl();
}

void CAccountSelectDlg::UnselectAll() {
  // Each listed id (the stores' ids are unique) takes the first chosen row
  // that shows it, as RemoveChosen would; the chosen grid is rebuilt once
  // (not at all when nothing is listed).
  CKelvoReportRows* rows = m_available.GetRows();
  std::unordered_set<std::string> listed;
  for (int i = 0; i < rows->GetCount(); ++i) {
    SetTicked(rows->GetAt(i), false);
    listed.insert(rows->GetAt(i)->GetRecord()->GetItem(1)->GetCaption());
  }
  // Records are collected first and removed together, so the row indexes do not shift during the
  // loop.
  std::vector<CKelvoReportRecord*> gone;
  CKelvoReportRows* chosen = m_chosen.GetRows();
  for (int i = 0; i < chosen->GetCount(); ++i) {
    CKelvoReportRecord* record = chosen->GetAt(i)->GetRecord();
    // erase returns 1 the first time an id is met and 0 after that: listed A, B and chosen A, A, C
    // remove the first A and leave A, C.
    if (listed.erase(record->GetItem(0)->GetCaption()) != 0) gone.push_back(record);
  }
  m_chosen.GetRecords()->RemoveRecords(gone);
  if (rows->GetCount() > 0) m_chosen.Populate();
  m_available.RedrawControl();
}

void CAccountSelectDlg::OnSelectAllButton() {
  if (m_bSelectAll) {
    m_bSelectAll = false;
    UnselectAll();
  } else {
    m_bSelectAll = true;
    SelectAll();
  }
  UpdateCount();
}

void CAccountSelectDlg::Search(const std::string& text, bool placeholderShown) {
  const Kelvo_String wanted(SearchForm(placeholderShown ? std::string() : text).c_str());
  std::vector<std::string> listed;
  // Starts from the whole store rather than from the rows shown, so a shorter text brings hidden
  // ids back.
  for (const std::string& id : StoreIds()) {
    int index = -1;
    if (wanted.length() == 0 || Kelvo_String(SearchForm(id).c_str()).Find(0, wanted.c_str(), index) != nullptr)
      listed.push_back(id);
  }
  // With A1 and B2 chosen, a search for "a" lists A1 ticked while B2 stays on the right; an empty
  // search then shows both ticked. The chosen grid does not change, so the count needs no update.
  FillAvailable(listed, ChosenIds());
  UpdateSelectAll();
}

void CAccountSelectDlg::ClearChosen() {
  RebuildChosen({});
  CKelvoReportRows* rows = m_available.GetRows();
  for (int i = 0; i < rows->GetCount(); ++i) SetTicked(rows->GetAt(i), false);
  m_available.RedrawControl();
  // Set directly, because UpdateSelectAll would report true for an empty list.
  m_bSelectAll = false;
  UpdateCount();
}

bool CAccountSelectDlg::OnOK() {
  // Appends without clearing. A refused OK adds nothing, so a later try starts empty; the result
  // holds one run's ids as long as OK is accepted once per object.
  for (const std::string& id : ChosenIds()) m_resultIds.push_back(id);
  if (!m_resultIds.empty()) return true;
  m_prompt.Information(kNoneChosenText, "");
  return false;
}
