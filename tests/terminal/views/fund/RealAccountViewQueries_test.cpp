// What the fund-account pane asks the risk server (an account that connects
// before the query of every position, the push subscriptions after it) with
// the bytes the client library is given; the header click that sorts, the
// find pop-up and the risk-degree tooltips.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CFloatInstrumentSelDlg.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CTradeCacheCenter.h"
#include "FundViewTestSupport.h"
#include "InstrumentTestSupport.h"
#include "InvestorMoneyList.h"
#include "KVMonitorAccountRecords.h"
#include "KVMonitorQueryRecords.h"
#include "KVMonitorTradingRecords.h"
#include "MonitorApi.h"
#include "RecordingClient.h"
#include "SessionObjects.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace fundtest {
namespace {

using sessiontest::ClientCall;
using sessiontest::RecordingClient;

// Takes in the whole record, padding and unused text included, so an expected record must be
// cleared before its fields are set or the comparison depends on leftover bytes.
template <typename T>
std::string Bytes(const T& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Runs the pane against a real MonitorApi whose client merely records. Requests queue up while
// there is no login, and SentRequests then lets them through to be compared.
class QueriesTest : public FundViewTest {
 protected:
  void SetUp() override {
    FundViewTest::SetUp();
    ShowAllCaptions();
    m_instruments->AddInstrument(MakeFutures("rb2405", "rb", "SHFE", 1, 10));
    m_center = std::make_unique<CTradeCacheCenter>();
    m_center->Start(m_log.get());
    SetAppCacheCenter(m_center.get());
    m_api = std::make_unique<MonitorApi>(m_log.get(), "127.0.0.1", 1);
    // The wrapper gets a bare pointer while m_clients keeps the object, so the recorded calls can
    // still be read whatever the wrapper does with its client.
    m_api->SetClientFactory([this] {
      m_clients.push_back(std::make_unique<RecordingClient>());
      return m_clients.back().get();
    });
  }
  void TearDown() override {
    // Users go before what they use: the view holds the api, the api holds a client, and the cache
    // center's application-wide pointer is cleared before the center is freed.
    m_view.reset();
    m_api.reset();
    m_clients.clear();
    SetAppCacheCenter(nullptr);
    m_center.reset();
    FundViewTest::TearDown();
  }
  // The api has to be in place before the view is built, so tests that expect requests call this
  // instead of MakeView.
  void MakeQueryingView() {
    m_monitorApi = m_api.get();
    MakeView();
  }
  // The view handles the message before this returns, but the queue is not pumped, so anything it
  // posts stays there.
  void Deliver(uint32_t message, WndPayload record = WndPayload()) {
    WndMessage m;
    m.wnd = m_view->GetWnd();
    m.message = message;
    m.record = std::move(record);
    m_view->OnWndMessage(m);
  }
  // Kind '0' reports a connection and '1' a break, as the test below uses them.
  void Notice(const char* account, char kind) {
    auto notice = std::make_unique<RiskNoticeField>();
    std::memset(notice.get(), 0, sizeof(RiskNoticeField));
    std::strcpy(notice->AccountID, account);
    std::strcpy(notice->BrokerID, "0001");
    notice->Kind = kind;
    Deliver(UM_AccountRiskNotice, WndPayload(std::move(notice)));
  }
  // Plants one long lot without a message, so no request or post results. The store's volume per
  // instrument is raised by hand to match; otherwise taking the position away later would not
  // leave the sum the test expects.
  void AddHeld(RealAccount* account) {
    InvestorPositionField r;
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.InvestorID, account->accountId.c_str());
    std::strcpy(r.InstrumentID, "rb2405");
    r.HedgeFlag = '1';
    r.Direction = '0';
    r.Volume = 1;
    PositionInfo* position = PositionInfo::FromInvestorPosition(r).release();
    m_accounts->AddNetVolume(position->InstrumentID, position->ProductID, '0', 1);
    account->AddPosition(position);
  }
  // Every queued request reaches the client once the login is accepted.
  std::vector<ClientCall> SentRequests() {
    // Read before connecting, because the accepted login lets the queue drain and the count would
    // then be too low.
    const size_t queued = m_api->GetQueuedRequestCount();
    m_api->Connect();
    RspUserLoginField login{};
    std::strcpy(login.UserID, "risk01");
    std::strcpy(login.TradingDay, "20261219");
    std::strcpy(login.LoginTime, "09:30:15");
    RspInfoField ok{};
    m_api->OnRspUserLogin(&login, &ok, 2);
    // One more call than was queued is awaited: with two requests the client sees three. The extra
    // first call is then dropped, so callers see just what the pane asked for.
    EXPECT_TRUE(m_clients.back()->WaitForCalls(queued + 1));  // the server-information query first
    std::vector<ClientCall> calls = m_clients.back()->Calls();
    calls.erase(calls.begin());
    return calls;
  }

  std::unique_ptr<CTradeCacheCenter> m_center;
  std::unique_ptr<MonitorApi> m_api;
  // Released by the wrapper, kept for the test, freed after the wrapper.
  std::vector<std::unique_ptr<RecordingClient>> m_clients;
};

// The same notice has two outcomes, depending on whether the query of all positions is running:
// before it the account is emptied and asked for again, after it the status cell alone changes.
TEST_F(QueriesTest, AnAccountConnectingBeforeTheQueryOfAllPositionsIsQueriedAgainAfterItOnlyItsCell) {
  RealAccount* a = AddAccount("8001", "0001");
  RealAccount* b = AddAccount("8002", "0001");
  MakeQueryingView();
  AddHeld(a);
  AddHeld(b);
  a->positionMarketValue = 10;
  Notice("8001", '0');
  EXPECT_EQ(a->GetPositionCount(), 0);
  EXPECT_EQ(a->positionMarketValue, 0);
  EXPECT_EQ(m_accounts->GetLongVolumeByInstrument().at("rb2405"), 1);  // b's lot only
  // From here on a connection must leave the positions alone, which is why 8002 still has its one
  // after the notice.
  m_public.FundPositionQueryRunning = true;
  Notice("8002", '0');
  EXPECT_EQ(Text(b, ConnectStatus), "已连接");
  EXPECT_EQ(b->GetPositionCount(), 1);
  Notice("8002", '1');  // a break queries nothing either

  QryInvestorField money;
  std::memset(&money, 0, sizeof money);
  std::strcpy(money.InvestorID, "8001");
  std::strcpy(money.BrokerID, "0001");
  QryInvestorInstrumentField positions;
  std::memset(&positions, 0, sizeof positions);
  std::strcpy(positions.InvestorID, "8001");
  std::strcpy(positions.BrokerID, "0001");
  // Sent after all three notices, so a count of two also proves that neither notice for 8002
  // queued a request.
  const std::vector<ClientCall> sent = SentRequests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].name, "ReqQryInvestorMoney");
  EXPECT_EQ(sent[0].record, Bytes(money));
  EXPECT_EQ(sent[1].name, "ReqQryInvestorPosition");
  EXPECT_EQ(sent[1].record, Bytes(positions));
  EXPECT_NE(sent[0].requestId, sent[1].requestId);
}

TEST_F(QueriesTest, WithSetting18TheEndOfThePositionQuerySubscribesEveryAccountOnce) {
  SetSystemValue(18, 1);
  RealAccount* a = AddAccount("8001", "0001");
  // The account is cut from 15 characters to 12 and the broker from 14 to 10, which leaves room
  // for the ending zero in each text.
  AddAccount("AB1234567890XYZ", "BROKER12345678");  // texts longer than the record holds
  MakeQueryingView();
  Deliver(UM_RspQryRealPositionsFinish);
  Deliver(UM_RspQryRealPositionsFinish);  // once per run
  EXPECT_EQ(a->pushSubscribed, 1);

  std::vector<std::string> expected;
  for (auto [id, broker] : {std::pair{"8001", "0001"}, std::pair{"AB1234567890", "BROKER1234"}}) {
    // The record is laid out by hand, so a shifted field shows up even if sender and test share a
    // type. The account starts at byte 0, leaving byte 12 as its zero; the broker starts at 14 and
    // the full ten characters end at 23. Bytes not set stay 0.
    unsigned char bytes[32] = {};
    std::memcpy(bytes, id, std::strlen(id));
    bytes[13] = '1';
    std::memcpy(bytes + 14, broker, std::strlen(broker));
    bytes[28] = 2;
    expected.emplace_back(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  std::vector<std::string> records;
  // Order and number both count: one subscription per account, in the order the accounts were
  // added, although the end of the query was delivered twice.
  for (const ClientCall& call : SentRequests()) {
    EXPECT_EQ(call.name, "ReqSubPushInfo");
    records.push_back(call.record);
  }
  EXPECT_EQ(records, expected);
}

class PaneGridTest : public FundViewTest {
 protected:
  void SetUp() override {
    FundViewTest::SetUp();
    ShowAllCaptions();
  }
  // With all other amounts at 0 the previous balance is the account's whole equity, so the number
  // passed in is the one the column sorts by.
  void Equity(RealAccount* account, double equity) {
    InvestorMoneyField money;
    std::memset(&money, 0, sizeof money);
    std::strcpy(money.AccountID, account->accountId.c_str());
    money.PreBalance = equity;
    WndMessage m;
    m.message = UM_RspQryInvestorMoney;
    m.record = WndPayload(std::make_unique<InvestorMoneyField>(money));
    m_view->OnWndMessage(m);
  }
  // Reads the accounts from the table row by row, so it gives the current order of the rows, not
  // the order in which they were added.
  std::vector<std::string> Order() {
    std::vector<std::string> ids;
    ReportTable* table = m_view->GetAccountTable();
    for (int i = 0; i < table->GetRowCount(); ++i)
      ids.push_back(CRealAccountView::AccountOf(table->GetRow(i))->accountId.c_str());
    return ids;
  }
};

TEST_F(PaneGridTest, AHeaderClickSortsUnlessAnAccountIsPinned) {
  for (bool pinned : {false, true}) {
    SCOPED_TRACE(pinned);
    // The view goes first because it works on the account manager that the next line replaces.
    // Each round then starts with new accounts and an empty sort table.
    m_view.reset();
    m_accounts = std::make_unique<RealAccountManager>(m_instruments.get(), m_db.get());
    ASSERT_EQ(m_db->Execute("delete from AccountSort"), 0);
    if (pinned) {
      // The pin is written before the accounts and the view are created, so it is there whenever
      // they read it.
      ASSERT_EQ(m_db->Execute("insert into AccountSort(panelid,accountid,number) values(6,'8002',1)"), 0);
    }
    RealAccount* a = AddAccount("8001");
    RealAccount* b = AddAccount("8002");
    RealAccount* c = AddAccount("8003");
    MakeView();
    Equity(a, 300);
    Equity(b, 100);
    Equity(c, 200);
    // Taken right before the click, so the pinned case tests the click alone, whatever order the
    // money answers left behind.
    const std::vector<std::string> before = Order();
    // The column is translated to its slot in the grid first. One click sorts upwards: 100, 200,
    // 300 puts 8002 first, then 8003, then 8001.
    m_view->GetAccountGrid()->OnHeaderClick(m_view->GetSlot(DynamicEquity));
    if (pinned)
      EXPECT_EQ(Order(), before);
    else
      EXPECT_EQ(Order(), (std::vector<std::string>{"8002", "8003", "8001"}));
  }
}

TEST_F(PaneGridTest, TheFindPopupFocusesTheAccountAndIsHidden) {
  AddAccount("8001");
  RealAccount* b = AddAccount("8002");
  SetAppRealAccountManager(m_accounts.get());
  CFloatInstrumentSelDlg popup;
  int hidden = 0;
  // The pop-up and the way to hide it are handed over before MakeView; the counter shows that
  // hiding happens exactly once.
  m_findPopup = &popup;
  m_hideFindPopup = [&hidden] { ++hidden; };
  MakeView();
  popup.SetRealView(m_view->GetWnd());
  popup.LoadAccounts("8002");
  popup.OnEnter();
  // Entering the choice takes effect through the queue, so the focus and the counter can be
  // checked only after this pump.
  WndSystem::Queue().Pump();
  EXPECT_EQ(hidden, 1);
  CKelvoReportRow* focused = m_view->GetAccountGrid()->GetFocusedRow();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused, m_view->GetAccountGrid()->GetTopRow(RowOf(b)->GetIndex()));
  SetAppRealAccountManager(nullptr);
}

TEST_F(PaneGridTest, TheRiskDegreeTooltipsFollowTheFrozenMarginOption) {
  // Every row shows the grid's tooltip of the column.
  auto tooltip = [&](int column) {
    CKelvoReportRecord* record = m_view->GetAccountGrid()->GetVirtualRecord();
    CKelvoReportRecordItem* item = record != nullptr ? record->GetItem(m_view->GetSlot(column)) : nullptr;
    return item != nullptr ? item->GetTooltip() : std::string("<none>");
  };
  // The option is set before the view is built, so the first pair of texts shows what the view
  // picks up by itself: 1 leaves the frozen margin out of the formula.
  SetSystemValue(4, 1);
  AddAccount("8001");
  MakeView();
  EXPECT_EQ(tooltip(RiskDegree), "保证金+交割保证金/动态权益");
  EXPECT_EQ(tooltip(MarketValueEquityRisk), "保证金+交割保证金/市值权益");
  m_system->GetConfig(4)->value = 0;
  // Changing the stored value is followed by an explicit reload; with 0 the frozen margin joins
  // the sum in both columns.
  m_view->LoadFrozenRiskOption();
  EXPECT_FALSE(m_view->IsExcludeFrozen());
  EXPECT_EQ(tooltip(RiskDegree), "(保证金+冻结保证金+交割保证金)/动态权益");
  EXPECT_EQ(tooltip(MarketValueEquityRisk), "(保证金+冻结保证金+交割保证金)/市值权益");
}

}  // namespace
}  // namespace fundtest
