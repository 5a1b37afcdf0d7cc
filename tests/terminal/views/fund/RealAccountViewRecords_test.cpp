// Cancel counts, trades and broker information handed to the view.
#include <cstring>

#include "AccountDetailView.h"
#include "ApplicationObjects.h"
#include "CancelTimesInfo.h"
#include "FundViewTestSupport.h"
#include "KVMonitorAccountRecords.h"
#include "KVMonitorTradingRecords.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

namespace fundtest {
namespace {

// Stands in for the account-detail view. The tests set shown directly, and until they do it is
// null, so the view claims to show no account.
class ShownAccount : public AccountDetailView {
 public:
  RealAccount* GetShownRealAccount() const override { return shown; }
  void OnRealPositionChanged(PositionInfo*) override {}
  RealAccount* shown = nullptr;
};

// The account-detail view's window: keeps the cancel-count copies.
class InfoWindow : public WndReceiver {
 public:
  InfoWindow() : m_registration(this) {}
  WndHandle Handle() const { return m_registration.GetHandle(); }
  void OnWndMessage(WndMessage& message) override {
    // Take gives null when the payload is of another type, so other messages leave the list alone.
    // The text is built before the copy goes out of scope.
    if (auto copy = message.record.Take<CancelTimesInfo>())
      counts.push_back(std::string(copy->InstrumentID) + "=" + std::to_string(copy->CancelTimes));
  }
  std::vector<std::string> counts;

 private:
  WndRegistration m_registration;
};

class RecordsTest : public FundViewTest {
 protected:
  void SetUp() override {
    FundViewTest::SetUp();
    ShowAllCaptions();
    // The application holds a plain pointer to a fixture member, so it has to be taken back in
    // TearDown before the fixture is destroyed.
    SetAppAccountDetailView(&m_detail);
    m_frame.accountInfoWnd = m_info.Handle();
  }
  void TearDown() override {
    SetAppAccountDetailView(nullptr);
    FundViewTest::TearDown();
  }
  // Hands the view a heap copy of the record and calls its handler directly, without the queue.
  // What the view stores can be checked at once; what it posts onward needs a Pump. MakeView must
  // have run first.
  template <typename T>
  void Deliver(uint32_t message, const T& record) {
    WndMessage m;
    m.message = message;
    m.record = WndPayload(std::make_unique<T>(record));
    m_view->OnWndMessage(m);
  }
  static CancelTimesField Times(const char* account, const char* instrument, int times) {
    CancelTimesField field;
    // Zeroing first keeps the fields that are not set here at zero and the character arrays
    // terminated.
    std::memset(&field, 0, sizeof field);
    std::strcpy(field.InvestorID, account);
    std::strcpy(field.BrokerID, "0001");
    std::strcpy(field.InstrumentID, instrument);
    field.Times = times;
    return field;
  }
  ShownAccount m_detail;
  InfoWindow m_info;
};

TEST_F(RecordsTest, CancelCountsReachTheDetailViewOnlyWhileItShowsTheAccount) {
  RealAccount* a = AddAccount("8001");
  RealAccount* b = AddAccount("8002");
  MakeView();
  m_detail.shown = a;
  Deliver(UM_RtnCancelTimes, Times("8001", "rb2405", 3));  // a new entry
  Deliver(UM_RspQryCancelTimes, Times("8001", "rb2405", 5));
  Deliver(UM_RtnCancelTimes, Times("8002", "cu2405", 1));  // not the account shown
  Deliver(UM_RtnCancelTimes, Times("9999", "cu2405", 1));  // no such account
  // The view posts its copies to the window, so they arrive only when the queue is pumped.
  WndSystem::Queue().Pump();
  // The first entry still reads 3 although the stored count had become 5 before the pump: each
  // message carries its own copy, not a pointer to the live entry.
  EXPECT_EQ(m_info.counts, (std::vector<std::string>{"rb2405=3", "rb2405=5"}));
  // The second record for rb2405 updated the entry that the first one made, so the account holds
  // one entry, not two.
  ASSERT_EQ(a->GetCancelTimesCount(), 1);
  EXPECT_EQ(a->FindCancelTimes("rb2405")->GetCancelTimes(), 5);
  EXPECT_STREQ(a->FindCancelTimes("rb2405")->AccountID, "8001");
  // The count of 8002 is stored although it was not announced; being shown decides only whether
  // the window hears of it.
  EXPECT_EQ(b->FindCancelTimes("cu2405")->GetCancelTimes(), 1);
}

TEST_F(RecordsTest, BrokerInfoNamesTheMatchingAccountAndTradesAreRecordedOnce) {
  RealAccount* a = AddAccount("8001");
  MakeView();
  RealBrokerInfoField broker;
  std::memset(&broker, 0, sizeof broker);
  std::strcpy(broker.AccountID, "8001");
  std::strcpy(broker.BrokerID, "0002");  // another broker: not this account
  std::strcpy(broker.BrokerName, "甲期货");
  Deliver(UM_RspQryRealBrokerInfo, broker);
  // The investor number alone is not enough for a match: with broker 0002 the cell stays blank
  // until the record names 0001.
  EXPECT_EQ(Text(a, BrokerName), "");
  std::strcpy(broker.BrokerID, "0001");
  std::strcpy(broker.Text24, "T24");
  Deliver(UM_RspQryRealBrokerInfo, broker);
  EXPECT_EQ(Text(a, BrokerName), "甲期货");
  EXPECT_STREQ(a->brokerText.c_str(), "T24");

  TradeField trade;
  std::memset(&trade, 0, sizeof trade);
  std::strcpy(trade.InvestorID, "8001");
  std::strcpy(trade.BrokerID, "0001");
  std::strcpy(trade.TradeID, "t1");
  Deliver(UM_RtnSubTrade, trade);
  Deliver(UM_RtnSubTrade, trade);
  // The same trade arrived twice with the same TradeID and is kept once.
  EXPECT_EQ(a->GetSubTrades().size(), 1u);
  std::strcpy(trade.InvestorID, "9999");
  Deliver(UM_RtnSubTrade, trade);
  // A trade for an unknown account is logged with its investor and broker numbers in brackets.
  EXPECT_NE(LogText().find("<Error> OnRtnSubTrade, haven't GetRealAccount![9999][0001]"), std::string::npos);
}

}  // namespace
}  // namespace fundtest
