// Front texts and the way Init moves through the fronts: which text adds a
// front (seen by the server it connects to), round robin, and a move to the
// next front from inside OnFrontDisconnected.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "LogClientTestSupport.h"

using namespace logtest;

namespace {

// A loopback port that refuses every connect: bound, not listening.
class RefusingPort {
 public:
  RefusingPort() {
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
  }
  ~RefusingPort() { close(m_socket); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int Port() const { return m_port; }

 private:
  int m_socket;
  int m_port;
};

struct FrontCase {
  const char* text;  // "%d" stands for the server's port
  bool added;
};

std::string WithPort(const char* text, int port) {
  std::string out = text;
  const size_t at = out.find("%d");
  if (at != std::string::npos) out.replace(at, 2, std::to_string(port));
  return out;
}

TEST(LogClientFronts, RegisterFrontTakesTheHostAfterTheSchemeAndThePortAfterTheLastColon) {
  const std::vector<FrontCase> cases = {
      {"tcp://127.0.0.1:%d", true},
      {"tcp://localhost:%d", true},    // a name stays a name until the connect
      {"udp://127.0.0.1:%d", true},    // the scheme is not checked
      {"xxxxxx127.0.0.1:%d", true},    // only its length counts
      {"127.0.0.1", false},            // no colon
      {"tcp://127.0.0.1", false},      // the scheme's colon gives no port
      {"", false},
  };
  for (const FrontCase& c : cases) {
    SCOPED_TRACE(c.text);
    LogServerPeer target;
    LogServerPeer other;
    ASSERT_TRUE(target.Start());
    ASSERT_TRUE(other.Start());
    RecordingSpi spi;
    ApiPtr api = CreateApi();
    api->RegisterSpi(&spi);
    // A text that adds nothing leaves the first Init to the next front.
    api->RegisterFront(WithPort(c.text, target.Port()).c_str());
    api->RegisterFront(FrontOf(other.Port()).c_str());
    api->Init();
    ASSERT_EQ(spi.WaitFor(RecordingSpi::Connected, 1).size(), 1u);
    LogServerPeer& reached = c.added ? target : other;
    LogServerPeer& missed = c.added ? other : target;
    EXPECT_EQ(reached.WaitForConnections(1), 1);
    EXPECT_EQ(missed.WaitForConnections(1, 0), 0);
  }
}

TEST(LogClientFronts, NullFrontTextAddsNothing) {
  LogServerPeer server;
  ASSERT_TRUE(server.Start());
  RecordingSpi spi;
  ApiPtr api = CreateApi();
  api->RegisterSpi(&spi);
  api->RegisterFront(nullptr);
  api->RegisterFront(FrontOf(server.Port()).c_str());
  api->Init();
  ASSERT_EQ(spi.WaitFor(RecordingSpi::Connected, 1).size(), 1u);
  EXPECT_EQ(server.WaitForConnections(1), 1);
}

TEST(LogClientFronts, EachInitMovesToTheNextFrontRoundRobin) {
  LogServerPeer first;
  LogServerPeer second;
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  RecordingSpi spi;
  ApiPtr api = CreateApi();
  api->RegisterSpi(&spi);
  api->RegisterFront(FrontOf(first.Port()).c_str());
  api->RegisterFront(FrontOf(second.Port()).c_str());

  EXPECT_EQ(api->Init(), 0);
  ASSERT_EQ(spi.WaitFor(RecordingSpi::Connected, 1).size(), 1u);
  EXPECT_EQ(first.WaitForConnections(1), 1);

  // The connection to the first front ends without a callback.
  EXPECT_EQ(api->Init(), 0);
  ASSERT_EQ(spi.WaitFor(RecordingSpi::Connected, 2).size(), 2u);
  EXPECT_EQ(second.WaitForConnections(1), 1);
  EXPECT_TRUE(first.WaitForOpenConnections(0));

  // Past the last front the list starts again.
  EXPECT_EQ(api->Init(), 0);
  ASSERT_EQ(spi.WaitFor(RecordingSpi::Connected, 3).size(), 3u);
  EXPECT_EQ(first.WaitForConnections(2), 2);
  EXPECT_TRUE(second.WaitForOpenConnections(0));
  EXPECT_TRUE(spi.OfKind(RecordingSpi::Disconnected).empty());

  // Requests go to the front in use.
  LogReqUserLoginField login{};
  EXPECT_GT(api->ReqUserLogin(&login, 9), 0);
  const std::vector<LogServerMessage> logins = first.WaitForMessagesWithId(LogServerPeer::kMsgUserLogin, 1);
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].connection, 2);
}

TEST(LogClientFronts, InitInsideOnFrontDisconnectedConnectsToTheNextFront) {
  RefusingPort refusing;
  LogServerPeer server;
  ASSERT_TRUE(server.Start());
  RecordingSpi spi;
  ApiPtr api = CreateApi();
  CKelvoLogClientApi* raw = api.get();
  std::atomic<bool> moved{false};
  std::atomic<bool> firstInitReturned{false};
  spi.m_onDisconnected = [&](int) {
    // A refusal on loopback can come before the first Init has returned.
    firstInitReturned.wait(false);
    if (!moved.exchange(true)) raw->Init();
  };
  api->RegisterSpi(&spi);
  api->RegisterFront(FrontOf(refusing.Port()).c_str());
  api->RegisterFront(FrontOf(server.Port()).c_str());
  api->Init();
  firstInitReturned = true;
  firstInitReturned.notify_all();

  ASSERT_EQ(spi.WaitFor(RecordingSpi::Connected, 1).size(), 1u);
  const std::vector<RecordingSpi::Event> events = spi.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, RecordingSpi::Disconnected);
  EXPECT_EQ(events[0].reason, ECONNREFUSED);  // the failed attempt's error
  EXPECT_EQ(events[1].kind, RecordingSpi::Connected);
  EXPECT_EQ(server.WaitForConnections(1), 1);
}

}  // namespace
