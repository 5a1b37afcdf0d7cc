// The per-trade ratio alert dialog's model: a text row per alert, found
// again by account, account kind, instrument and direction; OK tells the
// owner's window and hides it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRows.h"
#include "CProfitRatioAlertDlg.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "ViewsTestSupport.h"
#include "ProfitRatioRiskItem.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace {

using Row = CProfitRatioAlertDlg::Row;

// The two numbers use different units. The threshold is already in percent, so 5 shows as
// "5.000000", while the ratio is a fraction, so -0.0612 shows as "-6.120000". A broker makes the
// row a 资金账户, and an empty broker makes it an 操作账户.
std::unique_ptr<ProfitRatioRiskItem> Alert(const char* account, const char* broker, const char* instrument,
                                           char direction, double threshold, double ratio) {
  auto alert = std::make_unique<ProfitRatioRiskItem>();
  alert->AccountID = account;
  alert->BrokerID = broker;
  alert->InstrumentID = instrument;
  alert->Direction = direction;
  alert->Threshold = threshold;
  alert->Ratio = ratio;
  return alert;
}

// Records what reaches the owner's window. The registration is declared after the messages and is
// therefore destroyed first, so the handle ends while the vector still exists.
class OwnerWindow : public WndReceiver {
 public:
  OwnerWindow() : m_registration(this) {}
  WndHandle Handle() const { return m_registration.GetHandle(); }
  // Copies the three values out, because the message is only a reference passed in for the call.
  void OnWndMessage(WndMessage& message) override { messages.push_back({message.message, message.wParam, message.lParam}); }
  struct Got {
    uint32_t message;
    intptr_t wParam;
    intptr_t lParam;
  };
  std::vector<Got> messages;

 private:
  WndRegistration m_registration;
};

// The first two alerts differ in nothing but the broker, so a search that left out the account
// kind would merge them into one row.
TEST(ProfitRatioAlertDlg, ARowPerAlertOfEachAccountKindWithItsValuesInPercent) {
  CProfitRatioAlertDlg dialog;
  int changes = 0;
  dialog.SetChangeHandler([&changes] { ++changes; });
  CProfitRatioAlertDlg::Alerts alerts;
  // The same account, instrument and direction, once a fund account's and once an operation account's.
  alerts.push_back(Alert("1001", "9999", "rb2405", '0', 5, -0.0612));
  alerts.push_back(Alert("1001", "", "rb2405", '0', 5, -0.0612));
  alerts.push_back(Alert("1001", "", "rb2405", '1', 3, -0.5));
  dialog.SetPositionList(alerts);
  const std::vector<Row> rows = {
      {"1001", "资金账户", "rb2405", "买", "5.000000", "-6.120000"},
      {"1001", "操作账户", "rb2405", "买", "5.000000", "-6.120000"},
      {"1001", "操作账户", "rb2405", "卖", "3.000000", "-50.000000"},
  };
  EXPECT_EQ(dialog.GetRows(), rows);
  // One call for the whole list of three, not one for each row added.
  EXPECT_EQ(changes, 1);

  // The same list again adds nothing; a changed alert rewrites its two values only.
  alerts[0]->Threshold = 4;
  alerts[0]->Ratio = -0.07;
  // Only the first alert differs from its row. The size of 3 shows that rows are found again by
  // their keys, and the neighbour with the same account, instrument and direction keeps its old
  // values.
  dialog.SetPositionList(alerts);
  ASSERT_EQ(dialog.GetRows().size(), 3u);
  EXPECT_EQ(dialog.GetRows()[0], (Row{"1001", "资金账户", "rb2405", "买", "4.000000", "-7.000000"}));
  EXPECT_EQ(dialog.GetRows()[1], rows[1]);

  // An ended alert takes its own row; one without a row changes nothing.
  dialog.RemovePositionRow(*Alert("1001", "", "rb2405", '0', 0, 0));
  dialog.RemovePositionRow(*Alert("1001", "", "cu2406", '0', 0, 0));
  ASSERT_EQ(dialog.GetRows().size(), 2u);
  EXPECT_EQ(dialog.GetRows()[1], rows[2]);
}

TEST(ProfitRatioAlertDlg, OkTellsTheOwnersWindowAndHidesIt) {
  OwnerWindow owner;
  CProfitRatioAlertDlg dialog;
  dialog.SetNotifyWindow(owner.Handle());
  dialog.Create(CProfitRatioAlertDlg::kDialogId, owner.Handle());
  dialog.ShowWindow(CProfitRatioAlertDlg::kShowNormal);
  EXPECT_TRUE(dialog.IsVisible());
  dialog.OnOK();
  EXPECT_FALSE(dialog.IsVisible());
  // The owner's list is read only after Pump, which delivers the posted message. The dialog is
  // already hidden by then.
  WndSystem::Queue().Pump();
  ASSERT_EQ(owner.messages.size(), 1u);
  EXPECT_EQ(owner.messages[0].message, static_cast<uint32_t>(UM_ProfitRatioDlgClosed));
  EXPECT_EQ(owner.messages[0].wParam, 0);
  EXPECT_EQ(owner.messages[0].lParam, 0);
  // Shown again as it was.
  dialog.ShowWindow(CProfitRatioAlertDlg::kShow);
  EXPECT_EQ(dialog.GetShowCommand(), CProfitRatioAlertDlg::kShow);
}

// The grid's records as texts, in order.
std::vector<Row> GridRows(CProfitRatioAlertDlg& dialog) {
  // Reads the captions by item index 0 to 5, which must follow the field order of Row. That lets
  // the tests compare the grid with GetRows directly.
  std::vector<Row> rows;
  CKelvoReportRecords* records = dialog.GetGrid().GetRecords();
  for (int i = 0; i < records->GetCount(); ++i) {
    const CKelvoReportRecord* record = records->GetAt(i);
    rows.push_back({record->GetItem(0)->GetCaption(), record->GetItem(1)->GetCaption(), record->GetItem(2)->GetCaption(),
                    record->GetItem(3)->GetCaption(), record->GetItem(4)->GetCaption(),
                    record->GetItem(5)->GetCaption()});
  }
  return rows;
}

// Puts the settings on the test's own database, so a click on the box can be checked both in the
// table and in memory.
class ProfitRatioAlertDlgSettingsTest : public UpgradedConfigTest {
 protected:
  void Load() { m_settings.Load(m_db.get(), nullptr); }
  SystemConfigManager m_settings;
};

// Without a row the box is unticked. Any stored value other than 0 ticks it, which is why 2 is
// tested beside 1.
TEST_F(ProfitRatioAlertDlgSettingsTest, OpeningMakesTheSixColumnsAndTicksTheBoxFromSetting16) {
  struct Case {
    const char* name;
    int stored;  // -1: no row
    bool ticked;
  };
  for (const Case& c : {Case{"absent", -1, false}, Case{"off", 0, false}, Case{"on", 1, true}, Case{"other", 2, true}}) {
    SCOPED_TRACE(c.name);
    // Clears the row of the previous case. It makes "absent" true whatever the database came with,
    // and keeps the insert below from meeting an existing id 16.
    ASSERT_EQ(m_db->Execute("delete from systemconfig where id=16"), 0);
    if (c.stored >= 0)
      ASSERT_EQ(m_db->Execute(("insert into systemconfig(id,value,valuestr) values(16," + std::to_string(c.stored) +
                               ",' ')").c_str()),
                0);
    // A new manager for each case reads the row just stored, so no value loaded for an earlier
    // case remains.
    SystemConfigManager settings;
    settings.Load(m_db.get(), nullptr);
    CProfitRatioAlertDlg dialog(&settings);
    dialog.Create(CProfitRatioAlertDlg::kDialogId, 0);
    EXPECT_EQ(dialog.IsShowBoxTicked(), c.ticked);
    CKelvoReportControl& grid = dialog.GetGrid();
    EXPECT_EQ(grid.GetControlId(), 100);
    EXPECT_FALSE(grid.IsInitialSelectionEnabled());
    EXPECT_FALSE(grid.IsFullColumnScrolling());
    EXPECT_EQ(grid.GetDragDropFlags(), 7);
    EXPECT_FALSE(grid.GetReportHeader()->IsAutoColumnSizing());
    const std::vector<std::pair<std::string, int>> columns = {{"账户", 50},         {"账户类型", 100},
                                                              {"合约", 50},         {"买卖", 50},
                                                              {"逐笔浮盈占比风险线", 120}, {"当前逐笔浮盈占比", 120}};
    ASSERT_EQ(grid.GetColumns()->GetCount(), 6);
    for (int i = 0; i < 6; ++i) {
      const CKelvoReportColumn* column = grid.GetColumns()->GetAt(i);
      // The column at position i shows item i. GridRows counts on the same match when it reads the
      // items by index.
      EXPECT_EQ(column->GetItemIndex(), i);
      EXPECT_EQ(column->GetCaption(), columns[i].first);
      EXPECT_EQ(column->GetWidth(), columns[i].second);
      EXPECT_EQ(column->GetAlignment(), 4);
    }
  }
}

TEST_F(ProfitRatioAlertDlgSettingsTest, TheBoxWritesSetting16InsertingItWhenAbsentAndUpdatingItWhenPresent) {
  ASSERT_EQ(m_db->Execute("delete from systemconfig where id=16"), 0);
  Load();
  CProfitRatioAlertDlg dialog(&m_settings);
  dialog.Create(CProfitRatioAlertDlg::kDialogId, 0);
  dialog.OnShowBoxClicked(false);
  // The first click finds no row and has to insert one even though the value is 0: unticked by the
  // user is stored, not left absent.
  EXPECT_EQ(Int("select count(*) from systemconfig where id=16"), 1);
  EXPECT_EQ(Int("select value from systemconfig where id=16"), 0);
  dialog.OnShowBoxClicked(true);
  EXPECT_TRUE(dialog.IsShowBoxTicked());
  // The count is still 1 after the second click, so the existing row was updated and no second one
  // added.
  EXPECT_EQ(Int("select count(*) from systemconfig where id=16"), 1);
  EXPECT_EQ(Int("select value from systemconfig where id=16"), 1);
  // The loaded settings must change with the table, or code asking the manager would see the old
  // value until the next load.
  ASSERT_NE(m_settings.GetConfig(16), nullptr);
  EXPECT_EQ(m_settings.GetConfig(16)->value, 1);
}

// The dialog keeps its rows twice, as texts and as grid records. After each change the two are
// compared as a whole, so an add, update or removal that reaches only one of them fails.
TEST(ProfitRatioAlertDlg, TheGridHoldsTheSameRowsThroughAddsUpdatesAndRemovals) {
  CProfitRatioAlertDlg dialog;
  dialog.Create(CProfitRatioAlertDlg::kDialogId, 0);
  CProfitRatioAlertDlg::Alerts alerts;
  alerts.push_back(Alert("1001", "9999", "rb2405", '0', 5, 0.0612));
  alerts.push_back(Alert("1001", "", "rb2405", '0', 5, 0.0612));
  dialog.SetPositionList(alerts);
  EXPECT_EQ(GridRows(dialog), dialog.GetRows());
  EXPECT_EQ(GridRows(dialog)[0], (Row{"1001", "资金账户", "rb2405", "买", "5.000000", "6.120000"}));
  alerts[1]->Ratio = 0.07;
  dialog.SetPositionList(alerts);
  EXPECT_EQ(GridRows(dialog), dialog.GetRows());
  EXPECT_EQ(GridRows(dialog)[1].ratio, "7.000000");
  // An absent alert's end changes nothing.
  dialog.RemovePositionRow(*Alert("1001", "", "rb2405", '1', 0, 0));
  EXPECT_EQ(GridRows(dialog).size(), 2u);
  // The alert with the broker is removed, so the row left must be the 操作账户 one.
  dialog.RemovePositionRow(*alerts[0]);
  EXPECT_EQ(GridRows(dialog), dialog.GetRows());
  ASSERT_EQ(GridRows(dialog).size(), 1u);
  EXPECT_EQ(GridRows(dialog)[0].kind, "操作账户");
  // Asks the grid's displayed rows rather than its records: both have to shrink when a record
  // goes.
  EXPECT_EQ(dialog.GetGrid().GetRows()->GetCount(), 1);
}

}  // namespace
