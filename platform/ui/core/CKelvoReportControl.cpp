/*
 * Turns records into a tree of rows, sorts it, flattens it into the list of shown rows, and
 * carries events between a view and the owner's handler. In record mode m_topRows owns the tree,
 * while m_pRows, the focus, the selection and m_rowOfRecord hold plain pointers into it and must
 * be brought up to date whenever rows are freed. Added records get rows at the next Populate, but
 * removed ones lose theirs at once through RecordsRemoving. Row resets are bracketed by
 * BeginResetRows and EndResetRows on the view. The view is optional, and the grid keeps its state
 * without one.
 */
#include "CKelvoReportControl.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CKelvoReportSelectedRows.h"
#include "ReportControlView.h"

namespace {
// User-interface thread only, as every grid is.
std::unordered_set<const CKelvoReportControl*>& LiveControls() {
  // Created at the first call, so a grid built during static initialization already finds the set
  // ready.
  static std::unordered_set<const CKelvoReportControl*> controls;
  return controls;
}
}  // namespace

bool CKelvoReportControl::IsLiveControl(const CKelvoReportControl* control) {
  // The pointer is looked up by address and not dereferenced, so the address of a grid that is
  // gone may be passed.
  return control != nullptr && LiveControls().count(control) != 0;
}

CKelvoReportControl::CKelvoReportControl()
    : m_pPaintManager(std::make_unique<CKelvoReportPaintManager>(this)),
      m_pHeader(std::make_unique<CKelvoReportHeader>(this)),
      m_pColumns(std::make_unique<CKelvoReportColumns>(this)),
      m_pRecords(std::make_unique<CKelvoReportRecords>(this, nullptr)),
      m_pFooterRecords(std::make_unique<CKelvoReportRecords>(this, nullptr)),
      m_pRows(std::make_unique<CKelvoReportRows>(this)),
      m_pFooterRows(std::make_unique<CKelvoReportRows>(this)),
      m_pSelectedRows(std::make_unique<CKelvoReportSelectedRows>()) {
  // The grid is listed once its parts exist; the destructor takes it off the list before it takes
  // them apart.
  LiveControls().insert(this);
}

CKelvoReportControl::~CKelvoReportControl() {
  // Set before anything is freed: ColumnsChanged and RecordsRemoving return at once from here on,
  // so no rows are rebuilt in a half-destroyed grid.
  m_bDestroying = true;
  LiveControls().erase(this);
  if (m_pView) m_pView->ControlDestroyed();
  m_pView = nullptr;
  // The lists of row pointers are emptied before the rows they point at, and the rows go before
  // their records.
  m_pRows->Clear();
  m_pFooterRows->Clear();
  m_topRows.clear();
  m_footerRowsOwned.clear();
  m_pRecords.reset();
  m_pFooterRecords.reset();
}

// ---- settings ----

void CKelvoReportControl::SetFullColumnScrolling(bool on) {
  m_bFullColumnScrolling = on;
  HeaderChanged();
}

void CKelvoReportControl::AllowEdit(bool allow) {
  m_bAllowEdit = allow;
  RedrawControl();
}

void CKelvoReportControl::SetMultipleSelection(bool multiple) {
  m_bMultipleSelection = multiple;
  HeaderChanged();
}

void CKelvoReportControl::EnableDragDrop(const char* key, int flags) {
  m_strDragKey = key != nullptr ? key : "";
  // Without a key the flags are dropped too, so CanDropFrom refuses this grid both as target and
  // as source.
  m_nDragFlags = m_strDragKey.empty() ? 0 : flags;
  HeaderChanged();
}

bool CKelvoReportControl::CanDropFrom(const CKelvoReportControl* source) const {
  if (source == nullptr || m_strDragKey.empty()) return false;
  if (source == this) return (m_nDragFlags & kReportDragWithin) != 0;
  // Between two grids both sides must agree: this one accepts drops, the source lets rows out, and
  // the keys are equal. Within one grid the single flag above is enough and the key just has to be
  // non-empty.
  return (m_nDragFlags & kReportDropIn) != 0 && (source->m_nDragFlags & kReportDragOut) != 0 &&
         source->m_strDragKey == m_strDragKey;
}

void CKelvoReportControl::SetImageList(const ReportImageList& images) {
  m_images = images;
  // The number goes up even when the new list equals the old one, so a reader that remembers the
  // last generation knows to take the images again.
  ++m_nImageGeneration;
  RedrawControl();
}

// ---- content ----

CKelvoReportColumn* CKelvoReportControl::AddColumn(CKelvoReportColumn* column) { return m_pColumns->Add(column); }

CKelvoReportRecord* CKelvoReportControl::AddRecord(CKelvoReportRecord* record) { return m_pRecords->Add(record); }

void CKelvoReportControl::ShowFooterRows(bool show) {
  m_bShowFooterRows = show;
  HeaderChanged();
}

void CKelvoReportControl::PinFooterRows(bool pin) {
  m_bPinFooterRows = pin;
  HeaderChanged();
}

void CKelvoReportControl::SetVirtualMode(CKelvoReportRecord* record, int count, int) {
  // A focus index is carried over from virtual mode alone. Coming from record mode, the old index
  // belongs to another set of rows, so it counts as -1.
  const int focused = m_pFocusedRow != nullptr && IsVirtualMode() ? m_pFocusedRow->GetIndex() : -1;
  if (m_pView) m_pView->BeginResetRows();
  // Selection, focus and the record map are emptied along with the rows they point into, before
  // the old virtual record is deleted below.
  m_pSelectedRows->m_rows.clear();
  m_pFocusedRow = nullptr;
  m_pRows->Clear();
  m_topRows.clear();
  m_rowOfRecord.clear();
  // Calling again with the same record just changes the count. Resetting a unique_ptr to the
  // pointer it already holds would delete the record and keep a dangling pointer.
  if (record != m_pVirtualRecord.get()) m_pVirtualRecord.reset(record);
  // A negative count becomes 0. With a null record the grid has left virtual mode and shows no
  // body rows until Populate builds them.
  m_nVirtualCount = record != nullptr ? std::max(0, count) : 0;
  if (record != nullptr) m_pRows->SetVirtual(record, m_nVirtualCount);
  // The focus stays on its display index while that still exists.
  if (focused >= 0 && focused < m_nVirtualCount) {
    // With row 7 focused, a new count of 10 keeps the focus on row 7, while a count of 5 leaves
    // nothing focused. A kept focus also becomes the whole selection.
    m_pFocusedRow = m_pRows->GetAt(focused);
    m_pSelectedRows->m_rows.push_back(m_pFocusedRow);
  }
  if (m_pView) m_pView->EndResetRows();
  // The view is told after the reset has ended, when the new rows are in place.
  if (m_pView && m_pFocusedRow) m_pView->FocusRow(m_pFocusedRow, m_pFocusedColumn);
}

// Builds the row of a record and, by recursion, the rows of all its descendants, collapsed or not,
// so expanding later needs no rebuild. Each level is sorted by itself, which keeps children under
// their parent whatever the sort order.
std::unique_ptr<CKelvoReportRow> CKelvoReportControl::BuildRow(CKelvoReportRecord* record, CKelvoReportRow* parent,
                                                               int position) {
  auto row = std::make_unique<CKelvoReportRow>(this, record, CKelvoReportRow::kBodyRow);
  row->m_pParent = parent;
  // The place among the sibling records; SortRows replaces it with the place after sorting.
  row->m_nPosition = position;
  // Makes the row findable by its record. Populate restores focus and selection through this map,
  // and DropRowsOf finds the rows to remove.
  m_rowOfRecord[record] = row.get();
  if (record->HasChildren()) {
    CKelvoReportRecords* childs = record->GetChilds();
    for (int i = 0; i < childs->GetCount(); ++i) row->m_children.push_back(BuildRow(childs->GetAt(i), row.get(), i));
    SortRows(row->m_children);
  }
  return row;
}

namespace {
// Orders by byte value and not by language rules. A text that is the start of another comes first:
// "ab" and "abc" agree on 2 bytes, then the shorter one gives -1.
int CompareBytes(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  const int c = std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
}  // namespace

void CKelvoReportControl::SortRows(std::vector<std::unique_ptr<CKelvoReportRow>>& rows) const {
  const CKelvoReportColumnOrder* order = m_pColumns->GetSortOrder();
  if (order->GetCount() > 0) {
    static const std::string empty;
    // Sort priority first, then the caption's bytes; an item that is missing
    // counts as priority -1 with an empty caption.
    std::stable_sort(rows.begin(), rows.end(), [order](const auto& a, const auto& b) {
      // Later sort columns are asked when the earlier ones tie. If column A ties and column B is
      // decreasing, B's result c > 0 puts a before b.
      for (int i = 0; i < order->GetCount(); ++i) {
        const CKelvoReportColumn* column = order->GetAt(i);
        const CKelvoReportRecordItem* x = a->GetRecord()->GetItem(column);
        const CKelvoReportRecordItem* y = b->GetRecord()->GetItem(column);
        const int px = x != nullptr ? x->GetSortPriority() : -1;
        const int py = y != nullptr ? y->GetSortPriority() : -1;
        int c = px < py ? -1 : (px > py ? 1 : 0);
        if (c == 0) c = CompareBytes(x != nullptr ? x->GetCaption() : empty, y != nullptr ? y->GetCaption() : empty);
        if (c != 0) return column->IsSortedIncreasing() ? c < 0 : c > 0;
      }
      // Equal rows must give false, as the sort needs a strict order. Being stable, it then leaves
      // them in record order.
      return false;
    });
  }
  // Runs without a sort order as well, so m_nPosition matches the index in the vector in either
  // case.
  for (size_t i = 0; i < rows.size(); ++i) rows[i]->m_nPosition = static_cast<int>(i);
}

void CKelvoReportControl::Flatten(const std::vector<std::unique_ptr<CKelvoReportRow>>& rows,
                                  std::vector<CKelvoReportRow*>& out) const {
  for (const auto& row : rows) {
    // A parent is listed directly before its children. A collapsed row is itself shown, but the
    // walk does not go below it.
    out.push_back(row.get());
    if (row->IsExpanded()) Flatten(row->m_children, out);
  }
}

void CKelvoReportControl::ReflattenRows() {
  // Virtual rows are not in m_topRows, so flattening it here would replace them with an empty
  // list.
  if (IsVirtualMode()) return;
  std::vector<CKelvoReportRow*> shown;
  shown.reserve(m_topRows.size());
  Flatten(m_topRows, shown);
  // Rows under collapsed parents are not shown.
  for (auto& entry : m_rowOfRecord) entry.second->m_nIndex = -1;
  m_pRows->SetShown(std::move(shown));
}

void CKelvoReportControl::BuildFooterRows() {
  // The pointer list is emptied before the rows it points at are freed.
  m_pFooterRows->Clear();
  m_footerRowsOwned.clear();
  std::vector<CKelvoReportRow*> footer;
  for (int i = 0; i < m_pFooterRecords->GetCount(); ++i) {
    auto row = std::make_unique<CKelvoReportRow>(this, m_pFooterRecords->GetAt(i), CKelvoReportRow::kFooterRow);
    // Footer rows stay in record order, without children, and are not entered in m_rowOfRecord, so
    // ShowsRecord is false for a record shown in the footer alone.
    row->m_nPosition = i;
    footer.push_back(row.get());
    m_footerRowsOwned.push_back(std::move(row));
  }
  m_pFooterRows->SetShown(std::move(footer));
}

void CKelvoReportControl::Populate() {
  CKelvoReportRecord* focusedRecord = nullptr;
  int focusedIndex = -1;
  if (m_pFocusedRow != nullptr) {
    // All rows are about to be replaced, so focus and selection are remembered in two forms: by
    // record for record mode, where sorting may move a row, and by index for virtual mode, where
    // one record serves all rows.
    focusedRecord = m_pFocusedRow->GetRecord();
    focusedIndex = m_pFocusedRow->GetIndex();
  }
  std::vector<const CKelvoReportRecord*> selectedRecords;
  for (CKelvoReportRow* row : m_pSelectedRows->m_rows) selectedRecords.push_back(row->GetRecord());
  std::vector<int> selectedIndexes;
  for (CKelvoReportRow* row : m_pSelectedRows->m_rows) selectedIndexes.push_back(row->GetIndex());

  if (m_pView) m_pView->BeginResetRows();
  m_pSelectedRows->m_rows.clear();
  m_pFocusedRow = nullptr;
  m_pRows->Clear();
  m_topRows.clear();
  m_rowOfRecord.clear();
  if (IsVirtualMode()) {
    m_pRows->SetVirtual(m_pVirtualRecord.get(), m_nVirtualCount);
    // In virtual mode an index beyond the new count is dropped, both here and for the selection.
    if (focusedIndex >= 0 && focusedIndex < m_nVirtualCount) m_pFocusedRow = m_pRows->GetAt(focusedIndex);
    for (int i : selectedIndexes) {
      if (i >= 0 && i < m_nVirtualCount) m_pSelectedRows->m_rows.push_back(m_pRows->GetAt(i));
    }
  } else {
    for (int i = 0; i < m_pRecords->GetCount(); ++i) m_topRows.push_back(BuildRow(m_pRecords->GetAt(i), nullptr, i));
    // BuildRow has sorted the children already; the top level is sorted once it is complete, and
    // flattening must wait for that.
    SortRows(m_topRows);
    ReflattenRows();
    // The old record pointer is just a key for the map. A record no longer in the grid is not
    // found, and one under a collapsed parent has index -1; both lose the focus.
    auto found = m_rowOfRecord.find(focusedRecord);
    if (found != m_rowOfRecord.end() && found->second->GetIndex() >= 0) m_pFocusedRow = found->second;
    for (const CKelvoReportRecord* record : selectedRecords) {
      auto it = m_rowOfRecord.find(record);
      if (it != m_rowOfRecord.end() && it->second->GetIndex() >= 0) m_pSelectedRows->m_rows.push_back(it->second);
    }
  }
  BuildFooterRows();
  if (m_pView) m_pView->EndResetRows();
  // Comes after the restore, so the first row is chosen just when no earlier focus survived.
  ApplyInitialSelection();
  if (m_pView && m_pFocusedRow) m_pView->FocusRow(m_pFocusedRow, m_pFocusedColumn);
}

void CKelvoReportControl::ApplyInitialSelection() {
  if (!m_bInitialSelection || m_pFocusedRow != nullptr || m_pRows->GetCount() == 0) return;
  m_pFocusedRow = m_pRows->GetAt(0);
  // Replaces the whole selection, including rows that Populate restored when the focus itself was
  // lost.
  m_pSelectedRows->m_rows.assign(1, m_pFocusedRow);
}

void CKelvoReportControl::RedrawControl() {
  if (m_pView) m_pView->Redraw();
}

void CKelvoReportControl::RedrawRow(CKelvoReportRow* row) {
  if (m_pView && row) m_pView->RedrawRow(row);
}

// ---- focus, selection, hit tests ----

void CKelvoReportControl::SetFocusedRow(CKelvoReportRow* row) {
  // The selection shrinks to this row even when multiple selection is on; null clears both focus
  // and selection.
  m_pFocusedRow = row;
  m_pSelectedRows->m_rows.clear();
  if (row != nullptr) m_pSelectedRows->m_rows.push_back(row);
  if (m_pView) m_pView->FocusRow(row, m_pFocusedColumn);
}

void CKelvoReportControl::SetFocusedColumn(CKelvoReportColumn* column) {
  m_pFocusedColumn = column;
  if (m_pView && m_pFocusedRow) m_pView->FocusRow(m_pFocusedRow, column);
}

void CKelvoReportControl::EnsureVisible(CKelvoReportRow* row) {
  if (m_pView && row) m_pView->EnsureVisible(row);
}

CKelvoReportRow* CKelvoReportControl::HitTest(int x, int y) const {
  ReportHitInfo info;
  return HitTest(x, y, info) ? info.pRow : nullptr;
}

bool CKelvoReportControl::HitTest(int x, int y, ReportHitInfo& info) const {
  // Reset first, so a miss or a grid without a view leaves no values from an earlier test in info.
  info = ReportHitInfo();
  return m_pView != nullptr && m_pView->HitTest(x, y, info);
}

void CKelvoReportControl::ReleaseSorted() {
  // Rows keep their present order; clearing the sort order affects record mode at the next
  // Populate.
  m_pColumns->GetSortOrder()->Clear();
  if (m_pView) m_pView->SortChanged();
}

int CKelvoReportControl::GetTopRowCount() const {
  return IsVirtualMode() ? m_pRows->GetCount() : static_cast<int>(m_topRows.size());
}

CKelvoReportRow* CKelvoReportControl::GetTopRow(int i) const {
  // Virtual rows form a flat list without parents, so the shown rows are the top level.
  if (IsVirtualMode()) return m_pRows->GetAt(i);
  return i >= 0 && i < static_cast<int>(m_topRows.size()) ? m_topRows[static_cast<size_t>(i)].get() : nullptr;
}

bool CKelvoReportControl::ShowsRecord(const CKelvoReportRecord* record) const {
  // Rows under collapsed parents count too, since the map holds the whole tree. In virtual mode
  // the map is empty and the answer is false.
  return record != nullptr && m_rowOfRecord.count(record) != 0;
}

// ---- drawing ----

CKelvoReportRecordItem* CKelvoReportControl::GetItem(CKelvoReportRow* row, const CKelvoReportColumn* column) const {
  if (row == nullptr || row->GetRecord() == nullptr || column == nullptr) return nullptr;
  return row->GetRecord()->GetItem(column);
}

bool CKelvoReportControl::IsItemEditable(CKelvoReportRow* row, CKelvoReportColumn* column) const {
  return IsItemEditable(GetItem(row, column), column);
}

bool CKelvoReportControl::IsItemEditable(const CKelvoReportRecordItem* item, const CKelvoReportColumn* column) const {
  // Grid, column and item must all permit editing; one refusal is enough.
  if (!m_bAllowEdit || column == nullptr || !column->IsEditable()) return false;
  return item != nullptr && item->IsEditable();
}

// Fills metrics in layers, each able to override the one before: the grid's colours and font, then
// the item, then the record. All fields are set up front because the caller may pass the same
// object for many items.
void CKelvoReportControl::GetItemMetrics(CKelvoReportRow* row, CKelvoReportColumn* column,
                                         KELVO_REPORTRECORDITEM_METRICS& metrics) {
  const CKelvoReportPaintManager& paint = *m_pPaintManager;
  const bool footer = row != nullptr && row->GetType() == CKelvoReportRow::kFooterRow;
  // Odd indexes get the second colours: row 0 plain, row 1 second, row 2 plain. A hidden row has
  // index -1, and -1 % 2 is -1, so it counts as plain.
  const bool second = row != nullptr && !footer && (row->GetIndex() % 2) == 1;
  metrics.strText.clear();
  metrics.clrForeground = second ? paint.m_clrSecondText : paint.m_clrWindowText;
  metrics.clrBackground = footer ? paint.m_clrFooterBack : (second ? paint.m_clrSecondBack : paint.m_clrControlBack);
  // The shade of the primary sort column wins over the alternating colours, but leaves the footer
  // alone.
  if (!footer && paint.m_clrShade.IsCustomValue() && m_pColumns->GetSortOrder()->GetAt(0) == column)
    metrics.clrBackground = paint.m_clrShade;
  metrics.nItemDrawStyle = -1;
  metrics.nItemIcon = -1;
  metrics.strTooltip.clear();
  metrics.pFont = &paint.GetTextFont();
  metrics.nColumnAlignment = column != nullptr ? column->GetAlignment() : 0;
  if (row == nullptr || row->GetRecord() == nullptr || column == nullptr) return;
  KELVO_REPORTRECORDITEM_DRAWARGS args;
  args.pControl = this;
  args.pRow = row;
  args.pColumn = column;
  args.pItem = row->GetRecord()->GetItem(column);
  // The record is asked even when it has no item for the column, so its hook must accept a null
  // pItem.
  if (args.pItem != nullptr) args.pItem->GetItemMetrics(&args, &metrics);
  row->GetRecord()->GetItemMetrics(&args, &metrics);
}

int CKelvoReportControl::BestFitWidth(CKelvoReportColumn* column) const {
  return m_pView != nullptr ? m_pView->BestFitWidth(column) : -1;
}

// ---- what the widget reports ----

void CKelvoReportControl::Notify(ReportNotify& notify) {
  notify.controlId = m_nControlId;
  notify.pControl = this;
  if (m_notify) m_notify(notify);
}

void CKelvoReportControl::OnHeaderClick(CKelvoReportColumn* column) {
  if (column == nullptr) return;
  if (m_pHeader->IsAllowColumnSort() && column->IsSortable()) {
    CKelvoReportColumnOrder* order = m_pColumns->GetSortOrder();
    // Clicking the primary column flips its direction; clicking another makes that the sole sort
    // column, increasing. From A increasing, a click on A gives A decreasing, and a click on B
    // then gives B increasing.
    if (order->GetAt(0) == column) {
      column->SetSortIncreasing(!column->IsSortedIncreasing());
    } else {
      order->Clear();
      order->Add(column);
      column->SetSortIncreasing(true);
    }
    // Record mode sorts here. In virtual mode the owner does it when the notification below
    // arrives, and by then the column already holds the new direction.
    if (!IsVirtualMode()) Populate();
    if (m_pView) m_pView->SortChanged();
  }
  ReportNotify notify;
  notify.code = NM_CLICK;
  notify.pColumn = column;
  Notify(notify);
  // Repaints after the owner has handled the click, so rows it has re-sorted appear in their new
  // order.
  RedrawControl();
}

void CKelvoReportControl::OnRowClick(int code, CKelvoReportRow* row, CKelvoReportColumn* column, int x, int y) {
  CKelvoReportRecordItem* item = GetItem(row, column);
  // A plain click goes to the item before the owner hears of it. Double and right clicks are just
  // notified.
  if (code == NM_CLICK && item != nullptr) {
    KELVO_REPORTRECORDITEM_CLICKARGS args;
    args.pControl = this;
    args.pRow = row;
    args.pColumn = column;
    args.pItem = item;
    args.x = x;
    args.y = y;
    item->OnLButtonDown(&args);
  }
  ReportNotify notify;
  notify.code = code;
  notify.pRow = row;
  notify.pColumn = column;
  notify.pItem = item;
  notify.x = x;
  notify.y = y;
  Notify(notify);
}

void CKelvoReportControl::OnFocusFromView(CKelvoReportRow* row, CKelvoReportColumn* column) {
  // Compared before the new row is stored. Moving to another column of the same row is recorded
  // but sends no notification, and the view is not called back, as the change came from it.
  const bool changed = row != m_pFocusedRow;
  m_pFocusedRow = row;
  m_pFocusedColumn = column;
  if (!changed) return;
  ReportNotify notify;
  notify.code = KELVO_NM_REPORT_FOCUS_CHANGED;
  notify.pRow = row;
  notify.pColumn = column;
  notify.pItem = GetItem(row, column);
  Notify(notify);
}

void CKelvoReportControl::OnSelectionFromView(const std::vector<CKelvoReportRow*>& rows) {
  // Stored as given, without a notification; unlike SetFocusedRow it leaves the focus alone.
  m_pSelectedRows->m_rows = rows;
}

void CKelvoReportControl::OnExpandFromView(CKelvoReportRow* row, bool expanded) {
  // A state that is already set ends here, which also stops an echo if the view reports an
  // expansion that ExpandRow has just asked for.
  if (row == nullptr || row->GetRecord() == nullptr || row->IsExpanded() == expanded) return;
  // The state lives in the record, so it outlasts the rows that Populate replaces.
  row->GetRecord()->SetExpanded(expanded);
  ReflattenRows();
}

void CKelvoReportControl::ExpandRow(CKelvoReportRow* row, bool expanded) {
  if (row == nullptr || row->GetRecord() == nullptr || row->IsExpanded() == expanded) return;
  row->GetRecord()->SetExpanded(expanded);
  ReflattenRows();
  // The difference from OnExpandFromView: this change comes from the program, so the view has to
  // be told. The shown list is already up to date by then.
  if (m_pView) m_pView->ExpandRow(row, expanded);
}

void CKelvoReportControl::OnColumnMovedFromView(CKelvoReportColumn* column, int position) {
  if (m_pColumns->IndexOf(column) < 0 || m_pColumns->IndexOf(column) == position) return;
  // While this is set, ColumnOrderChanged does not send the move back to the widget that made it.
  // The call below runs through before the flag is cleared.
  m_bFromView = true;
  m_pColumns->ChangeColumnOrder(position, column);
  m_bFromView = false;
}

void CKelvoReportControl::OnColumnResizedFromView(CKelvoReportColumn* column, int width) {
  if (column == nullptr || column->GetWidth() == width) return;
  // Keeps ColumnChanged from asking the widget to lay out its columns in the middle of the user's
  // resize.
  m_bFromView = true;
  column->SetWidth(width);
  m_bFromView = false;
}

void CKelvoReportControl::OnCheckFromView(CKelvoReportRow* row, CKelvoReportColumn* column, bool checked) {
  CKelvoReportRecordItem* item = GetItem(row, column);
  if (item == nullptr || !item->GetHasCheckbox()) return;
  // The item is changed before the owner is notified, so the handler works with the new state.
  item->SetChecked(checked);
  ReportNotify notify;
  notify.code = KELVO_NM_REPORT_CHECKED;
  notify.pRow = row;
  notify.pColumn = column;
  notify.pItem = item;
  Notify(notify);
}

void CKelvoReportControl::OnBeginDrag(const std::vector<CKelvoReportRow*>& rows, int x, int y) {
  ReportNotify notify;
  notify.code = LVN_BEGINDRAG;
  notify.pRow = rows.empty() ? nullptr : rows.front();
  notify.x = x;
  notify.y = y;
  for (CKelvoReportRow* row : rows) {
    // Rows without a record are left out, so records may be shorter than rows, while pRow is the
    // first row as given.
    if (row != nullptr && row->GetRecord() != nullptr) notify.records.push_back(row->GetRecord());
  }
  Notify(notify);
}

void CKelvoReportControl::OnDrop(CKelvoReportControl* source, const std::vector<CKelvoReportRecord*>& records,
                                 CKelvoReportRow* row, int x, int y) {
  ReportNotify notify;
  notify.code = KELVO_NM_REPORT_DROP;
  notify.pRow = row;
  notify.x = x;
  notify.y = y;
  // The grid moves nothing itself: the owner gets source, records and target row and carries out
  // the drop.
  notify.pDragSource = source;
  notify.records = records;
  Notify(notify);
}

void CKelvoReportControl::OnVScroll() {
  ReportNotify notify;
  notify.code = KELVO_NM_REPORT_VSCROLL;
  Notify(notify);
}

// ---- changes from the grid's parts ----

void CKelvoReportControl::ColumnsChanged() {
  if (m_bDestroying) return;
  // The column may have been deleted by now, so the pointer is just compared with the remaining
  // ones and not used.
  if (m_pFocusedColumn != nullptr && m_pColumns->AddedIndexOf(m_pFocusedColumn) < 0) m_pFocusedColumn = nullptr;
  if (m_pView) m_pView->ColumnsChanged();
}

void CKelvoReportControl::ColumnOrderChanged() {
  if (!m_bFromView && m_pView) m_pView->ColumnsChanged();
}

void CKelvoReportControl::ColumnChanged(CKelvoReportColumn*, bool layout) {
  if (m_bFromView || m_pView == nullptr) return;
  // A change of layout makes the view take up its columns again; otherwise a change of style is
  // enough.
  if (layout)
    m_pView->ColumnsChanged();
  else
    m_pView->StyleChanged();
}

void CKelvoReportControl::PaintManagerChanged() {
  if (m_pView) m_pView->StyleChanged();
}

void CKelvoReportControl::HeaderChanged() {
  if (m_pView) m_pView->StyleChanged();
}

// Removes what points at a row and its whole subtree: map entries, focus and selection. It frees
// nothing, and it reads each row's record, so the records must still exist.
void CKelvoReportControl::ForgetRow(const CKelvoReportRow* row) {
  for (const auto& child : row->m_children) ForgetRow(child.get());
  m_rowOfRecord.erase(row->GetRecord());
  if (m_pFocusedRow == row) m_pFocusedRow = nullptr;
  auto& selected = m_pSelectedRows->m_rows;
  selected.erase(std::remove(selected.begin(), selected.end(), row), selected.end());
}

void CKelvoReportControl::DropRowsOf(const std::vector<CKelvoReportRecord*>& records) {
  // One pass over each list of siblings, so that emptying a grid of many rows
  // is not quadratic. A row goes with its parent when both are dropped.
  std::unordered_set<const CKelvoReportRow*> dropped;
  // All rows to go are collected first, so the next loop can recognise an ancestor that comes
  // later in the list.
  for (CKelvoReportRecord* record : records) {
    auto found = m_rowOfRecord.find(record);
    if (found != m_rowOfRecord.end()) dropped.insert(found->second);
  }
  std::vector<std::vector<std::unique_ptr<CKelvoReportRow>>*> touched;
  for (CKelvoReportRecord* record : records) {
    auto found = m_rowOfRecord.find(record);
    if (found == m_rowOfRecord.end()) continue;
    CKelvoReportRow* row = found->second;
    bool withParent = false;
    // Looks through all ancestors, not just the parent. If a row and its grandchild are both
    // dropped, the grandchild is skipped and freed with the row.
    for (const CKelvoReportRow* up = row->m_pParent; up != nullptr && !withParent; up = up->m_pParent)
      withParent = dropped.count(up) != 0;
    if (withParent) continue;
    ForgetRow(row);
    // This list belongs to a row that stays, or is the top level, so the pointer kept in touched
    // is still valid when the lists are swept below. No row is freed before then.
    auto* siblings = row->m_pParent != nullptr ? &row->m_pParent->m_children : &m_topRows;
    if (std::find(touched.begin(), touched.end(), siblings) == touched.end()) touched.push_back(siblings);
  }
  for (auto* siblings : touched) {
    siblings->erase(std::remove_if(siblings->begin(), siblings->end(),
                                   [&](const std::unique_ptr<CKelvoReportRow>& row) { return dropped.count(row.get()) != 0; }),
                    siblings->end());
    // Closes the gaps: of five siblings, dropping 1 and 3 leaves the others at positions 0, 1 and
    // 2.
    for (size_t i = 0; i < siblings->size(); ++i) (*siblings)[i]->m_nPosition = static_cast<int>(i);
  }
}

void CKelvoReportControl::RecordsRemoving(const std::vector<CKelvoReportRecord*>& records) {
  if (m_bDestroying) return;
  bool footer = false;
  bool body = false;
  for (CKelvoReportRecord* record : records) {
    if (record->GetRecords() == m_pFooterRecords.get()) footer = true;
    if (m_rowOfRecord.count(record) != 0) body = true;
    // Children of a removed record go with it.
    std::vector<CKelvoReportRecord*> stack{record};
    // Walks the subtree with its own stack instead of recursion. A child may have a row even if
    // the record passed in has none.
    while (!stack.empty()) {
      CKelvoReportRecord* r = stack.back();
      stack.pop_back();
      if (m_rowOfRecord.count(r) != 0) body = true;
      if (r->HasChildren()) {
        for (int i = 0; i < r->GetChilds()->GetCount(); ++i) stack.push_back(r->GetChilds()->GetAt(i));
      }
    }
  }
  // Records that have no row here, such as ones added since the last Populate, need no reset of
  // the view.
  if (!footer && !body) return;
  // Rows of records about to be deleted go now, so no row points at a freed record.
  if (m_pView) m_pView->BeginResetRows();
  if (body) {
    DropRowsOf(records);
    // Hands m_pRows a new list straight away, as the old one still names rows that were just
    // freed.
    ReflattenRows();
  }
  if (footer) {
    m_pFooterRows->Clear();
    std::vector<std::unique_ptr<CKelvoReportRow>> kept;
    std::vector<CKelvoReportRow*> shown;
    for (auto& row : m_footerRowsOwned) {
      // Kept footer rows move over in their old order. The others stay behind in m_footerRowsOwned
      // and are freed when it is replaced.
      if (std::find(records.begin(), records.end(), row->GetRecord()) == records.end()) {
        shown.push_back(row.get());
        kept.push_back(std::move(row));
      }
    }
    m_footerRowsOwned = std::move(kept);
    m_pFooterRows->SetShown(std::move(shown));
  }
  if (m_pView) m_pView->EndResetRows();
}
