// Answers and pushes that the wrapper hands to windows and the data manager.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KVMonitorRecords.h"
#include "OrderErrorRecords.h"
#include "WiredMonitorApiTestSupport.h"
#include "WndMessageIds.h"

namespace sessiontest {
namespace {

using AnswerCall = std::function<void(MonitorApi&, bool withRecord, RspInfoField*, int, bool)>;

// A callback of the common answer shape given a record whose texts are set,
// so that rows that need an instrument id have one.
template <class Record>
AnswerCall Calls(void (MonitorApi::*callback)(Record*, RspInfoField*, int, bool)) {
  // The lambda hides the record type, so callbacks of different records fit one table. The record
  // lives only for the call, so whatever is posted must have been copied by then. The requires
  // test leaves out the assignment for records that have no InstrumentID, which would otherwise
  // not compile.
  return [callback](MonitorApi& api, bool withRecord, RspInfoField* info, int id, bool last) {
    Record record{};
    if constexpr (requires { record.InstrumentID; }) record.InstrumentID[0] = 'c';
    (api.*callback)(withRecord ? &record : nullptr, info, id, last);
  };
}

// One row of the table: the slot that should be served and the message numbers for a data row, a
// failure and the end. An error of 0 means that this query has no failure message, so a refused
// answer shows only as its end.
struct AnswerCase {
  const char* name;
  AnswerCall call;
  int slot;
  uint32_t row, error, end;
};

// Adds to the wired wrapper the two error blocks the tests answer with.
class AnswersTest : public WiredMonitorApiTest {
 protected:
  std::vector<uint32_t> Numbers(int slot) {
    std::vector<uint32_t> numbers;
    for (const Received& r : m_windows[slot].Messages()) numbers.push_back(r.message);
    return numbers;
  }
  // A block that is present but has ErrorID 0 counts as no error, so rows sent with it are
  // delivered as data.
  RspInfoField m_ok{};
  RspInfoField m_error{7, "refused", {}};
};

// Every case makes the same two calls: a good row with request id 7 that is not the last, then a
// refused last answer with id 8. The window must see the row, the failure where there is one, and
// the end, in that order.
TEST_F(AnswersTest, RowsErrorsAndEndsReachTheirSlotWithTheRequestId) {
  const AnswerCase cases[] = {
      {"instrument", Calls(&MonitorApi::OnRspQryInstrument), SlotQryInfoDlg, UM_RspQryInstrument,
       UM_RspQryInstrumentFail, UM_RspQryInstrumentFinish},
      {"position limit", Calls(&MonitorApi::OnRspQryPositionLimit), SlotQryInfoDlg, UM_RspQryPositionLimit, 0,
       UM_RspQryPositionLimitFinish},
      {"cancel limit", Calls(&MonitorApi::OnRspQryCancelLimit), SlotQryInfoDlg, UM_RspQryCancelLimit,
       UM_RspQryCancelLimitFail, UM_RspQryCancelLimitFinish},
      {"investor", Calls(&MonitorApi::OnRspQryInvestor), SlotQryInfoDlg, UM_RspQryInvestor, 0, UM_RspQryInvestorFinish},
      {"global config", Calls(&MonitorApi::OnRspQryAccountGlobleConfig), SlotQryInfoDlg, UM_RspQryAccountGlobleConfig,
       UM_RspQryAccountGlobleConfigFail, UM_RspQryAccountGlobleConfigFinish},
      {"order", Calls(&MonitorApi::OnRspQryOrder), SlotAccountOrderView, UM_RspQryOrder, 0, UM_RspQryOrderFinish},
      {"position detail", Calls(&MonitorApi::OnRspQryInvestorPositionDetail), SlotPosDetailView,
       UM_RspQryInvestorPositionDetail, 0, UM_RspQryInvestorPositionDetailFinish},
      {"trade", Calls(&MonitorApi::OnRspQryTrade), SlotTradeDetailView, UM_RspQryTrade, 0, UM_RspQryTradeFinish},
      {"group", Calls(&MonitorApi::OnRspQryAccountGroup), SlotQryInfoDlg, UM_RspQryAccountGroup, 0,
       UM_RspQryAccountGroupFinish},
      {"status", Calls(&MonitorApi::OnRspQryAccountStatus), SlotQryInfoDlg, UM_RspQryAccountStatus, 0,
       UM_RspQryAccountStatusFinish},
      {"amount", Calls(&MonitorApi::OnRspQryAccountAmount), SlotQryInfoDlg, UM_RspQryAccountAmount, 0,
       UM_RspQryAccountAmountFinish},
      {"untraded", Calls(&MonitorApi::OnRspQryUnTradeOrder), SlotAccountOrderView, UM_RspQryUnTradeOrder, 0,
       UM_RspQryUnTradeOrderFinish},
      {"exec", Calls(&MonitorApi::OnRspQryExecOrder), SlotAccountOrderView, UM_RspQryExecOrder, 0,
       UM_RspQryExecOrderFinish},
      {"limit forbid", Calls(&MonitorApi::OnRspQryProductLimitForbid), SlotProductLimitView,
       UM_RspQryProductLimitForbid, 0, UM_RspQryProductLimitForbidFinish},
      {"try position (direct)", Calls(&MonitorApi::OnRspTryRiskPosition), SlotRiskTrialView, UM_RspTryRiskPosition, 0,
       UM_RspTryRiskPositionFinish},
      {"self trade (direct)", Calls(&MonitorApi::OnRspQrySelfTrade), SlotShowSelfTradeView, UM_RspQrySelfTrade, 0,
       UM_RspQrySelfTradeFinish},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow& window = m_windows[c.slot];
    // Many cases share the query dialog's window, which keeps everything it was sent. The earlier
    // messages are counted here and cut off below, so that each case judges its own.
    const size_t before = window.Messages().size();
    c.call(*m_api, true, &m_ok, 7, false);
    c.call(*m_api, true, &m_error, 8, true);
    ASSERT_TRUE(Settle());
    std::vector<Received> got = window.Messages();
    got.erase(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(before));
    // The refused call also passes a record, yet no second row is expected: an error suppresses
    // the row but not the end.
    std::vector<uint32_t> expected = {c.row};
    if (c.error != 0) expected.push_back(c.error);
    expected.push_back(c.end);
    // This has to be an assertion that stops the test, as the lines below index the first and
    // second message.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].message, expected[i]) << i;
    EXPECT_EQ(got[0].lParam, 7);
    EXPECT_TRUE(got[0].hasRecord);
    // The query dialog matches a failure by its request id too.
    if (c.error != 0) {
      EXPECT_EQ(got[1].lParam, 8);
    }
    EXPECT_EQ(got.back().lParam, 8);
    // The end carries the id of the last answer but not the record that came with it.
    EXPECT_FALSE(got.back().hasRecord);
  }
  // The main frame has its own copy of every investor row.
  EXPECT_EQ(m_windows[SlotMainFrame].Count(UM_RspQryInvestor), 1u);
  // One error line for each of the 16 cases, including those without a failure message.
  EXPECT_EQ(LogCount("ErrorID=7,ErrorMsg=refused"), 16);
}

// Registering handle 0 empties a slot. Answers for it must be logged and dropped, not posted.
TEST_F(AnswersTest, EmptySlotsGetNothingAndTheNamedWarningsAreWritten) {
  for (int slot : {SlotQryInfoDlg, SlotRealAccountView, SlotProductLimitView, SlotVirtualAccountView})
    m_api->RegisterWnd(0, slot);
  Calls(&MonitorApi::OnRspQryAccountGlobleConfig)(*m_api, true, &m_ok, 3, false);
  Calls(&MonitorApi::OnRspQryProductLimitForbid)(*m_api, true, &m_ok, 3, false);
  Calls(&MonitorApi::OnRspQryRealBrokerInfo)(*m_api, true, &m_ok, 3, false);
  // The money row has no broker and the cancel-times row has one, so the two look for different
  // account views and each leaves its own warning.
  InvestorMoneyField money{};
  m_api->OnRspQryInvestorMoney(&money, &m_ok, 3, true);
  CancelTimesField times{};
  std::strcpy(times.BrokerID, "b1");
  m_api->OnRspQryCancelTimes(&times, &m_ok, 3, true);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(LogCount("<Error> qry wnd is null"), 1);
  EXPECT_EQ(LogCount("<Warn> ProductLimitView is null"), 1);
  EXPECT_EQ(LogCount("OnRspQryRealBrokerInfo m_RealAccountWnd is null"), 1);
  EXPECT_EQ(LogCount("<Warn> wnd is null"), 1);
  EXPECT_EQ(LogCount("<Warn> realwnd is null"), 1);
  // The money row, with neither an account id nor a view, makes no call 4.
  EXPECT_TRUE(m_dataManager.Calls(4).empty());
}

// The broker id decides the kind of account: empty means an operation account, filled means a fund
// account. The first row goes to the virtual view and to the data manager as call 4.
TEST_F(AnswersTest, MoneyAnswersOfOperationAccountsAlsoGoToTheDataManager) {
  InvestorMoneyField money{};
  std::strcpy(money.AccountID, "v1");
  m_api->OnRspQryInvestorMoney(&money, &m_ok, 5, false);
  // The same record with a broker becomes a fund account's: it goes to the real view, and call 4
  // stays at one.
  std::strcpy(money.BrokerID, "b1");
  m_api->OnRspQryInvestorMoney(&money, &m_ok, 5, false);
  // Without a record there is no broker to go by; the error is expected in the real view.
  m_api->OnRspQryInvestorMoney(nullptr, &m_error, 5, true);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(m_windows[SlotVirtualAccountView].Count(UM_RspQryInvestorMoney), 1u);
  EXPECT_EQ(m_windows[SlotRealAccountView].Count(UM_RspQryInvestorMoney), 1u);
  EXPECT_EQ(m_windows[SlotRealAccountView].Count(UM_RspQryInvestorMoneyError), 1u);
  EXPECT_EQ(m_dataManager.Calls(4).size(), 1u);
}

// Each push is made once before readiness and once after it. A final count of 1, not 2, shows that
// the early pushes were dropped rather than kept for later.
TEST_F(AnswersTest, PushesWaitForReadinessThenReachTheirSlot) {
  // Readiness holds for the whole process, so if another test has already set it the first half
  // cannot be checked.
  if (IsAllWindowsReady()) GTEST_SKIP() << "needs a process of its own";
  struct Push {
    const char* name;
    std::function<void()> call;
    int slot;
    uint32_t message;
  };
  CancelTimesField times{};
  std::strcpy(times.BrokerID, "b1");
  MarketRiskField risk{};
  OrderField order{};
  TradeField trade{};
  std::strcpy(trade.BrokerID, "b1");
  AccountStatusField status{};
  QryNetValue2RiskPlanField band{};
  // Type 3 takes the band change to the group view; type 1, used at the end, takes it to the data
  // manager.
  band.AccountType = 3;
  RiskPlanUpdateField update{};
  ProductLimitForbidField forbid{};
  // The lambdas refer to the records above by reference, so both rounds push the same data.
  const Push pushes[] = {
      {"cancel times", [&] { m_api->OnRtnCancelTimes(&times); }, SlotRealAccountView, UM_RtnCancelTimes},
      {"market risk", [&] { m_api->OnRtnMarketRisk(&risk); }, SlotVirtualAccountView, UM_RtnMarketRisk},
      {"order", [&] { m_api->OnRtnOrder(&order); }, SlotMainFrame, UM_RtnOrder},
      {"trade", [&] { m_api->OnRtnTrade(&trade); }, SlotRealAccountView, UM_RtnSubTrade},
      {"status", [&] { m_api->OnRtnAccountStatus(&status); }, SlotVirtualAccountView, UM_RtnAccountStatus},
      {"band", [&] { m_api->OnRtnNetValue2RiskPlanUpdate(&band); }, SlotRealGroupView, UM_RtnNetValue2RiskPlanUpdate},
      {"plan", [&] { m_api->OnRtnRiskPlanUpdate(&update); }, SlotRealGroupView, UM_RtnRiskPlanUpdate},
      {"pool", [&] { m_api->OnRtnPoolInfoUpdate(&update); }, SlotRealGroupView, UM_RtnPoolInfoUpdate},
      {"forbid", [&] { m_api->OnRtnProductLimitForbid(&forbid); }, SlotProductLimitView, UM_RtnProductLimitForbid},
  };
  for (const Push& push : pushes) push.call();
  ASSERT_TRUE(Settle());
  for (const Push& push : pushes) EXPECT_EQ(m_windows[push.slot].Count(push.message), 0u) << push.name;
  EXPECT_TRUE(m_dataManager.Calls().empty());

  SetAllWindowsReady();
  for (const Push& push : pushes) push.call();
  ASSERT_TRUE(Settle());
  for (const Push& push : pushes) EXPECT_EQ(m_windows[push.slot].Count(push.message), 1u) << push.name;
  // Of the nine pushes in the second round exactly one is recorded as call 14.
  EXPECT_EQ(m_dataManager.Calls(14).size(), 1u);
  // A band change of an operation account goes to the data manager only.
  band.AccountType = 1;
  m_api->OnRtnNetValue2RiskPlanUpdate(&band);
  ASSERT_TRUE(Settle());
  // Still the one message from the round before, so the second band change added nothing here.
  EXPECT_EQ(m_windows[SlotRealGroupView].Count(UM_RtnNetValue2RiskPlanUpdate), 1u);
  EXPECT_EQ(m_dataManager.Calls(15).size(), 1u);
}

// The centre holds back the next message for a window until the previous one is acknowledged.
// Events and fee pushes bypass that wait, which the test shows by keeping one row unacknowledged
// throughout.
TEST_F(AnswersTest, DirectPostsArriveWhileTheCentreWaitsForAnAcknowledgement) {
  // No handler acknowledges: direct posts are not acknowledged either.
  TestWindow silent(false);
  TestWindow mainFrame(false);
  TestWindow feeView(false);
  // These handles replace the fixture's own windows in the three slots.
  m_api->RegisterWnd(silent.Handle(), SlotQryInfoDlg);
  m_api->RegisterWnd(mainFrame.Handle(), SlotMainFrame);
  m_api->RegisterWnd(feeView.Handle(), SlotDeclarationFeeView);
  InstrumentField instrument{};
  m_api->OnRspQryInstrument(&instrument, &m_ok, 3, false);
  // The row must have arrived before the end is handed in, so that the end really meets a pending
  // acknowledgement.
  ASSERT_TRUE(Arrived(silent, UM_RspQryInstrument));
  m_api->OnRspQryInstrument(&instrument, &m_ok, 3, true);  // waits behind the unacknowledged row
  EventField event{42};
  m_api->OnRtnEvent(&event);
  InvestorOrderFeeField fee{};
  m_api->OnRtnInvestorOrderFee(&fee);
  ASSERT_TRUE(Arrived(mainFrame, UM_RtnEvent));
  ASSERT_TRUE(Arrived(feeView, UM_RtnDeclarationFee));
  // The event's number travels in wParam, without need of a record.
  EXPECT_EQ(mainFrame.Messages(UM_RtnEvent)[0].wParam, 42);
  EXPECT_EQ(silent.Count(UM_RspQryInstrumentFinish), 0u);
  // The acknowledgement lets the end through.
  m_center->SetNeedSend(UM_RspQryInstrument);
  EXPECT_TRUE(Arrived(silent, UM_RspQryInstrumentFinish));
}

// The records are built as raw bytes, so the test fixes the layout itself and not just the field
// names. A moved field would show up as a wrong text or number.
TEST_F(AnswersTest, PositionAndTradeLimitPushesAreFilledFromTheirOffsets) {
  // 124 bytes are the 60 before the limits plus 16 limits of 4 bytes each.
  unsigned char bytes[124] = {};
  // Six bytes take the five letters and the terminating zero; the instrument codes are copied the
  // same way.
  std::memcpy(bytes + 11, "acc01", 6);
  std::memcpy(bytes + 24, "cu", 3);
  const int32_t one = 1;
  std::memcpy(bytes + 56, &one, 4);
  // Each limit gets a value of its own, 100 to 115, so two swapped limits cannot pass unnoticed.
  for (int32_t i = 0; i < 16; ++i) {
    const int32_t value = 100 + i;
    std::memcpy(bytes + 60 + 4 * i, &value, 4);
  }
  InvestorPosLimitField posLimit;
  std::memcpy(&posLimit, bytes, sizeof posLimit);
  m_api->OnRtnInvestorPosLimit(&posLimit);
  ASSERT_TRUE(Arrived(m_windows[SlotRealPosFloatMonitorView], UM_RtnInvestorPosLimit));
  Received got = m_windows[SlotRealPosFloatMonitorView].Messages(UM_RtnInvestorPosLimit)[0];
  // The last part is the number stored at offset 56.
  EXPECT_EQ(got.record, "acc01|cu|1");
  ASSERT_EQ(got.limits.size(), 16u);
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(got.limits[i], 100 + i);

  unsigned char trade[100] = {};
  std::memcpy(trade + 11, "acc02", 6);
  std::memcpy(trade + 24, "al2601", 7);
  // L, S, GLF, GSF, GLV, GSV, LFV at 60..84, SFV at 88, LV at 92, SV at 96.
  const int32_t values[10] = {1, 2, 3, 4, 5, 6, 7, 9, 8, 10};
  std::memcpy(trade + 60, values, sizeof values);
  InvestorTradeLimitField tradeLimit;
  std::memcpy(&tradeLimit, trade, sizeof tradeLimit);
  m_api->OnRtnInvestorTradeLimit(&tradeLimit);
  ASSERT_TRUE(Arrived(m_windows[SlotRealTradeMonitorView], UM_RtnInvestorTradeLimit));
  got = m_windows[SlotRealTradeMonitorView].Messages(UM_RtnInvestorTradeLimit)[0];
  EXPECT_EQ(got.record, "acc02|al2601|0");
  EXPECT_EQ(got.limits, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // The log shows the flag from offset 56 and the first limit, from offset 60.
  EXPECT_EQ(LogCount("[Rtn] Investor Pos limit [Inves:acc01][code:cu][IsOp:1][Mt:100]"), 1);
}

// Four notices come too early: a message of kind A, a kind 1 for a fund account, a kind 1 for an
// operation account, and a kind 5. The first three are kept and the last is lost.
TEST_F(AnswersTest, NoticesBeforeReadinessAreHeldUntilTheirHandOver) {
  if (IsAllWindowsReady()) GTEST_SKIP() << "needs a process of its own";
  RiskNoticeField message{};
  message.Kind = 'A';
  std::strcpy(message.Message, "m1");
  RiskNoticeField fund{};
  std::strcpy(fund.AccountID, "f1");
  std::strcpy(fund.BrokerID, "b1");
  fund.Kind = '1';
  RiskNoticeField operation{};
  std::strcpy(operation.AccountID, "v1");
  operation.Kind = '1';
  RiskNoticeField other = operation;
  other.Kind = '5';
  for (RiskNoticeField* notice : {&message, &fund, &operation, &other}) m_api->OnRtnRiskNotice(notice);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(m_windows[SlotMessageView].Count(UM_RtnRiskNotice), 0u);
  EXPECT_EQ(m_windows[SlotRealAccountView].Count(UM_AccountRiskNotice), 0u);
  EXPECT_EQ(LogCount("[Warn] messagewnd is null"), 1);

  // Readiness must be set before the hand-over. The real hand-over leaves the operation account's
  // notice waiting, as the zero count for the virtual view shows.
  SetAllWindowsReady();
  m_api->PostRealRiskNotice();
  ASSERT_TRUE(Settle());
  ASSERT_EQ(m_windows[SlotMessageView].Count(UM_RtnRiskNotice), 1u);
  // In the recorded bytes the message text starts at offset 25.
  EXPECT_EQ(m_windows[SlotMessageView].Messages(UM_RtnRiskNotice)[0].record.substr(25, 2), "m1");
  ASSERT_EQ(m_windows[SlotRealAccountView].Count(UM_AccountRiskNotice), 1u);
  EXPECT_EQ(m_windows[SlotVirtualAccountView].Count(UM_AccountRiskNotice), 0u);
  m_api->PostVirtualRiskNotice();
  m_api->PostVirtualRiskNotice();  // handed over once
  ASSERT_TRUE(Settle());
  EXPECT_EQ(m_windows[SlotVirtualAccountView].Count(UM_AccountRiskNotice), 1u);
  // The other kind before readiness was dropped; after it, it goes to the operation-account view.
  EXPECT_EQ(m_windows[SlotVirtualAccountView].Count(UM_RtnVirRiskNotice), 0u);
  m_api->OnRtnRiskNotice(&other);
  // The same kind for a fund account is not shown at all: the virtual view stays at 1 and the real
  // view at 0.
  RiskNoticeField otherFund = fund;
  otherFund.Kind = '5';
  m_api->OnRtnRiskNotice(&otherFund);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(m_windows[SlotVirtualAccountView].Count(UM_RtnVirRiskNotice), 1u);
  EXPECT_EQ(m_windows[SlotRealAccountView].Count(UM_RtnVirRiskNotice), 0u);
}

// Everything is sent first and settled once; the counts below then sort out who got what.
TEST_F(AnswersTest, CheckOrdersByKindMonitorMessagesPoolsAndAmounts) {
  CheckOrderField check{};
  // Only one of these three pushed states is expected to reach the check window.
  for (int32_t kind : {11, 10, -2}) {
    check.CheckStatus = kind;
    m_api->OnReqCheckOrder(&check);
  }
  // Three answers give two rows and one end, the end coming with kind 1, the last answer.
  for (int32_t kind : {2, 3, 1}) {
    check.CheckStatus = kind;
    m_api->OnRspQryCheckOrder(&check, &m_ok, 4, kind == 1);
  }
  RiskNoticeField notice{};
  // The third call is the last and yields the end, not a third row, although it has a record.
  for (int i = 0; i < 3; ++i) m_api->OnRspQryMonitorMsg(&notice, &m_ok, 5, i == 2);
  PoolInfoField pool{};
  pool.PoolId = 9;
  // A single last answer gives both a row and an end here, and unlike the other ends this one
  // carries the record.
  m_api->OnRspQryPoolInfo(&pool, &m_ok, 6, true);
  AccountAmountField amount{};
  std::strcpy(amount.AccountID, "v1");
  // With request id -1 the amount goes to the virtual account view under its own message number,
  // and the query dialog sees nothing.
  m_api->OnRspQryAccountAmount(&amount, nullptr, -1, false);
  ASSERT_TRUE(Settle());

  EXPECT_EQ(m_checkWindow.Count(UM_RtnCheckOrder), 1u);
  ASSERT_EQ(m_checkWindow.Count(UM_RspQryCheckOrder), 2u);
  EXPECT_EQ(m_checkWindow.Count(UM_RspQryCheckOrderFinish), 1u);
  EXPECT_EQ(m_windows[SlotMessageView].Count(UM_RspQryMonitorMsg), 2u);
  EXPECT_EQ(m_windows[SlotMessageView].Count(UM_RspQryMonitorMsgFinish), 1u);
  ASSERT_EQ(m_windows[SlotRealGroupView].Count(UM_RspQryPoolInfo), 1u);
  ASSERT_EQ(m_windows[SlotRealGroupView].Count(UM_RspQryPoolInfoFinish), 1u);
  EXPECT_TRUE(m_windows[SlotRealGroupView].Messages(UM_RspQryPoolInfoFinish)[0].hasRecord);
  EXPECT_EQ(m_dataManager.Calls(11).size(), 1u);
  EXPECT_EQ(m_dataManager.Calls(10).size(), 1u);
  EXPECT_EQ(m_dataManager.Calls(7).size(), 1u);
  ASSERT_EQ(m_windows[SlotVirtualAccountView].Count(UM_RspQryVirAccountAmount), 1u);
  EXPECT_EQ(m_windows[SlotVirtualAccountView].Messages(UM_RspQryVirAccountAmount)[0].lParam, -1);
  EXPECT_EQ(m_windows[SlotQryInfoDlg].Count(UM_RspQryAccountAmount), 0u);
}

// An order answer without an error block posts nothing, so two calls leave one message.
TEST_F(AnswersTest, RefusedOrdersCarryTheOrderAndTheErrorBlockInOneRecord) {
  InputOrderField order{};
  std::strcpy(order.InvestorID, "v1");
  m_api->OnRspOrderInsert(&order, &m_error, 3, true);
  m_api->OnRspOrderInsert(&order, nullptr, 3, true);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(m_windows[SlotOrderInfoView].Count(UM_RspOrderInsert), 1u);
  const std::string record = m_windows[SlotOrderInfoView].Messages(UM_RspOrderInsert)[0].record;
  // The size is checked before the copy, so the copy cannot read past the record's end.
  ASSERT_EQ(record.size(), sizeof(OrderInsertError));
  OrderInsertError got;
  std::memcpy(&got, record.data(), sizeof got);
  EXPECT_STREQ(got.order.InvestorID, "v1");
  EXPECT_EQ(got.error.ErrorID, 7);
}

// Position answers of the three kinds of position query.
class PositionAnswersTest : public AnswersTest {
 protected:
  // Account and broker choose the kind of query: both empty asks for all operation accounts, an
  // empty account with broker 1111 for all fund accounts, and a named account for that one alone.
  // The returned id must be passed back with the answers, or they are taken for those of another
  // query.
  int Query(const char* account, const char* broker) {
    QryInvestorInstrumentField query{};
    std::strcpy(query.InvestorID, account);
    std::strcpy(query.BrokerID, broker);
    const int id = m_api->GetRequestID();
    m_api->ReqQryInvestorPosition(&query, id);
    return id;
  }
  // Direction and hedge flag are the same unless a test says otherwise, so two rows with equal
  // account and instrument stand for the same position.
  static InvestorPositionField Position(const char* account, const char* broker, const char* instrument, int volume,
                                        char direction = '0') {
    InvestorPositionField position{};
    std::strcpy(position.InvestorID, account);
    std::strcpy(position.BrokerID, broker);
    std::strcpy(position.InstrumentID, instrument);
    position.Direction = direction;
    position.HedgeFlag = '1';
    position.Volume = volume;
    return position;
  }
};

// While the query runs, its rows and the pushes build one list, which is handed over as a single
// call 8 at the end.
TEST_F(PositionAnswersTest, AllOperationAccountsGoToTheDataManagerWithPushesMergedMeanwhile) {
  SetAllWindowsReady();
  const int id = Query("", "");
  InvestorPositionField first = Position("v1", "", "cu", 5);
  m_api->OnRspQryInvestorPosition(&first, &m_ok, id, false);
  InvestorPositionField frozen = first;
  frozen.Volume = 99;
  frozen.FrozenVolume = 2;
  // With entry type 1 only the frozen volume is merged: the row keeps its volume of 5, not 99, and
  // takes the frozen 2.
  frozen.EntryType = 1;
  m_api->OnRtnInvestorPosition(&frozen);
  // A pushed position that is not in the list and has volume 0 is not added; the next one, with
  // volume 3, is. The list therefore has two entries.
  InvestorPositionField empty = Position("v1", "", "al", 0);
  m_api->OnRtnInvestorPosition(&empty);
  InvestorPositionField added = Position("v2", "", "al", 3);
  m_api->OnRtnInvestorPosition(&added);
  // A null record with the last flag adds no row but still closes the query.
  m_api->OnRspQryInvestorPosition(nullptr, &m_ok, id, true);

  auto lists = m_dataManager.Calls(8);
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].positions.size(), 2u);
  EXPECT_EQ(lists[0].positions[0].Volume, 5);
  EXPECT_EQ(lists[0].positions[0].FrozenVolume, 2);
  EXPECT_STREQ(lists[0].positions[1].InvestorID, "v2");
  EXPECT_EQ(m_dataManager.Calls(23).size(), 1u);
  // Once the query ended, pushes go to the stores again.
  m_api->OnRtnInvestorPosition(&added);
  // The push is collected first and reaches the data manager as call 5 with the batch.
  m_api->PushBatch();
  EXPECT_EQ(m_dataManager.Calls(5).size(), 1u);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(m_windows[SlotRealAccountView].Count(UM_RspQryRealPositions), 0u);
}

// The rows are gathered until the last answer, then go out as one list to the view and as call 9
// to the data manager. The running flag in the public data is set by the request and must be
// cleared by the last answer.
TEST_F(PositionAnswersTest, AllFundAccountsReachTheViewAsOneListThenTheEnd) {
  const int id = Query("", "1111");
  EXPECT_TRUE(m_publicData.FundPositionQueryRunning);
  InvestorPositionField a = Position("f1", "b1", "cu", 1);
  InvestorPositionField b = Position("f2", "b1", "cu", 2);
  m_api->OnRspQryInvestorPosition(&a, &m_ok, id, false);
  m_api->OnRspQryInvestorPosition(&b, &m_ok, id, true);
  ASSERT_TRUE(Settle());
  auto lists = m_windows[SlotRealAccountView].Messages(UM_RspQryRealPositions);
  ASSERT_EQ(lists.size(), 1u);
  // A list has lParam 0, whereas a single row and the end carry the request id.
  EXPECT_EQ(lists[0].lParam, 0);
  EXPECT_EQ(lists[0].positions.size(), 2u);
  auto ends = m_windows[SlotRealAccountView].Messages(UM_RspQryRealPositionsFinish);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].lParam, id);
  EXPECT_EQ(m_dataManager.Calls(9).size(), 1u);
  EXPECT_EQ(m_dataManager.Calls(9)[0].positions.size(), 2u);
  EXPECT_EQ(m_dataManager.Calls(24).size(), 1u);
  EXPECT_FALSE(m_publicData.FundPositionQueryRunning);
}

// The second query replaces the first, so the answer to the old id is dropped even though it is a
// last answer: it delivers no row and does not end the newer query.
TEST_F(PositionAnswersTest, OneAccountRowsGoSinglyAndASupersededAnswerIsDropped) {
  const int old = Query("f1", "b1");
  const int id = Query("f1", "b1");
  InvestorPositionField row = Position("f1", "b1", "cu", 4);
  m_api->OnRspQryInvestorPosition(&row, &m_ok, old, true);
  EXPECT_EQ(LogCount("<Warn> OnRspQryInvestorPosition RequestID inequality"), 1);
  EXPECT_TRUE(m_dataManager.Calls(22).empty());
  EXPECT_TRUE(m_dataManager.Calls(23).empty());

  // One call is both the row and the end. A fund account's row is recorded as call 22, an
  // operation account's as call 21.
  m_api->OnRspQryInvestorPosition(&row, &m_ok, id, true);
  const int virtualId = Query("v1", "");
  InvestorPositionField virtualRow = Position("v1", "", "cu", 1);
  m_api->OnRspQryInvestorPosition(&virtualRow, &m_ok, virtualId, true);
  ASSERT_TRUE(Settle());
  auto singles = m_windows[SlotRealAccountView].Messages(UM_RspQryRealPositions);
  ASSERT_EQ(singles.size(), 1u);
  EXPECT_EQ(singles[0].lParam, id);
  // The size of exactly one position shows that the row was sent by itself and not as a list.
  EXPECT_EQ(singles[0].record.size(), sizeof(InvestorPositionField));
  EXPECT_EQ(m_dataManager.Calls(22).size(), 1u);
  EXPECT_EQ(m_dataManager.Calls(21).size(), 1u);
  // Both accepted queries report their end to the data manager and to the real view, whichever
  // kind of account they asked for; the superseded answer adds to none of these counts.
  EXPECT_EQ(m_dataManager.Calls(23).size(), 2u);
  EXPECT_EQ(m_dataManager.Calls(24).size(), 2u);
  EXPECT_EQ(m_windows[SlotRealAccountView].Count(UM_RspQryRealPositionsFinish), 2u);
}

}  // namespace
}  // namespace sessiontest
