/*
 * Runs the TCP client handler over real loopback connections, with a raw listener as the peer and
 * a recording client that logs its callbacks as events. A test connects, accepts on the listener
 * and waits for the connect event before it exchanges data or provokes a failure. Arriving bytes
 * are offered to the client's buffer callback, which may make them wait, and are then delivered as
 * a data event. After a failed connect or a lost connection, the delay the callback returns
 * decides whether the engine tries again. Close ends the cycle and must come before the handler
 * can connect anew.
 */
#include "Kelvo_TcpClientHandler.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "Kelvo_String.h"
#include "Kelvo_Timer.h"
#include "SocketTestSupport.h"
#include "ThreadTestSupport.h"

using namespace sockettest;

namespace {

using Kind = RecordingClient::Kind;

// Whether the engine still has the connection: a released one refuses data.
bool EngineHolds(RecordingClient& client) {
  // SendData nulls the caller's pointer when the engine takes the string, so the delete below
  // frees it only if it was refused. A probe that is taken is queued like other data, so the peer
  // may see an extra "x".
  Kelvo_String* probe = new Kelvo_String("x");
  const int taken = client.SendData(probe);
  delete probe;  // null when taken
  return taken == 1;
}

TEST(KelvoTcpClientHandler, ConnectSendReceiveAndClose) {
  RawListener listener;
  RecordingClient client;
  EXPECT_EQ(client.SendData("early", 5), -1);  // no connection yet
  const uint32_t id = client.Connect("127.0.0.1", listener.Port());
  ASSERT_NE(id, 0u);
  // Zero means refused; the first connection is unaffected, as the rest of the test shows.
  EXPECT_EQ(client.Connect("127.0.0.1", listener.Port()), 0u);  // one connection per handler
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  // The listener can accept before the client's callback has run, so the test waits for the event
  // instead of assuming it has happened.
  const auto connected = client.WaitFor(Kind::ConnectOk, 1);
  ASSERT_EQ(connected.size(), 1u);
  EXPECT_EQ(connected[0].value, 1);
  EXPECT_EQ(client.GetPeerAddr()->GetPort(), listener.Port());
  EXPECT_STREQ(client.GetLocalAddr()->GetAddr(), "127.0.0.1");
  // The address the handler reports must agree with the one the peer sees on its end.
  EXPECT_EQ(client.GetLocalAddr()->GetPort(), PeerPort(peer));
  // Client sockets carry no keep-alive settings.
  const int clientSocket = FindSocket(client.GetLocalAddr()->GetPort(), listener.Port());
  ASSERT_GE(clientSocket, 0);
  EXPECT_EQ(IntOption(clientSocket, SOL_SOCKET, SO_KEEPALIVE), 0);
  EXPECT_EQ(IntOption(clientSocket, IPPROTO_TCP, TCP_NODELAY), 1);

  // Ownership: taken strings belong to the engine, an empty one is deleted.
  EXPECT_EQ(client.SendData("hello", 5), 5);
  Kelvo_String* owned = new Kelvo_String("world");
  EXPECT_EQ(client.SendData(owned), 1);
  EXPECT_EQ(owned, nullptr);
  // An empty string is consumed as well: the call reports 1 and nulls the pointer, though there is
  // nothing to send.
  Kelvo_String* empty = new Kelvo_String;
  EXPECT_EQ(client.SendData(empty), 1);
  EXPECT_EQ(empty, nullptr);
  EXPECT_EQ(client.SendData("ignored", 0), 0);
  EXPECT_EQ(client.Printf("[%d]", 42), 4);
  // 5 + 5 + 4 bytes in the order of the calls; neither the empty string nor the zero-length send
  // added anything.
  EXPECT_EQ(ReadExactly(peer, 14), "helloworld[42]");

  ASSERT_TRUE(SendAll(peer, "abc"));
  EXPECT_EQ(client.WaitForBytes(3), "abc");

  client.Close();
  EXPECT_TRUE(WaitPeerClosed(peer));
  // Taken after Close has returned, so the later comparison shows that the refused sends produced
  // no callback either.
  const size_t eventsAtClose = client.Events().size();
  EXPECT_EQ(client.SendData("late", 4), -1);
  // A refused string is not taken over: the pointer stays set and the caller still has to delete
  // it.
  Kelvo_String* kept = new Kelvo_String("kept");
  EXPECT_EQ(client.SendData(kept), -1);
  ASSERT_NE(kept, nullptr);  // still the caller's
  delete kept;
  EXPECT_EQ(client.Events().size(), eventsAtClose);  // Close makes no callback

  const uint32_t again = client.Connect("127.0.0.1", listener.Port());
  EXPECT_NE(again, 0u);
  EXPECT_NE(again, id);
  const int second = listener.Accept();
  EXPECT_GE(second, 0);
  // The event log runs across both connections, so the second success is awaited as a total of
  // two.
  EXPECT_EQ(client.WaitFor(Kind::ConnectOk, 2).size(), 2u);
  client.Close();
  close(second);
  close(peer);
  EXPECT_EQ(client.Overlaps(), 0);
}

TEST(KelvoTcpClientHandler, ShortArrivalIsHeldAndThenTakenWhole) {
  RawListener listener;
  RecordingClient client;
  // Wait on the first offer, then take blocks of 24, then whatever comes.
  client.m_take = [](long offered, int call) -> long {
    if (call == 1) return 0;
    if (call == 2) return offered >= 24 ? 24 : 0;
    return offered;
  };
  ASSERT_NE(client.Connect("127.0.0.1", listener.Port()), 0u);
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  ASSERT_EQ(client.WaitFor(Kind::ConnectOk, 1).size(), 1u);

  const std::string first = "0123456789";
  const std::string second = "abcdefghijklmnopqrst";
  ASSERT_TRUE(SendAll(peer, first));
  // Sending the second part only after the first was offered keeps TCP from delivering both
  // together as one offer of 30.
  ASSERT_TRUE(client.WaitForOffer(10));
  ASSERT_TRUE(SendAll(peer, second));
  const std::string all = client.WaitForBytes(30);
  EXPECT_EQ(all, first + second);
  const auto blocks = client.OfKind(Kind::Data);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].data, first + second.substr(0, 14));  // the held 10 first, then 14 read
  EXPECT_EQ(blocks[1].data, second.substr(14));              // the other 6 offered next
  EXPECT_EQ(client.Offers(), (std::vector<long>{10, 30, 6}));
  client.Close();
  close(peer);
}

// One way to make the engine end a connection. setUp makes the client misbehave, and the arrivals
// then lead to the fault. The last arrival has no awaited offer because it is the one that
// triggers it, so offers is one entry shorter than arrivals.
struct DataFault {
  const char* name;
  const char* message;
  std::function<void(RecordingClient&)> setUp;
  std::vector<std::string> arrivals;  // sent one after the other
  std::vector<long> offers;           // the offer awaited after each arrival but the last
};

TEST(KelvoTcpClientHandler, DataFaultsEndTheConnectionWithTheirMessage) {
  const std::string block(1000, 'x');
  // The first row holds 1000, then 2000 bytes, and the last 49 bring the total to 2049, one past
  // the limit. The second passes the limit with a single send of 3000. In the last row 10 bytes
  // are held when a block of 5 is granted, which leaves no room for anything new.
  const std::vector<DataFault> cases = {
      {"held past 2048", "<error> data error! buffer size over!!",
       [](RecordingClient& c) { c.m_take = [](long, int) { return 0L; }; },
       {block, block, std::string(49, 'y')},
       {1000, 2000}},
      {"all at once past 2048", "<error> data error! buffer size over!!",
       [](RecordingClient& c) { c.m_take = [](long, int) { return 0L; }; },
       {std::string(3000, 'z')},
       {}},
      {"no buffer", "<error> data error! no buffer provide!",
       [](RecordingClient& c) { c.m_nullBuffer = true; },
       {"abc"},
       {}},
      {"block not larger than the held bytes", "<error> data error! buffer is enough but no read",
       [](RecordingClient& c) { c.m_take = [](long, int call) { return call == 1 ? 0L : 5L; }; },
       {"0123456789", "more"},
       {10}},
  };
  for (const DataFault& fault : cases) {
    SCOPED_TRACE(fault.name);
    // Declared before the client, so the capture is in place for whatever the engine logs and is
    // destroyed after the client.
    LogCapture log;
    RawListener listener;
    RecordingClient client;
    fault.setUp(client);
    // A fault is a lost connection: the delay returned is honoured.
    client.m_disConnectDelay = [](int count) { return count == 1 ? 50 : -1; };
    ASSERT_NE(client.Connect("127.0.0.1", listener.Port()), 0u);
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_EQ(client.WaitFor(Kind::ConnectOk, 1).size(), 1u);
    for (size_t i = 0; i < fault.arrivals.size(); ++i) {
      ASSERT_TRUE(SendAll(peer, fault.arrivals[i]));
      if (i < fault.offers.size()) {
        // Waiting for each offer keeps the arrivals apart, so the held total grows in the steps
        // the row describes.
        ASSERT_TRUE(client.WaitForOffer(fault.offers[i]));
      }
    }
    const auto lost = client.WaitFor(Kind::DisConnect, 1);
    ASSERT_EQ(lost.size(), 1u);
    // A fault is reported as -1, while an orderly close by the peer is reported as 0.
    EXPECT_EQ(lost[0].value, -1);
    EXPECT_TRUE(log.WaitFor(fault.message));
    EXPECT_TRUE(WaitPeerClosed(peer));
    // Bytes still held when the fault occurs are dropped, not delivered.
    EXPECT_TRUE(client.OfKind(Kind::Data).empty());
    // Connected again after the 50 ms the handler asked for.
    const int again = listener.Accept();
    EXPECT_GE(again, 0);
    EXPECT_EQ(client.WaitFor(Kind::ConnectOk, 2).size(), 2u);
    client.Close();
    close(again);
    close(peer);
  }
}

TEST(KelvoTcpClientHandler, NegativeDataResultReleasesWithoutReconnect) {
  LogCapture log;
  RawListener listener;
  RecordingClient client;
  // The data callback's own result is the fault here, in contrast to the faults above, which arise
  // while a buffer is being obtained.
  client.m_dataResult = -1;
  client.m_disConnectDelay = [](int) { return 0; };  // not used after a data fault
  ASSERT_NE(client.Connect("127.0.0.1", listener.Port()), 0u);
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  ASSERT_EQ(client.WaitFor(Kind::ConnectOk, 1).size(), 1u);
  ASSERT_TRUE(SendAll(peer, "bad"));
  const auto lost = client.WaitFor(Kind::DisConnect, 1);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].value, -1);
  EXPECT_TRUE(log.WaitFor("<error> data error!!remote addr[127.0.0.1:" + std::to_string(listener.Port()) + "]"));
  EXPECT_TRUE(WaitPeerClosed(peer));
  // Polled, because the engine may release the connection a little after the disconnect event is
  // recorded.
  EXPECT_TRUE(Eventually([&] { return !EngineHolds(client); }));  // released: no reconnect can follow
  // The handler keeps its connection id after the engine has let go, so a new Connect is refused
  // until Close clears that state.
  EXPECT_EQ(client.Connect("127.0.0.1", listener.Port()), 0u);     // until Close
  client.Close();
  EXPECT_NE(client.Connect("127.0.0.1", listener.Port()), 0u);
  const int again = listener.Accept();
  EXPECT_GE(again, 0);
  EXPECT_EQ(client.WaitFor(Kind::ConnectOk, 2).size(), 2u);
  client.Close();
  close(again);
  close(peer);
}

TEST(KelvoTcpClientHandler, RefusedConnectIsRetriedAfterTheDelayThenGivenUp) {
  RawListener refusing(false);  // holds the port without listening
  RecordingClient client;
  // Failures 1 and 2 ask for another try after 200 ms and the third returns -1 to stop, so exactly
  // three events are expected.
  client.m_connectFaildDelay = [](int count) { return count < 3 ? 200 : -1; };
  ASSERT_NE(client.Connect("127.0.0.1", refusing.Port()), 0u);
  const auto failures = client.WaitFor(Kind::ConnectFaild, 3);
  ASSERT_EQ(failures.size(), 3u);
  // The event carries the system error of the attempt, which here shows that the port was reached
  // and refused.
  for (const auto& failure : failures) EXPECT_EQ(failure.value, ECONNREFUSED);
  // The few milliseconds below 200 allow for rounding between the delay and the recorded times.
  EXPECT_GE(failures[1].atMs - failures[0].atMs, 195);
  EXPECT_GE(failures[2].atMs - failures[1].atMs, 195);
  // Given up: the engine released the connection while the handler keeps its id.
  EXPECT_TRUE(Eventually([&] { return !EngineHolds(client); }));
  // Checked after the release, when no further attempt can add a fourth failure.
  EXPECT_EQ(client.OfKind(Kind::ConnectFaild).size(), 3u);
  EXPECT_EQ(client.Connect("127.0.0.1", refusing.Port()), 0u);
  client.Close();
  EXPECT_TRUE(client.OfKind(Kind::ConnectOk).empty());
}

TEST(KelvoTcpClientHandler, ZeroDelayRetriesAtTheNextStep) {
  RawListener refusing(false);
  RecordingClient client;
  // A delay of 0 asks for a retry without waiting, unlike a negative one, which gives up. The
  // fifth failure ends the series so the retries do not go on.
  client.m_connectFaildDelay = [](int count) { return count < 5 ? 0 : -1; };
  ASSERT_NE(client.Connect("127.0.0.1", refusing.Port()), 0u);
  EXPECT_EQ(client.WaitFor(Kind::ConnectFaild, 5).size(), 5u);
  client.Close();
}

TEST(KelvoTcpClientHandler, HostWithoutAddressFailsAndIsLookedUpOnEveryAttempt) {
  // A listener on the port: reaching it would mean the wildcard address was used.
  RawListener listener;
  for (const char* host : {"", "0.0.0.0", "no-such-host.invalid"}) {
    SCOPED_TRACE(host);
    RecordingClient client;
    client.m_connectFaildDelay = [](int count) { return count < 3 ? 20 : -1; };
    ASSERT_NE(client.Connect(host, listener.Port()), 0u);
    const auto failures = client.WaitFor(Kind::ConnectFaild, 3);
    ASSERT_EQ(failures.size(), 3u);
    // The three kinds of host end in the same error, so a handler need not tell a failed lookup
    // from a wildcard address.
    for (const auto& failure : failures) EXPECT_EQ(failure.value, EDESTADDRREQ);
    EXPECT_TRUE(client.OfKind(Kind::ConnectOk).empty());
    client.Close();
  }
  pollfd entry{listener.Socket(), POLLIN, 0};
  // A pending connection would make the listening socket readable. With a timeout of 0 the call
  // checks the present state and returns at once.
  EXPECT_EQ(poll(&entry, 1, 0), 0);  // nobody connected
}

TEST(KelvoTcpClientHandler, PeerCloseGivesOneDisconnectAndAReconnect) {
  RawListener listener;
  RecordingClient client;
  // This callback asks for a reconnect after every loss, so the test has to call Close before it
  // closes the second peer socket, or another round would begin.
  client.m_disConnectDelay = [](int) { return 100; };
  ASSERT_NE(client.Connect("127.0.0.1", listener.Port()), 0u);
  const int first = listener.Accept();
  ASSERT_GE(first, 0);
  ASSERT_EQ(client.WaitFor(Kind::ConnectOk, 1).size(), 1u);
  close(first);
  const auto lost = client.WaitFor(Kind::DisConnect, 1);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].value, 0);  // an orderly close
  const int second = listener.Accept();
  ASSERT_GE(second, 0);
  const auto connected = client.WaitFor(Kind::ConnectOk, 2);
  ASSERT_EQ(connected.size(), 2u);
  // The gap runs from the loss to the next success, with 10 ms of tolerance under the requested
  // 100.
  EXPECT_GE(connected[1].atMs - lost[0].atMs, 90);
  // One close by the peer must not be reported a second time, for example once for reading and
  // once for writing.
  EXPECT_EQ(client.OfKind(Kind::DisConnect).size(), 1u);
  // The new connection works.
  EXPECT_EQ(client.SendData("again", 5), 5);
  EXPECT_EQ(ReadExactly(second, 5), "again");
  client.Close();
  close(second);
  EXPECT_EQ(client.Overlaps(), 0);
}

TEST(KelvoTcpClientHandler, BindAddressIsUsedForEveryConnect) {
  // A port that was free a moment ago.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port field is zero, so the system picks a free port, which is read back before the socket
  // is closed. Closing it is necessary for the client to bind the same number.
  bind(probe, reinterpret_cast<sockaddr*>(&any), sizeof any);
  const int localPort = LocalPort(probe);
  close(probe);

  RawListener listener;
  RecordingClient client;
  client.m_disConnectDelay = [](int) { return 0; };
  // Has to come before Connect: once the handler has a connection, a new bind address is ignored,
  // as the call further down shows.
  client.InitLocal("127.0.0.1", localPort);
  ASSERT_NE(client.Connect("127.0.0.1", listener.Port()), 0u);
  const int first = listener.Accept();
  ASSERT_GE(first, 0);
  EXPECT_EQ(PeerPort(first), localPort);
  ASSERT_EQ(client.WaitFor(Kind::ConnectOk, 1).size(), 1u);
  client.InitLocal("10.9.9.9", 1);  // ignored while the handler has a connection
  EXPECT_EQ(client.GetLocalAddr()->GetPort(), localPort);
  // The reconnect binds there again.
  close(first);
  const int second = listener.Accept();
  ASSERT_GE(second, 0);
  EXPECT_EQ(PeerPort(second), localPort);
  client.Close();
  close(second);
}

// Keeps both directions busy, then closes the connection from another thread
// while a callback of it is running.
TEST(KelvoTcpClientHandler, CloseFromAnotherThreadWaitsForTheRunningCallback) {
  RawListener listener;
  RecordingClient client;
  std::mutex gateLock;
  std::condition_variable gateChanged;
  bool inside = false;
  bool open = false;
  std::atomic<bool> leftCallback{false};
  std::atomic<bool> closeReturned{false};
  std::atomic<bool> leftBeforeClose{false};
  client.m_onData = [&] {
    std::unique_lock<std::mutex> guard(gateLock);
    // Only the first callback stops at the gate; later ones pass straight through, so the traffic
    // cannot hang on it.
    if (!inside) {
      inside = true;
      gateChanged.notify_all();
      gateChanged.wait(guard, [&] { return open; });
      // Read after the gate opens and before the callback ends, so true means that Close was still
      // waiting at that moment.
      leftBeforeClose = !closeReturned.load();
      leftCallback = true;
    }
  };
  ASSERT_NE(client.Connect("127.0.0.1", listener.Port()), 0u);
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  ASSERT_EQ(client.WaitFor(Kind::ConnectOk, 1).size(), 1u);

  std::atomic<bool> stop{false};
  std::thread peerWriter([&] {
    const std::string chunk(512, 'p');
    while (!stop) {
      // MSG_NOSIGNAL keeps a send to the closed connection from raising SIGPIPE, which would end
      // the test process. MSG_DONTWAIT, with the 10 ms poll below, lets the loop look at the stop
      // flag regularly even when the socket is full.
      const ssize_t n = send(peer, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN) break;
      if (n < 0) {
        pollfd entry{peer, POLLOUT, 0};
        poll(&entry, 1, 10);
      }
    }
  });
  std::thread clientWriter([&] {
    // A result of 0 means refused for now and the loop goes on; the negative result after Close
    // ends it.
    while (!stop && client.SendData("0123456789", 10) >= 0) {
    }
  });
  // Drains the peer's socket so the client's sends keep moving until the connection closes.
  std::thread peerReader([&] { WaitPeerClosed(peer, 60000); });

  {
    std::unique_lock<std::mutex> guard(gateLock);
    // Close must not start before the callback is inside the gate, or there would be nothing for
    // it to wait for.
    ASSERT_TRUE(gateChanged.wait_for(guard, std::chrono::seconds(10), [&] { return inside; }));
  }
  TestThread closer([&] {
    client.Close();
    closeReturned = true;
  });
  ASSERT_TRUE(closer.WaitUntilBlocked());  // parked in Close behind the callback
  {
    std::lock_guard<std::mutex> guard(gateLock);
    open = true;
    gateChanged.notify_all();
  }
  closer.Join();
  EXPECT_TRUE(leftCallback);
  EXPECT_TRUE(leftBeforeClose);
  // Counted before the writer threads are joined, so the traffic they still cause is covered by
  // the comparison below.
  const size_t eventsAfterClose = client.Events().size();
  stop = true;
  clientWriter.join();
  peerWriter.join();
  peerReader.join();
  EXPECT_EQ(client.Events().size(), eventsAfterClose);  // nothing after Close returned
  EXPECT_EQ(client.Overlaps(), 0);
  // Closed only after the threads that use this descriptor have been joined; otherwise its number
  // could be reused under them.
  close(peer);
}

// What the timer thread reports back; it outlives the timer, so OnTimer never
// touches a destroyed member.
struct TimerReport {
  std::mutex lock;
  std::condition_variable changed;
  bool fired = false;
  bool WaitFired() {
    std::unique_lock<std::mutex> guard(lock);
    // The predicate covers a timer that fires before the wait begins, since a notification alone
    // would be missed. After ten seconds without a report the result is false.
    return changed.wait_for(guard, std::chrono::seconds(10), [&] { return fired; });
  }
};

class ClosingTimer : public Kelvo_Timer {
 public:
  ClosingTimer(RecordingClient& client, TimerReport& report) : m_client(client), m_report(report) {}
  // Stopping here, while this class is still whole, matters because OnTimer is virtual: once the
  // base destructor runs, a call would no longer reach this override.
  ~ClosingTimer() override { StopTimers(); }
  void OnTimer(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const char*) override {
    // Close comes before the report, so a test that sees fired knows that Close has returned on
    // the timer thread.
    m_client.Close();
    // Fetched before fired is set. From then on the test may destroy the timer, so the remaining
    // steps use only the report and not the member.
    TimerReport& report = m_report;
    std::lock_guard<std::mutex> guard(report.lock);
    report.fired = true;
    report.changed.notify_all();
  }

 private:
  RecordingClient& m_client;
  TimerReport& m_report;
};

TEST(KelvoTcpClientHandler, CloseFromTheTimerThreadDuringTraffic) {
  RawListener listener;
  RecordingClient client;
  // Echo what arrives, so both directions keep moving until the close.
  client.m_onData = [&] { client.SendData("e", 1); };
  ASSERT_NE(client.Connect("127.0.0.1", listener.Port()), 0u);
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  ASSERT_EQ(client.WaitFor(Kind::ConnectOk, 1).size(), 1u);
  std::thread peerSide([&] {
    char chunk[256] = {};
    // Each round sends 64 bytes and needs an answer within a second. A failed send, a timeout or a
    // closed connection ends the loop, so the thread finishes without a stop flag.
    while (SendAll(peer, std::string(64, 'q'))) {
      pollfd entry{peer, POLLIN, 0};
      if (poll(&entry, 1, 1000) != 1 || recv(peer, chunk, sizeof chunk, 0) <= 0) break;
    }
  });
  // Twenty rounds of 64 bytes make sure the exchange is well under way before the timer closes it.
  ASSERT_GE(client.WaitForBytes(64 * 20).size(), 64u * 20);
  // Declared before the timer, so it is destroyed after it and stays valid for a late OnTimer.
  TimerReport report;
  ClosingTimer timer(client, report);
  ASSERT_NE(timer.SetTimer(1), 0u);
  ASSERT_TRUE(report.WaitFired());
  peerSide.join();  // ends when the connection is gone
  EXPECT_EQ(client.SendData("x", 1), -1);
  EXPECT_EQ(client.Overlaps(), 0);
  close(peer);
}

struct Throwing {
  const char* name;
  std::function<void(RecordingClient&)> setUp;
  const char* message;  // logged by the engine, "" for none
  bool stillConnected;  // the connection carries data afterwards
};

// A callback that throws never ends an engine thread; the exception counts as
// the result the engine would give up with, or is logged and reading goes on.
TEST(KelvoTcpClientHandler, ExceptionsFromCallbacksStayInsideTheEngine) {
  // In the first row a shared atomic flag makes only the first data callback throw; it is held by
  // pointer because std::function needs a copyable lambda. The second row throws an int, so
  // catching std::exception alone would not be enough. The third throws where a buffer is expected
  // and is treated as if none had been provided.
  const std::vector<Throwing> cases = {
      {"OnDataOk", [](RecordingClient& c) {
         auto first = std::make_shared<std::atomic<bool>>(true);
         c.m_onData = [first] {
           if (first->exchange(false)) throw std::runtime_error("data");
         };
       },
       "<error> data process fatal error!!remote addr[127.0.0.1:", true},
      {"OnConnectOk", [](RecordingClient& c) { c.m_onConnect = [] { throw 42; }; },
       "<error> process OnConnectOk error!!!!", true},
      {"AllocBufferForRead", [](RecordingClient& c) {
         c.m_take = [](long, int) -> long { throw std::runtime_error("buffer"); };
       },
       "<error> data error! no buffer provide!", false},
  };
  for (const Throwing& thrower : cases) {
    SCOPED_TRACE(thrower.name);
    LogCapture log;
    RawListener listener;
    RecordingClient client;
    thrower.setUp(client);
    ASSERT_NE(client.Connect("127.0.0.1", listener.Port()), 0u);
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_EQ(client.WaitFor(Kind::ConnectOk, 1).size(), 1u);
    ASSERT_TRUE(SendAll(peer, "one"));
    if (thrower.stillConnected) {
      if (std::string(thrower.name) == "OnDataOk") {
        // Waiting for the log entry shows that "one" has been consumed. Sent sooner, "two" could
        // arrive in the same block and be lost with it.
        ASSERT_TRUE(log.WaitFor(thrower.message));
        ASSERT_TRUE(SendAll(peer, "two"));
        EXPECT_EQ(client.WaitForBytes(3), "two");  // the block that threw is not recorded
      } else {
        // The connection counts as established although its connect callback threw, so data is
        // still delivered.
        EXPECT_EQ(client.WaitForBytes(3), "one");
        EXPECT_EQ(log.Count(thrower.message), 1);
      }
      EXPECT_TRUE(client.OfKind(Kind::DisConnect).empty());
    } else {
      EXPECT_EQ(client.WaitFor(Kind::DisConnect, 1).size(), 1u);
      EXPECT_TRUE(log.WaitFor(thrower.message));
    }
    client.Close();
    close(peer);
  }
  // OnConnectFaild that throws gives the connection up.
  RawListener refusing(false);
  RecordingClient client;
  // An exception stands for a negative delay here: there is no retry, and the failure count stays
  // at one.
  client.m_connectFaildDelay = [](int) -> int { throw std::runtime_error("failed"); };
  ASSERT_NE(client.Connect("127.0.0.1", refusing.Port()), 0u);
  ASSERT_EQ(client.WaitFor(Kind::ConnectFaild, 1).size(), 1u);
  EXPECT_TRUE(Eventually([&] { return !EngineHolds(client); }));
  EXPECT_EQ(client.OfKind(Kind::ConnectFaild).size(), 1u);
  client.Close();
}

// Takes about 12 seconds: a peer that stops reading jams the send queue.
TEST(KelvoTcpClientHandler, JammedSendQueueRefusesDataAndLosesTheConnection) {
  LogCapture log;
  RawListener listener;
  RecordingClient client;
  ASSERT_NE(client.Connect("127.0.0.1", listener.Port()), 0u);
  const int peer = listener.Accept();  // never reads
  ASSERT_GE(peer, 0);
  ASSERT_EQ(client.WaitFor(Kind::ConnectOk, 1).size(), 1u);
  // Fill what the system buffers, then leave more than 1,024 strings waiting.
  const std::string big(256 * 1024, 'b');
  for (int i = 0; i < 64; ++i) {
    // 64 blocks of 256 KiB come to 16 MiB. The calls succeed at once because the strings are
    // queued, not written out within the call.
    ASSERT_EQ(client.SendData(big.data(), static_cast<int>(big.size())), static_cast<int>(big.size()));
  }
  for (int i = 0; i < 1100; ++i) ASSERT_EQ(client.SendData("s", 1), 1);
  // Refused once no send has moved bytes for 12 seconds; no event marks that moment.
  const int64_t start = NowMs();
  // A result of 0 means the queue is jammed while the connection still exists; -1 would mean there
  // is none. Each "t" accepted until then lengthens the queue, and 30 seconds leave room beyond
  // the 12 needed.
  ASSERT_TRUE(Eventually([&] { return client.SendData("t", 1) == 0; }, 30000));
  // The limit is under 12 seconds because the last send that moved bytes may have happened a
  // little before the clock was started.
  EXPECT_GE(NowMs() - start, 11000);
  EXPECT_TRUE(log.WaitFor("<error> Send buffer size["));
  EXPECT_TRUE(log.WaitFor("],ip[127.0.0.1:" + std::to_string(listener.Port()) + "]!!!!"));
  // The engine then reads the connection, finds nothing and treats it as lost.
  const auto lost = client.WaitFor(Kind::DisConnect, 1);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_TRUE(log.WaitFor("<warning> doReadTcp MP_SOCK_ioctl error["));
  client.Close();
  close(peer);
}

}  // namespace
