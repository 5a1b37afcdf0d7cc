// The risk-monitor connection's framing without a socket: bytes arrive in
// the pieces a table gives and the handler is called as the engine calls it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFeed.h"
#include "KVMoniterClient.h"
#include "MonitorTestSupport.h"
#include "ScriptedRiskServer.h"
#include "TcpHandler.h"

using namespace monitortest;

namespace {

// Feeds byte strings straight into a TcpHandler through an EngineFeed and checks after each piece
// how many callbacks came, how many bytes stay held and whether the connection goes on. The
// helpers build the input: complete messages, or a lone header with a chosen version and length.
// Every table row gets its own spy, client and handler, so its counts start at zero.
constexpr uint32_t kGenericAnswer = 0x00040049;
constexpr uint32_t kEventPush = 0x40040017;

// A text answer of length body bytes, the last one its NUL.
std::string Answer(size_t length, uint32_t requestId = 9) {
  // The length must be at least 1, as length - 1 would wrap at 0. Answer(6) is a 24-byte header,
  // five letters and the NUL: 30 bytes sent, 5 in the delivered text.
  return riskpeer::Encode(kGenericAnswer, std::string(length - 1, 'a') + std::string(1, '\0'), requestId);
}
// The explicit size 4 keeps the zeros, at which a plain C string would end.
std::string Event() { return riskpeer::Encode(kEventPush, std::string("\x01\0\0\0", 4)); }
std::string Header(uint32_t version, uint32_t length) {
  // Keeps the first 8 encoded bytes, puts the length in bytes 8 to 11 and pads to 24. No body
  // follows, so the header alone must decide the outcome.
  return riskpeer::Encode(kEventPush, std::string(), 0, 0, version).substr(0, 8) +
         std::string(reinterpret_cast<const char*>(&length), 4) + std::string(12, '\0');
}

// Pieces of at most size bytes.
std::vector<std::string> Split(const std::string& bytes, size_t size) {
  std::vector<std::string> pieces;
  // substr shortens the last piece; a size of 0 would never advance.
  for (size_t at = 0; at < bytes.size(); at += size) pieces.push_back(bytes.substr(at, size));
  return pieces;
}

// The callback count is a running total for the row: when a third message is split after 10 bytes,
// it reads 2 and then 3.
struct Arrival {
  std::string bytes;
  size_t callbacks;  // answers and pushes delivered once it has been served
  size_t held;       // bytes the engine holds for the handler then
};

struct OfferCase {
  const char* name;
  std::vector<Arrival> arrivals;
  bool fault;  // the last arrival ends the connection
  std::vector<size_t> textLengths;  // of the answers, in order
};

MonitorTimings QuietTimings() {
  MonitorTimings timings;
  timings.idleMs = 600000;  // no heartbeat while the table runs
  return timings;
}

std::vector<Arrival> Pieces(const std::string& bytes, size_t size, size_t callbacksAtEnd) {
  std::vector<Arrival> arrivals;
  for (const std::string& piece : Split(bytes, size)) arrivals.push_back(Arrival{piece, 0, 0});
  // Needs non-empty bytes, and a size that lets only the last piece complete messages.
  // Answer(8193) + Event() is 8217 + 28 = 8245 bytes, cut into 3000, 3000 and 2245, so both end in
  // the third.
  arrivals.back().callbacks = callbacksAtEnd;
  return arrivals;
}

TEST(MonitorFramingOffers, EveryWayTheBytesCanArrive) {
  const std::string answer = Answer(6);
  std::vector<Arrival> oneByOne;
  // Held bytes grow to 23 at k = 22; k = 23 completes the header, and body bytes after it are
  // taken at once.
  for (size_t k = 0; k < answer.size(); ++k) oneByOne.push_back(Arrival{answer.substr(k, 1), 0, k < 23 ? k + 1 : 0});
  oneByOne.back().callbacks = 1;
  const std::string third = Event();
  const OfferCase cases[] = {
      {"23 header bytes are held, the 24th lets the header be read",
       {{answer.substr(0, 23), 0, 23}, {answer.substr(23, 1), 0, 0}, {answer.substr(24), 1, 0}},
       false,
       {5}},
      {"one byte at a time", oneByOne, false, {5}},
      {"two messages and the start of a third at once, then its rest",
       {{Answer(6) + Event() + third.substr(0, 10), 2, 10}, {third.substr(10), 3, 0}},
       false,
       {5}},
      {"a body of exactly the buffer, in pieces", Pieces(Answer(8192), 1000, 1), false, {8191}},
      {"a longer body grows the buffer and comes whole", Pieces(Answer(8193) + Event(), 3000, 2), false, {8192}},
      {"a body of 3 MiB at once, and the next message after it",
       {{Answer(3 * 1024 * 1024) + Event(), 2, 0}},
       false,
       {3 * 1024 * 1024 - 1}},
      {"a message without body that is no heartbeat reply is dropped",
       {{riskpeer::Encode(kEventPush, std::string()) + Event(), 1, 0}},
       false,
       {}},
      {"a body over the cap ends the connection", {{Header(0xFEBB, 16u * 1024u * 1024u + 1u), 0, 0}}, true, {}},
      {"a length of 2^31 ends the connection", {{Header(0xFEBB, 0x80000000u), 0, 0}}, true, {}},
      {"a version below the lowest ends the connection", {{Header(0xFE87, 4), 0, 0}}, true, {}},
      {"the lowest version is taken", {{riskpeer::Encode(kEventPush, std::string("\x01\0\0\0", 4), 0, 0, 0xFE88), 1, 0}},
       false, {}},
  };
  for (const OfferCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSpi spi;
    KVMoniterClient client(QuietTimings());
    client.RegisterSpi(&spi);
    TcpHandler handler(&client);
    handler.OnConnectOk(nullptr, 1);
    framingtest::EngineFeed feed(handler);
    for (size_t k = 0; k < c.arrivals.size(); ++k) {
      SCOPED_TRACE(k);
      const Arrival& arrival = c.arrivals[k];
      const bool last = k + 1 == c.arrivals.size();
      EXPECT_EQ(feed.Arrive(arrival.bytes), !(last && c.fault));
      EXPECT_EQ(spi.Count("OnRspRequest") + spi.Count("OnRtnEvent"), arrival.callbacks);
      EXPECT_EQ(feed.Held(), arrival.held);
    }
    std::vector<size_t> lengths;
    for (const Call& call : spi.Named("OnRspRequest")) lengths.push_back(call.text.size());
    EXPECT_EQ(lengths, c.textLengths);
    const std::vector<Call> lost = spi.Named("OnFrontDisconnected");
    // An ASSERT, because lost[0] is read below.
    ASSERT_EQ(lost.size(), c.fault ? 1u : 0u);
    if (c.fault) {
      EXPECT_EQ(lost[0].reason, 0x2001);
    }
    handler.Shutdown();
  }
}

}  // namespace
