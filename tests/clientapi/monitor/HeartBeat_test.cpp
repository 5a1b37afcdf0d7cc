// Heartbeat, front switching and reconnection, with short timings wired
// through the same code as the protocol's.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ConnectedClient.h"
#include "Kelvo_Timer.h"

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

TEST_F(HeartBeat, HeartbeatsLeftOutOfTheKeptFramesAreStillAnswered) {
  m_server.SetKeepHeartbeats(false);
  m_server.ClearReceived();
  const size_t before = m_server.HeartbeatsReceived();
  ASSERT_TRUE(m_server.WaitForHeartbeats(before + 3, 5000));
  EXPECT_EQ(m_server.Count(KelvoPdu::MsgHeartbeat), 0u);
  // Three unanswered ones would have switched the front.
  EXPECT_TRUE(Reasons().empty());
  EXPECT_EQ(m_server.AcceptedTotal(), 1);
}

class LongIdleWait : public ConnectedClient {
 protected:
  static constexpr uint32_t kIdleMs = 400;
  MonitorTimings Timings() override {
    MonitorTimings timings = FastTimings();
    timings.idleMs = kIdleMs;
    return timings;
  }
};

TEST_F(LongIdleWait, TrafficKeepsTheHeartbeatAway) {
  // Pushes back to back, each after the last one's callback, for well over
  // two idle waits: the gaps are far below the idle wait, which would have
  // run out twice without them.
  const auto start = std::chrono::steady_clock::now();
  size_t pushes = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kIdleMs * 5 / 2)) {
    ASSERT_TRUE(m_server.Send(0x40040017, std::string("\x01\0\0\0", 4)));
    ASSERT_TRUE(m_spi.WaitFor("OnRtnEvent", ++pushes));
  }
  EXPECT_EQ(m_server.Count(KelvoPdu::MsgHeartbeat), 0u);
  // Quiet again, it comes.
  EXPECT_TRUE(m_server.WaitFor(KelvoPdu::MsgHeartbeat, 1, 5000));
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

// Counts its own firings, to show that the timer thread goes on.
class CountingTimer : public Kelvo_Timer {
 public:
  ~CountingTimer() override { StopTimers(); }
  void OnTimer(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const char*) override {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_fired;
    m_changed.notify_all();
  }
  bool WaitFor(int n, int ms = 5000) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return m_fired >= n; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_fired = 0;
};

// An event push whose callback holds the socket engine until it is let go,
// and then runs what it was given.
class HoldingSpi : public RecordingSpi {
 public:
  void OnRtnEvent(EventField* event) override {
    RecordingSpi::OnRtnEvent(event);
    std::unique_lock<std::mutex> guard(m_lock);
    m_held = true;
    m_changed.notify_all();
    m_changed.wait(guard, [&] { return m_let; });
    guard.unlock();
    if (m_then) m_then();
  }
  bool WaitHeld() {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::seconds(5), [&] { return m_held; });
  }
  void Let() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_let = true;
    m_changed.notify_all();
  }
  std::function<void()> m_then;

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_held = false;
  bool m_let = false;
};

// The switch after missed heartbeats waits for the connection's running
// callback; the timer thread goes on meanwhile, and a callback may make and
// free an API object (it needs the timer lock) while the switch waits for it.
TEST(HeartBeatSwitch, ASlowCallbackHoldsNeitherTheTimersNorTheSwitch) {
  struct Case {
    const char* name;
    bool makesAnApiObject;
  };
  for (const Case c : {Case{"the callback only waits", false}, Case{"it then makes an API object", true}}) {
    SCOPED_TRACE(c.name);
    riskpeer::ScriptedRiskServer server;
    ASSERT_TRUE(server.Start());
    server.SetHeartbeatReplies(false);
    HoldingSpi spi;
    KVMoniterClient* client = new KVMoniterClient(FastTimings());
    client->RegisterSpi(&spi);
    client->Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(spi.WaitFor("OnFrontConnected", 1));
    if (c.makesAnApiObject) {
      spi.m_then = [&] {
        KVMoniterClient* other = new KVMoniterClient(FastTimings());
        other->Connect("127.0.0.1", server.Port());
        other->Release();
      };
    }
    ASSERT_TRUE(server.WaitForConnections(1, 5000));
    ASSERT_TRUE(server.Send(0x40040017, std::string("\x01\0\0\0", 4)));
    ASSERT_TRUE(spi.WaitHeld());
    // Three unanswered heartbeats; the third reply wait ends before the
    // counting timer's later firings are due, and the switch begins.
    ASSERT_TRUE(server.WaitFor(KelvoPdu::MsgHeartbeat, 3, 5000));
    CountingTimer timer;
    timer.SetRepeatTimer(Kelvo_Timer::Forever, 10);
    const bool timersWentOn = timer.WaitFor(30);
    EXPECT_TRUE(timersWentOn) << "the timer thread waits for the callback";
    EXPECT_EQ(spi.Count("OnFrontDisconnected"), 0u);  // the switch waits for the callback
    spi.Let();
    ASSERT_TRUE(spi.WaitFor("OnFrontDisconnected", 1));
    EXPECT_EQ(spi.Named("OnFrontDisconnected")[0].reason, 0x2002);
    EXPECT_TRUE(spi.WaitFor("OnFrontConnected", 2));
    client->Release();
  }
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
  EXPECT_TRUE(second.WaitForAccepted(1, 10000));
  EXPECT_TRUE(first.WaitForAccepted(2, 5000));
  // The accept can come before the switch's callback has been recorded.
  const bool switchedTwice = spi.WaitFor("OnFrontDisconnected", 2);
  const std::vector<Call> lost = spi.Named("OnFrontDisconnected");
  client->Release();  // before the servers go, whatever the checks found
  ASSERT_TRUE(switchedTwice);
  EXPECT_EQ(lost[0].reason, 0x2002);
  EXPECT_EQ(lost[1].reason, 0x2002);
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
