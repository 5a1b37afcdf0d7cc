// The batch-group grid of the fund-account pane: the check button that shows
// it, group rows expanded and collapsed, the page tabs with the picker of
// every group name, the group dialogs opened from the tabs, the reloads after
// the groups or the settings changed, and the message pre-filter.
#include <algorithm>
#include <cstring>

#include "BatchAccountGroup.h"
#include "BatchGroupTabs.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRow.h"
#include "CRealAccountView.h"
#include "CRealGroupInfoDlg.h"
#include "CommonHelpers.h"
#include "DockedView.h"
#include "MainFrameServices.h"
#include "PaneRow.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "StoreSystemSetting.h"

namespace {

constexpr int kBatchShownOption = 11;
// OnSize alone uses this width; the two layout methods take the width from BatchGroupTabs.
constexpr int kResizedCheckWidth = 200;
// The number by which the frame is asked for the other pane, whose picker is closed from here.
constexpr int kOperationPane = 1;

}  // namespace

// Tells whoever set the callback that tabs, layout or picker may have changed. One user action can
// lead to several calls, so the callback has to bear repetition.
void CRealAccountView::ShownChanged() {
  if (m_shownChanged) m_shownChanged();
}

// The store owns the group, and the pointer is good only until the groups are loaded again. Code
// that may outlive a reload should keep the name and look it up here.
BatchAccountGroup* CRealAccountView::FindGroup(const char* name) const {
  if (m_ctx.accounts == nullptr || name == nullptr) return nullptr;
  const auto& groups = m_ctx.accounts->GetBatchGroups();
  auto it = groups.find(name);
  return it != groups.end() ? it->second.get() : nullptr;
}

// ---- the check button ----

void CRealAccountView::ApplyBatchShown(bool shown) {
  m_bBatchChecked = shown;
  CKelvoReportHeader* header = m_batchGrid.GetReportHeader();
  if (!shown) {
    // Hiding drops the tabs but leaves the rows and m_pPageGroup, so showing the grid again can
    // return to the same group.
    if (m_bGroupPageMode) DestroyPageTabs();
    ShownChanged();
    return;
  }
  if (m_bGroupPageMode) {
    BuildPageTabs();
    LayoutBelowTabs();
    // Has to follow BuildPageTabs, because the selection is kept in the tabs and those have just
    // been made anew.
    if (m_pPageGroup != nullptr) SelectTab(m_pPageGroup->name.c_str());
    header->AllowColumnSort(true);
    m_batchGrid.EnableDragDrop("RealList", 7);
  } else {
    LayoutWithoutTabs();
    // Members stand right below their group row, and CollapseGroup depends on that order, so the
    // user may not sort here. In page mode there are no group rows to keep together.
    header->AllowColumnSort(false);
    m_batchGrid.EnableDragDrop("RealList", 1);
  }
  ShownChanged();
}

// Saves m_bBatchShown, the remembered choice, and not m_bBatchChecked, which ReloadBatchGroups
// turns off when no group is left.
void CRealAccountView::StoreBatchShown() {
  if (m_ctx.systemConfig != nullptr) StoreSystemSetting(*m_ctx.systemConfig, kBatchShownOption, m_bBatchShown ? 1 : 0);
}

void CRealAccountView::OnCheckButton() {
  LogUi("RealVew show Batch");
  const bool shown = !m_bBatchChecked;
  if (shown) {
    // Rows and totals are brought up to date before the grid comes into view.
    RefreshBatchGrid();
    UpdateBatchTotals();
  }
  ApplyBatchShown(shown);
  if (shown) m_batchPane.Refresh();
  // StoreBatchShown reads this member, so it must be set first.
  m_bBatchShown = shown;
  StoreBatchShown();
}

// ---- group rows ----

void CRealAccountView::ExpandGroup(int groupRowIndex) {
  ReportTable* table = GetBatchTable();
  ReportRow* groupRow = table->GetRow(groupRowIndex);
  if (groupRow == nullptr || KindOf(groupRow) != GroupRow) return;
  auto* group = static_cast<BatchAccountGroup*>(groupRow->GetBookmark());
  // Set even when the group has no members. OnExpandAll searches for collapsed groups until none
  // is left and would not end if this stayed 0.
  group->expanded = 1;
  CKelvoReportColumns* columns = m_batchGrid.GetColumns();
  const int count = GetBatchLayout().GetColumnCount();
  // Members take the places right below the group: with the group at row 3 and two members, these
  // become rows 4 and 5 and the next group moves to 6.
  int position = groupRowIndex + 1;
  for (RealAccount* member : group->members) {
    auto* row = NewRow(member, AccountRow);
    for (int i = 0; i < count; ++i) row->SetCell(columns->GetAt(i), new ReportCell());
    table->InsertRow(position++, row);
    FillBatchAccountRow(row, member);
    // A row filled during a flash carries the flash colour, so it is handed over here; Arm follows
    // once, after the last row.
    if (IsFlick()) GetFlashEnds().Add(row);
  }
  GetFlashEnds().Arm();
  for (RealAccount* member : group->members)
    for (uint8_t& mark : member->flashColumns) mark = 0;
  m_batchPane.Refresh();
}

void CRealAccountView::CollapseGroup(int groupRowIndex) {
  ReportTable* table = GetBatchTable();
  ReportRow* groupRow = table->GetRow(groupRowIndex);
  if (groupRow == nullptr || KindOf(groupRow) != GroupRow) return;
  static_cast<BatchAccountGroup*>(groupRow->GetBookmark())->expanded = 0;
  // Removes at the same index again and again, because the rows below move up each time. The next
  // group row or the end of the table stops the loop.
  while (ReportRow* next = table->GetRow(groupRowIndex + 1)) {
    if (KindOf(next) != AccountRow) break;
    // The drag row must not point to a row that is about to be removed.
    if (next == m_pBatchDragRow) m_pBatchDragRow = nullptr;
    table->RemoveAt(groupRowIndex + 1);
  }
  m_batchPane.Refresh();
}

void CRealAccountView::OnExpand() {
  // Page mode shows member rows alone, so there is nothing to expand.
  if (m_bGroupPageMode) return;
  const CKelvoReportRow* focused = m_batchGrid.GetFocusedRow();
  if (focused == nullptr || focused->GetType() != CKelvoReportRow::kBodyRow) return;
  const int index = focused->GetIndex();
  ReportRow* row = GetBatchTable()->GetRow(index);
  if (row == nullptr || KindOf(row) != GroupRow) return;
  if (static_cast<BatchAccountGroup*>(row->GetBookmark())->expanded != 0)
    CollapseGroup(index);
  else
    ExpandGroup(index);
}

void CRealAccountView::OnExpandAll() {
  if (m_bGroupPageMode) return;
  ReportTable* table = GetBatchTable();
  // Gives the index of the first collapsed group row at or after the given one, or -1 if there is
  // none.
  auto collapsedAt = [table](int from) {
    for (int i = from; i < table->GetRowCount(); ++i) {
      ReportRow* row = table->GetRow(i);
      if (KindOf(row) == GroupRow && static_cast<BatchAccountGroup*>(row->GetBookmark())->expanded == 0) return i;
    }
    return -1;
  };
  // One collapsed group is enough to make the command expand; it collapses only when all groups
  // are open.
  if (collapsedAt(0) >= 0) {
    // From the top again after each expansion: the rows below have moved.
    for (int i = collapsedAt(0); i >= 0; i = collapsedAt(0)) ExpandGroup(i);
    return;
  }
  // Walking forward works here, since collapsing removes rows below i only and the next group then
  // follows directly.
  for (int i = 0; i < table->GetRowCount(); ++i) {
    ReportRow* row = table->GetRow(i);
    if (KindOf(row) == GroupRow && static_cast<BatchAccountGroup*>(row->GetBookmark())->expanded != 0)
      CollapseGroup(i);
  }
}

bool CRealAccountView::IsExpandChecked() const {
  const CKelvoReportRow* focused = m_batchGrid.GetFocusedRow();
  if (focused == nullptr || focused->GetType() != CKelvoReportRow::kBodyRow) return false;
  // The cast is there because GetTable is not const; the table is only read.
  ReportRow* row = const_cast<ReportPaneGrid&>(m_batchPane).GetTable()->GetRow(focused->GetIndex());
  return row != nullptr && KindOf(row) == GroupRow &&
         static_cast<BatchAccountGroup*>(row->GetBookmark())->expanded != 0;
}

bool CRealAccountView::IsExpandAllChecked() const {
  // Without a focused row the answer is no, whatever state the groups are in. After that a single
  // collapsed group decides.
  if (m_batchGrid.GetFocusedRow() == nullptr) return false;
  ReportTable* table = const_cast<ReportPaneGrid&>(m_batchPane).GetTable();
  for (int i = 0; i < table->GetRowCount(); ++i) {
    ReportRow* row = table->GetRow(i);
    if (KindOf(row) == GroupRow && static_cast<BatchAccountGroup*>(row->GetBookmark())->expanded == 0) return false;
  }
  return true;
}

// ---- page tabs ----

LogFont CRealAccountView::TabFont() const { return BatchGroupTabs::Font(m_nPixelsPerInch); }

// Builds the list from scratch, with the picker button in front and the group tabs behind it. It
// selects nothing, so callers with a group on show call SelectTab afterwards.
void CRealAccountView::BuildPageTabs() {
  m_pageTabs.clear();
  PageTab picker;
  picker.id = kPickerButton;
  picker.rect = {0, 0, BatchGroupTabs::kPickerButtonWidth, kTabHeight};
  m_pageTabs.push_back(picker);
  const auto* groups = m_ctx.accounts != nullptr ? &m_ctx.accounts->GetBatchGroups() : nullptr;
  // Counting starts at 1, so the first group tab has the id kFirstTab + 1.
  int n = 1;
  for (const BatchGroupTabs::Place& place : BatchGroupTabs::Lay(BatchGroupTabs::ShownNames(groups), m_measureText, TabFont())) {
    PageTab tab;
    tab.id = kFirstTab + n++;
    tab.caption = place.caption;
    tab.rect = {place.x, 0, place.width, kTabHeight};
    m_pageTabs.push_back(tab);
  }
  ShownChanged();
}

// An empty list has a meaning elsewhere: OnSize then leaves no room for tabs, and
// PreTranslateMessage may still have to build them.
void CRealAccountView::DestroyPageTabs() {
  m_pageTabs.clear();
  ShownChanged();
}

// Selects by caption and clears the other tabs in the same pass; the picker button is left out
// even if its caption should match.
void CRealAccountView::SelectTab(const char* name) {
  for (PageTab& tab : m_pageTabs) tab.selected = tab.id != kPickerButton && tab.caption == name;
  ShownChanged();
}

void CRealAccountView::ClearBatchRows() {
  GetBatchTable()->Clear();
  // The drag row belonged to the table just emptied.
  m_pBatchDragRow = nullptr;
}

// The rows are cleared first because AddBatchGroupRows inserts from the top in page mode. A null
// group leaves the page empty, with the totals brought up to date.
void CRealAccountView::FillPageGroup(BatchAccountGroup* group) {
  ClearBatchRows();
  if (group != nullptr) AddBatchGroupRows(group);
  UpdateBatchTotals();
  m_pPageGroup = group;
}

void CRealAccountView::ShowGroupPage(const char* name) {
  SelectTab(name);
  BatchAccountGroup* group = FindGroup(name);
  if (group == nullptr) return;
  FillPageGroup(group);
  m_batchPane.Refresh();
}

void CRealAccountView::OnTabClick(int id) {
  for (const PageTab& tab : m_pageTabs) {
    if (tab.id != id) continue;
    // A copy, so that the name does not depend on an element of the list that the call works on.
    const std::string name = tab.caption;
    ShowGroupPage(name.c_str());
    return;
  }
}

void CRealAccountView::OnPickerButton() {
  // Without a callback for the pane's place on the screen, the picker is positioned from 0, 0.
  const std::pair<int, int> origin = m_screenOrigin ? m_screenOrigin() : std::pair<int, int>{0, 0};
  m_picker.OnButton(GetWnd(), m_ctx.accounts != nullptr ? &m_ctx.accounts->GetBatchGroups() : nullptr, origin,
                    kTabHeight);
  ShownChanged();
}

// Takes over the name sent by the picker and frees it on return.
void CRealAccountView::OnShowBatchGroup(std::unique_ptr<char[]> name) {
  if (name == nullptr) return;
  ShowGroupPage(name.get());
  m_picker.Hide();
  ShownChanged();
}

void CRealAccountView::HideBatchGroupPicker() {
  // Reports a change only when Hide says there was one. OnDraw calls this too, and a notice on
  // every draw could ask for the next draw.
  if (m_picker.Hide()) ShownChanged();
}

void CRealAccountView::OnDraw() { HideBatchGroupPicker(); }

// ---- layouts ----

const CRealAccountView::PaneLayout& CRealAccountView::OnSize(int width, int height) {
  // Kept for LayoutWithoutTabs and LayoutBelowTabs, which get no size of their own.
  m_nClientWidth = width;
  m_nClientHeight = height;
  // A pane lower than the bottom strip gets a grid of height 0, not a negative one.
  const Rect grids{0, 0, width, std::max(0, height - kBottomHeight)};
  m_paneLayout.accountGrid = grids;
  m_paneLayout.batchGrid = m_pageTabs.empty() ? grids
                                              : Rect{0, kTabHeight, width, std::max(0, height - kBottomHeight - kTabHeight)};
  m_paneLayout.checkButton = {5, height - kBottomHeight, kResizedCheckWidth, kBottomHeight};
  // The picker was placed for the old size.
  HideBatchGroupPicker();
  ShownChanged();
  return m_paneLayout;
}

void CRealAccountView::LayoutWithoutTabs() {
  const Rect grids{0, 0, m_nClientWidth, std::max(0, m_nClientHeight - kBottomHeight)};
  m_paneLayout.accountGrid = grids;
  m_paneLayout.batchGrid = grids;
  m_paneLayout.checkButton = {5, m_nClientHeight - kBottomHeight, BatchGroupTabs::kCheckWidth, kBottomHeight};
  ShownChanged();
}

void CRealAccountView::LayoutBelowTabs() {
  // Only the batch grid makes room for the tabs; the account grid keeps the rectangle it has.
  m_paneLayout.batchGrid = {0, kTabHeight, m_nClientWidth,
                            std::max(0, m_nClientHeight - kBottomHeight - kTabHeight)};
  m_paneLayout.checkButton = {5, m_nClientHeight - kBottomHeight, BatchGroupTabs::kCheckWidth, kBottomHeight};
  ShownChanged();
}

// ---- the message pre-filter ----

bool CRealAccountView::PreTranslateMessage(const PaneInput& input) {
  // A press outside the picker closes it, but the message still goes on to its target.
  if (input.kind == PaneInput::LButtonDown) {
    if (m_picker.HideUnlessPressedOn(input.screenX, input.screenY)) ShownChanged();
    return false;
  }
  if (input.kind == PaneInput::LButtonDblClk && m_bGroupPageMode) {
    const bool tab = input.controlId >= kFirstTab && input.controlId <= kLastTab;
    if (!tab || m_pPageGroup == nullptr) return false;
    // The first click of the double-click has made the tab's group current.
    auto dialog = std::make_unique<CRealGroupInfoDlg>(CRealGroupInfoDlg::Context{
        m_ctx.db, m_ctx.frame, GetWnd(), m_ctx.log, m_nPixelsPerInch});
    dialog->OnInitDialog();
    dialog->ShowGroup(m_pPageGroup);
    // The title is also the key by which RefreshGroupDialogs and OnRealGroupDlgClosed match the
    // dialog to its group.
    dialog->SetTitle(m_pPageGroup->name.c_str());
    // Taken before the move, which leaves dialog empty. The object itself stays where it is, so
    // the reference remains good for the callback.
    CRealGroupInfoDlg& opened = *dialog;
    m_groupDialogs.push_back(std::move(dialog));
    if (m_groupDialogOpened) m_groupDialogOpened(opened);
    // Changed before the tabs are built again, as the group now has a window of its own.
    // OnRealGroupDlgClosed sets it back to 1.
    m_pPageGroup->shownInBar = 0;
    DestroyPageTabs();
    BuildPageTabs();
    return true;
  }
  // Makes up for a layout not yet done when the grid is checked but has no tabs. m_bLayoutDone
  // keeps this from running on each further message.
  if (m_bBatchChecked && !m_bLayoutDone && m_pageTabs.empty()) {
    if (m_bGroupPageMode) {
      BuildPageTabs();
      LayoutBelowTabs();
      if (m_pPageGroup != nullptr) SelectTab(m_pPageGroup->name.c_str());
    } else {
      LayoutWithoutTabs();
    }
    m_bLayoutDone = true;
  } else if (m_bBatchChecked && m_ctx.frame != nullptr) {
    if (DockedView* operation = m_ctx.frame->GetView(kOperationPane)) operation->HideBatchGroupPicker();
  }
  return false;
}

// ---- group dialogs ----

void CRealAccountView::RefreshGroupDialogs() {
  // Looks the group up by title, since a reload replaces the group objects. A dialog whose group
  // is gone is left alone.
  for (const auto& dialog : m_groupDialogs)
    if (BatchAccountGroup* group = FindGroup(dialog->GetTitle().c_str())) dialog->ShowGroup(group);
}

void CRealAccountView::OnRealGroupDlgClosed(std::unique_ptr<char[]> name) {
  if (name == nullptr) return;
  // By name: a reload of the groups since the dialog opened freed the group it showed.
  if (BatchAccountGroup* group = FindGroup(name.get())) {
    group->shownInBar = 1;
    if (m_bGroupPageMode && m_bBatchChecked) {
      DestroyPageTabs();
      BuildPageTabs();
      SelectTab(name.get());
    }
  }
  for (auto it = m_groupDialogs.begin(); it != m_groupDialogs.end(); ++it) {
    if ((*it)->GetTitle() != name.get()) continue;
    // Told before the erase, while the dialog still exists.
    if (m_groupDialogClosing) m_groupDialogClosing(**it);
    m_groupDialogs.erase(it);
    // The erase has made the iterator invalid, so the loop must not go on.
    break;
  }
}

void CRealAccountView::CloseGroupDialogs() {
  // All dialogs are announced as closing before the first one is destroyed.
  for (const auto& dialog : m_groupDialogs)
    if (m_groupDialogClosing) m_groupDialogClosing(*dialog);
  m_groupDialogs.clear();
  // Every group returns to the tab bar, not just those that had a dialog.
  if (m_ctx.accounts != nullptr)
    for (const auto& entry : m_ctx.accounts->GetBatchGroups()) entry.second->shownInBar = 1;
}

// ---- reloads ----

void CRealAccountView::ReloadBatchGroups() {
  const bool any = m_ctx.accounts != nullptr && !m_ctx.accounts->GetBatchGroups().empty();
  if (!any) {
    // The remembered state and setting 11 stay until the frame closes.
    if (m_bGroupPageMode) DestroyPageTabs();
    m_bBatchChecked = false;
  }
  m_bCheckEnabled = any;
  // Picker, tabs, rows and page group all stem from the former groups, so they are dropped before
  // anything is filled from the new ones.
  m_picker.Reset();
  DestroyPageTabs();
  ClearBatchRows();
  m_pPageGroup = nullptr;
  if (m_bGroupPageMode) {
    // The first group in the map's order becomes the page shown, whichever one was shown before.
    if (any) FillPageGroup(m_ctx.accounts->GetBatchGroups().begin()->second.get());
    if (m_bBatchChecked) BuildPageTabs();
    // Comes after BuildPageTabs, so that there is a tab to mark. If the grid is not checked, no
    // tabs exist and nothing gets selected.
    if (m_pPageGroup != nullptr) SelectTab(m_pPageGroup->name.c_str());
  } else if (any) {
    for (const auto& entry : m_ctx.accounts->GetBatchGroups()) AddBatchGroupRows(entry.second.get());
  }
  RefreshBatchGrid();
  UpdateBatchTotals();
  m_batchPane.Refresh();
  ShownChanged();
}

// Builds the batch grid anew for the current mode. Dialogs, tabs and rows go first, since they
// belong to the state being replaced; then come layout, rows, totals and the sort and drag
// settings.
void CRealAccountView::ReloadRows() {
  CloseGroupDialogs();
  DestroyPageTabs();
  ClearBatchRows();
  m_pPageGroup = nullptr;
  if (m_bGroupPageMode && m_bBatchChecked) {
    BuildPageTabs();
    LayoutBelowTabs();
  } else {
    // Lets PreTranslateMessage do its layout once more if the grid is checked.
    m_bLayoutDone = false;
    LayoutWithoutTabs();
  }
  if (m_ctx.accounts != nullptr) {
    const auto& groups = m_ctx.accounts->GetBatchGroups();
    if (m_bGroupPageMode) {
      if (!groups.empty()) {
        FillPageGroup(groups.begin()->second.get());
        // FillPageGroup has just set m_pPageGroup to this first group, so it is not null here.
        SelectTab(m_pPageGroup->name.c_str());
      }
    } else {
      for (const auto& entry : groups) AddBatchGroupRows(entry.second.get());
    }
  }
  m_batchGrid.ShowFooterRows(true);
  m_batchGrid.PinFooterRows(false);
  m_batchGrid.GetPaintManager()->m_clrFooterBack.SetCustomValue(kFooterDivider);
  m_batchGrid.GetPaintManager()->SetFooterRowsDividerStyle(1);
  RefreshBatchGrid();
  UpdateBatchTotals();
  // The rows have just been put in group order, to which an earlier sort no longer applies.
  GetBatchTable()->ForgetSort();
  // Same rule as in ApplyBatchShown: sorting and the drag value 7 belong to page mode, no sorting
  // and the value 1 to the list of groups.
  m_batchGrid.GetReportHeader()->AllowColumnSort(m_bGroupPageMode);
  m_batchGrid.EnableDragDrop("RealList", m_bGroupPageMode ? 7 : 1);
  m_batchPane.Refresh();
}
