// Heartbeat, front switching and reconnection, with short timings wired
// through the same code as the protocol's.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ConnectedClient.h"

using namespace monitortest;

namespace {

using HeartBeat = ConnectedClient;

TEST_F(HeartBeat, AnIdleConnectionSendsNumberedHeartbeatsAndStaysUp) {
  riskpeer::Frame first, second;
  ASSERT_TRUE(m_server.WaitFor(KelvoPdu::MsgHeartbeat, 1, 5000, &first));
  ASSERT_TRUE(m_server.WaitFor(KelvoPdu::MsgHeartbeat, 2, 5000, &second));
  EXPECT_EQ(first.header.version, KelvoPdu::VersionMonitor);
  EXPECT_EQ(first.header.bodyLength, 0u);
  EXPECT_EQ(first.header.isLast, 0);
  EXPECT_EQ(first.header.requestId, 0u);
  EXPECT_EQ(second.header.requestId, 1u);
  EXPECT_TRUE(Reasons().empty());
  EXPECT_EQ(m_server.AcceptedTotal(), 1);
}

TEST_F(HeartBeat, TrafficKeepsTheHeartbeatAway) {
  // Every 50 ms a push: the 150 ms idle wait never runs out.
  for (int k = 0; k < 8; ++k) {
    ASSERT_TRUE(m_server.Send(0x40040017, std::string("\x01\0\0\0", 4)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(m_server.Count(KelvoPdu::MsgHeartbeat), 0u);
}

TEST_F(HeartBeat, RepliesToOlderHeartbeatsDoNotCountAndThreeMissesSwitchFront) {
  m_server.SetHeartbeatReplies(true, 1);  // always one behind
  ASSERT_TRUE(m_spi.WaitFor("OnFrontDisconnected", 1));
  EXPECT_EQ(Reasons(), std::vector<int>{0x2002});
  // One front: the switch goes back to it.
  ASSERT_TRUE(m_spi.WaitFor("OnFrontConnected", 2));
  EXPECT_TRUE(m_server.WaitForAccepted(2, 5000));
  // Three heartbeats went out on the first connection before the switch: 0, 1, 2.
  const std::vector<riskpeer::Frame> frames = m_server.Received();
  std::vector<uint32_t> numbers;
  for (const riskpeer::Frame& frame : frames) {
    if (frame.header.messageId == KelvoPdu::MsgHeartbeat && numbers.size() < 3) numbers.push_back(frame.header.requestId);
  }
  EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_NE(LogText().find("ReConnect [127.0.0.1]"), std::string::npos);
}

TEST_F(HeartBeat, AReplyToTheNewestHeartbeatEndsTheWait) {
  ASSERT_TRUE(m_server.WaitFor(KelvoPdu::MsgHeartbeat, 3, 5000));
  EXPECT_TRUE(Reasons().empty());
  EXPECT_EQ(m_client->Handler()->HeartBeat()->Missed(), 0);
}

TEST_F(HeartBeat, ALostConnectionIsReportedAndConnectedAgain) {
  m_server.CloseClients();
  ASSERT_TRUE(m_spi.WaitFor("OnFrontConnected", 2));
  EXPECT_EQ(Reasons(), std::vector<int>{0x2001});
  EXPECT_TRUE(m_server.WaitForAccepted(2, 5000));
  const std::string log = LogText();
  EXPECT_NE(log.find("OnDisConnect"), std::string::npos);
  EXPECT_NE(log.find("OnConnectOk"), std::string::npos);
}

class LongReplyWait : public ConnectedClient {
 protected:
  MonitorTimings Timings() override {
    MonitorTimings timings = FastTimings();
    timings.idleMs = 100;
    timings.replyMs = 60000;
    return timings;
  }
};

TEST_F(LongReplyWait, ASendOrAReceivedMessageDuringTheReplyWaitEndsIt) {
  m_server.SetHeartbeatReplies(false);
  CHeartBeat* heartBeat = m_client->Handler()->HeartBeat();
  ASSERT_TRUE(m_server.WaitFor(KelvoPdu::MsgHeartbeat, 1, 5000));
  ASSERT_TRUE(Eventually([&] { return heartBeat->WaitingForReply(); }));
  QryUserField user{};
  m_client->ReqQryAccountStatus(&user, 1);
  EXPECT_FALSE(heartBeat->WaitingForReply());
  EXPECT_EQ(heartBeat->Missed(), 0);

  ASSERT_TRUE(m_server.WaitFor(KelvoPdu::MsgHeartbeat, 2, 5000));
  ASSERT_TRUE(Eventually([&] { return heartBeat->WaitingForReply(); }));
  ASSERT_TRUE(m_server.Send(0x40040017, std::string("\x01\0\0\0", 4)));
  ASSERT_TRUE(m_spi.WaitFor("OnRtnEvent", 1));
  EXPECT_FALSE(heartBeat->WaitingForReply());
}

TEST(HeartBeatFronts, TimeoutsWalkTheFrontListFromItsStart) {
  riskpeer::ScriptedRiskServer first, second;
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  first.SetHeartbeatReplies(false);
  RecordingSpi spi;
  KVMoniterClient* client = new KVMoniterClient(FastTimings());
  client->RegisterSpi(&spi);
  client->Connect("127.0.0.1", first.Port());
  client->Connect("127.0.0.1", second.Port());  // a second front, used by the switch
  ASSERT_TRUE(spi.WaitFor("OnFrontConnected", 1));
  // The first switch takes entry 0 (the first front again), the second entry 1.
  ASSERT_TRUE(second.WaitForAccepted(1, 10000));
  EXPECT_TRUE(first.WaitForAccepted(2, 5000));
  const std::vector<Call> lost = spi.Named("OnFrontDisconnected");
  ASSERT_GE(lost.size(), 2u);
  EXPECT_EQ(lost[0].reason, 0x2002);
  EXPECT_EQ(lost[1].reason, 0x2002);
  client->Release();
}

TEST(HeartBeatFronts, AFailedAttemptIsReportedWithItsErrorAndRetried) {
  riskpeer::ScriptedRiskServer server;
  ASSERT_TRUE(server.Start());
  const uint16_t port = server.Port();
  server.Stop();  // nobody listens there now
  RecordingSpi spi;
  KVMoniterClient* client = new KVMoniterClient(FastTimings());
  client->RegisterSpi(&spi);
  client->Connect("127.0.0.1", port);
  ASSERT_TRUE(spi.WaitFor("OnFrontDisconnected", 2));
  for (const Call& call : spi.Named("OnFrontDisconnected")) EXPECT_EQ(call.reason, ECONNREFUSED);
  EXPECT_NE(LogText().find("OnConnectFaild"), std::string::npos);
  client->Release();
}

}  // namespace
