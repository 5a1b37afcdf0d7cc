// The log-upload connection's framing without a socket: bytes arrive in the
// pieces a table gives and the handler is called as the engine calls it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFeed.h"
#include "KVLogClient.h"
#include "LogClientTestSupport.h"

using namespace logtest;

namespace {

// The body is filler under the login message id, so a case built on it depends on its length
// alone: 1000 bytes are delivered, 1001 are dropped.
std::string LoginOfLength(uint32_t requestId, size_t length) {
  return Packet(0x00060001, requestId, 0, std::string(length, 'x'));
}

// One entry is one call to the engine feed, and its expectations are checked right after that
// call. The answers accumulate over a case, so a later entry repeats the ids of the earlier ones.
struct Arrival {
  std::string bytes;
  std::vector<int> answers;  // request ids of the login answers so far
  // Only an unfinished header is held. Once 24 bytes are there the handler takes them, and the
  // body bytes as they come: after 30 bytes of a message nothing is held, though its body is
  // incomplete.
  size_t held;               // bytes the engine holds for the handler then
};

struct OfferCase {
  const char* name;
  std::vector<Arrival> arrivals;
  bool fault;     // the last arrival ends the connection
  int dropLines;  // bodies logged as dropped
};

// Cuts the bytes into equal pieces and expects the answers after the last one only. It needs at
// least one byte, and piece borders that never fall inside a header, because each piece expects 0
// held bytes. With 100024 bytes before the second message and pieces of 3000, the 34th piece
// starts at 99000 and carries the end of the long body and the whole answer.
std::vector<Arrival> Pieces(const std::string& bytes, size_t size, std::vector<int> answersAtEnd) {
  std::vector<Arrival> arrivals;
  for (size_t at = 0; at < bytes.size(); at += size) arrivals.push_back(Arrival{bytes.substr(at, size), {}, 0});
  arrivals.back().answers = std::move(answersAtEnd);
  return arrivals;
}

TEST(LogFramingOffers, EveryWayTheBytesCanArrive) {
  const std::string answer = LoginAnswer(31);
  std::vector<Arrival> oneByOne;
  // After byte k the engine has offered k + 1 bytes: k = 22 leaves 23 held, k = 23 completes the
  // header and leaves none.
  for (size_t k = 0; k < answer.size(); ++k) oneByOne.push_back(Arrival{answer.substr(k, 1), {}, k < 23 ? k + 1 : 0});
  oneByOne.back().answers = {31};
  const std::string third = LoginAnswer(34);
  const OfferCase cases[] = {
      {"23 header bytes are held, the 24th lets the header be read",
       {{answer.substr(0, 23), {}, 23}, {answer.substr(23, 1), {}, 0}, {answer.substr(24), {31}, 0}},
       false,
       0},
      {"one byte at a time", oneByOne, false, 0},
      {"two messages and the start of a third at once, then its rest",
       {{LoginAnswer(32) + LoginAnswer(33) + third.substr(0, 30), {32, 33}, 0}, {third.substr(30), {32, 33, 34}, 0}},
       false,
       0},
      {"a body without bytes is a heartbeat, not an answer",
       {{Packet(0x00060001, 5, 0, "") + LoginAnswer(6), {6}, 0}},
       false,
       0},
      {"a body of exactly the buffer is delivered", {{LoginOfLength(40, 1000), {40}, 0}}, false, 0},
      {"a longer one is dropped and the next message framed",
       {{LoginOfLength(41, 1001) + LoginAnswer(42), {42}, 0}},
       false,
       1},
      {"a long body in pieces is dropped", Pieces(LoginOfLength(43, 100000) + LoginAnswer(44), 3000, {44}), false, 1},
      {"a length near 4 GiB ends the connection", {{Packet(0x00060001, 45, 0, "xxxx", 0xFFFFFFF0u), {}, 0}}, true, 0},
      {"a length over the cap ends it", {{Packet(0x00060001, 46, 0, "", 16u * 1024u * 1024u + 1u), {}, 0}}, true, 0},
  };
  for (const OfferCase& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    RecordingSpi spi;
    KVLogClient client;
    client.RegisterSpi(&spi);
    LogTcpHandler& handler = client.Connection();
    // No socket reports the connection here, so the test does it before the first bytes arrive.
    handler.OnConnectOk(nullptr, 1);
    framingtest::EngineFeed feed(handler);
    for (size_t k = 0; k < c.arrivals.size(); ++k) {
      SCOPED_TRACE(k);
      const Arrival& arrival = c.arrivals[k];
      const bool last = k + 1 == c.arrivals.size();
      EXPECT_EQ(feed.Arrive(arrival.bytes), !(last && c.fault));
      std::vector<int> ids;
      for (const RecordingSpi::Event& event : spi.OfKind(RecordingSpi::Login)) ids.push_back(event.requestId);
      EXPECT_EQ(ids, arrival.answers);
      EXPECT_EQ(feed.Held(), arrival.held);
    }
    // The drop is logged once for a body, not once for a piece: the 100000 bytes spread over 34
    // pieces still count as 1.
    EXPECT_EQ(log.Count("dropped"), c.dropLines);
    const std::vector<RecordingSpi::Event> lost = spi.OfKind(RecordingSpi::Disconnected);
    ASSERT_EQ(lost.size(), c.fault ? 1u : 0u);
    if (c.fault) {
      EXPECT_EQ(lost[0].reason, 0x2001);
      EXPECT_EQ(log.Count("<error> KelvoPdu body length"), 1);
    }
  }
}

}  // namespace
