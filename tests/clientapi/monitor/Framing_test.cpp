// Receive framing over a real loopback connection; how the bytes may be split
// is the framing table's business.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ConnectedClient.h"

using namespace monitortest;

namespace {

// Sends encoded or hand-built messages from the scripted server to a connected client and checks
// the callbacks, the reported disconnect reasons and the log. Accepted input must leave the list
// of reasons empty, while a rejected header must produce one loss and a second connection that
// still delivers. Since messages are delivered in the order sent, a small push behind the message
// under test marks the point where that message has been dealt with.
constexpr uint32_t kGenericAnswer = 0x00040049;
constexpr uint32_t kEventPush = 0x40040017;

std::string Text(size_t bodyLength) { return std::string(bodyLength - 1, 'a') + std::string(1, '\0'); }

using Framing = ConnectedClient;

// The spy is not cleared between lengths, so n counts the answers and the pushes of all rounds so
// far.
TEST_F(Framing, BodiesOfAnyLengthUpToTheCapArriveWholeAndTheNextMessageIsFramed) {
  const size_t lengths[] = {8192, 8193, 100000, 3 * 1024 * 1024};
  size_t n = 0;
  for (size_t length : lengths) {
    std::string bytes = riskpeer::Encode(kGenericAnswer, Text(length), 9);
    bytes += riskpeer::Encode(kEventPush, std::string("\x05\0\0\0", 4));
    ASSERT_TRUE(m_server.SendRaw(bytes));
    ++n;
    ASSERT_TRUE(m_spi.WaitFor("OnRtnEvent", n)) << length;
    const std::vector<Call> texts = m_spi.Named("OnRspRequest");
    ASSERT_EQ(texts.size(), n);
    EXPECT_EQ(texts.back().text.size(), length - 1) << length;
  }
  EXPECT_TRUE(Reasons().empty());
}

// 500 messages of 24 + 4 bytes make 14000 bytes in one write.
TEST_F(Framing, ManyMessagesInOneWriteAreSplitApart) {
  std::string bytes;
  for (int k = 0; k < 500; ++k) bytes += riskpeer::Encode(kEventPush, std::string("\x01\0\0\0", 4));
  ASSERT_TRUE(m_server.SendRaw(bytes));
  ASSERT_TRUE(m_spi.WaitFor("OnRtnEvent", 500));
  EXPECT_EQ(m_spi.Count("OnRtnEvent"), 500u);
}

// The second push is the marker: once it has arrived, a count of 1 shows that the empty one before
// it gave no callback.
TEST_F(Framing, AZeroLengthMessageOtherThanAHeartbeatReplyIsDropped) {
  ASSERT_TRUE(m_server.Send(kEventPush, std::string()));
  ASSERT_TRUE(m_server.Send(kEventPush, std::string("\x02\0\0\0", 4)));
  ASSERT_TRUE(m_spi.WaitFor("OnRtnEvent", 1));
  EXPECT_EQ(m_spi.Count("OnRtnEvent"), 1u);
  EXPECT_NE(LogText().find("<error> messageid = [0x40040017]"), std::string::npos);
}

// A rejected header ends the connection; the library connects again to the
// same front by itself and reports the loss once.
struct FaultCase {
  const char* what;
  uint32_t version;
  uint32_t length;
  const char* logText;
};

// GoogleTest finds this by its name and prints the case's label instead of the raw bytes of the
// struct.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }

// ConnectedClient is a plain fixture, so the parameter interface is added beside it to supply
// GetParam.
class ProtocolFaults : public ConnectedClient, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ProtocolFaults, CloseTheConnectionAndConnectAgainToTheSameFront) {
  const FaultCase& c = GetParam();
  KelvoPduHeader header{};
  header.version = c.version;
  header.messageId = kEventPush;
  header.bodyLength = c.length;
  // Only the header goes out, even where it announces 4 body bytes, so the rejection cannot depend
  // on a body.
  ASSERT_TRUE(m_server.SendRaw(std::string(reinterpret_cast<const char*>(&header), sizeof header)));
  // The fixture's own connection was the first, so the second callback is the reconnection.
  ASSERT_TRUE(m_spi.WaitFor("OnFrontConnected", 2));
  EXPECT_TRUE(m_server.WaitForAccepted(2, 5000));
  EXPECT_EQ(Reasons(), std::vector<int>{0x2001});
  EXPECT_NE(LogText().find(c.logText), std::string::npos);
  // The new connection works.
  ASSERT_TRUE(m_server.WaitForConnections(1, 5000));
  ASSERT_TRUE(m_server.Send(kEventPush, std::string("\x03\0\0\0", 4)));
  EXPECT_TRUE(m_spi.WaitFor("OnRtnEvent", 1));
}

// The label becomes part of the test name, so it may hold only letters and digits. Version
// 0x80000000 has to count as negative: compared unsigned, it would lie above the lowest accepted
// 0xFE88 and pass.
INSTANTIATE_TEST_SUITE_P(
    Table, ProtocolFaults,
    ::testing::Values(FaultCase{"OldVersion", 0xFE87, 4, "<error> KelvoPdu version 0x0000fe87"},
                      FaultCase{"NegativeVersion", 0x80000000u, 4, "<error> KelvoPdu version 0x80000000"},
                      FaultCase{"OverTheCap", 0xFEBB, 16u * 1024u * 1024u + 1u, "<error> KelvoPdu body length"},
                      FaultCase{"NegativeLength", 0xFEBB, 0x80000000u, "<error> KelvoPdu body length"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.what); });

// All three go over one connection, and 0xFEAA after 0xFEBB shows that a later message may carry a
// lower version.
TEST_F(Framing, VersionsFromTheLowestAcceptedOnAreTaken) {
  for (uint32_t version : {0xFE88u, 0xFEBBu, 0xFEAAu}) {
    ASSERT_TRUE(m_server.Send(kEventPush, std::string("\x04\0\0\0", 4), 0, 0, version));
  }
  ASSERT_TRUE(m_spi.WaitFor("OnRtnEvent", 3));
  EXPECT_TRUE(Reasons().empty());
}

}  // namespace
