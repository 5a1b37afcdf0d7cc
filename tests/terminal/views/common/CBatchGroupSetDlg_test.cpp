// The batch-group settings in both modes over the real stores and an
// upgraded config.dat: opening, groups, members by each way, the search with
// its drop-down and the dialog's key and press rules, and the commit against
// the tables and the account views, or the cancel that leaves all as it was.
#include "CBatchGroupSetDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AccountPickedBuffer.h"
#include "BatchGroupSetTestSupport.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "PostWndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

namespace {

using Dlg = CBatchGroupSetDlg;
constexpr int32_t kMark = 0x00E67805;

class BatchGroupSetTest : public UpgradedConfigTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    UpgradedConfigTest::SetUp();
    m_stores = std::make_unique<BatchGroupStores>(m_db.get());
    m_stores->AddGroups();
    m_operationView = std::make_unique<CommitRecordingView>(m_viewCalls, *m_stores, [this] { return Table(0); });
    m_fundView = std::make_unique<CommitRecordingView>(m_viewCalls, *m_stores, [this] { return Table(1); });
    m_frame.views[1] = m_operationView.get();
    m_frame.views[2] = m_fundView.get();
  }
  void TearDown() override {
    m_dlg.reset();
    m_stores.reset();
    UpgradedConfigTest::TearDown();
  }
  int Mode() const { return GetParam(); }
  bool Fund() const { return Mode() == Dlg::kFundMode; }
  Dlg& Open() {
    m_dlg = std::make_unique<Dlg>(Mode(), &m_frame, m_prompt);
    m_dlg->SetNameInputRunner(m_names.Runner());
    m_dlg->SetSearchEditRect({300, 200, 120, 20});
    m_dlg->OnInitDialog();
    return *m_dlg;
  }
  // The mode's accounts: index 0..2 of A01 A02 a03 or F01 F02 f03.
  std::string Id(int i) const { return Fund() ? Texts{"F01", "F02", "f03"}[i] : Texts{"A01", "A02", "a03"}[i]; }
  // The mode's table: "group account broker" in the store's order of writing.
  Texts Table(int mode) const {
    Texts out;
    KelvoRecordSet* rows = nullptr;
    const char* sql = mode == Dlg::kFundMode ? "select groupname,account,broker from BatchRealAccount order by rowid"
                                             : "select groupname,account,broker from BatchAccount order by rowid";
    if (m_db->Query(sql, &rows) != 0 || rows == nullptr) return {"<no table>"};
    for (; !rows->IsEOF(); rows->Next())
      out.push_back(std::string(rows->GetText(0)) + " " + rows->GetText(1) + " " + rows->GetText(2));
    rows->Release();
    return out;
  }
  // A grid's rows: captions joined by "/", a "*" before a marked item.
  static Texts Rows(CKelvoReportControl& grid) {
    Texts out;
    CKelvoReportRows* rows = grid.GetRows();
    for (int i = 0; i < rows->GetCount(); ++i) {
      CKelvoReportRecord* record = rows->GetAt(i)->GetRecord();
      std::string line;
      for (int j = 0; j < record->GetItemCount(); ++j) {
        if (j > 0) line += "/";
        if (record->GetItem(j)->GetBackgroundColor() == kMark) line += "*";
        line += record->GetItem(j)->GetCaption();
      }
      out.push_back(line);
    }
    return out;
  }
  // A member or account row as Rows shows it.
  std::string G1Row() const { return Fund() ? "f03/9999" : "B10"; }
  std::string Row(int i, bool marked = false, bool allMarked = true) const {
    const std::string broker = Texts{"9999", "8888", "9999"}[i];
    std::string line = (marked ? "*" : "") + Id(i);
    if (Fund()) line += "/" + std::string(marked && allMarked ? "*" : "") + broker;
    return line;
  }
  CKelvoReportRow* At(CKelvoReportControl& grid, int i) { return grid.GetRows()->GetAt(i); }
  Texts Asked() {
    Texts out;
    for (const auto& asked : m_prompt.GetAsked()) out.push_back(asked.text);
    return out;
  }
  // Adds through one of the three ways: 0 "<==", 1 a double click, 2 "添加".
  void AddByWay(int way, int account) {
    CKelvoReportControl& accounts = m_dlg->GetAccountsGrid();
    int at = -1;
    for (int i = 0; i < accounts.GetRows()->GetCount(); ++i)
      if (accounts.GetRows()->GetAt(i)->GetRecord()->GetItem(0)->GetCaption() == Id(account)) at = i;
    ASSERT_GE(at, 0);
    switch (way) {
      case 0:
        m_dlg->OnAccountClick(At(accounts, at));
        m_dlg->OnMoveIn();
        break;
      case 1:
        m_dlg->OnAccountDblClick(At(accounts, at));
        break;
      default:
        m_dlg->SetSearchText(Id(account));
        m_dlg->OnSearchAdd();
        break;
    }
  }

  std::unique_ptr<BatchGroupStores> m_stores;
  RecordingMainFrame m_frame;
  std::vector<std::string> m_viewCalls;
  std::unique_ptr<CommitRecordingView> m_operationView;
  std::unique_ptr<CommitRecordingView> m_fundView;
  ScriptedPrompt m_prompt;
  ScriptedNames m_names;
  std::unique_ptr<Dlg> m_dlg;
};

std::string ModeName(const ::testing::TestParamInfo<int>& info) {
  return info.param == Dlg::kFundMode ? "FundAccounts" : "OperationAccounts";
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothModes, BatchGroupSetTest, ::testing::Values(0, 1), ModeName);

TEST_P(BatchGroupSetTest, OpensWithTheStoresGroupsTheFirstCurrentAndEveryAccount) {
  Dlg& dlg = Open();
  // Byte order: "G1" before "g2"; the first group is marked and shows its members.
  EXPECT_EQ(Rows(dlg.GetGroupsGrid()), (Texts{"*G1", "g2"}));
  EXPECT_EQ(Rows(dlg.GetMembersGrid()), Texts{G1Row()});
  const Texts accounts = Fund() ? Texts{"F01/9999", "F02/8888", "f03/9999"} : Texts{"A01", "A02", "B10", "a03"};
  EXPECT_EQ(Rows(dlg.GetAccountsGrid()), accounts);
  const int columns = Fund() ? 2 : 1;
  for (CKelvoReportControl* grid : {&dlg.GetMembersGrid(), &dlg.GetAccountsGrid()}) {
    ASSERT_EQ(grid->GetColumns()->GetCount(), columns);
    EXPECT_EQ(grid->GetColumns()->GetAt(0)->GetCaption(), "名称");
    if (Fund()) {
      EXPECT_EQ(grid->GetColumns()->GetAt(1)->GetCaption(), "经济公司");
    }
    EXPECT_FALSE(grid->IsInitialSelectionEnabled());
  }
  EXPECT_EQ(dlg.GetGroupsGrid().GetColumns()->GetCount(), 1);
  ASSERT_NE(dlg.GetDropDown(), nullptr);
  EXPECT_FALSE(dlg.GetDropDown()->IsShown());
  EXPECT_EQ(dlg.GetDropDown()->GetOwnerWnd(), dlg.GetHandle());

  // A click on g2 makes it current and marks its first member.
  dlg.OnGroupClick(At(dlg.GetGroupsGrid(), 1));
  EXPECT_EQ(Rows(dlg.GetGroupsGrid()), (Texts{"G1", "*g2"}));
  EXPECT_EQ(Rows(dlg.GetMembersGrid()), (Texts{Row(1, true), Row(0)}));
  dlg.OnGroupClick(nullptr);
  EXPECT_EQ(Rows(dlg.GetGroupsGrid()), (Texts{"G1", "*g2"}));
}

TEST_P(BatchGroupSetTest, AStoreWithoutGroupsOpensWithEmptyGroupAndMemberGrids) {
  m_stores->operation->DeleteAllGroups();
  m_stores->fund->DeleteAllBatchGroups();
  Dlg& dlg = Open();
  EXPECT_TRUE(Rows(dlg.GetGroupsGrid()).empty());
  EXPECT_TRUE(Rows(dlg.GetMembersGrid()).empty());
  EXPECT_EQ(Rows(dlg.GetAccountsGrid()).size(), Fund() ? 3u : 4u);
  // No current group: adding does nothing.
  AddByWay(1, 0);
  EXPECT_TRUE(Rows(dlg.GetMembersGrid()).empty());
  EXPECT_TRUE(Asked().empty());
}

TEST_P(BatchGroupSetTest, AddingAGroupRefusesAnEqualNameButNotOneDifferingInCase) {
  Dlg& dlg = Open();
  m_names.Type("G1");
  dlg.OnAddGroup();
  ASSERT_EQ(m_prompt.GetAsked().size(), 1u);
  EXPECT_EQ(m_prompt.GetAsked()[0].text, "组名重复!");
  EXPECT_EQ(m_prompt.GetAsked()[0].caption, "提示!");
  EXPECT_EQ(m_prompt.GetAsked()[0].kind, ScriptedPrompt::kWarning);
  EXPECT_EQ(Rows(dlg.GetGroupsGrid()), (Texts{"*G1", "g2"}));

  m_names.Type("  g1 ");
  dlg.OnAddGroup();
  EXPECT_EQ(m_prompt.GetAsked().size(), 1u);
  // At the end, current, with no members; the name input had no preset.
  EXPECT_EQ(Rows(dlg.GetGroupsGrid()), (Texts{"G1", "g2", "*g1"}));
  EXPECT_EQ(dlg.GetGroupsGrid().GetFocusedRow(), At(dlg.GetGroupsGrid(), 2));
  EXPECT_TRUE(Rows(dlg.GetMembersGrid()).empty());
  EXPECT_EQ(m_names.presets, (Texts{"", ""}));
  // A cancelled input adds nothing.
  dlg.OnAddGroup();
  EXPECT_EQ(Rows(dlg.GetGroupsGrid()).size(), 3u);

  // Deleting asks nothing and leaves no group current.
  dlg.OnDeleteGroup();
  EXPECT_EQ(Rows(dlg.GetGroupsGrid()), (Texts{"G1", "g2"}));
  EXPECT_TRUE(Rows(dlg.GetMembersGrid()).empty());
  dlg.OnDeleteGroup();
  EXPECT_EQ(Rows(dlg.GetGroupsGrid()).size(), 2u);
  EXPECT_EQ(m_prompt.GetAsked().size(), 1u);
}

TEST_P(BatchGroupSetTest, RenamingRefusesAnyNameAWorkingGroupHasItsOwnIncluded) {
  Dlg& dlg = Open();
  struct Case {
    int row;
    const char* typed;
    Texts groups;
    bool refused;
  };
  const Case cases[] = {
      {0, "g2", {"*G1", "g2"}, true},  // the other group's name
      {0, " G1 ", {"*G1", "g2"}, true},  // unchanged
      {1, "新名", {"G1", "*新名"}, false},
  };
  for (const Case& c : cases) {
    m_prompt = ScriptedPrompt();
    m_names.Type(c.typed);
    dlg.OnGroupDblClick(At(dlg.GetGroupsGrid(), c.row));
    EXPECT_EQ(Rows(dlg.GetGroupsGrid()), c.groups) << c.typed;
    EXPECT_EQ(Asked(), c.refused ? Texts{"组名已存在，修改失败!"} : Texts{}) << c.typed;
  }
  // Each input was preset with the group's name; the renamed group's members show.
  EXPECT_EQ(m_names.presets, (Texts{"G1", "G1", "g2"}));
  EXPECT_EQ(Rows(dlg.GetMembersGrid()), (Texts{Row(1, true), Row(0)}));
}

TEST_P(BatchGroupSetTest, EachWayOfAddingAMemberRefusesOneAlreadyInTheGroup) {
  for (int way = 0; way < 3; ++way) {
    m_prompt = ScriptedPrompt();
    Dlg& dlg = Open();  // G1 current
    AddByWay(way, 1);
    EXPECT_TRUE(Asked().empty()) << way;
    EXPECT_EQ(Rows(dlg.GetMembersGrid()), (Texts{G1Row(), Row(1)})) << way;
    AddByWay(way, 1);
    EXPECT_EQ(Asked(), Texts{"账户已存在!"}) << way;
    EXPECT_EQ(Rows(dlg.GetMembersGrid()).size(), 2u) << way;
    // The same account goes into another group without a word.
    dlg.OnGroupClick(At(dlg.GetGroupsGrid(), 1));
    AddByWay(way, 2);
    EXPECT_EQ(Asked().size(), 1u) << way;
    EXPECT_EQ(Rows(dlg.GetMembersGrid()).size(), 3u) << way;
  }
}

TEST_P(BatchGroupSetTest, ATextThatNamesNoAccountOfTheModeIsRefused) {
  Dlg& dlg = Open();
  // Enter before anything was typed, the focus anywhere.
  EXPECT_EQ(dlg.PreTranslateKeyDown(Dlg::kKeyEnter, false), Dlg::KeyRoute::kHandled);
  EXPECT_EQ(Asked(), Texts{"请检查帐号是否正确?"});
  // The other store's id, a prefix of ids, and an empty edit.
  const std::string otherStore = Fund() ? "A01" : "F01";
  const std::string prefix = Fund() ? "F0" : "A0";
  for (const std::string& text : {otherStore, prefix, std::string("")}) {
    m_prompt = ScriptedPrompt();
    dlg.SetSearchText(text);
    dlg.OnSearchAdd();
    EXPECT_EQ(Asked(), Texts{"请检查帐号是否正确?"}) << text;
    EXPECT_EQ(dlg.GetSearchText(), text);
  }
  EXPECT_EQ(Rows(dlg.GetMembersGrid()), Texts{G1Row()});
  // Enter takes the drop-down's marked entry even after the edit was emptied.
  m_prompt = ScriptedPrompt();
  dlg.PreTranslateKeyDown(Dlg::kKeyEnter, true);
  EXPECT_TRUE(Asked().empty());
  EXPECT_EQ(dlg.GetSearchText(), Id(0));
  EXPECT_EQ(Rows(dlg.GetMembersGrid()), (Texts{G1Row(), Row(0)}));
}

TEST_P(BatchGroupSetTest, AMemberTheGroupCannotTakeGetsNoRow) {
  Dlg& dlg = Open();
  // The stores the groups find their members in no longer hold the accounts.
  VirtualAccountManager emptyOperation(nullptr);
  RealAccountManager emptyFund(nullptr);
  SetAppVirtualAccountManager(&emptyOperation);
  SetAppRealAccountManager(&emptyFund);
  AddByWay(1, 0);
  SetAppVirtualAccountManager(m_stores->operation.get());
  SetAppRealAccountManager(m_stores->fund.get());
  EXPECT_EQ(Asked(), Texts{"请检查帐号是否正确?"});
  EXPECT_EQ(Rows(dlg.GetMembersGrid()).size(), 1u);
}

TEST_P(BatchGroupSetTest, RemovingMembersByButtonAndByDoubleClick) {
  Dlg& dlg = Open();
  dlg.OnGroupClick(At(dlg.GetGroupsGrid(), 1));  // g2, its first member marked
  AddByWay(0, 2);
  ASSERT_EQ(Rows(dlg.GetMembersGrid()).size(), 3u);
  // A double click removes that row and marks the first left (its first item).
  dlg.OnMemberDblClick(At(dlg.GetMembersGrid(), 1));
  EXPECT_EQ(Rows(dlg.GetMembersGrid()), (Texts{Row(1, true, false), Row(2)}));
  // "==>" removes the marked one and leaves nothing marked.
  dlg.OnMemberClick(At(dlg.GetMembersGrid(), 1));
  EXPECT_EQ(Rows(dlg.GetMembersGrid()), (Texts{Row(1), Row(2, true)}));
  dlg.OnMoveOut();
  EXPECT_EQ(Rows(dlg.GetMembersGrid()), Texts{Row(1)});
  dlg.OnMoveOut();  // nothing marked
  EXPECT_EQ(Rows(dlg.GetMembersGrid()).size(), 1u);
  dlg.OnConfirm();
  EXPECT_EQ(m_stores->Groups(Mode())[1], "g2: " + Id(1));
}

TEST_P(BatchGroupSetTest, TheDropDownFollowsTheTextAndEnterAddsItsMarkedEntry) {
  Dlg& dlg = Open();
  CAccountSearchDropDlg& drop = *dlg.GetDropDown();
  dlg.SetSearchText(Fund() ? "f0" : "a0");
  EXPECT_TRUE(drop.IsShown());
  EXPECT_EQ(drop.GetWindowRect(), (Dlg::Rect{300, 220, 100, 120}));
  EXPECT_EQ(drop.GetMarkedRow(), 0);
  dlg.SetSearchEditRect({310, 200, 120, 20});
  dlg.OnMove();
  EXPECT_EQ(drop.GetWindowRect(), (Dlg::Rect{310, 220, 100, 80}));
  // Up and Down move the mark only from the edit, and are eaten either way.
  EXPECT_EQ(dlg.PreTranslateKeyDown(Dlg::kKeyDown, false), Dlg::KeyRoute::kHandled);
  EXPECT_EQ(drop.GetMarkedRow(), 0);
  EXPECT_EQ(dlg.PreTranslateKeyDown(Dlg::kKeyDown, true), Dlg::KeyRoute::kHandled);
  EXPECT_EQ(drop.GetMarkedRow(), 1);
  // While it shows, Tab and Esc get no dialog processing.
  EXPECT_EQ(dlg.PreTranslateKeyDown(Dlg::kKeyTab, true), Dlg::KeyRoute::kControlOnly);
  EXPECT_EQ(dlg.PreTranslateKeyDown(Dlg::kKeyEscape, false), Dlg::KeyRoute::kControlOnly);
  // Enter takes the marked entry, not the typed text, into the current group.
  EXPECT_EQ(dlg.PreTranslateKeyDown(Dlg::kKeyEnter, true), Dlg::KeyRoute::kHandled);
  EXPECT_FALSE(drop.IsShown());
  EXPECT_EQ(dlg.GetSearchText(), Id(1));
  EXPECT_TRUE(Asked().empty());
  EXPECT_EQ(Rows(dlg.GetMembersGrid()), (Texts{G1Row(), Row(1)}));
  EXPECT_EQ(dlg.PreTranslateKeyDown(Dlg::kKeyEscape, false), Dlg::KeyRoute::kDefault);
  EXPECT_EQ(dlg.PreTranslateKeyDown(Dlg::kKeyUp, true), Dlg::KeyRoute::kDefault);
}

TEST_P(BatchGroupSetTest, PressesAndPicksOnTheSearch) {
  Dlg& dlg = Open();
  CAccountSearchDropDlg& drop = *dlg.GetDropDown();
  int changes = 0;
  dlg.SetChangeHandler([&] { ++changes; });
  dlg.SetSearchText("0");
  ASSERT_TRUE(drop.IsShown());
  // A press on the drop-down leaves it; one elsewhere hides it.
  dlg.PreTranslateLButtonDown(Dlg::PressTarget::kDropDown);
  EXPECT_TRUE(drop.IsShown());
  dlg.PreTranslateLButtonDown(Dlg::PressTarget::kElsewhere);
  EXPECT_FALSE(drop.IsShown());
  EXPECT_EQ(dlg.GetSearchText(), "0");
  // A press in the edit empties it.
  dlg.SetSearchText("0");
  ASSERT_TRUE(drop.IsShown());
  dlg.PreTranslateLButtonDown(Dlg::PressTarget::kSearchEdit);
  EXPECT_EQ(dlg.GetSearchText(), "");
  EXPECT_FALSE(drop.IsShown());
  // A pick sets the text and hides the drop-down; nothing is added yet.
  dlg.SetSearchText("0");
  auto picked = std::make_unique<AccountPickedBuffer>(Id(2));
  ASSERT_TRUE(PostWndMessage(dlg.GetHandle(), UM_AccountPicked, picked));
  WndSystem::Queue().Pump();
  EXPECT_EQ(dlg.GetSearchText(), Id(2));
  EXPECT_FALSE(drop.IsShown());
  EXPECT_EQ(Rows(dlg.GetMembersGrid()).size(), 1u);
  EXPECT_EQ(changes, 5);
  // An empty pick empties the edit.
  auto empty = std::make_unique<AccountPickedBuffer>();
  ASSERT_TRUE(PostWndMessage(dlg.GetHandle(), UM_AccountPicked, empty));
  WndSystem::Queue().Pump();
  EXPECT_EQ(dlg.GetSearchText(), "");
}

TEST_P(BatchGroupSetTest, TheCommitReplacesTheGroupsTellsTheViewsAndSaves) {
  Dlg& dlg = Open();
  // g2 emptied, G1 given a second member, and two new groups, one without members.
  dlg.OnGroupClick(At(dlg.GetGroupsGrid(), 1));
  dlg.OnMoveOut();
  dlg.OnMoveOut();
  dlg.OnMemberDblClick(At(dlg.GetMembersGrid(), 0));
  dlg.OnMemberDblClick(At(dlg.GetMembersGrid(), 0));
  m_names.Type("B组");
  dlg.OnAddGroup();
  AddByWay(2, 2);
  AddByWay(2, 0);
  m_names.Type("空组");
  dlg.OnAddGroup();
  dlg.OnGroupClick(At(dlg.GetGroupsGrid(), 0));
  AddByWay(0, 1);
  ASSERT_TRUE(Asked().empty());
  const Texts before = Table(Mode());
  dlg.OnConfirm();
  EXPECT_EQ(dlg.GetResult(), Dlg::kIdCancel);

  const std::string g1 = Fund() ? "G1: f03 F02" : "G1: B10 A02";
  const std::string b = "B组: " + Id(2) + " " + Id(0);
  EXPECT_EQ(m_stores->Groups(Mode()), (Texts{b, g1, "g2:", "空组:"}));
  // Stored in name order, the empty groups without a row.
  const Texts rows = Fund() ? Texts{"B组 f03 9999", "B组 F01 9999", "G1 f03 9999", "G1 F02 8888"}
                            : Texts{"B组 a03 -", "B组 A01 -", "G1 B10 -", "G1 A02 -"};
  EXPECT_EQ(Table(Mode()), rows);
  EXPECT_EQ(Table(1 - Mode()), Fund() ? (Texts{"G1 B10 -", "g2 A02 -", "g2 A01 -"})
                                      : (Texts{"G1 f03 9999", "g2 F02 8888", "g2 F01 9999"}));
  // The views in the order of the commit, each seeing the store and table of its moment.
  const std::string old = " rows=" + std::to_string(before.size());
  if (Fund()) {
    EXPECT_EQ(m_viewCalls, Texts{"ReloadBatchGroups [" + b + "] [" + g1 + "] [g2:] [空组:]" + old});
  } else {
    EXPECT_EQ(m_viewCalls, (Texts{"DestroyGroupButtons [G1: B10] [g2: A02 A01]" + old,
                                  "RebuildBatchView [" + b + "] [" + g1 + "] [g2:] [空组:]" + old}));
  }
  EXPECT_TRUE(Asked().empty());

  // At the next start the groups without members are gone.
  m_dlg.reset();
  BatchGroupStores restarted(m_db.get());
  Fund() ? restarted.fund->LoadBatchGroups() : (void)restarted.operation->LoadBatchGroups();
  EXPECT_EQ(restarted.Groups(Mode()), (Texts{b, g1}));
}

TEST_P(BatchGroupSetTest, CancelAfterEditsLeavesStoresViewsAndTablesAsTheyWere) {
  const Texts groups = m_stores->Groups(Mode());
  const Texts table = Table(Mode());
  Dlg& dlg = Open();
  m_names.Type("新组");
  dlg.OnAddGroup();
  AddByWay(1, 0);
  dlg.OnGroupClick(At(dlg.GetGroupsGrid(), 0));
  dlg.OnMemberDblClick(At(dlg.GetMembersGrid(), 0));
  m_names.Type("改名");
  dlg.OnGroupDblClick(At(dlg.GetGroupsGrid(), 1));
  dlg.OnGroupClick(At(dlg.GetGroupsGrid(), 0));
  dlg.OnDeleteGroup();
  dlg.SetSearchText("0");
  dlg.OnCancelButton();
  EXPECT_EQ(dlg.GetResult(), Dlg::kIdCancel);
  EXPECT_FALSE(dlg.GetDropDown()->IsShown());
  m_dlg.reset();
  EXPECT_EQ(m_stores->Groups(Mode()), groups);
  EXPECT_EQ(Table(Mode()), table);
  EXPECT_TRUE(m_viewCalls.empty());
}

TEST_P(BatchGroupSetTest, AFailedSaveIsToldAndKeepsTheOldRows) {
  Dlg& dlg = Open();
  m_names.Type("新组");
  dlg.OnAddGroup();
  AddByWay(1, 0);
  ASSERT_EQ(m_db->Execute(Fund() ? "drop table BatchRealAccount" : "drop table BatchAccount"), 0);
  dlg.OnConfirm();
  EXPECT_EQ(Asked(), Texts{"保存失败"});
  EXPECT_EQ(Table(Mode()), Texts{"<no table>"});
  // The new groups stay for this run.
  EXPECT_EQ(m_stores->Groups(Mode()).size(), 3u);
  EXPECT_EQ(dlg.GetResult(), Dlg::kIdCancel);
}
