// The batch grid's paging bar: the buttons' geometry, the drop list of group
// names, the press rule that keeps it open, pages by button and by list, the
// groups' own windows opened by a double click and given back at closing, the
// pending layout, and a commit of the groups while windows are open.
#include <gtest/gtest.h>

#include <cstring>

#include "BatchGroupTestSupport.h"
#include "CDropListDlg.h"
#include "CVirtualGroupInfoDlg.h"
#include "DockedView.h"

using namespace operationtest;
using C = AccountGridColumns::Column;
using Input = CVirtualAccountView::PaneInput;

namespace {

// The fund-account view as the bar sees it: whether it was told to hide its list.
class FundViewDouble : public DockedView {
 public:
  void HideBatchGroupPicker() override { ++hides; }
  int hides = 0;
};

class GroupBarTest : public BatchGroupTest {
 protected:
  // Paging, with every group's button 10 pixels per byte of its name.
  void MakePagingView(int groups) {
    SetSetting(13, 1);
    a = AddAccount("8001");
    b = AddAccount("8002");
    a->DanimicProfit = 1000, b->DanimicProfit = 2000;
    static const char* const kNames[] = {"A", "B", "C", "D", "E", "F", "G", "H", "LongName", "J"};
    for (int i = 0; i < groups; ++i) AddGroup(kNames[i], i % 2 == 0 ? std::vector<VirtualAccount*>{a, b}
                                                                 : std::vector<VirtualAccount*>{b});
    MakeView();
    m_view->SetTextMeasure([](const std::string& text, const LogFont&) { return static_cast<int>(text.size()) * 10; });
    m_view->SetScreenOrigin([] { return std::pair<int, int>{100, 200}; });
    m_view->OnSize(1200, 800);
  }
  std::string Buttons() {
    std::string out;
    for (const auto& button : m_view->GetGroupButtons()) {
      const auto r = button.Placed();
      out += std::to_string(button.id) + ":" + button.caption + "@" + std::to_string(r.x) + "," + std::to_string(r.y) +
             "," + std::to_string(r.width) + (button.state == 1 ? "*" : "") + " ";
    }
    return out;
  }
  static std::unique_ptr<char[]> Name(const char* name) {
    auto copy = std::make_unique<char[]>(std::strlen(name) + 1);
    std::memcpy(copy.get(), name, std::strlen(name) + 1);
    return copy;
  }
  void DoubleClick(int id) {
    m_view->OnGroupButton(id);
    m_view->PreTranslateMessage({Input::LButtonDblClk, id, 0, 0});
  }
  VirtualAccount* a = nullptr;
  VirtualAccount* b = nullptr;
};

}  // namespace

TEST_F(GroupBarTest, TheBarsButtonsTheirWidthsAndTheRaisedOne) {
  MakePagingView(3);
  EXPECT_TRUE(m_view->GetGroupButtons().empty());
  m_view->OnShowBatch();
  // 40 for the list button; a short name gets 50 + 40; the first page's button is raised 2 pixels.
  EXPECT_EQ(Buttons(), "100:@0,0,40 1001:A@40,-2,90* 1002:B@130,0,90 1003:C@220,0,90 ");
  EXPECT_TRUE(m_view->GetGroupButtons()[0].dropMark);
  const LogFont font = m_view->GroupButtonFont();
  EXPECT_EQ(font.height, 16);  // (int)(96 x 11.5 / 66)
  EXPECT_STREQ(font.faceName, "Arial");
  // Layouts: the bar's 23 pixels above the batch grid, the check box 120 wide.
  const auto& layout = m_view->GetPaneLayout();
  EXPECT_EQ(layout.batchGrid, (CVirtualAccountView::PaneRect{0, 23, 1200, 757}));
  EXPECT_EQ(layout.checkBox, (CVirtualAccountView::PaneRect{5, 780, 120, 20}));
  m_view->LayoutWithoutBar();
  EXPECT_EQ(m_view->GetPaneLayout().batchGrid, (CVirtualAccountView::PaneRect{0, 0, 1200, 780}));
  m_view->OnSize(1000, 600);
  EXPECT_EQ(m_view->GetPaneLayout().accountGrid, (CVirtualAccountView::PaneRect{0, 0, 1000, 580}));
  EXPECT_EQ(m_view->GetPaneLayout().batchGrid, (CVirtualAccountView::PaneRect{0, 23, 1000, 557}));
  // A click on a button shows that group's page.
  m_view->OnGroupButton(1002);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A 8002"}));
  EXPECT_EQ(m_view->GetCurrentPageGroup(), Group("B"));
  EXPECT_EQ(Buttons(), "100:@0,0,40 1001:A@40,0,90 1002:B@130,-2,90* 1003:C@220,0,90 ");
  EXPECT_EQ(Footer(C::Equity), "2,000.00");
  // The account grid: no bar.
  m_view->OnShowBatch();
  EXPECT_TRUE(m_view->GetGroupButtons().empty());
}

TEST_F(GroupBarTest, TheDropListOpensBelowButtonHundredAndTogglesAndKeepsItsNames) {
  struct Case {
    int groups;
    int height;
  };
  for (const Case& k : {Case{3, 75}, Case{8, 200}, Case{10, 200}}) {
    SCOPED_TRACE(k.groups);
    TearDown();
    SetUp();
    MakePagingView(k.groups);
    m_view->OnShowBatch();
    EXPECT_EQ(m_view->GetGroupPickList(), nullptr);
    m_view->OnGroupListButton();
    ASSERT_NE(m_view->GetGroupPickList(), nullptr);
    EXPECT_TRUE(m_view->IsGroupPickListShown());
    EXPECT_EQ(m_view->GetGroupPickList()->GetWindowRect(), (CDropListDlg::WindowRect{100, 223, 120, k.height}));
    EXPECT_EQ(static_cast<int>(m_view->GetGroupPickList()->GetItems().size()), k.groups);
    m_view->OnGroupListButton();
    EXPECT_FALSE(m_view->IsGroupPickListShown());
    m_view->OnGroupListButton();
    EXPECT_TRUE(m_view->IsGroupPickListShown());
    EXPECT_EQ(LogCount("VirVew Click Batch"), 3);
  }
  // A window's group is still listed.
  DoubleClick(1001);
  m_view->RebuildBatchView();
  EXPECT_EQ(m_view->GetGroupPickList(), nullptr);
}

TEST_F(GroupBarTest, APressHidesTheListUnlessInsideOrJustAboveIt) {
  MakePagingView(3);
  m_view->OnShowBatch();
  m_view->OnGroupListButton();  // at (100, 223), 120 x 75
  struct Case {
    int x, y;
    bool open;
  };
  const Case cases[] = {{150, 250, true}, {150, 204, true}, {150, 203, false}, {100, 250, false},
                        {219, 297, true}, {220, 250, false}, {150, 298, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
    if (!m_view->IsGroupPickListShown()) m_view->OnGroupListButton();
    ASSERT_TRUE(m_view->IsGroupPickListShown());
    EXPECT_FALSE(m_view->PreTranslateMessage({Input::LButtonDown, 0, k.x, k.y}));
    EXPECT_EQ(m_view->IsGroupPickListShown(), k.open);
  }
  // A resize and a repaint hide it.
  m_view->OnGroupListButton();
  if (!m_view->IsGroupPickListShown()) m_view->OnGroupListButton();
  m_view->OnSize(1200, 800);
  EXPECT_FALSE(m_view->IsGroupPickListShown());
  m_view->OnGroupListButton();
  m_view->OnDraw();
  EXPECT_FALSE(m_view->IsGroupPickListShown());
}

TEST_F(GroupBarTest, ANameClickedInTheListShowsItsPageAndHidesTheList) {
  MakePagingView(3);
  m_view->OnShowBatch();
  m_view->OnGroupListButton();
  // The list posts the name to the view's window.
  ASSERT_TRUE(m_view->GetGroupPickList()->OnLButtonDown(5, 25 + 5) == false);
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_view->GetCurrentPageGroup(), Group("B"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A 8002"}));
  EXPECT_FALSE(m_view->IsGroupPickListShown());
  // A name no group has changes nothing.
  Deliver(UM_ShowBatchGroup, WndPayload(Name("nope")));
  EXPECT_EQ(m_view->GetCurrentPageGroup(), Group("B"));
}

TEST_F(GroupBarTest, ADoubleClickOpensTheGroupsWindowAndClosingGivesTheButtonBack) {
  MakePagingView(3);
  m_view->OnShowBatch();
  std::vector<std::string> events;
  m_view->SetGroupWindowHandlers([&](CVirtualGroupInfoDlg& d) { events.push_back("open " + d.GetTitle()); },
                                 [&](CVirtualGroupInfoDlg& d) { events.push_back("close " + d.GetTitle()); });
  // Button 100 and the grid itself open nothing, but the double click is swallowed.
  EXPECT_TRUE(m_view->PreTranslateMessage({Input::LButtonDblClk, 100, 0, 0}));
  EXPECT_TRUE(m_view->PreTranslateMessage({Input::LButtonDblClk, 0, 0, 0}));
  EXPECT_TRUE(m_view->GetGroupDialogs().empty());
  DoubleClick(1002);
  ASSERT_EQ(m_view->GetGroupDialogs().size(), 1u);
  CVirtualGroupInfoDlg& window = *m_view->GetGroupDialogs()[0];
  EXPECT_EQ(window.GetTitle(), "B");
  EXPECT_EQ(window.GetGroup(), Group("B"));
  EXPECT_EQ(window.GetGrid().GetRecords()->GetCount(), 1);
  EXPECT_EQ(Group("B")->shownInBar, 0);
  // Its button is gone; the grid keeps showing its page.
  EXPECT_EQ(Buttons(), "100:@0,0,40 1001:A@40,0,90 1002:C@130,0,90 ");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A 8002"}));
  // Money and the refresh reach the window through the store's group of its name.
  b->DanimicProfit = 5000;
  Deliver(UM_RefreshAccounts);
  CKelvoReportRecordItem* equity = window.GetTotalRecord()->GetItem(window.GetColumn(C::Equity));
  EXPECT_EQ(equity->GetCaption(), "5,000.00");
  // Another page, then the window closes: the button comes back raised all the same.
  m_view->OnGroupButton(1001);
  window.OnCancel();
  WndSystem::Queue().Pump();
  EXPECT_TRUE(m_view->GetGroupDialogs().empty());
  EXPECT_EQ(Group("B")->shownInBar, 1);
  EXPECT_EQ(Buttons(), "100:@0,0,40 1001:A@40,0,90 1002:B@130,-2,90* 1003:C@220,0,90 ");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A 8001", "A 8002"}));
  EXPECT_EQ(events, (std::vector<std::string>{"open B", "close B"}));
  m_view->SetGroupWindowHandlers(nullptr, nullptr);
}

TEST_F(GroupBarTest, WithoutPagesADoubleClickPassesOn) {
  AddGroup("A", {AddAccount("8001")});
  MakeView();
  EXPECT_FALSE(m_view->PreTranslateMessage({Input::LButtonDblClk, 1001, 0, 0}));
  EXPECT_TRUE(m_view->GetGroupDialogs().empty());
}

TEST_F(GroupBarTest, ThePendingLayoutIsDoneOnTheNextMessage) {
  FundViewDouble fund;
  m_frame.views[2] = &fund;
  SetSetting(8, 1);
  MakePagingView(2);
  Deliver(UM_AllViewsReady);
  ASSERT_TRUE(m_view->IsBatchGridVisible());
  EXPECT_FALSE(m_view->IsBatchLayoutDone());
  // As the settings dialog does before it rebuilds: the bar goes.
  m_view->DestroyGroupButtons();
  EXPECT_FALSE(m_view->PreTranslateMessage({}));
  EXPECT_TRUE(m_view->IsBatchLayoutDone());
  EXPECT_EQ(Buttons(), "100:@0,0,40 1001:A@40,-2,90* 1002:B@130,0,90 ");
  EXPECT_EQ(m_view->GetPaneLayout().batchGrid.y, 23);
  EXPECT_EQ(fund.hides, 0);
  // Once done, every message hides the fund-account pane's list while the batch grid shows.
  m_view->PreTranslateMessage({});
  EXPECT_EQ(fund.hides, 1);
  // Its own list is hidden through the same call.
  m_view->OnGroupListButton();
  m_view->HideBatchGroupPicker();
  EXPECT_FALSE(m_view->IsGroupPickListShown());
  m_frame.views.clear();
}

TEST_F(GroupBarTest, AMissingPagingSettingIsInsertedAsOff) {
  DeleteSetting(13);
  MakeView();
  EXPECT_FALSE(m_view->IsPagingMode());
  EXPECT_EQ(Stored(13), 0);
  // Any value but 0 turns pages on.
  m_system->GetConfig(13)->value = 5;
  m_view->LoadGroupPageMode();
  EXPECT_TRUE(m_view->IsPagingMode());
}

TEST_F(GroupBarTest, ACommitOfTheGroupsWhileWindowsAreOpenReadsNothingFreed) {
  MakePagingView(3);
  m_view->OnShowBatch();
  DoubleClick(1001);  // A
  DoubleClick(1001);  // B, A's button being gone
  ASSERT_EQ(m_view->GetGroupDialogs().size(), 2u);
  // A's window closes; its 1167 is still queued when the groups are replaced.
  m_view->GetGroupDialogs()[0]->OnCancel();
  VirtualBatchAccountGroup renamed;
  renamed.name = "Z";
  renamed.members = {a};
  m_accounts->DeleteAllGroups();
  m_accounts->AddBatchGroup(renamed);
  m_view->DestroyGroupButtons();
  m_view->RebuildBatchView();
  EXPECT_TRUE(m_view->GetGroupDialogs().empty());
  EXPECT_EQ(m_view->GetCurrentPageGroup(), Group("Z"));
  EXPECT_EQ(Buttons(), "100:@0,0,40 1001:Z@40,-2,90* ");
  // A's 1167 names a group gone: its window is gone already, the bar stays as it is.
  WndSystem::Queue().Pump();
  EXPECT_EQ(Buttons(), "100:@0,0,40 1001:Z@40,-2,90* ");
  Deliver(UM_RefreshAccounts);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A 8001"}));
}
