// The batch grid's paging bar: a button per group above the grid, button 100
// with the drop list of every group name, the group windows opened from the
// bar, the two layouts of the view and its message pre-translation.
#include <algorithm>
#include <cstring>

#include "BatchGroupTabs.h"
#include "CVirtualAccountView.h"
#include "CVirtualGroupInfoDlg.h"
#include "CommonHelpers.h"
#include "DockedView.h"
#include "MainFrameServices.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "VirtualAccountManager.h"
#include "VirtualBatchAccountGroup.h"

namespace {

// Any value but 0 turns paging on.
constexpr int kSettingPagingMode = 13;
constexpr int kFundAccountPane = 2;

}  // namespace

// Reads the paging mode. A configuration without the setting is given one with value 0; when there
// is no configuration at all, nothing is stored.
void CVirtualAccountView::LoadGroupPageMode() {
  bool found = false;
  m_bPagingMode = ReadSetting(kSettingPagingMode, &found) != 0;
  if (found || m_ctx.systemConfig == nullptr) return;
  auto* item = new SystemConfigItem();  // the store takes it
  item->id = kSettingPagingMode;
  item->value = 0;
  m_ctx.systemConfig->InsertConfig(item);
}

LogFont CVirtualAccountView::GroupButtonFont() const { return BatchGroupTabs::Font(m_nPixelsPerInch); }

// Rebuilds the bar from nothing, so earlier ids and pressed states are lost. Callers that want a
// button pressed must call SelectGroupButton afterwards.
void CVirtualAccountView::BuildGroupButtons() {
  m_groupButtons.clear();
  GroupButton list;
  list.id = kGroupListButton;
  list.rect = {0, 0, BatchGroupTabs::kPickerButtonWidth, kBarHeight};
  list.dropMark = true;
  m_groupButtons.push_back(list);
  // Counting starts at 1, so the first named button has the id kFirstGroupButton + 1 and the next
  // + 2. Ids follow the order of the names shown and may mean another group after a rebuild.
  int n = 1;
  for (const BatchGroupTabs::Place& place :
       BatchGroupTabs::Lay(BatchGroupTabs::ShownNames(&m_ctx.accounts->GetBatchGroups()), m_measureText,
                           GroupButtonFont())) {
    GroupButton button;
    button.id = kFirstGroupButton + n++;
    button.caption = place.caption;
    button.rect = {place.x, 0, place.width, kBarHeight};
    m_groupButtons.push_back(button);
  }
  ShownChanged();
}

void CVirtualAccountView::DestroyGroupButtons() {
  m_groupButtons.clear();
  ShownChanged();
}

// Buttons are matched by caption. A name without a button still releases the pressed one, and
// states other than 1 are left as they are on the buttons that do not match.
void CVirtualAccountView::SelectGroupButton(const char* name) {
  for (GroupButton& button : m_groupButtons) {
    if (button.caption == name) {
      button.state = 1;
    } else if (button.state == 1) {
      button.state = 0;
    }
  }
  ShownChanged();
}

// The closing callback gets a reference to each dialog, so it must run before clear destroys them.
// The groups are then flagged for the bar again, but its buttons are not rebuilt here.
void CVirtualAccountView::CloseGroupWindows() {
  for (const auto& dialog : m_groupDialogs)
    if (m_groupWindowClosing) m_groupWindowClosing(*dialog);
  m_groupDialogs.clear();
  for (const auto& entry : m_ctx.accounts->GetBatchGroups()) entry.second->shownInBar = 1;
}

// ---- layouts ----

void CVirtualAccountView::OnSize(int width, int height) {
  // The size is kept because LayoutWithBar and LayoutWithoutBar may run later, with no new size
  // message, and work from it.
  m_nClientWidth = width;
  m_nClientHeight = height;
  // A window lower than the bottom bar would give a negative height; it is held at 0.
  const PaneRect grids{0, 0, width, std::max(0, height - kBottomBarHeight)};
  m_paneLayout.accountGrid = grids;
  m_paneLayout.batchGrid = grids;
  m_paneLayout.checkBox = {5, height - kBottomBarHeight, 200, kBottomBarHeight};
  // This must come after the plain layout, as it replaces the batch grid's rectangle and the check
  // box's but relies on the account grid's being set.
  if (m_bPagingMode) LayoutWithBar();
  m_groupPicker.Hide();
  ShownChanged();
}

void CVirtualAccountView::LayoutWithoutBar() {
  const PaneRect grids{0, 0, m_nClientWidth, std::max(0, m_nClientHeight - kBottomBarHeight)};
  m_paneLayout.accountGrid = grids;
  m_paneLayout.batchGrid = grids;
  m_paneLayout.checkBox = {5, m_nClientHeight - kBottomBarHeight, BatchGroupTabs::kCheckWidth, kBottomBarHeight};
  ShownChanged();
}

// The account grid is not touched: the bar takes its height from the batch grid alone.
void CVirtualAccountView::LayoutWithBar() {
  m_paneLayout.batchGrid = {0, kBarHeight, m_nClientWidth,
                            std::max(0, m_nClientHeight - kBottomBarHeight - kBarHeight)};
  m_paneLayout.checkBox = {5, m_nClientHeight - kBottomBarHeight, BatchGroupTabs::kCheckWidth, kBottomBarHeight};
  ShownChanged();
}

void CVirtualAccountView::OnDraw() {
  // ShownChanged is called only when Hide returns true, not on each draw.
  if (m_groupPicker.Hide()) ShownChanged();
}

void CVirtualAccountView::HideBatchGroupPicker() { OnDraw(); }

// ---- messages ----

bool CVirtualAccountView::PreTranslateMessage(const PaneInput& input) {
  // Returning false lets the press go on to the control under it, so a group button still gets its
  // click after the drop list was dealt with.
  if (input.kind == PaneInput::LButtonDown) {
    if (m_groupPicker.HideUnlessPressedOn(input.screenX, input.screenY)) ShownChanged();
    return false;
  }
  // In paging mode a double click is consumed here wherever it lands, though only one on a group
  // button with a current page opens a window.
  if (input.kind == PaneInput::LButtonDblClk && m_bPagingMode) {
    const bool groupButton = input.controlId >= kFirstGroupButton && input.controlId <= kLastGroupButton;
    if (groupButton && m_pCurrentPageGroup != nullptr) {
      // The first click of the double click has made the group the page.
      auto dialog = std::make_unique<CVirtualGroupInfoDlg>(CVirtualGroupInfoDlg::Context{
          m_ctx.db, m_ctx.systemConfig, m_ctx.frame, GetWnd(), m_ctx.log, m_nPixelsPerInch});
      dialog->OnInitDialog();
      dialog->ShowGroup(m_pCurrentPageGroup);
      const std::string name = m_pCurrentPageGroup->name.c_str();
      // The title is also the key by which OnVirtualGroupDlgClosed finds this window again, so it
      // must stay equal to the group's name.
      dialog->SetTitle(name);
      // The reference is taken before the move, which leaves the local pointer null; the dialog
      // itself stays where it is.
      CVirtualGroupInfoDlg& opened = *dialog;
      m_groupDialogs.push_back(std::move(dialog));
      if (m_groupWindowOpened) m_groupWindowOpened(opened);
      // The flag has to change before the rebuild below, which reads the groups. The lookup goes
      // by name because the callback has run in between.
      if (VirtualBatchAccountGroup* group = FindGroup(name.c_str())) group->shownInBar = 0;
      DestroyGroupButtons();
      BuildGroupButtons();
    }
    return true;
  }
  // The first message to get this far with the batch grid visible and no buttons yet sets up its
  // layout; m_bBatchLayoutDone keeps that from being repeated.
  if (IsBatchGridVisible() && !m_bBatchLayoutDone && m_groupButtons.empty()) {
    if (m_bPagingMode) {
      BuildGroupButtons();
      LayoutWithBar();
      // Freshly built buttons are all released, so the current page's one is pressed again.
      if (m_pCurrentPageGroup != nullptr) SelectGroupButton(m_pCurrentPageGroup->name.c_str());
    } else {
      LayoutWithoutBar();
    }
    m_bBatchLayoutDone = true;
  } else if (IsBatchGridVisible() && m_ctx.frame != nullptr) {
    if (DockedView* fundView = m_ctx.frame->GetView(kFundAccountPane)) fundView->HideBatchGroupPicker();
  }
  return false;
}

void CVirtualAccountView::OnGroupListButton() {
  LogUi("VirVew Click Batch");
  // With no way to ask for the screen position, the drop list is placed from 0, 0.
  const std::pair<int, int> origin = m_screenOrigin ? m_screenOrigin() : std::pair<int, int>{0, 0};
  m_groupPicker.OnButton(GetWnd(), &m_ctx.accounts->GetBatchGroups(), origin, kBarHeight);
  ShownChanged();
}

// Switches the batch grid to one group. The lookup comes before anything is cleared, so an unknown
// name leaves the current page standing.
void CVirtualAccountView::ShowGroupPage(const char* name) {
  VirtualBatchAccountGroup* group = FindGroup(name);
  if (group == nullptr) return;
  SelectGroupButton(name);
  // The old page's rows must go first, or the new group's would be added to them.
  ClearBatchRows();
  AddBatchGroupRows(group);
  UpdateBatchFooter();
  m_pCurrentPageGroup = group;
  m_batchPane.Refresh();
}

void CVirtualAccountView::OnGroupButton(int id) {
  for (const GroupButton& button : m_groupButtons) {
    if (button.id != id) continue;
    // The name is copied because ShowGroupPage works on the same buttons this loop is reading.
    const std::string name = button.caption;
    ShowGroupPage(name.c_str());
    break;
  }
  ShownChanged();
}

void CVirtualAccountView::OnShowBatchGroup(std::unique_ptr<char[]> name) {
  if (name == nullptr) return;
  ShowGroupPage(name.get());
  m_groupPicker.Hide();
  ShownChanged();
}

void CVirtualAccountView::OnVirtualGroupDlgClosed(std::unique_ptr<char[]> name) {
  if (name == nullptr) return;
  // By name: a commit of the groups since the window opened freed the group
  // it showed; a name no group has leaves the bar alone.
  VirtualBatchAccountGroup* group = FindGroup(name.get());
  if (group != nullptr) group->shownInBar = 1;
  // The bar exists only while the batch grid shows pages.
  if (group != nullptr && m_bPagingMode && m_bBatchGridShown) {
    DestroyGroupButtons();
    BuildGroupButtons();
    // The rebuild above released every button, so the returned group's is pressed here.
    SelectGroupButton(name.get());
  }
  // This search runs even if the group no longer exists, so its window is still dropped. The break
  // matters: erase invalidates the iterator.
  for (auto it = m_groupDialogs.begin(); it != m_groupDialogs.end(); ++it) {
    if ((*it)->GetTitle() != name.get()) continue;
    // The callback needs a live dialog, which the erase destroys.
    if (m_groupWindowClosing) m_groupWindowClosing(**it);
    m_groupDialogs.erase(it);
    break;
  }
}
