// Money and position pushes into the stores and the 500 ms batches, and the
// delivery-volume request, with test windows in the slots and the recording
// data manager.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ApplicationObjects.h"
#include "CTradeCacheCenter.h"
#include "ConfigObject.h"
#include "MonitorApi.h"
#include "MonitorApiTestSupport.h"
#include "PublicData.h"
#include "PushTestRecords.h"
#include "RecordingClient.h"
#include "RecordingDataManagerQueue.h"
#include "SessionObjects.h"
#include "SessionTestSupport.h"
#include "WiredMonitorApiTestSupport.h"
#include "WndMessageIds.h"

namespace sessiontest {
namespace {

// Tests feed records in through the OnRtn callbacks and run each batch by calling PushBatch
// themselves. All slots the tests read hold a window from the base fixture, except the product
// limit view's, which starts out empty.
class PushBatchTest : public WiredMonitorApiTest {
 protected:
  void SetUp() override {
    WiredMonitorApiTest::SetUp();
    // Handle 0 empties the slot. Positions meant for that view then wait in their store until a
    // test registers the window.
    m_api->RegisterWnd(0, SlotProductLimitView);
  }
  // Runs a batch and pumps until the window has count messages of that number.
  void BatchUntil(int slot, uint32_t message, size_t count) {
    m_api->PushBatch();
    // Messages are counted from the start of the test, so callers pass the running total: 2 for a
    // second batch, not 1.
    EXPECT_TRUE(PumpUntil([&] { return m_windows[slot].Count(message) >= count; }));
  }
  // Pushes accounts times instruments records from the highest key down, so ascending order in a
  // batch must come from the store and not from arrival. With 100 and 10 the first record is
  // acc0099/ins09 and the last acc0000/ins00. An empty broker makes them operation account
  // positions.
  void PushFundPositions(int accounts, int instruments, const char* broker = "b1") {
    char account[16];
    char instrument[16];
    for (int a = accounts - 1; a >= 0; --a)
      for (int i = instruments - 1; i >= 0; --i) {
        // Zero padding makes text order equal number order, acc0009 before acc0010, which the key
        // comparison in the batch test relies on.
        std::snprintf(account, sizeof account, "acc%04d", a);
        std::snprintf(instrument, sizeof instrument, "ins%02d", i);
        InvestorPositionField position = Position(broker, account, instrument, 1);
        m_api->OnRtnInvestorPosition(&position);
      }
  }

};

TEST_F(PushBatchTest, BeforeReadinessPositionsAreDroppedAndMoneyWaitsForTheFirstBatch) {
  // Readiness outlives a single test: once another test in the process has set it, the state
  // before it can no longer be checked.
  if (IsAllWindowsReady()) GTEST_SKIP() << "needs a process of its own";
  InvestorMoneyField money = Money("", "v1", 1.0, 10.0);
  m_api->OnRtnInvestorMoney(&money);
  InvestorPositionField position = Position("", "v1", "cu2601", 3);
  m_api->OnRtnInvestorPosition(&position);
  EXPECT_EQ(LogCount("<Warn> wnd not ready"), 1);
  // A batch before readiness must neither send the money nor use it up, or the batch after
  // SetAllWindowsReady would have nothing to deliver.
  m_api->PushBatch();
  EXPECT_TRUE(m_dataManager.Calls().empty());

  SetAllWindowsReady();
  BatchUntil(SlotVirtualAccountView, UM_RtnInvestorMoney, 1);
  auto sent = m_windows[SlotVirtualAccountView].Messages(UM_RtnInvestorMoney);
  ASSERT_EQ(sent[0].money.size(), 1u);
  EXPECT_EQ(sent[0].money[0].Balance, 10.0);
  EXPECT_EQ(m_dataManager.Calls(1).size(), 1u);
  // Type 5 would carry operation account positions. The position dropped above must not turn up
  // later, neither here nor in the market view.
  EXPECT_TRUE(m_dataManager.Calls(5).empty());
  EXPECT_EQ(m_windows[SlotMarketInfoView].Count(UM_RtnInvestorPosition), 0u);
}

TEST_F(PushBatchTest, MoneyBatchesCarryTheLatestRecordOnceAndPreBalanceMinusOneIsSent) {
  SetAllWindowsReady();
  InvestorMoneyField first = Money("b1", "f1", 1.0, 10.0);
  InvestorMoneyField second = Money("b1", "f1", 1.0, 20.0);
  InvestorMoneyField unsent = Money("b1", "f2", -1.0, 30.0);
  m_api->OnRtnInvestorMoney(&first);
  m_api->OnRtnInvestorMoney(&second);
  m_api->OnRtnInvestorMoney(&unsent);
  BatchUntil(SlotRealAccountView, UM_RtnInvestorMoney, 1);
  auto sent = m_windows[SlotRealAccountView].Messages(UM_RtnInvestorMoney);
  // Three pushes make two records, because the second push for f1 replaces the first: 20.0 is sent
  // and 10.0 never leaves the store.
  ASSERT_EQ(sent[0].money.size(), 2u);
  EXPECT_EQ(sent[0].money[0].Balance, 20.0);
  EXPECT_EQ(sent[0].money[1].PreBalance, -1.0);
  // Fund money does not reach the data manager; nothing changed, nothing sent.
  EXPECT_TRUE(m_dataManager.Calls(1).empty());
  // This batch finds nothing changed. A message from it would show below as a third entry, or as a
  // sent[1] without the 31.0.
  m_api->PushBatch();
  InvestorMoneyField third = Money("b1", "f2", 2.0, 31.0);
  m_api->OnRtnInvestorMoney(&third);
  BatchUntil(SlotRealAccountView, UM_RtnInvestorMoney, 2);
  sent = m_windows[SlotRealAccountView].Messages(UM_RtnInvestorMoney);
  ASSERT_EQ(sent.size(), 2u);
  ASSERT_EQ(sent[1].money.size(), 1u);
  EXPECT_EQ(sent[1].money[0].Balance, 31.0);
}

TEST_F(PushBatchTest, GroupMoneyGoesToTheGroupView) {
  SetAllWindowsReady();
  AccountGroupMoneyField group{};
  std::strcpy(group.GroupKey, "g1");
  group.Net = 1.25;
  m_api->OnRtnAccountGroupMoney(&group);
  BatchUntil(SlotRealGroupView, UM_RtnGroupMoney, 1);
  auto sent = m_windows[SlotRealGroupView].Messages(UM_RtnGroupMoney);
  ASSERT_EQ(sent[0].groupMoney.size(), 1u);
  EXPECT_EQ(sent[0].groupMoney[0].Net, 1.25);
}

TEST_F(PushBatchTest, ThousandFundPositionsReachTheViewAs400And400And200AndTheDataManagerOnce) {
  SetAllWindowsReady();
  PushFundPositions(100, 10);
  // The empty text sorts before every key. The variable is carried from one batch to the next, so
  // the order is also checked across the cuts after records 400 and 800.
  std::string last;
  for (size_t batch = 1; batch <= 3; ++batch) BatchUntil(SlotRealAccountView, UM_RtnInvestorPosition, batch);
  auto sent = m_windows[SlotRealAccountView].Messages(UM_RtnInvestorPosition);
  ASSERT_EQ(sent.size(), 3u);
  size_t sizes[3] = {400, 400, 200};
  for (size_t b = 0; b < 3; ++b) {
    ASSERT_EQ(sent[b].positions.size(), sizes[b]);
    for (const auto& position : sent[b].positions) {
      const std::string key = std::string(position.InvestorID) + "/" + position.InstrumentID;
      EXPECT_LT(last, key);
      last = key;
    }
  }
  // Type 6 hands fund positions over without the limit of 400: all 1000 come in one call, although
  // three batches ran.
  auto copies = m_dataManager.Calls(6);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].positions.size(), 1000u);
  // The market view had its own 400s.
  EXPECT_EQ(m_windows[SlotMarketInfoView].Messages(UM_RtnInvestorPosition)[0].positions.size(), 400u);
}

TEST_F(PushBatchTest, OperationPositionsReachTheDataManagerInBatchesAndThePriceLimitViewOnceRegistered) {
  SetAllWindowsReady();
  m_config->m_nRtnPosNum = 0;  // counts as 400
  PushFundPositions(50, 20, "");
  // 50 times 20 makes 1000 records, which three batches drain as 400, 400 and 200. The fourth
  // finds nothing left and must not add an empty call.
  for (int batch = 0; batch < 4; ++batch) m_api->PushBatch();
  auto batches = m_dataManager.Calls(5);
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].positions.size(), 400u);
  EXPECT_EQ(batches[1].positions.size(), 400u);
  EXPECT_EQ(batches[2].positions.size(), 200u);
  // The line is written once, when the store runs empty, and gives the size of the last piece
  // rather than the total.
  EXPECT_EQ(LogCount("<App> WM_RTN_INVESTORPOSITION finish[200]"), 1);

  // Slot 14 was empty: its store waited.
  m_api->RegisterWnd(m_windows[SlotProductLimitView].Handle(), SlotProductLimitView);
  // The four batches above took nothing from this view's own store, so its first message is a full
  // 400.
  BatchUntil(SlotProductLimitView, UM_RtnInvestorPosition, 1);
  EXPECT_EQ(m_windows[SlotProductLimitView].Messages(UM_RtnInvestorPosition)[0].positions.size(), 400u);
}

TEST_F(PushBatchTest, MoneyLinesAreThrottledTo400msAndGroupLinesTo10sUnlessTheLevelIsAbove3) {
  InvestorMoneyField money = Money("", "v1", 1.0, 10.0);
  AccountGroupMoneyField group{};
  std::strcpy(group.GroupKey, "g1");
  // A money line needs more than 400 ms since the last one written: 1000, 1401 and 1802 log, while
  // 1400 and 1801 are exactly 400 ms later and do not. The group line appears at 1000 only.
  for (uint32_t tick : {1000u, 1400u, 1401u, 1801u, 1802u}) {
    m_tick = tick;
    m_api->OnRtnInvestorMoney(&money);
    m_api->OnRtnAccountGroupMoney(&group);
  }
  EXPECT_EQ(LogCount("RtnInvestorMoney [][v1]"), 3);
  EXPECT_EQ(LogCount("AccountGroupMoney"), 1);
  // 10001 ms after the group line at 1000, so just over its limit.
  m_tick = 11001;
  m_api->OnRtnAccountGroupMoney(&group);
  EXPECT_EQ(LogCount("AccountGroupMoney"), 2);
  // Above level 3 the elapsed time no longer counts: the tick is still 11001, yet another line is
  // written.
  m_config->m_nLogLevel = 4;
  m_api->OnRtnAccountGroupMoney(&group);
  EXPECT_EQ(LogCount("AccountGroupMoney"), 3);
}

TEST_F(PushBatchTest, DeliveryVolumeAnswers) {
  struct Case {
    const char* answer;
    const char* line;
    std::map<std::string, int32_t> volumes;
    bool posted;
  };
  // Volumes are posted for number 30 with a Data list. An error block or a missing list gives an
  // error line instead, and text that is not JSON is logged as number 0. When a product comes
  // twice the map keeps the first volume, cu 5, while the log line shows the later 9.
  const Case cases[] = {
      {R"({"fun":30,"Data":[{"ProductID":"cu","MinVolume":5},{"ProductID":"al","MinVolume":2}]})",
       "Rsp Delivery vol config [al][2]", {{"al", 2}, {"cu", 5}}, true},
      {R"({"fun":30,"Error":{"ErrorId":3,"ErrMsg":"x"}})", "<error> Qry DevlierVolConfig [3][x]", {}, false},
      {R"({"fun":30})", R"(<error> parse fail [{"fun":30}])", {}, false},
      {R"({"fun":31,"Data":[]})", "Rsp Request [31]", {}, false},
      {R"({"fun":30,"Data":[{"ProductID":"cu","MinVolume":5},{"ProductID":"cu","MinVolume":9}]})",
       "Rsp Delivery vol config [cu][9]", {{"cu", 5}}, true},
      {"not json", "Rsp Request [0]", {}, false},
  };
  size_t posts = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    m_api->OnRspRequest(c.answer, 3);
    EXPECT_TRUE(WaitForLog(c.line));
    if (c.posted) {
      ++posts;
      // The test has to stop here on failure, because back() on an empty list is undefined.
      ASSERT_TRUE(PumpUntil([&] { return m_windows[SlotMainFrame].Count(UM_RspDeliveryVolConfig) == posts; }));
      EXPECT_EQ(m_windows[SlotMainFrame].Messages(UM_RspDeliveryVolConfig).back().volumes, c.volumes);
    }
  }
  PumpUntil([] { return true; });
  // posts ends at 2, for the first answer and the one with cu twice. A message from any other case
  // would raise the window's count above it.
  EXPECT_EQ(m_windows[SlotMainFrame].Count(UM_RspDeliveryVolConfig), posts);
}

class DeliveryVolRequest : public MonitorApiTest {};

TEST_F(DeliveryVolRequest, TheBodyIsTheUnformattedTextWithItsZero) {
  m_api->Connect();
  AcceptLogin();
  ASSERT_EQ(m_api->ReqQryDeliveryVolConfig(), 0);
  auto calls = Client().Named("ReqRequest");
  ASSERT_EQ(calls.size(), 1u);
  // The text has 10 characters and the client is given 11, the closing zero included. The explicit
  // length is needed because a string built from the literal alone would end before that zero.
  EXPECT_EQ(calls[0].record, std::string("{\"fun\":30}", 11));
  EXPECT_GT(calls[0].requestId, 2);
}

}  // namespace
}  // namespace sessiontest
