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

std::string Packet(uint32_t messageId, uint32_t requestId, uint32_t tick, const std::string& body) {
  KelvoPduHeader header{};
  header.version = 0xFE44;
  header.messageId = messageId;
  header.bodyLength = static_cast<uint32_t>(body.size());
  header.requestId = requestId;
  header.tick = tick;
  header.isLast = 1;
  return std::string(reinterpret_cast<const char*>(&header), sizeof header) + body;
}

// A login answer with its error block, ErrorID = requestId.
std::string LoginAnswer(uint32_t requestId) {
  std::string body(148, 'L');
  RspInfoField info{};
  info.ErrorID = static_cast<int32_t>(requestId);
  body.append(reinterpret_cast<const char*>(&info), sizeof info);
  return Packet(0x00060001, requestId, 0, body);
}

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

TEST_F(LogClientFraming, MessagesAreFramedAcrossAnySplit) {
  const std::string answer = LoginAnswer(31);
  // 23 header bytes wait for the 24th; the body comes in two pieces.
  ASSERT_TRUE(m_server.SendRaw(answer.substr(0, 23)));
  Pause();
  ASSERT_TRUE(m_server.SendRaw(answer.substr(23, 1)));
  Pause();
  ASSERT_TRUE(m_server.SendRaw(answer.substr(24, 100)));
  Pause();
  ASSERT_TRUE(m_server.SendRaw(answer.substr(124)));
  // Two whole messages and the start of a third in one write, then its rest.
  const std::string third = LoginAnswer(34);
  ASSERT_TRUE(m_server.SendRaw(LoginAnswer(32) + LoginAnswer(33) + third.substr(0, 30)));
  Pause();
  ASSERT_TRUE(m_server.SendRaw(third.substr(30)));

  const std::vector<RecordingSpi::Event> answers = m_spi.WaitFor(RecordingSpi::Login, 4);
  ASSERT_EQ(answers.size(), 4u);
  for (size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i].requestId, static_cast<int>(31 + i));
    ASSERT_TRUE(answers[i].hasInfo);
    EXPECT_EQ(answers[i].info.ErrorID, static_cast<int32_t>(31 + i));
    EXPECT_EQ(answers[i].record, std::string(148, 'L'));
  }
}

struct BodyCase {
  size_t bodyLength;
  bool delivered;
};

TEST_F(LogClientFraming, BodyLongerThanTheBufferIsDroppedAndTheConnectionStays) {
  LogCapture log;
  const std::vector<BodyCase> cases = {
      {1000, true},
      {1001, false},
      {3000, false},  // more than the socket engine holds back for a handler
      {100000, false},
  };
  uint32_t requestId = 50;
  int dropped = 0;
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.bodyLength);
    const size_t before = m_spi.OfKind(RecordingSpi::Login).size();
    // In two writes: a handler that waited for the whole body would leave
    // more bytes with the engine than it holds back.
    const std::string packet = Packet(0x00060001, ++requestId, 0, std::string(c.bodyLength, 'x'));
    const size_t split = std::min<size_t>(24 + 2500, packet.size() / 2);
    ASSERT_TRUE(m_server.SendRaw(packet.substr(0, split)));
    Pause();
    ASSERT_TRUE(m_server.SendRaw(packet.substr(split)));
    // The next message is framed after it.
    ASSERT_TRUE(m_server.SendRaw(LoginAnswer(++requestId)));
    const std::vector<RecordingSpi::Event> answers = m_spi.WaitFor(RecordingSpi::Login, before + 1);
    ASSERT_GE(answers.size(), before + 1);
    if (c.delivered) {
      ASSERT_EQ(m_spi.WaitFor(RecordingSpi::Login, before + 2).size(), before + 2);
      EXPECT_EQ(answers[before].requestId, static_cast<int>(requestId - 1));
      EXPECT_FALSE(answers[before].hasInfo);
    } else {
      ++dropped;
      EXPECT_EQ(answers[before].requestId, static_cast<int>(requestId));
    }
    EXPECT_EQ(m_spi.OfKind(RecordingSpi::Login).back().requestId, static_cast<int>(requestId));
    EXPECT_EQ(log.Count("body length"), dropped);  // one line per dropped body
  }
  EXPECT_TRUE(m_spi.OfKind(RecordingSpi::Disconnected).empty());
  EXPECT_EQ(m_server.WaitForConnections(1, 0), 1);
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
