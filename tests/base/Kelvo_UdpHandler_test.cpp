/*
 * Exercises the UDP handler over real sockets on the local host: receiving, replying, stopping,
 * empty datagrams, the broadcast option and multicast membership. RecordingUdp supplies the
 * receive buffer and stores a copy of a datagram with its addresses, and the test thread blocks in
 * WaitFor until enough have come. The other end is a plain socket driven by the small raw helpers,
 * so the handler is checked against the system's own UDP behaviour. Ports are chosen by the
 * system, so a test reads the port back before it sends.
 */
#include "Kelvo_UdpHandler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "SocketTestSupport.h"

using namespace sockettest;

namespace {

struct Datagram {
  std::string data;
  // The length passed to AllocBufferForRead for this datagram.
  long offered;
  std::string from;
  int fromPort;
  int localPort;
};

class RecordingUdp : public Kelvo_UdpHandler {
 public:
  // Atomic because the test thread sets them while the engine thread reads them in the callbacks.
  std::atomic<int> m_result{0};
  std::atomic<bool> m_nullBuffer{false};
  // Closing here ends reception while m_lock, m_buffer and the rest still exist; the base
  // destructor runs only after they are gone.
  ~RecordingUdp() override { Close(); }
  void* AllocBufferForRead(long& len) override {
    m_offered = len;
    return m_nullBuffer ? nullptr : m_buffer;
  }
  int OnDataFrom(void* data, int len, Kelvo_SocketAddr* from, Kelvo_SocketAddr* local) override {
    std::lock_guard<std::mutex> guard(m_lock);
    // m_buffer is reused for the next datagram, so the bytes are copied out. Building the string
    // with a length keeps NUL bytes.
    m_datagrams.push_back(Datagram{std::string(static_cast<char*>(data), static_cast<size_t>(len)), m_offered,
                                   from->GetAddr(), from->GetPort(), local->GetPort()});
    m_changed.notify_all();
    return m_result;
  }
  std::vector<Datagram> WaitFor(size_t n) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait_for(guard, std::chrono::seconds(10), [&] { return m_datagrams.size() >= n; });
    return m_datagrams;
  }

 private:
  char m_buffer[65536];
  long m_offered = 0;  // engine thread only
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Datagram> m_datagrams;
};

int OpenRawUdp(const char* address = "127.0.0.1") {
  const int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // Zero-initialised, so sin_port is 0 and bind picks a free port.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_aton(address, &local.sin_addr);
  bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local);
  return sock;
}

void SendTo(int sock, const char* address, int port, const std::string& bytes) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_aton(address, &to.sin_addr);
  sendto(sock, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

std::string ReceiveDatagram(int sock) {
  pollfd entry{sock, POLLIN, 0};
  if (poll(&entry, 1, kWaitMs) != 1) return "";
  char buffer[2048];
  const ssize_t n = recv(sock, buffer, sizeof buffer, 0);
  // A timeout, an error and an empty datagram give the same empty result.
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

// True when the group (dotted text) is joined on some interface of the host.
bool GroupJoined(const char* group) {
  in_addr address{};
  inet_aton(group, &address);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", address.s_addr);
  std::ifstream igmp("/proc/net/igmp");
  std::stringstream text;
  text << igmp.rdbuf();
  return text.str().find(hex) != std::string::npos;
}

TEST(KelvoUdpHandler, DatagramsArriveWithTheirSender) {
  RecordingUdp udp;
  const uint32_t id = udp.Open("127.0.0.1", 0);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(udp.Open("127.0.0.1", 0), 0u);  // already open
  const int port = udp.GetLocalAddr()->GetPort();
  ASSERT_NE(port, 0);  // the port the system chose
  EXPECT_STREQ(udp.GetLocalAddr()->GetAddr(), "127.0.0.1");

  const int raw = OpenRawUdp();
  const std::string hundred(100, 'd');
  SendTo(raw, "127.0.0.1", port, hundred);
  SendTo(raw, "127.0.0.1", port, "second");
  const auto got = udp.WaitFor(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].data, hundred);
  // The length offered is that of the waiting datagram, not a fixed maximum.
  EXPECT_EQ(got[0].offered, 100);
  EXPECT_EQ(got[0].from, "127.0.0.1");
  EXPECT_EQ(got[0].fromPort, LocalPort(raw));
  EXPECT_EQ(got[0].localPort, port);
  EXPECT_EQ(got[1].data, "second");

  Kelvo_SocketAddr back;
  back.Init("127.0.0.1", LocalPort(raw));
  EXPECT_EQ(udp.SendData(&back, "reply", 5), 5);
  EXPECT_EQ(ReceiveDatagram(raw), "reply");
  // The result is the number of bytes sent: n=7 has 3 characters.
  EXPECT_EQ(udp.Printf(&back, "n=%d", 7), 3);
  EXPECT_EQ(ReceiveDatagram(raw), "n=7");

  udp.Close();
  EXPECT_EQ(udp.SendData(&back, "gone", 4), -1);
  EXPECT_NE(udp.Open("127.0.0.1", 0), 0u);  // open again after Close
  close(raw);
}

struct StopCase {
  const char* name;
  bool nullBuffer;
  std::string message;  // with the sender's port appended when it ends in ':'
};

TEST(KelvoUdpHandler, ReceptionStopsButTheSocketStaysTheHandlers) {
  const StopCase cases[] = {
      {"negative result", false, "<error> udp data error!!remote address [127.0.0.1:"},
      {"no buffer", true, "<error> udp fatal data error no buff!!"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    RecordingUdp udp;
    // Set in both cases, though with a null buffer the missing buffer is what the log must report.
    udp.m_result = -1;
    udp.m_nullBuffer = c.nullBuffer;
    ASSERT_NE(udp.Open("127.0.0.1", 0), 0u);
    const int raw = OpenRawUdp();
    SendTo(raw, "127.0.0.1", udp.GetLocalAddr()->GetPort(), "stop");
    // The sender's port is known only now, so it and the closing bracket are added here; the
    // second message is used as it stands.
    const std::string message =
        c.message.back() == ':' ? c.message + std::to_string(LocalPort(raw)) + "]" : c.message;
    // Waiting for the log line makes sure that reception has stopped before the reply is tried.
    EXPECT_TRUE(log.WaitFor(message));
    Kelvo_SocketAddr back;
    back.Init("127.0.0.1", LocalPort(raw));
    EXPECT_EQ(udp.SendData(&back, "ok", 2), 2);
    EXPECT_EQ(ReceiveDatagram(raw), "ok");
    close(raw);
  }
}

TEST(KelvoUdpHandler, AnEmptyDatagramIsTakenAwayAndTheNextOneArrives) {
  LogCapture log;
  RecordingUdp udp;
  ASSERT_NE(udp.Open("127.0.0.1", 0), 0u);
  const int raw = OpenRawUdp();
  SendTo(raw, "127.0.0.1", udp.GetLocalAddr()->GetPort(), "");
  SendTo(raw, "127.0.0.1", udp.GetLocalAddr()->GetPort(), "after");
  // One datagram is enough to wait for: the empty one shows up as a log line and does not reach
  // OnDataFrom.
  const auto got = udp.WaitFor(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data, "after");
  EXPECT_EQ(log.Count(" udp error 0 \n"), 1);
  close(raw);
}

TEST(KelvoUdpHandler, BroadcastOption) {
  RecordingUdp udp;
  ASSERT_NE(udp.Open("127.0.0.1", 0), 0u);
  const int sock = FindSocket(udp.GetLocalAddr()->GetPort(), 0);
  ASSERT_GE(sock, 0);
  EXPECT_EQ(IntOption(sock, SOL_SOCKET, SO_BROADCAST), 0);
  udp.EnableBroadcast(1);
  EXPECT_EQ(IntOption(sock, SOL_SOCKET, SO_BROADCAST), 1);
  udp.EnableBroadcast(0);
  EXPECT_EQ(IntOption(sock, SOL_SOCKET, SO_BROADCAST), 0);
}

TEST(KelvoUdpHandler, MulticastGroupIsJoinedAndLeftOnTheHandlersSocket) {
  const char* group = "239.255.77.1";
  {
    // Not every host routes multicast.
    const int probe = OpenRawUdp("0.0.0.0");
    ip_mreq request{};
    inet_aton(group, &request.imr_multiaddr);
    const bool routed = setsockopt(probe, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0;
    // Closing the probe also takes it out of the group, or the check below would find the group
    // still joined.
    close(probe);
    if (!routed) GTEST_SKIP() << "no multicast route on this host";
  }
  // GroupJoined looks at the whole host, so a membership held elsewhere would make the later
  // checks meaningless.
  ASSERT_FALSE(GroupJoined(group));
  RecordingUdp udp;
  ASSERT_NE(udp.OpenBroadCastPort("0.0.0.0", 0), 0u);  // bound, on a port the system chooses
  const int port = udp.GetLocalAddr()->GetPort();
  ASSERT_NE(port, 0);
  const int sock = FindSocket(port, 0);
  ASSERT_GE(sock, 0);
  udp.AddBroadcastGroup(group, port);
  EXPECT_TRUE(GroupJoined(group));

  const int raw = OpenRawUdp("0.0.0.0");
  SendTo(raw, group, port, "to the group");
  const auto got = udp.WaitFor(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data, "to the group");

  // A null group drops the membership made by AddBroadcastGroup.
  udp.ExitBroadcastGroup(nullptr);
  EXPECT_FALSE(GroupJoined(group));
  EXPECT_EQ(FindSocket(port, 0), sock);  // the socket stays open
  udp.AddBroadcastGroup(group, port);     // and can join again
  EXPECT_TRUE(GroupJoined(group));
  udp.Close();
  EXPECT_FALSE(GroupJoined(group));
  close(raw);
}

}  // namespace
