// The batch-group grid of the fund-account pane: the check button and
// setting 11, group rows expanded, page tabs, the picker, the group dialogs
// opened from the tabs, reloads, pinned rows and what is saved at close.
#include <memory>
#include <string>
#include <vector>

#include "BatchAccountGroup.h"
#include "CDropListDlg.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CRealGroupInfoDlg.h"
#include "FundViewTestSupport.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "LayoutWriter.h"
#include "PostWndMessage.h"
#include "ReportNotify.h"
#include "ReportTable.h"
#include "WndMessageIds.h"
#include "../market/ScrolledGridView.h"

namespace fundtest {
namespace {

class BatchGroupsTest : public FundViewTest {
 protected:
  // Gives the view all its columns before a test makes it. The Pin and Margin slots used further
  // down depend on that.
  void SetUp() override {
    FundViewTest::SetUp();
    ShowAllCaptions();
  }
  // Groups of the names, each holding the accounts given (made when new).
  void AddGroup(const char* name, const std::vector<const char*>& members) {
    BatchAccountGroup group;
    group.name = name;
    m_accounts->AddBatchGroup(group);
    BatchAccountGroup* stored = m_accounts->GetBatchGroups().find(name)->second.get();
    for (const char* id : members) {
      RealAccount* account = m_accounts->FindRealAccount(id);
      stored->members.push_back(account != nullptr ? account : AddAccount(id));
    }
  }
  // The name must be in the store, since the result of find is used unchecked. Call it again after
  // the groups were deleted and added anew: an earlier pointer is then stale.
  BatchAccountGroup* Group(const char* name) { return m_accounts->GetBatchGroups().find(name)->second.get(); }
  // Reads the settings held in memory by m_system, not the database, and gives -1 when the setting
  // is missing.
  int SystemValue(int id) {
    const SystemConfigItem* item = m_system->GetConfig(id);
    return item != nullptr ? item->value : -1;
  }
  // Setting 13 is written before MakeView because the settings are loaded there. The text measure
  // is replaced before OnSize, so the tab widths don't depend on the fonts of the machine.
  void MakePagedView() {
    SetSystemValue(13, 1);
    MakeView();
    // Text widths in the tabs' font: 8 pixels a byte.
    m_view->SetTextMeasure([](const std::string& text, const LogFont&) { return static_cast<int>(text.size()) * 8; });
    m_view->OnSize(800, 400);
  }
  // Captions in bar order. The first entry is the picker's button, whose caption is empty, so a
  // bar with one group gives two strings.
  std::vector<std::string> TabCaptions() const {
    std::vector<std::string> captions;
    for (const auto& tab : m_view->GetPageTabs()) captions.push_back(tab.caption);
    return captions;
  }
  // Empty when no tab is selected, as after a picked name that belongs to no group.
  std::string SelectedTab() const {
    for (const auto& tab : m_view->GetPageTabs())
      if (tab.selected) return tab.caption;
    return "";
  }
  // Gives -1 for a group whose tab isn't in the bar, for instance while its dialog is open.
  int TabId(const char* caption) const {
    for (const auto& tab : m_view->GetPageTabs())
      if (tab.caption == caption) return tab.id;
    return -1;
  }
  // Lists the batch grid's rows from top to bottom: "G:" and the name for a group row, the bare id
  // for an account row. The kind is checked first because it decides whether the bookmark may be
  // read as a group.
  std::vector<std::string> BatchAccounts() const {
    std::vector<std::string> ids;
    ReportTable* table = m_view->GetBatchTable();
    for (int i = 0; i < table->GetRowCount(); ++i) {
      ReportRow* row = table->GetRow(i);
      ids.push_back(CRealAccountView::KindOf(row) == CRealAccountView::GroupRow
                        ? "G:" + std::string(static_cast<BatchAccountGroup*>(row->GetBookmark())->name.c_str())
                        : std::string(CRealAccountView::AccountOf(row)->accountId.c_str()));
    }
    return ids;
  }
  // The picker and prompt are new for each call and have no answers scripted, so this suits
  // commands that don't ask anything.
  void Command(int id) {
    ScriptedFilePicker picker;
    ScriptedPrompt prompt;
    m_view->OnCommand(id, picker, prompt);
  }
  // A double-click on a tab after its click, as the pane's filter sees it.
  void OpenDialogFromTab(const char* caption) {
    // The id is looked up before the click and used for both steps, because the tab leaves the bar
    // once the dialog opens. The filter must return true for the double-click, which means it was
    // handled.
    const int id = TabId(caption);
    Command(id);
    CRealAccountView::PaneInput input;
    input.kind = CRealAccountView::PaneInput::LButtonDblClk;
    input.controlId = id;
    EXPECT_TRUE(m_view->PreTranslateMessage(input));
  }
};

TEST_F(BatchGroupsTest, CheckButtonFollowsTheGroupsAndSettingElevenTheRememberedState) {
  // No group exists yet, so the button starts disabled. It becomes usable in the next view, made
  // after a group was added, yet the batch grid stays hidden until the command.
  MakeView();
  EXPECT_FALSE(m_view->IsCheckButtonEnabled());
  m_view.reset();
  AddGroup("甲组", {"A1", "A2"});
  MakeView();
  EXPECT_TRUE(m_view->IsCheckButtonEnabled());
  EXPECT_FALSE(m_view->IsBatchShown());
  Command(CRealAccountView::CmdShowBatch);
  EXPECT_TRUE(m_view->IsBatchShown());
  EXPECT_EQ(SystemValue(11), 1);
  // Outside page mode the grid has drag flags 1 and doesn't sort by its columns.
  EXPECT_EQ(m_view->GetBatchGrid()->GetDragDropFlags(), 1);
  EXPECT_FALSE(m_view->GetBatchGrid()->GetReportHeader()->IsAllowColumnSort());
  // The groups emptied by the settings dialog: button off and disabled, setting 11 kept.
  m_accounts->DeleteAllBatchGroups();
  // Must follow the deletion directly, because the grid's group rows still point to the deleted
  // groups until the view rebuilds them.
  m_view->ReloadBatchGroups();
  EXPECT_FALSE(m_view->IsCheckButtonEnabled());
  EXPECT_FALSE(m_view->IsBatchShown());
  EXPECT_EQ(SystemValue(11), 1);
  EXPECT_EQ(m_view->GetBatchTable()->GetRowCount(), 0);
  // The frame's close writes what the button shows.
  LayoutWriter writer(m_db.get(), m_log.get());
  // The button is off by now, so the save turns setting 11 from the remembered 1 to 0. The reload
  // above hid the grid without touching the setting.
  EXPECT_TRUE(m_view->SaveLayout(writer));
  EXPECT_EQ(SystemValue(11), 0);
}

TEST_F(BatchGroupsTest, SettingElevenAtStartShowsTheBatchGridWithSortAndDragOfItsMode) {
  AddGroup("甲组", {"A1"});
  AddGroup("乙组", {"B1"});
  struct Case {
    int pageMode;
    int dragFlags;
    bool sorts;
    size_t tabs;
  };
  // Page mode brings drag flags 7, column sorting and three tabs: the picker's button and one for
  // each of the two groups. Without it there are no tabs, flags 1 and no sorting.
  for (const Case& c : {Case{0, 1, false, 0}, Case{1, 7, true, 3}}) {
    // Both settings are written before MakeView, which loads them. No command is sent here, so the
    // grid is shown by the stored 1 alone.
    SetSystemValue(11, 1);
    SetSystemValue(13, c.pageMode);
    MakeView();
    EXPECT_TRUE(m_view->IsBatchShown()) << c.pageMode;
    EXPECT_EQ(m_view->GetBatchGrid()->GetDragDropFlags(), c.dragFlags) << c.pageMode;
    EXPECT_EQ(m_view->GetBatchGrid()->GetReportHeader()->IsAllowColumnSort(), c.sorts) << c.pageMode;
    EXPECT_EQ(m_view->GetPageTabs().size(), c.tabs) << c.pageMode;
    if (c.pageMode == 1) EXPECT_EQ(SelectedTab(), "甲组");  // the first by name
    // The view is dropped so that the next case starts from its own settings rather than from this
    // one's grid.
    m_view.reset();
  }
}

TEST_F(BatchGroupsTest, ExpandAllExpandsEachCollapsedGroupOnceThenCollapsesAll) {
  AddGroup("G1", {"A1", "A2"});
  AddGroup("G2", {"B1"});
  AddGroup("G3", {"C1", "C2", "C3"});
  MakeView();
  Command(CRealAccountView::CmdShowBatch);
  // Groups start collapsed, so only the three group rows are there.
  EXPECT_EQ(BatchAccounts(), (std::vector<std::string>{"G:G1", "G:G2", "G:G3"}));
  Command(CRealAccountView::CmdExpandAll);
  EXPECT_EQ(BatchAccounts(),
            (std::vector<std::string>{"G:G1", "A1", "A2", "G:G2", "B1", "G:G3", "C1", "C2", "C3"}));
  // The expanded state is kept in the group itself, not just in its row.
  for (const char* name : {"G1", "G2", "G3"}) EXPECT_EQ(Group(name)->expanded, 1) << name;
  m_view->GetBatchGrid()->Populate();
  // 展开 works on the focused row, so G1 in row 0 gets the focus after the rows are populated.
  m_view->GetBatchGrid()->SetFocusedRow(m_view->GetBatchGrid()->GetRows()->GetAt(0));
  EXPECT_TRUE(m_view->IsExpandAllChecked());
  EXPECT_TRUE(m_view->IsExpandChecked());
  // 展开 on the focused group collapses it; 展开所有 then expands only that one.
  Command(CRealAccountView::CmdExpand);
  EXPECT_EQ(BatchAccounts(), (std::vector<std::string>{"G:G1", "G:G2", "B1", "G:G3", "C1", "C2", "C3"}));
  // One group is collapsed, so the command expands instead of collapsing: 7 rows become 9, three
  // groups and six accounts. Sent once more with all of them open, it collapses all three.
  Command(CRealAccountView::CmdExpandAll);
  EXPECT_EQ(BatchAccounts().size(), 9u);
  Command(CRealAccountView::CmdExpandAll);
  EXPECT_EQ(BatchAccounts(), (std::vector<std::string>{"G:G1", "G:G2", "G:G3"}));
}

TEST_F(BatchGroupsTest, PageTabsAreNumberedFromTheirNamesAndAtLeastNinetyWide) {
  AddGroup("AB", {"A1"});
  AddGroup("LONGGROUPNAME", {"B1"});
  MakePagedView();
  Command(CRealAccountView::CmdShowBatch);
  const auto& tabs = m_view->GetPageTabs();
  ASSERT_EQ(tabs.size(), 3u);
  struct Expect {
    int id;
    const char* caption;
    int x, width;
  };
  // A group tab is its text width plus 40, but at least 90. "AB" gives 2 * 8 + 40 = 56 and is
  // widened to 90, so the next tab starts at 40 + 90 = 130. The long name gives 13 * 8 + 40 = 144.
  // The picker's button is 40 wide.
  const Expect expected[] = {{100, "", 0, 40}, {1001, "AB", 40, 90}, {1002, "LONGGROUPNAME", 130, 13 * 8 + 40}};
  for (size_t i = 0; i < tabs.size(); ++i) {
    EXPECT_EQ(tabs[i].id, expected[i].id);
    EXPECT_EQ(tabs[i].caption, expected[i].caption);
    EXPECT_EQ(tabs[i].rect.x, expected[i].x) << i;
    EXPECT_EQ(tabs[i].rect.width, expected[i].width) << i;
    EXPECT_EQ(tabs[i].rect.height, 23);
  }
  // The first group is current, its tab raised by 2 pixels; the grid below the tabs.
  EXPECT_EQ(SelectedTab(), "AB");
  // Only the placed rectangle is raised. The tab's own rectangle keeps its position, so the tabs'
  // x values and the grid's top at 23 don't depend on which one is selected.
  EXPECT_EQ(tabs[1].Placed().y, -2);
  EXPECT_EQ(m_view->GetPaneLayout().batchGrid.y, 23);
  EXPECT_EQ(m_view->GetPaneLayout().checkButton.width, 120);
  EXPECT_EQ(BatchAccounts(), (std::vector<std::string>{"A1"}));
  // A tab click shows its group.
  Command(1002);
  EXPECT_EQ(SelectedTab(), "LONGGROUPNAME");
  EXPECT_EQ(BatchAccounts(), (std::vector<std::string>{"B1"}));
  // Compares the pointer, so the page must hold the group object of the store and not one with the
  // same name.
  EXPECT_EQ(m_view->GetPageGroup(), Group("LONGGROUPNAME"));
  // A resize keeps the grid below the tabs and widens the button to 200.
  m_view->OnSize(600, 300);
  // The top stays 23, the height of the tabs, whatever the size of the pane.
  EXPECT_EQ(m_view->GetPaneLayout().batchGrid.y, 23);
  EXPECT_EQ(m_view->GetPaneLayout().checkButton.width, 200);
  // Off again: the tabs go.
  Command(CRealAccountView::CmdShowBatch);
  EXPECT_TRUE(m_view->GetPageTabs().empty());
}

TEST_F(BatchGroupsTest, PickerIsMadeToggledMovedAndNamesAGroup) {
  AddGroup("G1", {"A1"});
  AddGroup("G2", {"B1"});
  MakePagedView();
  // Gives the pane a fixed screen position, from which the picker's rectangle below is worked out.
  m_view->SetScreenOrigin([] { return std::pair<int, int>{300, 500}; });
  Command(CRealAccountView::CmdShowBatch);
  Command(CRealAccountView::kPickerButton);
  ASSERT_NE(m_view->GetPicker(), nullptr);
  EXPECT_TRUE(m_view->IsPickerShown());
  EXPECT_EQ(m_view->GetPicker()->GetItems().size(), 2u);
  // The picker opens under the tabs: y is 500 + 23 = 523. Its height is 25 for each of the two
  // names, so 50.
  EXPECT_EQ(m_view->GetPicker()->GetWindowRect(), (CDropListDlg::WindowRect{300, 523, 120, 50}));
  // Kept to show that hiding and showing again uses the same window instead of making another.
  CDropListDlg* made = m_view->GetPicker();
  Command(CRealAccountView::kPickerButton);
  EXPECT_FALSE(m_view->IsPickerShown());
  Command(CRealAccountView::kPickerButton);
  EXPECT_TRUE(m_view->IsPickerShown());
  EXPECT_EQ(m_view->GetPicker(), made);
  // A name picked in the list: its page, and the picker hides.
  made->OnLButtonDown(10, 30);
  WndSystem::Queue().Pump();
  EXPECT_FALSE(m_view->IsPickerShown());
  EXPECT_EQ(SelectedTab(), "G2");
  EXPECT_EQ(BatchAccounts(), (std::vector<std::string>{"B1"}));
  // A name of no group changes the selection only.
  auto name = std::make_unique<char[]>(8);
  std::strcpy(name.get(), "NONE");
  // The name passes to the message, which the pane must take even when it can't find the group. No
  // tab stays selected, while the grid and the page group remain those of G2.
  PostWndMessage(m_view->GetWnd(), UM_ShowBatchGroup, name);
  WndSystem::Queue().Pump();
  EXPECT_EQ(SelectedTab(), "");
  EXPECT_EQ(BatchAccounts(), (std::vector<std::string>{"B1"}));
  EXPECT_EQ(m_view->GetPageGroup(), Group("G2"));
}

TEST_F(BatchGroupsTest, APressHidesThePickerOnlyOutsideItsWindowRaisedTwentyPixels) {
  AddGroup("G1", {"A1"});
  MakePagedView();
  m_view->SetScreenOrigin([] { return std::pair<int, int>{100, 100}; });
  Command(CRealAccountView::CmdShowBatch);
  // The picker at (100, 123), 120 x 25.
  struct Case {
    int x, y;
    bool hides;
  };
  // A press keeps the picker only strictly inside x 100 to 220 and y 103 to 148. The top edge is
  // 123 - 20 = 103, the bottom edge is not moved. So 101 and 219 keep it while 100 and 220 hide
  // it, and 104 and 147 keep it while 103 and 148 hide it.
  const Case cases[] = {{101, 124, false}, {219, 147, false}, {101, 104, false}, {100, 130, true},
                        {220, 130, true},  {150, 148, true},  {150, 103, true}};
  for (const Case& c : cases) {
    // The case before may have hidden the picker, and the button toggles, so it is pressed only
    // when needed. Pressing it regardless would hide a shown picker.
    if (!m_view->IsPickerShown()) Command(CRealAccountView::kPickerButton);
    ASSERT_TRUE(m_view->IsPickerShown());
    CRealAccountView::PaneInput press;
    press.kind = CRealAccountView::PaneInput::LButtonDown;
    press.screenX = c.x;
    press.screenY = c.y;
    // False in both outcomes: the press isn't swallowed and still reaches the window under it.
    EXPECT_FALSE(m_view->PreTranslateMessage(press));
    EXPECT_EQ(!m_view->IsPickerShown(), c.hides) << c.x << "," << c.y;
  }
  // A paint hides it as well.
  if (!m_view->IsPickerShown()) Command(CRealAccountView::kPickerButton);
  // Drawn directly, without a press, so the hiding comes from the paint alone.
  m_view->OnDraw();
  EXPECT_FALSE(m_view->IsPickerShown());
}

TEST_F(BatchGroupsTest, ClosedDialogBringsItsTabBackInNameOrderWhileTheGridKeepsItsGroup) {
  AddGroup("G1", {"A1"});
  AddGroup("G2", {"B1", "B2"});
  AddGroup("G3", {"C1"});
  MakePagedView();
  std::vector<std::string> opened, closed;
  // The handlers note the title of each dialog as it opens and closes, so the test can tell which
  // group was meant after the dialog itself is gone.
  m_view->SetGroupDialogHandlers([&](CRealGroupInfoDlg& d) { opened.push_back(d.GetTitle()); },
                                 [&](CRealGroupInfoDlg& d) { closed.push_back(d.GetTitle()); });
  Command(CRealAccountView::CmdShowBatch);
  OpenDialogFromTab("G2");
  ASSERT_EQ(m_view->GetGroupDialogs().size(), 1u);
  EXPECT_EQ(opened, (std::vector<std::string>{"G2"}));
  // The dialog lists the members of its group, B1 and B2.
  EXPECT_EQ(m_view->GetGroupDialogs()[0]->GetGrid().GetRecords()->GetCount(), 2);
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"", "G1", "G3"}));
  // The group remembers that its tab is out of the bar. The remaining tabs close up without it.
  EXPECT_EQ(Group("G2")->shownInBar, 0);
  // Another page is made current before the dialog closes, so the tab that comes back and the
  // grid's group are different ones.
  Command(TabId("G3"));
  // Escape in the dialog: 1168 with its name.
  m_view->GetGroupDialogs()[0]->OnCancel();
  WndSystem::Queue().Pump();
  EXPECT_TRUE(m_view->GetGroupDialogs().empty());
  EXPECT_EQ(closed, (std::vector<std::string>{"G2"}));
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"", "G1", "G2", "G3"}));
  // The tab that returned is selected, but the grid still shows G3's account C1. The selected tab
  // and the shown group may therefore differ here.
  EXPECT_EQ(SelectedTab(), "G2");
  EXPECT_EQ(BatchAccounts(), (std::vector<std::string>{"C1"}));
}

TEST_F(BatchGroupsTest, AReloadWithADialogOpenLeavesItNamedAndItsCloseFindsNoFreedGroup) {
  AddGroup("G1", {"A1"});
  AddGroup("G2", {"B1"});
  MakePagedView();
  Command(CRealAccountView::CmdShowBatch);
  OpenDialogFromTab("G1");
  ASSERT_EQ(m_view->GetGroupDialogs().size(), 1u);
  // The settings dialog replaces the groups: the dialog's group is freed.
  m_accounts->DeleteAllBatchGroups();
  // Only G2 comes back, as a new object under the old name. G1 has no successor, so its open
  // dialog is left with nothing but its title.
  AddGroup("G2", {"B1"});
  m_view->ReloadBatchGroups();
  // The picker listed the old groups and is dropped by the reload. The page group is found again
  // in the new store.
  EXPECT_EQ(m_view->GetPicker(), nullptr);
  EXPECT_EQ(m_view->GetPageGroup(), Group("G2"));
  // A money refresh shows no group in it (none of its name), then it closes.
  PostWndMessage(m_view->GetWnd(), UM_RefreshAccounts, 0, 0);
  WndSystem::Queue().Pump();
  m_view->GetGroupDialogs()[0]->OnCancel();
  WndSystem::Queue().Pump();
  EXPECT_TRUE(m_view->GetGroupDialogs().empty());
  // No tab returns for G1 because no group of that name is left.
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"", "G2"}));
}

TEST_F(BatchGroupsTest, SettingsReloadClosesEveryDialogAndBringsBackEveryTab) {
  AddGroup("G1", {"A1"});
  AddGroup("G2", {"B1"});
  MakePagedView();
  int closed = 0;
  // Only the closing matters here, so no handler is given for the opening.
  m_view->SetGroupDialogHandlers(nullptr, [&](CRealGroupInfoDlg&) { ++closed; });
  Command(CRealAccountView::CmdShowBatch);
  OpenDialogFromTab("G1");
  OpenDialogFromTab("G2");
  // Both tabs have moved into dialogs, leaving the picker's button alone in the bar.
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{""}));
  // Unlike ReloadBatchGroups, which leaves an open dialog standing, this closes them all. It does
  // so within the call, so the count is checked without a pump.
  m_view->ReloadRows();
  EXPECT_EQ(closed, 2);
  EXPECT_TRUE(m_view->GetGroupDialogs().empty());
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"", "G1", "G2"}));
  // The selection goes back to the first group by name, although G2's dialog was opened last.
  EXPECT_EQ(SelectedTab(), "G1");
  EXPECT_EQ(m_view->GetBatchGrid()->GetDragDropFlags(), 7);
}

TEST_F(BatchGroupsTest, PinningPutsTheLastPinnedOnTopAndSortingReturnsWithNoPinLeft) {
  RealAccount* a = AddAccount("A1");
  RealAccount* b = AddAccount("B1");
  AddAccount("C1");
  MakeView();
  // Clicks the Pin cell of an account wherever its row is at that moment. The position is searched
  // for anew on each click because pinning reorders the rows.
  auto click = [&](RealAccount* account) {
    ReportNotify notify;
    notify.code = NM_CLICK;
    m_view->GetAccountGrid()->Populate();
    const int index = [&] {
      ReportTable* table = m_view->GetAccountTable();
      for (int i = 0; i < table->GetRowCount(); ++i)
        if (CRealAccountView::AccountOf(table->GetRow(i)) == account) return i;
      return -1;
    }();
    notify.pRow = m_view->GetAccountGrid()->GetRows()->GetAt(index);
    notify.pColumn = m_view->GetSlot(Pin);
    m_view->OnGridNotify(notify, false);
  };
  auto order = [&] {
    std::vector<std::string> ids;
    ReportTable* table = m_view->GetAccountTable();
    for (int i = 0; i < table->GetRowCount(); ++i) ids.push_back(CRealAccountView::AccountOf(table->GetRow(i))->accountId.c_str());
    return ids;
  };
  CKelvoReportHeader* header = m_view->GetAccountGrid()->GetReportHeader();
  click(a);
  click(b);
  // B1 was pinned after A1 and therefore stands above it. C1 isn't pinned and comes last.
  EXPECT_EQ(order(), (std::vector<std::string>{"B1", "A1", "C1"}));
  EXPECT_EQ(Cell(a, Pin)->GetIcon(), 10);
  EXPECT_FALSE(header->IsAllowColumnSort());
  click(b);
  // An unpinned row goes to the end, behind C1, and not back to its earlier place. A1 is still
  // pinned, so column sorting stays off.
  EXPECT_EQ(order(), (std::vector<std::string>{"A1", "C1", "B1"}));
  EXPECT_EQ(Cell(b, Pin)->GetIcon(), 11);
  EXPECT_FALSE(header->IsAllowColumnSort());
  click(a);
  // The last pin is gone, and only now may the header sort again. While a pin exists, sorting
  // could move the pinned rows from the top.
  EXPECT_TRUE(header->IsAllowColumnSort());
  EXPECT_EQ(m_view->GetPinnedCount(), 0);
}

TEST_F(BatchGroupsTest, ADropWhoseShiftedPointIsBelowTheLastRowMovesNothingAndKeepsTheDrag) {
  constexpr int kRowHeight = 20;
  // The y of a display row's middle below the one-row header.
  auto rowY = [](int index) { return kRowHeight + index * kRowHeight + kRowHeight / 2; };
  struct Case {
    bool batch;
    int dragged;  // row 0 of the account grid is pinned
    int dropY;
    std::vector<std::string> order;  // afterwards
    bool dragKept;
  };
  // B1 is pinned during the setup, which puts it above A1.
  const std::vector<std::string> accounts{"B1", "A1", "C1", "D1"};
  const std::vector<std::string> batch{"G:G1", "A1", "B1", "G:G2", "C1"};
  // Four account rows end at y 100, five batch rows at 120; a drop moves up half a row.
  const Case cases[] = {
      {false, 0, 100 + kRowHeight / 2, accounts, true},
      {false, 1, 390, accounts, true},
      {false, 0, 100 + kRowHeight / 2 - 1, {"A1", "C1", "D1", "B1"}, false},
      {true, 1, 120 + kRowHeight / 2, batch, true},
      {true, 0, 390, batch, true},
      {true, 3, 120 + kRowHeight / 2 - 1, {"G:G1", "A1", "B1", "C1", "G:G2"}, false},
  };
  for (const Case& c : cases) {
    // Each start with a store of its own, as the program's.
    m_view.reset();
    // The view was reset first because it works with the accounts and groups of the old store. The
    // new store has no groups either, so both are added again.
    m_accounts = std::make_unique<RealAccountManager>(m_instruments.get(), m_db.get());
    for (const char* id : {"A1", "B1", "C1", "D1"}) AddAccount(id);
    AddGroup("G1", {"A1", "B1"});
    AddGroup("G2", {"C1"});
    MakeView();
    ReportNotify pin;
    pin.code = NM_CLICK;
    m_view->GetAccountGrid()->Populate();
    // Takes B1's position from its own row, since the pane decides the order of the rows.
    pin.pRow = m_view->GetAccountGrid()->GetRows()->GetAt(RowOf(m_accounts->FindRealAccount("B1"))->GetIndex());
    pin.pColumn = m_view->GetSlot(Pin);
    m_view->OnGridNotify(pin, false);
    Command(CRealAccountView::CmdShowBatch);
    // The batch cases count on five rows, two groups and three members, so the groups have to be
    // expanded.
    Command(CRealAccountView::CmdExpandAll);
    CKelvoReportControl* grid = c.batch ? m_view->GetBatchGrid() : m_view->GetAccountGrid();
    // The limits in the table hold only for rows of this height. It is set before Populate and
    // before any drag.
    grid->GetPaintManager()->SetRowHeight(kRowHeight);
    grid->Populate();
    ScrolledGridView shown(grid, kRowHeight);
    auto order = [&] {
      if (c.batch) return BatchAccounts();
      std::vector<std::string> ids;
      ReportTable* table = m_view->GetAccountTable();
      for (int i = 0; i < table->GetRowCount(); ++i)
        ids.push_back(CRealAccountView::AccountOf(table->GetRow(i))->accountId.c_str());
      return ids;
    };
    ASSERT_EQ(order(), c.batch ? batch : accounts);
    grid->OnBeginDrag({}, 5, rowY(c.dragged));
    // Beginning the drag must be noted for the grid it started in. The other grid is checked after
    // the drop.
    ASSERT_TRUE(m_view->IsDragging(c.batch));
    grid->OnDrop(grid, {}, nullptr, 5, c.dropY);
    EXPECT_EQ(order(), c.order) << c.batch << " " << c.dragged << " " << c.dropY;
    EXPECT_EQ(m_view->IsDragging(c.batch), c.dragKept) << c.batch << " " << c.dropY;
    EXPECT_FALSE(m_view->IsDragging(!c.batch));
    if (!c.dragKept) continue;
    // The drag kept is the row remembered: a drop on the first row moves it there.
    grid->OnDrop(grid, {}, nullptr, 5, kRowHeight + 2);
    // The expected order is the starting one with the dragged row taken out and put in front. For
    // dragged row 0 that changes nothing, but the drag must still end.
    std::vector<std::string> moved = c.batch ? batch : accounts;
    const std::string row = moved[c.dragged];
    moved.erase(moved.begin() + c.dragged);
    moved.insert(moved.begin(), row);
    EXPECT_EQ(order(), moved) << c.batch << " " << c.dragged;
    EXPECT_FALSE(m_view->IsDragging(c.batch));
  }
}

TEST_F(BatchGroupsTest, FrameCloseSavesListSixPanelSixPinsAndSettingElevenInItsTransactionForTheNextStart) {
  RealAccount* quoted = AddAccount("O'B1");
  AddAccount("A1");
  RealAccount* c = AddAccount("C1");
  // A pin of another panel, which must survive when this pane rewrites its own rows.
  ASSERT_EQ(m_db->Execute("insert into AccountSort(panelid,accountid,number) values(5,'A1',0)"), 0);
  MakeView();
  // C1 is pinned first and O'B1 second, so O'B1 ends on top and is saved with number 0.
  for (RealAccount* account : {c, quoted}) {
    ReportNotify notify;
    notify.code = NM_CLICK;
    m_view->GetAccountGrid()->Populate();
    ReportTable* table = m_view->GetAccountTable();
    for (int i = 0; i < table->GetRowCount(); ++i)
      if (CRealAccountView::AccountOf(table->GetRow(i)) == account) notify.pRow = m_view->GetAccountGrid()->GetRows()->GetAt(i);
    notify.pColumn = m_view->GetSlot(Pin);
    m_view->OnGridNotify(notify, false);
  }
  Command(CRealAccountView::CmdShowBatch);
  // An unusual width, so finding it again after the restart shows that the column was saved.
  m_view->GetSlot(Margin)->SetWidth(123);
  {
    LayoutWriter writer(m_db.get(), m_log.get());
    // Opens the frame's transaction before the pane saves. The pane begins and commits inside it,
    // and the depth must be back at 1 for the frame's own Commit to end it.
    writer.Begin();
    EXPECT_TRUE(m_view->SaveLayout(writer));
    // The pane's own transaction nests in the frame's, which stays open.
    EXPECT_EQ(writer.GetDepth(), 1);
    EXPECT_FALSE(writer.IsTransactionEnded());
    EXPECT_TRUE(writer.Commit());
  }
  EXPECT_EQ(SystemValue(11), 1);
  std::vector<std::string> rows;
  KelvoRecordSet* set = nullptr;
  ASSERT_EQ(m_db->Query("select panelid,accountid,number from AccountSort order by panelid,number", &set), 0);
  for (; !set->IsEOF(); set->Next())
    rows.push_back(std::to_string(set->GetInt(0)) + ":" + set->GetText(1) + ":" + std::to_string(set->GetInt(2)));
  // The record set is released by hand once the rows are copied. They are read in order of panel
  // and number.
  set->Release();
  // Panel 5 keeps its row. Panel 6 has the pins numbered from 0 at the top, and A1, which isn't
  // pinned there, has none. The quote in O'B1 came through the SQL intact.
  EXPECT_EQ(rows, (std::vector<std::string>{"5:A1:0", "6:O'B1:0", "6:C1:1"}));
  // The next start: the pinned accounts first, in the saved order.
  m_view.reset();
  m_accounts = std::make_unique<RealAccountManager>(m_instruments.get(), m_db.get());
  // Added in a different order from the saved one, so O'B1 and C1 can only reach the top through
  // their stored pins.
  for (const char* id : {"A1", "C1", "O'B1"}) AddAccount(id);
  MakeView();
  EXPECT_TRUE(m_view->IsBatchShown());
  ReportTable* table = m_view->GetAccountTable();
  ASSERT_EQ(table->GetRowCount(), 3);
  EXPECT_STREQ(CRealAccountView::AccountOf(table->GetRow(0))->accountId.c_str(), "O'B1");
  EXPECT_STREQ(CRealAccountView::AccountOf(table->GetRow(1))->accountId.c_str(), "C1");
  // The new view has read its widths from list 6, so the 123 set before the save is back.
  EXPECT_EQ(m_view->GetSlot(Margin)->GetWidth(), 123);
}

}  // namespace
}  // namespace fundtest
