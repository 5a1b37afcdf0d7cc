// The per-trade ratio alert dialog's model: a text row per alert, found
// again by account, account kind, instrument and direction; OK tells the
// owner's window and hides it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CProfitRatioAlertDlg.h"
#include "ProfitRatioRiskItem.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace {

using Row = CProfitRatioAlertDlg::Row;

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

class OwnerWindow : public WndReceiver {
 public:
  OwnerWindow() : m_registration(this) {}
  WndHandle Handle() const { return m_registration.GetHandle(); }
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
  EXPECT_EQ(changes, 1);

  // The same list again adds nothing; a changed alert rewrites its two values only.
  alerts[0]->Threshold = 4;
  alerts[0]->Ratio = -0.07;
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
  WndSystem::Queue().Pump();
  ASSERT_EQ(owner.messages.size(), 1u);
  EXPECT_EQ(owner.messages[0].message, static_cast<uint32_t>(UM_ProfitRatioDlgClosed));
  EXPECT_EQ(owner.messages[0].wParam, 0);
  EXPECT_EQ(owner.messages[0].lParam, 0);
  // Shown again as it was.
  dialog.ShowWindow(CProfitRatioAlertDlg::kShow);
  EXPECT_EQ(dialog.GetShowCommand(), CProfitRatioAlertDlg::kShow);
}

}  // namespace
