/*
 * Drives the TCP server handler over real loopback sockets, mostly with plain client sockets on
 * the other end. Each connection reaches OnAccept of a RecordingServer, which notes the peer port
 * and the accepting thread, then refuses it with null or returns a RecordingClient that carries it
 * from there. The test thread shares those notes with the accepting thread under one lock, so a
 * test first waits for the accept count, then for the handler's ConnectOk, before it relies on the
 * connection.
 */
#include "Kelvo_TcpServerHandler.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "SocketTestSupport.h"

using namespace sockettest;

namespace {

using Kind = RecordingClient::Kind;

// A listener that refuses the first connections it is told to and serves the
// others with recording client handlers that it owns.
class RecordingServer : public Kelvo_TcpServerHandler {
 public:
  // With refuse = 1 the first connection is turned away and the second becomes Served(0).
  explicit RecordingServer(int refuse = 0) : m_refuse(refuse) {}
  ~RecordingServer() override {
    Close();  // no OnAccept after this
    std::vector<std::unique_ptr<RecordingClient>> served;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      served.swap(m_served);
    }
    served.clear();  // each closes its connection, outside the lock that OnAccept takes
  }
  Kelvo_TcpClientHandler* OnAccept(Kelvo_SocketAddr* peer) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_acceptThreads.push_back(OsLayer::CurrentThreadId());
    m_peerPorts.push_back(peer->GetPort());
    // The lock is held until return, so a waiter woken here gets in only after a served handler is
    // stored. That is why WaitAccepts(1) on a server that refuses nothing may be followed by
    // Served(0) without a null check.
    m_changed.notify_all();
    // The port was already added, so the count includes this connection: with m_refuse = 1 the
    // sizes 1 and 2 give refuse and serve.
    if (static_cast<int>(m_peerPorts.size()) <= m_refuse) return nullptr;
    auto handler = std::make_unique<RecordingClient>();
    RecordingClient* raw = handler.get();
    // Ownership stays here; the caller gets a bare pointer that stays good until the destructor,
    // since growing the vector moves only the owners.
    m_served.push_back(std::move(handler));
    return raw;
  }
  // Counts refused connections too, and gives up with false after ten seconds instead of hanging
  // the run.
  bool WaitAccepts(size_t n) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::seconds(10), [&] { return m_peerPorts.size() >= n; });
  }
  RecordingClient* Served(size_t i) {
    std::lock_guard<std::mutex> guard(m_lock);
    return i < m_served.size() ? m_served[i].get() : nullptr;
  }
  std::vector<int> PeerPorts() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_peerPorts;
  }
  std::vector<uint32_t> AcceptThreads() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_acceptThreads;
  }

 private:
  const int m_refuse;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::unique_ptr<RecordingClient>> m_served;
  // Gets one entry per OnAccept, refused or not, in step with m_acceptThreads; m_served has
  // entries for served connections only, so its indexes run behind by the number refused.
  std::vector<int> m_peerPorts;
  std::vector<uint32_t> m_acceptThreads;
};

TEST(KelvoTcpServerHandler, RefusedConnectionIsClosedAndAcceptingGoesOn) {
  RecordingServer server(1);
  const uint32_t id = server.Listen("127.0.0.1", 0);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(server.Listen("127.0.0.1", 0), 0u);  // already listening
  const int port = server.GetLocalAddr()->GetPort();
  ASSERT_NE(port, 0);  // the chosen port shows

  const int refused = ConnectTo(port);
  ASSERT_GE(refused, 0);
  EXPECT_TRUE(WaitPeerClosed(refused));
  const int served = ConnectTo(port);
  ASSERT_GE(served, 0);
  ASSERT_TRUE(server.WaitAccepts(2));
  // The peer port seen by the server is the client socket's own local port, which ties each accept
  // to the connection that caused it.
  EXPECT_EQ(server.PeerPorts()[0], LocalPort(refused));
  EXPECT_EQ(server.PeerPorts()[1], LocalPort(served));

  RecordingClient* handler = server.Served(0);
  ASSERT_NE(handler, nullptr);
  const auto connected = handler->WaitFor(Kind::ConnectOk, 1);
  ASSERT_EQ(connected.size(), 1u);
  EXPECT_EQ(connected[0].value, 0);  // accepted, not made by Connect
  EXPECT_EQ(handler->GetPeerAddr()->GetPort(), LocalPort(served));
  EXPECT_EQ(handler->GetLocalAddr()->GetPort(), port);
  EXPECT_EQ(handler->Connect("127.0.0.1", port), 0u);  // the handler has its connection

  ASSERT_TRUE(SendAll(served, "ping"));
  EXPECT_EQ(handler->WaitForBytes(4), "ping");
  EXPECT_EQ(handler->SendData("pong", 4), 4);
  EXPECT_EQ(ReadExactly(served, 4), "pong");

  // A lost accepted connection is released, never connected again.
  close(served);
  EXPECT_EQ(handler->WaitFor(Kind::DisConnect, 1).size(), 1u);
  close(refused);
}

TEST(KelvoTcpServerHandler, ListeningAndAcceptedSocketsCarryKeepAlive) {
  RecordingServer server;
  ASSERT_NE(server.Listen("127.0.0.1", 0), 0u);
  const int port = server.GetLocalAddr()->GetPort();
  const int client = ConnectTo(port);
  ASSERT_GE(client, 0);
  ASSERT_TRUE(server.WaitAccepts(1));
  ASSERT_EQ(server.Served(0)->WaitFor(Kind::ConnectOk, 1).size(), 1u);

  // Peer port 0 selects the listening socket, which has no peer; the accepted one shares its local
  // port and is told apart by the client's port.
  const int listening = FindSocket(port, 0);
  const int accepted = FindSocket(port, LocalPort(client));
  ASSERT_GE(listening, 0);
  ASSERT_GE(accepted, 0);
  for (int sock : {listening, accepted}) {
    EXPECT_EQ(IntOption(sock, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(IntOption(sock, IPPROTO_TCP, TCP_KEEPIDLE), 12);
    EXPECT_EQ(IntOption(sock, IPPROTO_TCP, TCP_KEEPINTVL), 5);
    EXPECT_EQ(IntOption(sock, IPPROTO_TCP, TCP_NODELAY), 1);
  }
  // Through the connection's send lock, so the engine closes the socket only
  // after this thread has looked at it (the thread sanitizer sees no other order).
  EXPECT_EQ(server.Served(0)->SendData("k", 1), 1);
  close(client);
}

TEST(KelvoTcpServerHandler, BusyPortMakesListenFail) {
  LogCapture log;
  RawListener taken;
  RecordingServer server;
  EXPECT_EQ(server.Listen("127.0.0.1", taken.Port()), 0u);
  EXPECT_EQ(log.Count("<error> server bind error [" + std::to_string(EADDRINUSE) + "]!!!"), 1);
  // Nothing is left half made: a free port still works on the same handler.
  EXPECT_NE(server.Listen("127.0.0.1", 0), 0u);
}

TEST(KelvoTcpServerHandler, CloseEndsTheListenerAndLeavesAcceptedConnectionsOpen) {
  LogCapture log;
  RecordingServer server;
  ASSERT_NE(server.Listen("127.0.0.1", 0), 0u);
  const int port = server.GetLocalAddr()->GetPort();
  const int client = ConnectTo(port);
  ASSERT_GE(client, 0);
  ASSERT_TRUE(server.WaitAccepts(1));
  RecordingClient* handler = server.Served(0);
  ASSERT_EQ(handler->WaitFor(Kind::ConnectOk, 1).size(), 1u);

  server.Close();
  // The close is awaited through its log line before connecting again; an earlier attempt could
  // still find the listener open.
  EXPECT_TRUE(log.WaitFor("<app> listen[127.0.0.1:" + std::to_string(port) + "] close port["));
  EXPECT_EQ(ConnectTo(port), -1);  // nobody listens any more
  ASSERT_TRUE(SendAll(client, "still"));
  EXPECT_EQ(handler->WaitForBytes(5), "still");
  EXPECT_EQ(handler->SendData("here", 4), 4);
  EXPECT_EQ(ReadExactly(client, 4), "here");
  close(client);
}

TEST(KelvoTcpServerHandler, EveryPendingConnectionIsAccepted) {
  RecordingServer server;
  ASSERT_NE(server.Listen("127.0.0.1", 0), 0u);
  const int port = server.GetLocalAddr()->GetPort();
  std::vector<int> clients;
  for (int i = 0; i < 600; ++i) {
    // No accept is awaited between connects, so connections can queue up. Both ends live in this
    // process, which makes about 1200 open descriptors at the peak.
    const int client = ConnectTo(port);
    ASSERT_GE(client, 0);
    clients.push_back(client);
  }
  EXPECT_TRUE(server.WaitAccepts(clients.size()));
  for (int client : clients) close(client);
}

TEST(KelvoTcpServerHandler, TwoServersAcceptOnTwoEngines) {
  RecordingServer first;
  RecordingServer second;
  ASSERT_NE(first.Listen("127.0.0.1", 0), 0u);
  ASSERT_NE(second.Listen("127.0.0.1", 0), 0u);
  const int a = ConnectTo(first.GetLocalAddr()->GetPort());
  const int b = ConnectTo(second.GetLocalAddr()->GetPort());
  ASSERT_TRUE(first.WaitAccepts(1));
  ASSERT_TRUE(second.WaitAccepts(1));
  // Thread ids stand in for engines: two servers listening at once must be called back on
  // different threads.
  EXPECT_NE(first.AcceptThreads()[0], second.AcceptThreads()[0]);
  close(a);
  close(b);
}

TEST(KelvoTcpServerHandler, ClientOfTheEngineTalksToAServerOfTheEngine) {
  RecordingServer server;
  ASSERT_NE(server.Listen("", 0), 0u);  // every local address
  EXPECT_STREQ(server.GetLocalAddr()->GetAddr(), "0.0.0.0");
  RecordingClient client;
  ASSERT_NE(client.Connect("127.0.0.1", server.GetLocalAddr()->GetPort()), 0u);
  ASSERT_EQ(client.WaitFor(Kind::ConnectOk, 1).size(), 1u);
  ASSERT_TRUE(server.WaitAccepts(1));
  RecordingClient* served = server.Served(0);
  ASSERT_EQ(served->WaitFor(Kind::ConnectOk, 1).size(), 1u);
  std::string sent;
  // TCP keeps no message borders, so the pieces are compared as one string: 10 of 10 bytes, 90 of
  // 11 and 100 of 12 make 2290 bytes.
  for (int i = 0; i < 200; ++i) {
    const std::string piece = "message " + std::to_string(i) + ";";
    ASSERT_EQ(client.SendData(piece.data(), static_cast<int>(piece.size())), static_cast<int>(piece.size()));
    sent += piece;
  }
  EXPECT_EQ(served->WaitForBytes(sent.size()), sent);  // in order, nothing lost
  client.Close();
  EXPECT_EQ(served->WaitFor(Kind::DisConnect, 1).size(), 1u);
}

}  // namespace
