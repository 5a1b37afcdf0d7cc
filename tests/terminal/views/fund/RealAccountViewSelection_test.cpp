// Selecting an account: 1069 to the account-detail view, then a key of its
// own to each of the three detail views, in that order.
#include <string>
#include <vector>

#include "AccountKey.h"
#include "AccountStoresTestSupport.h"
#include "CFloatInstrumentSelDlg.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "FundViewTestSupport.h"
#include "ReportNotify.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

namespace fundtest {
namespace {

// A detail view's window: notes what it is posted under its name.
class DetailWindow : public WndReceiver {
 public:
  DetailWindow(const char* name, std::vector<std::string>* log) : m_name(name), m_log(log), m_registration(this) {}
  WndHandle Handle() const { return m_registration.GetHandle(); }
  void OnWndMessage(WndMessage& message) override {
    std::string line = m_name + " " + std::to_string(message.message) + " " + std::to_string(message.lParam);
    if (auto key = message.record.Take<AccountKey>()) {
      line += " " + key->accountId + "/" + key->brokerId;
      keys.push_back(key.get());
      m_keys.push_back(std::move(key));
    }
    if (message.message == UM_ShowAccountInfo)
      line += " " + std::string(reinterpret_cast<RealAccount*>(message.wParam)->accountId.c_str());
    m_log->push_back(line);
  }
  std::vector<const AccountKey*> keys;

 private:
  std::string m_name;
  std::vector<std::string>* m_log;
  std::vector<std::unique_ptr<AccountKey>> m_keys;
  WndRegistration m_registration;
};

using SelectionTest = FundViewTest;

TEST_F(SelectionTest, AClickedRowIsAnnouncedWithThreeDistinctKeys) {
  AddAccount("8001");
  AddAccount("8002", "0002");
  AddAccount("8003");
  std::vector<std::string> log;
  DetailWindow info("info", &log), pos("pos", &log), orders("orders", &log), trades("trades", &log);
  m_frame.accountInfoWnd = info.Handle();
  m_frame.posDetailWnd = pos.Handle();
  m_frame.accountOrderWnd = orders.Handle();
  m_frame.tradeDetailWnd = trades.Handle();
  MakeView();
  ReportNotify notify;
  notify.code = NM_CLICK;
  notify.pRow = m_view->GetAccountGrid()->GetRows()->GetAt(1);
  ASSERT_NE(notify.pRow, nullptr);
  m_view->OnGridNotify(notify, false);
  WndSystem::Queue().Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"info 1069 4 8002", "pos 1090 4 8002/0002", "orders 1090 4 8002/0002",
                                           "trades 1090 4 8002/0002"}));
  EXPECT_NE(pos.keys[0], orders.keys[0]);
  EXPECT_NE(orders.keys[0], trades.keys[0]);

  // The focused-row notice selects in the account grid; a view that does not
  // exist is not posted to; the footer selects nothing.
  log.clear();
  m_frame.accountOrderWnd = 0;
  notify.code = KELVO_NM_REPORT_FOCUS_CHANGED;
  notify.pRow = m_view->GetAccountGrid()->GetRows()->GetAt(0);
  m_view->OnGridNotify(notify, false);
  notify.pRow = m_view->GetAccountGrid()->GetFooterRows()->GetAt(0);
  m_view->OnGridNotify(notify, false);
  WndSystem::Queue().Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"info 1069 4 8001", "pos 1090 4 8001/0001", "trades 1090 4 8001/0001"}));
}

// The frame's account search reaches the fund-account pane as the frame
// starts it: Enter on a fund account's match and a click on one both focus
// its row and hide the pop-up.
TEST_F(SelectionTest, TheSearchPopUpFocusesTheFundAccountOnEnterAndOnAClick) {
  for (const char* id : {"8001", "8002", "8003"}) AddAccount(id);
  AccountStores stores({"op1"}, {"8001", "8002", "8003"});
  CFloatInstrumentSelDlg popup;
  int hidden = 0;
  m_findPopup = &popup;
  m_hideFindPopup = [&hidden] { ++hidden; };
  MakeView();
  ASSERT_NE(m_view->GetWnd(), 0);
  EXPECT_EQ(popup.GetRealView(), m_view->GetWnd());
  auto focusedIndex = [&] {
    CKelvoReportRow* row = m_view->GetAccountGrid()->GetFocusedRow();
    return row != nullptr ? row->GetIndex() : -1;
  };

  popup.LoadAccounts("8002");
  ASSERT_EQ(popup.GetChosenKind(), CFloatInstrumentSelDlg::kFundKind);
  popup.OnEnter();
  WndSystem::Queue().Pump();
  EXPECT_EQ(focusedIndex(), 1);
  EXPECT_EQ(hidden, 1);

  popup.Filter("8003");
  popup.OnRowClick(popup.GetGrid().GetRows()->GetAt(0));
  WndSystem::Queue().Pump();
  EXPECT_EQ(focusedIndex(), 2);
  EXPECT_EQ(hidden, 2);
}

}  // namespace
}  // namespace fundtest
