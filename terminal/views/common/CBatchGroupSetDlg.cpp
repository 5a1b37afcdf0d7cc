/*
 * Edits batch groups of fund or operation accounts on working copies and writes them to the store
 * on confirm. Each row of the groups grid carries its working group as an untyped bookmark, owned
 * by m_realGroups or m_virtualGroups depending on the mode; the helpers at the end cast it back.
 * The marked row of the groups grid decides which group the members grid shows and which group
 * gains or loses accounts. An account comes in from the accounts grid or through the search field,
 * whose drop-down posts the picked id back as a message. OnInitDialog must run first, as it fills
 * the grids and creates the drop-down.
 */
#include "CBatchGroupSetDlg.h"

#include <algorithm>

#include "AccountPickedBuffer.h"
#include "ApplicationObjects.h"
#include "BatchAccountGroup.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CNameInputDlg.h"
#include "DockedView.h"
#include "KelvoPrompt.h"
#include "MainFrameServices.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "ReportAlignment.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "VirtualBatchAccountGroup.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace {

// The panes whose views hear of the commit.
constexpr int kOperationPane = 1;
constexpr int kFundPane = 2;

CKelvoReportRecordItem* AddItem(CKelvoReportRecord* record, const char* caption) {
  CKelvoReportRecordItem* item = record->AddItem(new CKelvoReportRecordItem(caption));
  // Cells start in the row colour because the mark is recognised by the background colour of a
  // cell.
  item->SetBackgroundColor(CBatchGroupSetDlg::kRowColor);
  return item;
}

}  // namespace

CBatchGroupSetDlg::CBatchGroupSetDlg(int mode, MainFrameServices* parent, KelvoPrompt& prompt)
    : m_nMode(mode), m_pParent(parent), m_prompt(prompt) {}

// Deleting the groups held by unique_ptr needs their complete types, which the includes above
// provide.
CBatchGroupSetDlg::~CBatchGroupSetDlg() = default;

void CBatchGroupSetDlg::OnInitDialog() {
  SetUpGrid(m_groupsGrid, kGroupsGrid, false);
  SetUpGrid(m_membersGrid, kMembersGrid, IsFund());
  SetUpGrid(m_accountsGrid, kAccountsGrid, IsFund());
  FillGrids();
  m_pDropDown = std::make_unique<CAccountSearchDropDlg>();
  m_pDropDown->OnInitDialog();
  // The owner handle is where the drop-down posts a picked id; OnWndMessage receives it.
  m_pDropDown->SetOwnerWnd(GetHandle());
  m_pDropDown->Hide();
}

void CBatchGroupSetDlg::SetUpGrid(CKelvoReportControl& grid, int id, bool brokerColumn) {
  grid.SetControlId(id);
  grid.InitialSelectionEnable(false);
  grid.SetFullColumnScrolling(false);
  CKelvoReportPaintManager* paint = grid.GetPaintManager();
  paint->SetColumnStyle(1);
  paint->SetGridStyle(false, CKelvoReportPaintManager::kGridNoLines);
  paint->SetNoItemsText("");
  paint->m_clrSecondBack.SetCustomValue(kRowColor);
  paint->SetFixedRowHeight(true);
  CKelvoReportHeader* header = grid.GetReportHeader();
  header->AllowColumnRemove(false);
  header->AllowColumnReorder(false);
  // Without sorting by the user, the groups keep the order in which they were added, and OnConfirm
  // hands them to the store in record order.
  header->AllowColumnSort(false);
  auto addColumn = [&](int index, const char* caption) {
    CKelvoReportColumn* column = grid.AddColumn(new CKelvoReportColumn(index, caption, kColumnWidth, true, -1, true, true));
    column->SetAlignment(kAlignLeft | kAlignVCenter);
  };
  addColumn(0, kNameColumn);
  if (brokerColumn) addColumn(1, kBrokerColumn);
}

void CBatchGroupSetDlg::FillGrids() {
  std::vector<Member> firstMembers;
  if (IsFund()) {
    if (const RealAccountManager* store = GetAppRealAccountManager()) {
      for (const auto& [name, group] : store->GetBatchGroups()) {
        auto copy = std::make_unique<BatchAccountGroup>();
        group->CopyTo(*copy);
        CKelvoReportRecord* record = m_groupsGrid.AddRecord(new CKelvoReportRecord());
        AddItem(record, copy->name.c_str());
        // The bookmark stays valid when the vector grows: moving a unique_ptr moves the pointer,
        // not the group. It has to be set before copy is moved from.
        record->SetBookmark(copy.get());
        m_realGroups.push_back(std::move(copy));
      }
      for (const auto& [id, account] : store->GetAccounts()) {
        CKelvoReportRecord* record = m_accountsGrid.AddRecord(new CKelvoReportRecord());
        AddItem(record, account->accountId.c_str());
        AddItem(record, account->brokerId.c_str());
      }
      if (!m_realGroups.empty()) {
        // The first group's members are read from the store's group of that name; at this point
        // nothing has been edited yet.
        const auto found = store->GetBatchGroups().find(m_realGroups.front()->name.c_str());
        if (found != store->GetBatchGroups().end()) firstMembers = MembersOf(found->second.get());
      }
    }
  } else if (const VirtualAccountManager* store = GetAppVirtualAccountManager()) {
    for (const auto& [name, group] : store->GetBatchGroups()) {
      auto copy = std::make_unique<VirtualBatchAccountGroup>();
      group->CopyTo(*copy);
      CKelvoReportRecord* record = m_groupsGrid.AddRecord(new CKelvoReportRecord());
      AddItem(record, copy->name.c_str());
      record->SetBookmark(copy.get());
      m_virtualGroups.push_back(std::move(copy));
    }
    for (const auto& [id, account] : store->GetAccounts()) {
      CKelvoReportRecord* record = m_accountsGrid.AddRecord(new CKelvoReportRecord());
      AddItem(record, account->accountId.c_str());
    }
    if (!m_virtualGroups.empty()) {
      const auto found = store->GetBatchGroups().find(m_virtualGroups.front()->name.c_str());
      if (found != store->GetBatchGroups().end()) {
        for (const VirtualAccount* account : found->second->members) firstMembers.push_back({account->accountId.c_str(), ""});
      }
    }
  }
  m_groupsGrid.Populate();
  // The first group is marked so that CurrentGroup has an answer at once. No member is marked yet,
  // so OnMoveOut does nothing until the user clicks one.
  if (m_groupsGrid.GetRows()->GetCount() > 0) MarkRow(m_groupsGrid.GetRows()->GetAt(0), false);
  for (const Member& member : firstMembers) AddMemberRow(member);
  m_membersGrid.Populate();
  m_accountsGrid.Populate();
}

// Adds the record only; the caller calls Populate once after its last row.
void CBatchGroupSetDlg::AddMemberRow(const Member& member) {
  CKelvoReportRecord* record = m_membersGrid.AddRecord(new CKelvoReportRecord());
  AddItem(record, member.accountId.c_str());
  if (IsFund()) AddItem(record, member.brokerId.c_str());
}

void CBatchGroupSetDlg::ShowMembers(void* group) {
  m_membersGrid.GetRecords()->RemoveAll();
  // A null group simply leaves the members grid empty.
  if (group != nullptr)
    for (const Member& member : MembersOf(group)) AddMemberRow(member);
  m_membersGrid.Populate();
  if (m_membersGrid.GetRows()->GetCount() > 0) MarkRow(m_membersGrid.GetRows()->GetAt(0), IsFund());
}

void CBatchGroupSetDlg::ClearMarks(CKelvoReportControl& grid) {
  CKelvoReportRecords* records = grid.GetRecords();
  for (int i = 0; i < records->GetCount(); ++i) {
    CKelvoReportRecord* record = records->GetAt(i);
    for (int j = 0; j < record->GetItemCount(); ++j) record->GetItem(j)->SetBackgroundColor(kRowColor);
  }
}

// Colours this row and leaves the others alone, so callers that move a mark call ClearMarks first;
// otherwise MarkedRow would go on finding the upper of two marked rows. The minimum keeps a record
// without cells from being indexed.
void CBatchGroupSetDlg::MarkRow(CKelvoReportRow* row, bool allItems) {
  CKelvoReportRecord* record = row->GetRecord();
  const int count = allItems ? record->GetItemCount() : std::min(1, record->GetItemCount());
  for (int j = 0; j < count; ++j) record->GetItem(j)->SetBackgroundColor(kMarkColor);
}

int CBatchGroupSetDlg::MarkedRow(const CKelvoReportControl& grid) {
  CKelvoReportRows* rows = grid.GetRows();
  for (int i = 0; i < rows->GetCount(); ++i) {
    // The first cell is enough to look at, because MarkRow colours it whether it marks one cell or
    // the whole row.
    const CKelvoReportRecordItem* item = rows->GetAt(i)->GetRecord()->GetItem(0);
    if (item != nullptr && item->GetBackgroundColor() == kMarkColor) return i;
  }
  return -1;
}

CKelvoReportRow* CBatchGroupSetDlg::MarkedGroupRow() const {
  const int marked = MarkedRow(m_groupsGrid);
  return marked >= 0 ? m_groupsGrid.GetRows()->GetAt(marked) : nullptr;
}

// Null while no group is marked, for example right after OnDeleteGroup. The result must be cast to
// the group type of the current mode.
void* CBatchGroupSetDlg::CurrentGroup() const {
  CKelvoReportRow* row = MarkedGroupRow();
  return row != nullptr ? row->GetRecord()->GetBookmark() : nullptr;
}

CBatchGroupSetDlg::Member CBatchGroupSetDlg::MemberOfRow(const CKelvoReportRow* row) const {
  Member member;
  const CKelvoReportRecord* record = row->GetRecord();
  if (const CKelvoReportRecordItem* id = record->GetItem(0)) member.accountId = id->GetCaption();
  // Rows of operation accounts have no second cell, so the broker is read in fund mode alone and
  // stays empty otherwise.
  if (IsFund())
    if (const CKelvoReportRecordItem* broker = record->GetItem(1)) member.brokerId = broker->GetCaption();
  return member;
}

// ---- groups ----

void CBatchGroupSetDlg::OnAddGroup() {
  CNameInputDlg input(m_prompt);
  // Without a runner for the name dialog nothing is asked and nothing is added, as after a cancel.
  if (!m_runNameInput || m_runNameInput(input) != CNameInputDlg::kIdOk) return;
  const std::string name = input.GetName();
  CKelvoReportRecords* records = m_groupsGrid.GetRecords();
  for (int i = 0; i < records->GetCount(); ++i) {
    // Names are compared exactly, so "a1" and "A1" are two different groups here.
    if (records->GetAt(i)->GetItem(0)->GetCaption() == name) {
      m_prompt.Warning(kDuplicateGroupText, kDuplicateGroupCaption);
      return;
    }
  }
  ClearMarks(m_groupsGrid);
  CKelvoReportRecord* record = m_groupsGrid.AddRecord(new CKelvoReportRecord());
  AddItem(record, name.c_str())->SetBackgroundColor(kMarkColor);
  // The working group is created together with its row. OnConfirm follows the bookmark of each
  // record without a check, so no record may stay without one.
  record->SetBookmark(NewGroup(name));
  m_groupsGrid.Populate();
  CKelvoReportRow* row = m_groupsGrid.GetRows()->Find(record);
  m_groupsGrid.SetFocusedRow(row);
  m_groupsGrid.EnsureVisible(row);
  // The new group is now the current one and has no members, so the rows of the former group must
  // go.
  m_membersGrid.GetRecords()->RemoveAll();
  m_membersGrid.Populate();
}

void CBatchGroupSetDlg::OnDeleteGroup() {
  if (CKelvoReportRow* row = MarkedGroupRow()) {
    CKelvoReportRecord* record = row->GetRecord();
    // Frees the working group while its record still points to it. The record is removed right
    // after, before anything can follow the bookmark. The store keeps its own group until
    // OnConfirm.
    FreeGroup(record->GetBookmark());
    m_groupsGrid.GetRecords()->RemoveRecord(record);
    m_groupsGrid.Populate();
  }
  // No group is marked after a deletion, so the members grid is emptied too, and accounts cannot
  // be added until a group is clicked or created.
  m_membersGrid.GetRecords()->RemoveAll();
  m_membersGrid.Populate();
}

void CBatchGroupSetDlg::OnGroupClick(CKelvoReportRow* row) {
  if (row == nullptr) return;
  ClearMarks(m_groupsGrid);
  MarkRow(row, false);
  m_groupsGrid.RedrawControl();
  ShowMembers(row->GetRecord()->GetBookmark());
}

void CBatchGroupSetDlg::OnGroupDblClick(CKelvoReportRow* row) {
  if (row == nullptr) return;
  ClearMarks(m_groupsGrid);
  MarkRow(row, false);
  CKelvoReportRecord* record = row->GetRecord();
  void* group = record->GetBookmark();
  CNameInputDlg input(m_prompt);
  input.SetName(NameOf(group));
  if (m_runNameInput && m_runNameInput(input) == CNameInputDlg::kIdOk) {
    const std::string name = input.GetName();
    bool taken = false;
    CKelvoReportRecords* records = m_groupsGrid.GetRecords();
    // The group's own row is compared as well, so confirming the old name unchanged counts as
    // taken.
    for (int i = 0; i < records->GetCount() && !taken; ++i) taken = records->GetAt(i)->GetItem(0)->GetCaption() == name;
    if (taken) {
      m_prompt.Information(kRenameFailedText, "");
    } else {
      // Both places must change: the commit writes the name held by the group, while the duplicate
      // checks read the captions of the grid.
      Rename(group, name);
      record->GetItem(0)->SetCaption(name);
    }
  }
  m_groupsGrid.RedrawControl();
  ShowMembers(group);
}

// ---- members ----

void CBatchGroupSetDlg::OnMemberClick(CKelvoReportRow* row) {
  if (row == nullptr) return;
  ClearMarks(m_membersGrid);
  MarkRow(row, IsFund());
  m_membersGrid.RedrawControl();
}

void CBatchGroupSetDlg::OnAccountClick(CKelvoReportRow* row) {
  if (row == nullptr) return;
  ClearMarks(m_accountsGrid);
  MarkRow(row, IsFund());
  m_accountsGrid.RedrawControl();
}

void CBatchGroupSetDlg::OnMoveIn() {
  const int marked = MarkedRow(m_accountsGrid);
  if (marked < 0) return;
  const Member member = MemberOfRow(m_accountsGrid.GetRows()->GetAt(marked));
  // A fund account is identified by id and broker together, so a row lacking either is not moved
  // in.
  if (member.accountId.empty() || (IsFund() && member.brokerId.empty())) return;
  AddToCurrentGroup(member);
}

void CBatchGroupSetDlg::OnAccountDblClick(CKelvoReportRow* row) {
  if (row == nullptr) return;
  // Works on the row that was hit and needs no mark, unlike OnMoveIn.
  AddToCurrentGroup(MemberOfRow(row));
}

void CBatchGroupSetDlg::OnSearchAdd() {
  Member member{m_strSearch, ""};
  bool found = false;
  if (!m_strSearch.empty()) {
    if (IsFund()) {
      const RealAccountManager* store = GetAppRealAccountManager();
      // The search field holds an id only. The broker that a fund group also needs is taken from
      // the account found in the store.
      if (const RealAccount* account = store != nullptr ? store->FindRealAccount(m_strSearch.c_str()) : nullptr) {
        member.brokerId = account->brokerId.c_str();
        found = true;
      }
    } else {
      const VirtualAccountManager* store = GetAppVirtualAccountManager();
      found = store != nullptr && store->GetVirtualAccount(m_strSearch.c_str()) != nullptr;
    }
  }
  if (!found) {
    m_prompt.Information(kCheckAccountText, "");
    return;
  }
  AddToCurrentGroup(member);
}

// Common end of the three ways to add an account. The working group is changed before the grid, so
// a row appears only for an account the group really took. With no group marked it returns without
// a message.
void CBatchGroupSetDlg::AddToCurrentGroup(const Member& member) {
  void* group = CurrentGroup();
  if (group == nullptr) return;
  if (Has(group, member)) {
    m_prompt.Information(kAccountExistsText, "");
    return;
  }
  // A row the group does not hold would be lost at the commit unseen.
  if (!Append(group, member)) {
    m_prompt.Information(kCheckAccountText, "");
    return;
  }
  AddMemberRow(member);
  m_membersGrid.Populate();
}

void CBatchGroupSetDlg::OnMoveOut() {
  const int marked = MarkedRow(m_membersGrid);
  void* group = CurrentGroup();
  if (marked < 0 || group == nullptr) return;
  CKelvoReportRecord* record = m_membersGrid.GetRows()->GetAt(marked)->GetRecord();
  // The member is read from the row while the row still exists; the record is removed afterwards.
  // No member is marked then, so another OnMoveOut needs a new click first.
  Remove(group, MemberOfRow(m_membersGrid.GetRows()->GetAt(marked)));
  m_membersGrid.GetRecords()->RemoveRecord(record);
  m_membersGrid.Populate();
}

void CBatchGroupSetDlg::OnMemberDblClick(CKelvoReportRow* row) {
  void* group = CurrentGroup();
  if (row == nullptr || group == nullptr) return;
  Remove(group, MemberOfRow(row));
  m_membersGrid.GetRecords()->RemoveRecord(row->GetRecord());
  m_membersGrid.Populate();
  ClearMarks(m_membersGrid);
  // Unlike OnMoveOut this marks the first remaining member, so OnMoveOut can follow without a
  // click.
  if (m_membersGrid.GetRows()->GetCount() > 0) MarkRow(m_membersGrid.GetRows()->GetAt(0), false);
}

void CBatchGroupSetDlg::OnGridNotify(const ReportNotify& notify) {
  const bool click = notify.code == NM_CLICK || notify.code == NM_RCLICK;
  const bool doubleClick = notify.code == NM_DBLCLK;
  // Other notifications are dropped here, since the code below treats whatever is not a click as a
  // double click. The row may be null, which each handler checks.
  if (!click && !doubleClick) return;
  if (notify.pControl == &m_groupsGrid) {
    click ? OnGroupClick(notify.pRow) : OnGroupDblClick(notify.pRow);
  } else if (notify.pControl == &m_membersGrid) {
    click ? OnMemberClick(notify.pRow) : OnMemberDblClick(notify.pRow);
  } else if (notify.pControl == &m_accountsGrid) {
    click ? OnAccountClick(notify.pRow) : OnAccountDblClick(notify.pRow);
  }
}

// ---- commit and cancel ----

void CBatchGroupSetDlg::OnConfirm() {
  DockedView* operationView = m_pParent != nullptr ? m_pParent->GetView(kOperationPane) : nullptr;
  DockedView* fundView = m_pParent != nullptr ? m_pParent->GetView(kFundPane) : nullptr;
  CKelvoReportRecords* records = m_groupsGrid.GetRecords();
  int rc = 0;
  if (IsFund()) {
    if (RealAccountManager* store = GetAppRealAccountManager()) {
      // The store's groups are replaced as a whole: emptied, then filled from the records in grid
      // order. With A and B in the store, B deleted and C added, it ends with A and C. The working
      // groups are separate copies, so emptying the store does not touch them.
      store->DeleteAllBatchGroups();
      for (int i = 0; i < records->GetCount(); ++i)
        store->AddBatchGroup(*static_cast<BatchAccountGroup*>(records->GetAt(i)->GetBookmark()));
      // The view reloads after the last group is back in the store; earlier it would show a
      // partial list.
      if (fundView != nullptr) fundView->ReloadBatchGroups();
      rc = store->SaveBatchGroups();
    }
  } else if (VirtualAccountManager* store = GetAppVirtualAccountManager()) {
    // The paging bar's buttons point at the groups about to go.
    if (operationView != nullptr) operationView->DestroyGroupButtons();
    store->DeleteAllGroups();
    for (int i = 0; i < records->GetCount(); ++i)
      store->AddBatchGroup(*static_cast<VirtualBatchAccountGroup*>(records->GetAt(i)->GetBookmark()));
    if (operationView != nullptr) operationView->RebuildBatchView();
    rc = store->SaveBatchGroups();
  }
  // The groups stay in memory for this run; the user must know they are not stored.
  if (rc != 0) m_prompt.Information(kSaveFailedText, "");
  if (m_pDropDown) m_pDropDown->Hide();
  // The result is kIdCancel after a commit too, so it does not tell the caller whether anything
  // was written.
  m_nResult = kIdCancel;
}

// Nothing has to be undone: edits went to the working copies, which are dropped with the dialog.
void CBatchGroupSetDlg::OnCancelButton() {
  if (m_pDropDown) m_pDropDown->Hide();
  m_nResult = kIdCancel;
}

// ---- search ----

void CBatchGroupSetDlg::SetSearchText(const std::string& text) {
  // The text is stored first because OnSearchTextChanged filters by m_strSearch; the widget is
  // told last, when text and drop-down agree.
  m_strSearch = text;
  OnSearchTextChanged();
  Changed();
}

void CBatchGroupSetDlg::OnSearchTextChanged() {
  if (!m_pDropDown) return;
  if (m_strSearch.empty()) {
    m_pDropDown->Hide();
    return;
  }
  // The drop-down sits directly below the edit: an edit with top 100 and height 22 puts it at 122.
  m_pDropDown->MoveWindow({m_editRect.left, m_editRect.top + m_editRect.height, kDropWidth, kDropHeight});
  m_pDropDown->Filter(m_nMode, m_strSearch.c_str());
  if (!m_pDropDown->IsShown()) {
    m_pDropDown->Show();
    m_pDropDown->Filter(m_nMode, m_strSearch.c_str());
  }
}

void CBatchGroupSetDlg::OnMove() {
  // A hidden drop-down is not moved, as OnSearchTextChanged places it again before it is shown.
  if (m_pDropDown && m_pDropDown->IsShown())
    m_pDropDown->MoveWindow({m_editRect.left, m_editRect.top + m_editRect.height, kDropWidth, kDropMovedHeight});
}

void CBatchGroupSetDlg::OnWndMessage(WndMessage& message) {
  if (message.message != UM_AccountPicked) return;
  // Take hands the buffer over to this unique_ptr, which frees it at the end. If there is none,
  // the search text becomes empty.
  std::unique_ptr<AccountPickedBuffer> picked = message.record.Take<AccountPickedBuffer>();
  SetSearchText(picked ? picked->text : "");
  // Needed although the drop-down hid itself on the pick: setting a non-empty text has just opened
  // it again.
  if (m_pDropDown) m_pDropDown->Hide();
}

CBatchGroupSetDlg::KeyRoute CBatchGroupSetDlg::PreTranslateKeyDown(int key, bool focusOnSearchEdit) {
  if (key == kKeyEnter) {
    std::string text;
    if (m_pDropDown) {
      // The marked id replaces the typed text: with "12" typed and "A12" marked, Enter searches
      // for and adds "A12". With no mark the text stays empty, and OnSearchAdd answers with its
      // message.
      m_pDropDown->GetMarkedText(text);
      m_pDropDown->Hide();
    }
    SetSearchText(text);
    // SetSearchText opens the drop-down again for a non-empty id, so it is hidden a second time
    // before OnSearchAdd may show a prompt.
    if (m_pDropDown) m_pDropDown->Hide();
    OnSearchAdd();
    return KeyRoute::kHandled;
  }
  if (m_pDropDown && m_pDropDown->IsShown()) {
    if (key == kKeyUp || key == kKeyDown) {
      // The arrows move the mark only while the search edit has the focus, but they count as
      // handled whenever the drop-down is shown.
      if (focusOnSearchEdit) key == kKeyUp ? m_pDropDown->MoveMarkUp() : m_pDropDown->MoveMarkDown();
      return KeyRoute::kHandled;
    }
    return KeyRoute::kControlOnly;
  }
  return KeyRoute::kDefault;
}

void CBatchGroupSetDlg::PreTranslateLButtonDown(PressTarget target) {
  switch (target) {
    case PressTarget::kSearchEdit:
      // A press in the edit starts a new search: the empty text also hides the drop-down.
      SetSearchText("");
      break;
    case PressTarget::kElsewhere:
      if (m_pDropDown && m_pDropDown->IsShown()) m_pDropDown->Hide();
      break;
    case PressTarget::kDropDown:  // its own clicks pick from it
      break;
  }
}

void CBatchGroupSetDlg::Changed() {
  if (m_changed) m_changed();
}

// ---- the working groups of either kind ----

void* CBatchGroupSetDlg::NewGroup(const std::string& name) {
  if (IsFund()) {
    m_realGroups.push_back(std::make_unique<BatchAccountGroup>());
    m_realGroups.back()->name = name.c_str();
    return m_realGroups.back().get();
  }
  m_virtualGroups.push_back(std::make_unique<VirtualBatchAccountGroup>());
  m_virtualGroups.back()->name = name.c_str();
  return m_virtualGroups.back().get();
}

void CBatchGroupSetDlg::FreeGroup(void* group) {
  auto drop = [group](auto& groups) {
    // Compares addresses only, so null or a pointer that is not held removes nothing. Erasing the
    // unique_ptr deletes the group.
    groups.erase(std::remove_if(groups.begin(), groups.end(), [group](const auto& held) { return held.get() == group; }),
                 groups.end());
  };
  IsFund() ? drop(m_realGroups) : drop(m_virtualGroups);
}

std::string CBatchGroupSetDlg::NameOf(const void* group) const {
  if (IsFund()) return static_cast<const BatchAccountGroup*>(group)->name.c_str();
  return static_cast<const VirtualBatchAccountGroup*>(group)->name.c_str();
}

void CBatchGroupSetDlg::Rename(void* group, const std::string& name) {
  if (IsFund())
    static_cast<BatchAccountGroup*>(group)->name = name.c_str();
  else
    static_cast<VirtualBatchAccountGroup*>(group)->name = name.c_str();
}

// Copies the ids out as strings, so the rows built from the result do not depend on the account
// objects. The broker stays empty in operation mode.
std::vector<CBatchGroupSetDlg::Member> CBatchGroupSetDlg::MembersOf(const void* group) const {
  std::vector<Member> members;
  if (IsFund()) {
    for (const RealAccount* account : static_cast<const BatchAccountGroup*>(group)->members)
      members.push_back({account->accountId.c_str(), account->brokerId.c_str()});
  } else {
    for (const VirtualAccount* account : static_cast<const VirtualBatchAccountGroup*>(group)->members)
      members.push_back({account->accountId.c_str(), ""});
  }
  return members;
}

bool CBatchGroupSetDlg::Has(const void* group, const Member& member) const {
  if (IsFund())
    return static_cast<const BatchAccountGroup*>(group)->HasAccount(member.accountId.c_str(), member.brokerId.c_str());
  return static_cast<const VirtualBatchAccountGroup*>(group)->HasAccount(member.accountId.c_str());
}

// Success is read from the member count, which must have grown: 3 before and 3 after means the
// group did not take the account, and the caller then shows no row for it.
bool CBatchGroupSetDlg::Append(void* group, const Member& member) {
  if (IsFund()) {
    auto* fund = static_cast<BatchAccountGroup*>(group);
    const size_t before = fund->members.size();
    fund->AddAccountByIds(member.accountId.c_str(), member.brokerId.c_str());
    return fund->members.size() > before;
  }
  auto* operation = static_cast<VirtualBatchAccountGroup*>(group);
  const size_t before = operation->members.size();
  operation->AddAccountById(member.accountId.c_str());
  return operation->members.size() > before;
}

// Uses the same key as Has: id and broker for a fund group, the id alone for an operation group.
void CBatchGroupSetDlg::Remove(void* group, const Member& member) {
  if (IsFund())
    static_cast<BatchAccountGroup*>(group)->RemoveAccount(member.accountId.c_str(), member.brokerId.c_str());
  else
    static_cast<VirtualBatchAccountGroup*>(group)->RemoveAccount(member.accountId.c_str());
}
