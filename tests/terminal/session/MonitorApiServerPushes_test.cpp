// Pushes and the generic request end to end: the scripted risk server sends
// over loopback, the real client library frames and decodes, the wrapper
// stores and batches into the test windows and the recording data manager.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "PushTestRecords.h"
#include "ServerWiredMonitorApiTestSupport.h"

namespace sessiontest {
namespace {

constexpr uint32_t MsgRtnInvestorMoney = 0x40040002;
constexpr uint32_t MsgRtnInvestorMoneyZip = 0x40040012;

class ServerPushTest : public ServerWiredMonitorApiTest {
 protected:
  void SetUp() override {
    ServerWiredMonitorApiTest::SetUp();
    m_api->RegisterWnd(0, SlotProductLimitView);
  }

  void BatchUntil(int slot, uint32_t message, size_t count) {
    m_api->PushBatch();
    ASSERT_TRUE(Arrived(m_windows[slot], message, count));
  }
};

TEST_F(ServerPushTest, PlainAndCompressedMoneyReachesTheStoresAndOneBatchCarriesTheLatestOfEach) {
  const InvestorMoneyField zipped[] = {Money("", "v1", 1.0, 30.0), Money("b1", "f2", -1.0, 40.0)};
  SendAndSettle({riskpeer::Encode(MsgRtnInvestorMoney, riskpeer::Bytes(Money("b1", "f1", 1.0, 10.0))),
                 riskpeer::Encode(MsgRtnInvestorMoney, riskpeer::Bytes(Money("b1", "f1", 1.0, 20.0))),
                 riskpeer::Encode(MsgRtnInvestorMoneyZip,
                                  riskpeer::Deflate(riskpeer::Bytes(zipped[0]) + riskpeer::Bytes(zipped[1])))});
  BatchUntil(SlotRealAccountView, UM_RtnInvestorMoney, 1);
  ASSERT_TRUE(Arrived(m_windows[SlotVirtualAccountView], UM_RtnInvestorMoney));

  std::map<std::string, InvestorMoneyField> fund;
  const auto batches = m_windows[SlotRealAccountView].Messages(UM_RtnInvestorMoney);
  for (const InvestorMoneyField& money : batches[0].money) {
    EXPECT_TRUE(fund.emplace(money.AccountID, money).second) << money.AccountID << " twice in one batch";
  }
  ASSERT_EQ(fund.size(), 2u);
  EXPECT_EQ(fund["f1"].Balance, 20.0);
  EXPECT_EQ(fund["f2"].PreBalance, -1.0);
  EXPECT_EQ(fund["f2"].Balance, 40.0);
  const auto operation = m_windows[SlotVirtualAccountView].Messages(UM_RtnInvestorMoney)[0].money;
  ASSERT_EQ(operation.size(), 1u);
  EXPECT_STREQ(operation[0].AccountID, "v1");
  EXPECT_EQ(operation[0].Balance, 30.0);
  const auto queued = m_dataManager.Calls(1);
  ASSERT_EQ(queued.size(), 1u);
  ASSERT_EQ(queued[0].money.size(), 1u);
  EXPECT_STREQ(queued[0].money[0].AccountID, "v1");
}

TEST_F(ServerPushTest, ThousandPushedFundPositionsReachTheViewIn400sInOrderAndTheDataManagerOnce) {
  m_config->m_nRtnPosNum = 400;
  std::vector<std::string> frames;
  char account[16];
  char instrument[16];
  for (int a = 99; a >= 0; --a)
    for (int i = 9; i >= 0; --i) {
      std::snprintf(account, sizeof account, "acc%04d", a);
      std::snprintf(instrument, sizeof instrument, "ins%02d", i);
      frames.push_back(riskpeer::Encode(MsgRtnInvestorPosition, riskpeer::Bytes(Position("b1", account, instrument))));
    }
  SendAndSettle(frames);
  for (size_t batch = 1; batch <= 3; ++batch) BatchUntil(SlotRealAccountView, UM_RtnInvestorPosition, batch);

  const auto sent = m_windows[SlotRealAccountView].Messages(UM_RtnInvestorPosition);
  ASSERT_EQ(sent.size(), 3u);
  const size_t sizes[3] = {400, 400, 200};
  std::string last;
  for (size_t b = 0; b < 3; ++b) {
    ASSERT_EQ(sent[b].positions.size(), sizes[b]);
    for (const auto& position : sent[b].positions) {
      const std::string key = std::string(position.InvestorID) + "/" + position.InstrumentID;
      EXPECT_LT(last, key);
      last = key;
    }
  }
  const auto copies = m_dataManager.Calls(6);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].positions.size(), 1000u);
}

TEST_F(ServerPushTest, PushedOperationPositionsReachTheDataManagerInBatches) {
  m_config->m_nRtnPosNum = 400;
  std::vector<std::string> frames;
  char account[16];
  for (int a = 0; a < 500; ++a) {
    std::snprintf(account, sizeof account, "v%03d", a);
    frames.push_back(riskpeer::Encode(MsgRtnInvestorPosition, riskpeer::Bytes(Position("", account, "cu2702"))));
  }
  SendAndSettle(frames);
  m_api->PushBatch();
  m_api->PushBatch();
  m_api->PushBatch();
  const auto batches = m_dataManager.Calls(5);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].positions.size(), 400u);
  EXPECT_EQ(batches[1].positions.size(), 100u);
}

TEST_F(ServerPushTest, TheDeliveryVolumeRequestGoesOutAsTextWithItsZeroAndItsAnswerReachesTheMainFrame) {
  ASSERT_TRUE(Arrived(m_windows[SlotLoginDlg], UM_FrontConnected));
  ReqUserLoginField login{};
  std::strcpy(login.UserID, "risk01");
  std::strcpy(login.Password, "secret");
  ASSERT_EQ(m_api->ReqUserLogin(&login, 1), 0);
  ASSERT_TRUE(Arrived(m_windows[SlotLoginDlg], UM_RspUserLoginSuccess));

  m_server.OnRequest(MsgRequest, [](const riskpeer::Frame& request) {
    riskpeer::Frame answer;
    answer.header.version = KelvoPdu::VersionMonitor;
    answer.header.messageId = MsgRequest;
    answer.header.requestId = request.header.requestId;
    answer.header.isLast = 1;
    answer.body = std::string(R"({"fun":30,"Data":[{"ProductID":"cu","MinVolume":5},{"ProductID":"al","MinVolume":2}]})") +
                  '\0';
    return std::vector<riskpeer::Frame>{answer};
  });
  ASSERT_GT(m_api->ReqQryDeliveryVolConfig(), -1);
  riskpeer::Frame request;
  ASSERT_TRUE(m_server.WaitFor(MsgRequest, 1, 5000, &request));
  EXPECT_EQ(request.body, std::string("{\"fun\":30}", 11));
  ASSERT_TRUE(Arrived(m_windows[SlotMainFrame], UM_RspDeliveryVolConfig));
  const std::map<std::string, int32_t> expected = {{"al", 2}, {"cu", 5}};
  EXPECT_EQ(m_windows[SlotMainFrame].Messages(UM_RspDeliveryVolConfig)[0].volumes, expected);
}

}  // namespace
}  // namespace sessiontest
