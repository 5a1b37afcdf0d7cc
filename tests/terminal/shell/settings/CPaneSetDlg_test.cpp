// The pane visibility page over the upgraded file's panes table.
#include "CPaneSetDlg.h"

#include <algorithm>

#include "SettingsTestSupport.h"

namespace {

class CPaneSetDlgTest : public SettingsTest {};

// Pane ids in row order, so that a comparison also checks the sorting.
std::vector<int> PaneIds(const CPaneSetDlg& page) {
  std::vector<int> ids;
  for (const CPaneSetDlg::Row& row : page.GetRows()) ids.push_back(row.paneId);
  return ids;
}

TEST_F(CPaneSetDlgTest, RowsPerPlatform) {
  CPaneSetDlg page(*host);
  page.LoadPanes();
  EXPECT_EQ(PaneIds(page), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 18, 21, 22, 23, 25}));
  const auto product = std::find_if(page.GetRows().begin(), page.GetRows().end(),
                                    [](const CPaneSetDlg::Row& row) { return row.paneId == 13; });
  EXPECT_EQ(product->name, "产品");

  host->publicData.PlatformType = 1;
  // Loading again on the same page replaces the rows and does not append to them.
  page.LoadPanes();
  EXPECT_EQ(PaneIds(page), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 16, 18, 25}));
  // Index 10 is pane 13, which carries another name under this platform type.
  EXPECT_EQ(page.GetRows()[10].name, "资金账户分组");
}

// Rows are addressed by index and not by pane id. Ids 1 to 10 fill rows 0 to 9, and after the gaps
// pane 22 ends up in row 16.
TEST_F(CPaneSetDlgTest, ApplyStoresEveryRowThenShowsOrClosesAndReloadsTheMonitors) {
  Exec("update panes set isvisible=0 where paneid=22");
  CPaneSetDlg page(*host);
  page.LoadPanes();
  EXPECT_FALSE(page.GetRows()[16].visible);  // pane 22
  page.SetVisible(6, false);                 // pane 7, the market
  page.SetVisible(16, true);
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(Int("select isvisible from panes where paneid=7"), 0);
  EXPECT_EQ(Int("select isvisible from panes where paneid=22"), 1);
  for (const CPaneSetDlg::Row& row : page.GetRows())
    EXPECT_EQ(Int("select isvisible from panes where paneid=" + std::to_string(row.paneId)), row.visible ? 1 : 0);
  const CallLog calls = host->TakeCalls();
  // One show or close call for each of the 19 rows, then the reloads of the three monitor panes.
  ASSERT_EQ(calls.size(), 19u + 3u);
  EXPECT_EQ(calls[0], page.GetRows()[0].visible ? "ShowPane 1 0" : "ClosePane 1");
  EXPECT_EQ(calls[6], "ClosePane 7");
  EXPECT_EQ(calls[16], "ShowPane 22 0");
  EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
            (CallLog{"pane22.ReloadData", "pane23.ReloadData", "pane25.ReloadData"}));
  EXPECT_EQ(host->LastNotice(), "完成");
}

TEST_F(CPaneSetDlgTest, AFailedUpdateKeepsEveryRowButStillShowsAndCloses) {
  // Pane 25 is the last row and pane 1 the first. Pane 1 keeping its stored 1 shows that a failure
  // at one row discards the change to another, while the window itself is closed all the same.
  FailOn("UPDATE", "panes", "NEW.paneid=25");
  CPaneSetDlg page(*host);
  page.LoadPanes();
  page.SetVisible(0, false);
  EXPECT_FALSE(page.Apply());
  EXPECT_EQ(Int("select isvisible from panes where paneid=1"), 1);
  EXPECT_EQ(host->TakeCalls()[0], "ClosePane 1");
  EXPECT_EQ(host->LastNotice(), "保存失败");
}

TEST_F(CPaneSetDlgTest, AFailedReadLeavesThePageEmpty) {
  Exec("alter table panes rename to panes_away");
  CPaneSetDlg page(*host);
  page.LoadPanes();
  EXPECT_TRUE(page.GetRows().empty());
  EXPECT_NE(LogText().find("<Error> Read All lists Fail"), std::string::npos);
  // An empty page has nothing to update, so the apply succeeds and only the three reloads remain.
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(host->TakeCalls(), (CallLog{"pane22.ReloadData", "pane23.ReloadData", "pane25.ReloadData"}));
}

}  // namespace
