// The settings dialog's tree per platform and the page each start item and
// selection shows.
#include "CConfigDlg.h"

#include "SettingsTestSupport.h"

namespace {

// Checks the dialog's model with no widgets involved. BuildTree lists the items for the host's
// current PlatformType, OnInitDialog turns the start item into an opening page and a selected
// item, and OnSelectionChanged maps an item id to the page it shows. The platform and the start
// item are therefore set before OnInitDialog is called.
class CConfigDlgTest : public SettingsTest {};

// Collects one parent's children in tree order, so comparing the result checks the order as well
// as the membership. Parent -1 stands for the top level.
std::vector<int> Ids(const std::vector<CConfigDlg::TreeItem>& tree, int parent) {
  std::vector<int> ids;
  for (const CConfigDlg::TreeItem& item : tree)
    if (item.parent == parent) ids.push_back(item.id);
  return ids;
}

TEST_F(CConfigDlgTest, TreeItemsPerPlatformInTheirOrder) {
  CConfigDlg dialog(*host);
  const std::vector<CConfigDlg::TreeItem> tree = dialog.BuildTree();
  // The total is the sum of the four lists below: 5 + 2 + 2 + 23 = 32.
  EXPECT_EQ(tree.size(), 32u);
  EXPECT_EQ(Ids(tree, -1), (std::vector<int>{0, 1, 11, 15, 31}));
  EXPECT_EQ(Ids(tree, 0), (std::vector<int>{21, 23}));
  EXPECT_EQ(Ids(tree, 23), (std::vector<int>{24, 25}));
  EXPECT_EQ(Ids(tree, 1),
            (std::vector<int>{20, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 16, 17, 18, 19, 22, 26, 28, 29, 30, 32}));
  EXPECT_STREQ(dialog.GetItemText(13), "产品");
  EXPECT_STREQ(dialog.GetItemText(31), "异常信息设置");
  EXPECT_STREQ(dialog.GetItemText(27), "");  // there is no item 27

  // Switched under the same dialog: the next BuildTree follows the host's new value. Five children
  // of item 1 drop out, leaving 27, and item 13 changes its label.
  host->publicData.PlatformType = 1;
  const std::vector<CConfigDlg::TreeItem> group = dialog.BuildTree();
  EXPECT_EQ(group.size(), 27u);
  EXPECT_EQ(Ids(group, 1), (std::vector<int>{20, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 17, 18, 19, 22, 26, 32}));
  for (const int absent : {14, 16, 28, 29, 30}) EXPECT_FALSE(dialog.IsInserted(absent)) << absent;
  EXPECT_STREQ(dialog.GetItemText(13), "资金账户分组");
}

TEST_F(CConfigDlgTest, StartItemsShowTheirPageDirectlyOrThroughTheSelection) {
  // A selected value of -1 means the page is shown directly with no tree item selected; otherwise
  // the page comes from selecting that item.
  struct Case {
    int start;
    bool group;
    int page;
    int selected;
  };
  const Case cases[] = {
      {0, false, CConfigDlg::kRiskThresholds, -1},  {1, false, CConfigDlg::kPaneVisibility, -1},
      {11, false, CConfigDlg::kSystem, -1},         {15, false, CConfigDlg::kSoundNotices, -1},
      {20, false, CConfigDlg::kPaneVisibility, -1}, {31, false, CConfigDlg::kMessageKeywords, -1},
      {3, false, CConfigDlg::kListStyle, 3},        {21, false, CConfigDlg::kForceCloseMode, 21},
      {24, false, CConfigDlg::kPriceTypes, 24},     {25, false, CConfigDlg::kMarginRates, 25},
      {14, false, CConfigDlg::kListStyle, 14},
      // Not inserted on a group platform, or no such item: the pane page.
      {14, true, CConfigDlg::kPaneVisibility, -1},  {27, false, CConfigDlg::kPaneVisibility, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    host->publicData.PlatformType = c.group ? 1 : 0;
    CConfigDlg dialog(*host);
    // Item 1 is left unset so that this case covers the model's own default start item.
    if (c.start != 1) dialog.SetStartItem(c.start);
    const CConfigDlg::Opening opening = dialog.OnInitDialog();
    EXPECT_EQ(opening.page, c.page);
    EXPECT_EQ(opening.selectedItem, c.selected);
    EXPECT_EQ(dialog.GetShownPage(), c.page);
    Pump();
  }
}

TEST_F(CConfigDlgTest, SelectionShowsTheItemsPageAndSelectsTheStylePane) {
  CConfigDlg dialog(*host);
  dialog.OnInitDialog();
  // A parent item shows the same page as its first child.
  EXPECT_EQ(dialog.OnSelectionChanged(1), dialog.OnSelectionChanged(20));
  EXPECT_EQ(dialog.OnSelectionChanged(23), dialog.OnSelectionChanged(24));
  EXPECT_EQ(dialog.OnSelectionChanged(0), CConfigDlg::kRiskThresholds);
  EXPECT_EQ(dialog.OnSelectionChanged(99), 0);  // every page hidden
  for (const CConfigDlg::Item& item : CConfigDlg::Items()) {
    // Several items share the list style page, so the page id alone cannot tell them apart; the
    // view type must also match the item's pane.
    if (item.page != CConfigDlg::kListStyle) continue;
    EXPECT_EQ(dialog.OnSelectionChanged(item.id), CConfigDlg::kListStyle);
    EXPECT_EQ(dialog.GetListStyleSetDlg().GetViewType(), item.pane) << item.id;
  }
}

}  // namespace
