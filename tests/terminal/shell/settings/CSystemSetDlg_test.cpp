// The system settings page over the upgraded file: what it shows, what apply
// stores and calls, in which order, and a failed save.
#include "CSystemSetDlg.h"

#include "SettingsTestSupport.h"

namespace {

// Adds to the shared settings fixture a way to compare which setting rows exist.
class CSystemSetDlgTest : public SettingsTest {
 protected:
  // Sorted by number, so a missing or an extra row shows as a difference in the list.
  std::vector<int> StoredIds() {
    std::vector<int> ids;
    for (const std::string& id : Column("select id from systemconfig order by id")) ids.push_back(std::stoi(id));
    return ids;
  }
};

TEST_F(CSystemSetDlgTest, WithNoRowsTheDefaultsShowAndApplyInsertsTheFifteen) {
  Exec("delete from systemconfig");
  // The store is read when the host is built, so the deletion is only seen by a new host, and the
  // page has to be built after it.
  ReloadHost();
  CSystemSetDlg page(*host);
  page.OnInitDialog();
  for (const CSystemSetDlg::CheckBox& box : CSystemSetDlg::CheckBoxes()) {
    // With no row to read, just these three boxes start checked.
    const bool checkedByDefault = box.settingId == 2 || box.settingId == 23 || box.settingId == 24;
    EXPECT_EQ(page.IsChecked(box.settingId), checkedByDefault) << box.settingId;
  }
  EXPECT_EQ(page.GetRiskDegreeIndex(), 1);  // "保证金/动态权益"
  EXPECT_EQ(page.GetMoneyUnitIndex(), 0);
  EXPECT_EQ(page.GetLockMinutesText(), "");

  EXPECT_TRUE(page.Apply());
  // Not only boxes are stored: 5 is the risk degree index, 7 the money unit index and 19 the lock
  // minutes.
  EXPECT_EQ(StoredIds(), (std::vector<int>{0, 1, 2, 4, 5, 7, 12, 13, 16, 18, 19, 20, 21, 23, 24}));
  EXPECT_EQ(Int("select value from systemconfig where id=19"), 0);  // the empty lock edit
  EXPECT_EQ(Int("select value from systemconfig where id=5"), 1);
  EXPECT_EQ(host->LastNotice(), "完成");
}

TEST_F(CSystemSetDlgTest, ApplyStoresTheControlsAndCallsInOrder) {
  CSystemSetDlg page(*host);
  page.OnInitDialog();
  page.SetChecked(0, true);
  page.SetChecked(21, true);
  page.SetChecked(4, true);
  page.SetRiskDegreeIndex(0);
  page.SetMoneyUnitIndex(2);
  // The edit keeps digits only and at most six of them: "1a5x" becomes "15" and "12345678" becomes
  // "123456".
  page.SetLockMinutesText("1a5x");
  EXPECT_EQ(page.GetLockMinutesText(), "15");
  page.SetLockMinutesText("12345678");
  EXPECT_EQ(page.GetLockMinutesText(), "123456");
  page.SetLockMinutesText("15");
  // Drops what was recorded while the page opened, so that the list below is the work of Apply
  // alone.
  host->TakeCalls();
  EXPECT_TRUE(page.Apply());
  // The order counts: the operation view loads its money unit before it reloads its rows, and the
  // group view loads its amount unit before it rescales its columns.
  EXPECT_EQ(host->TakeCalls(), (CallLog{"frame.SetTopmost 1", "operation.LoadFrozenRiskOption",
                                        "operation.LoadGroupPageMode", "fund.LoadFrozenRiskOption",
                                        "fund.LoadGroupPageMode", "group.LoadRiskDegreeOption",
                                        "trial.LoadExcludeFrozen", "fund.LoadRiskDegreeFormula",
                                        "operation.LoadMoneyUnit", "operation.ReloadRows", "fund.ReloadRows",
                                        "group.LoadAmountUnit", "group.RescaleAmountColumns", "frame.LoadFlashOption",
                                        "frame.LoadAutoLockMinutes", "info.ShowClearAllButton 0"}));
  EXPECT_EQ(Int("select value from systemconfig where id=0"), 1);
  EXPECT_EQ(Int("select value from systemconfig where id=4"), 1);
  EXPECT_EQ(Int("select value from systemconfig where id=5"), 0);
  EXPECT_EQ(Int("select value from systemconfig where id=7"), 2);
  EXPECT_EQ(Int("select value from systemconfig where id=19"), 15);
  EXPECT_EQ(Int("select value from systemconfig where id=21"), 1);

  // The next opening reads what was stored; views that are not there are skipped.
  ReloadHost();
  host->withViews = false;
  // The first page was built on the host just replaced, so the stored values are read through a
  // new page.
  CSystemSetDlg again(*host);
  again.OnInitDialog();
  EXPECT_TRUE(again.IsChecked(21));
  EXPECT_EQ(again.GetLockMinutesText(), "15");
  EXPECT_EQ(again.GetMoneyUnitIndex(), 2);
  EXPECT_TRUE(again.Apply());
}

TEST_F(CSystemSetDlgTest, GroupPlatformHidesTwoBoxesAndTheTradeValueNotice) {
  CSystemSetDlg page(*host);
  page.OnInitDialog();
  EXPECT_TRUE(page.IsBoxShown(12));
  EXPECT_TRUE(page.IsBoxShown(18));
  host->publicData.PlatformType = 1;
  // The platform type is set after the first opening, so the page is initialised again to take it
  // into account.
  page.OnInitDialog();
  EXPECT_FALSE(page.IsBoxShown(12));
  EXPECT_FALSE(page.IsBoxShown(18));
  EXPECT_TRUE(page.IsBoxShown(0));

  // Switching the plan off asks nothing; only switching it on brings the notice.
  page.OnTradeValuePlanToggled(false);
  EXPECT_TRUE(host->Notices().empty());
  page.OnTradeValuePlanToggled(true);
  EXPECT_EQ(host->LastNotice(), "开启交易市值风控方案可能会影响运行速率,如需开启,重启软件方可生效!");
}

TEST_F(CSystemSetDlgTest, AFailedWriteRollsTheFifteenBackAndSaysSo) {
  // Known zeros in the file make the rollback visible: the page tries to store 1 in both rows, and
  // they must still read 0.
  Exec("update systemconfig set value=0 where id in (0,1)");
  // Both kinds of statement are blocked, so the save fails at row 19 whether the page updates the
  // row or inserts it.
  FailOn("UPDATE", "systemconfig", "NEW.id=19");
  FailOn("INSERT", "systemconfig", "NEW.id=19");
  ReloadHost();
  CSystemSetDlg page(*host);
  page.OnInitDialog();
  page.SetChecked(0, true);
  page.SetChecked(1, true);
  page.SetLockMinutesText("30");
  EXPECT_FALSE(page.Apply());
  EXPECT_EQ(host->LastNotice(), "保存失败");
  EXPECT_EQ(Int("select value from systemconfig where id=0"), 0);
  EXPECT_EQ(Int("select value from systemconfig where id=1"), 0);
  // The running program keeps what the user chose.
  EXPECT_EQ(host->store.GetConfig(0)->value, 1);
  EXPECT_EQ(host->store.GetConfig(19)->value, 30);
  // The frame is still told of the new choice although the save failed.
  EXPECT_NE(std::find(host->calls.begin(), host->calls.end(), "frame.SetTopmost 1"), host->calls.end());
}

}  // namespace
