// What the client does with the server's bytes: heartbeats answered, messages
// framed across any split, bodies the buffer cannot hold dropped without
// losing the connection, and a clean start after a connection lost in the
// middle of a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LogClientTestSupport.h"

using namespace logtest;

namespace {

using LogClientFraming = ConnectedClientTest;

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

struct HeartbeatCase {
  uint32_t messageId;
  uint32_t requestId;
  uint32_t tick;
};

TEST_F(LogClientFraming, EveryMessageWithoutBodyIsAnsweredAsAHeartbeat) {
  const std::vector<HeartbeatCase> cases = {
      {0x00018001, 41, 12345},
      {0x00060001, 7, 0xFFFFFFFF},  // a login id without a body is a heartbeat too
      {0x12345678, 0x80000000, 1},
  };
  size_t seen = 0;
  for (const HeartbeatCase& c : cases) {
    SCOPED_TRACE(c.messageId);
    ASSERT_TRUE(m_server.SendRaw(Packet(c.messageId, c.requestId, c.tick, "")));
    const std::vector<LogServerMessage> replies = m_server.WaitForMessagesWithId(0x20018001, seen + 1);
    ASSERT_EQ(replies.size(), seen + 1);
    const KelvoPduHeader& reply = replies.back().header;
    EXPECT_EQ(reply.version, 0xFE44u);
    EXPECT_EQ(reply.bodyLength, 0u);
    EXPECT_EQ(reply.requestId, c.requestId);
    EXPECT_EQ(reply.tick, c.tick);
    EXPECT_EQ(reply.isLast, 0);
    EXPECT_EQ(reply.m_pad21[0] | reply.m_pad21[1] | reply.m_pad21[2], 0);
    seen = replies.size();
  }
  EXPECT_EQ(m_server.Messages().size(), cases.size());  // nothing but the replies
  EXPECT_TRUE(m_spi.OfKind(RecordingSpi::Login).empty());
}

// Splits and long bodies are the framing table's business; over a real
// connection a few messages in one write are framed apart.
TEST_F(LogClientFraming, MessagesAreFramedOverALoopbackConnection) {
  ASSERT_TRUE(m_server.SendRaw(LoginAnswer(31) + Packet(0x00060001, 32, 0, std::string(3000, 'x')) + LoginAnswer(33)));
  const std::vector<RecordingSpi::Event> answers = m_spi.WaitFor(RecordingSpi::Login, 2);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].requestId, 31);
  EXPECT_EQ(answers[1].requestId, 33);  // the long body between them is dropped
  EXPECT_EQ(answers[1].info.ErrorID, 33);
  EXPECT_EQ(answers[1].record, std::string(148, 'L'));
  EXPECT_TRUE(m_spi.OfKind(RecordingSpi::Disconnected).empty());
}

// A length no message can have ends the connection, and the client connects
// to the same front again after the usual delay, as the engine does after a
// lost connection.
TEST_F(LogClientFraming, AGarbageLengthEndsTheConnectionAndTheSameFrontIsTriedAgain) {
  ASSERT_TRUE(m_server.SendRaw(Packet(0x00060001, 70, 0, "garbage", 0xFFFFFFF0u)));
  const std::vector<RecordingSpi::Event> lost = m_spi.WaitFor(RecordingSpi::Disconnected, 1);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].reason, 0x2001);
  const auto lostAt = std::chrono::steady_clock::now();
  ASSERT_EQ(m_spi.WaitFor(RecordingSpi::Connected, 2).size(), 2u);
  EXPECT_GE(std::chrono::steady_clock::now() - lostAt, std::chrono::milliseconds(2500));
  EXPECT_EQ(m_server.WaitForConnections(2), 2);
  ASSERT_TRUE(m_server.WaitForOpenConnections(1));
  ASSERT_TRUE(m_server.SendRaw(LoginAnswer(71)));
  const std::vector<RecordingSpi::Event> answers = m_spi.WaitFor(RecordingSpi::Login, 1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].requestId, 71);
}

TEST_F(LogClientFraming, LostConnectionRetriesTheSameFrontAndFramesAfresh) {
  // Half a message, then the server goes.
  ASSERT_TRUE(m_server.SendRaw(LoginAnswer(60).substr(0, 124)));
  Pause();
  m_server.DropConnection();
  const std::vector<RecordingSpi::Event> lost = m_spi.WaitFor(RecordingSpi::Disconnected, 1);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].reason, 0x2001);
  const auto lostAt = std::chrono::steady_clock::now();

  ASSERT_EQ(m_spi.WaitFor(RecordingSpi::Connected, 2).size(), 2u);
  const auto elapsed = std::chrono::steady_clock::now() - lostAt;
  EXPECT_GE(elapsed, std::chrono::milliseconds(2500));  // the engine waits 3,000 ms
  EXPECT_EQ(m_server.WaitForConnections(2), 2);
  ASSERT_TRUE(m_server.WaitForOpenConnections(1));

  // The new connection starts with a header, whatever the old one left.
  ASSERT_TRUE(m_server.SendRaw(LoginAnswer(61)));
  const std::vector<RecordingSpi::Event> answers = m_spi.WaitFor(RecordingSpi::Login, 1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].requestId, 61);
  EXPECT_EQ(answers[0].info.ErrorID, 61);
  EXPECT_EQ(answers[0].record, std::string(148, 'L'));
}

}  // namespace
