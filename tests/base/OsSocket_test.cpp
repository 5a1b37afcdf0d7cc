/*
 * Tests OsLayer's socket calls: host lookup, address text, waiting, the thread's error number,
 * blocking mode and connecting. SocketPairTest supplies two joined local sockets, so a write to
 * one end makes the other readable without a network. LoopbackTest supplies a listener and an
 * unconnected client on 127.0.0.1. A test that closes a fixture's descriptor sets it to -1, which
 * keeps TearDown from closing that number again.
 */
#include "OsSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

namespace {

// <chrono> does not compile with the GBK execution character set.
long NowMs() {
  timespec now;
  // The monotonic clock does not jump when the system time is set, so differences of two readings
  // are true durations.
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SleepMs(long ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1000000};
  // nanosleep writes the time still left back into pause, so a signal does not lengthen the sleep.
  // 1500 ms starts as 1 s and 500000000 ns.
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

std::string Dotted(const OsLayer::AddressRecord& record) {
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(&record.address);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof(text));
  return text;
}

TEST(HostLookup, ResolvesToOneIpv4Record) {
  struct Case {
    const char* host;
    const char* address;
  } cases[] = {
      {"10.0.0.1", "10.0.0.1"},
      {"", "0.0.0.0"},
      {nullptr, "0.0.0.0"},
      {"localhost", "127.0.0.1"},
      {"255.255.255.255", "255.255.255.255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host != nullptr ? c.host : "(null)");
    OsLayer::AddressRecord* record = OsLayer::HostLookup(c.host, 5000);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->family, AF_INET);
    EXPECT_EQ(record->addressLength, 16);
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(&record->address);
    EXPECT_EQ(ipv4->sin_family, AF_INET);
    EXPECT_EQ(ntohs(ipv4->sin_port), 5000);
    EXPECT_EQ(Dotted(*record), c.address);
    // Everything past the IPv4 address is zero.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record->address);
    // sin_zero begins after family, port and address, at byte 8, so this covers the padding and
    // the rest of the larger storage.
    for (size_t i = offsetof(sockaddr_in, sin_zero); i < sizeof(record->address); ++i) ASSERT_EQ(bytes[i], 0) << i;
    OsLayer::ReleaseAddressRecord(record);
  }
}

TEST(HostLookup, NameThatIsNoAddressGivesNoRecord) {
  // The "invalid" top-level domain is reserved and never resolves.
  EXPECT_EQ(OsLayer::HostLookup("no-such-host.invalid", 80), nullptr);
  // 256 does not fit in one part of a dotted address.
  EXPECT_EQ(OsLayer::HostLookup("10.0.0.256", 80), nullptr);
  OsLayer::ReleaseAddressRecord(nullptr);
}

TEST(HostLookup, PortKeepsItsLow16BitsInNetworkOrder) {
  // 65557 is 65536 + 21, so 21 remains, stored as the bytes 0 and 21. -1 has all 16 low bits set
  // and gives 0xFF twice.
  struct Case {
    int port;
    unsigned char high, low;
  } cases[] = {{0x1234, 0x12, 0x34}, {65557, 0x00, 21}, {-1, 0xFF, 0xFF}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    OsLayer::AddressRecord* record = OsLayer::HostLookup("10.1.2.3", c.port);
    ASSERT_NE(record, nullptr);
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(&record->address);
    // Read byte by byte, so the check does not depend on the byte order of the machine.
    const auto* port = reinterpret_cast<const unsigned char*>(&ipv4->sin_port);
    EXPECT_EQ(port[0], c.high);
    EXPECT_EQ(port[1], c.low);
    OsLayer::ReleaseAddressRecord(record);
  }
}

TEST(AddressText, DottedTextOfIpv4Only) {
  in_addr address;
  ASSERT_EQ(inet_pton(AF_INET, "192.168.100.200", &address), 1);
  char buffer[32];
  EXPECT_EQ(OsLayer::AddressText(AF_INET, &address, buffer, sizeof(buffer)), buffer);
  EXPECT_STREQ(buffer, "192.168.100.200");
  // Unlike inet_ntop, which fails when the buffer is too small, this cuts the text: 8 bytes hold
  // "192.168" and the null.
  EXPECT_EQ(OsLayer::AddressText(AF_INET, &address, buffer, 8), buffer);
  EXPECT_STREQ(buffer, "192.168");

  in6_addr address6 = IN6ADDR_LOOPBACK_INIT;
  EXPECT_EQ(OsLayer::AddressText(AF_INET6, &address6, buffer, sizeof(buffer)), nullptr);
  EXPECT_EQ(OsLayer::AddressText(AF_INET, &address, nullptr, 16), nullptr);
}

class SocketPairTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
  void TearDown() override {
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  int fds_[2] = {-1, -1};
};

TEST_F(SocketPairTest, WaitReportsReadableWritableAndTimeOut) {
  long start = NowMs();
  EXPECT_EQ(OsLayer::WaitSocket(fds_[0], 30, OsLayer::WaitReadable), 0);
  // One millisecond less than the time asked for is accepted.
  EXPECT_GE(NowMs() - start, 29);

  EXPECT_EQ(OsLayer::WaitSocket(fds_[0], 0, OsLayer::WaitWritable), 1);
  ASSERT_EQ(write(fds_[1], "x", 1), 1);
  EXPECT_EQ(OsLayer::WaitSocket(fds_[0], 1000, OsLayer::WaitReadable), 1);

  // A closed peer is ready too, so a reader learns of it.
  close(fds_[1]);
  fds_[1] = -1;
  char c;
  // The waiting byte is taken out first, so the next wait can only be answered by the closed peer.
  ASSERT_EQ(read(fds_[0], &c, 1), 1);
  EXPECT_EQ(OsLayer::WaitSocket(fds_[0], 1000, OsLayer::WaitReadable), 1);
}

TEST_F(SocketPairTest, NegativeTimeWaitsUntilReady) {
  std::thread writer([this] {
    SleepMs(50);
    ASSERT_EQ(write(fds_[1], "x", 1), 1);
  });
  EXPECT_EQ(OsLayer::WaitSocket(fds_[0], -1, OsLayer::WaitReadable), 1);
  // Joined before TearDown closes the descriptors the writer uses.
  writer.join();
}

void IgnoreSignal(int) {}

TEST_F(SocketPairTest, WaitGoesOnAfterASignalForTheTimeLeft) {
  struct sigaction action, old;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = IgnoreSignal;  // no SA_RESTART: poll sees EINTR
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &old), 0);
  // Taken here because pthread_self inside the lambda would name the interrupting thread.
  const pthread_t waiter = pthread_self();
  std::thread interrupter([waiter] {
    SleepMs(40);
    pthread_kill(waiter, SIGUSR1);
  });
  long start = NowMs();
  // The signal comes after about 40 of the 200 ms. A wait that ended there would miss the lower
  // bound below.
  EXPECT_EQ(OsLayer::WaitSocket(fds_[0], 200, OsLayer::WaitReadable), 0);
  long elapsed = NowMs() - start;
  // The join must come before the old handler returns: a late SIGUSR1 under the default action
  // would end the process.
  interrupter.join();
  sigaction(SIGUSR1, &old, nullptr);
  EXPECT_GE(elapsed, 199);
  EXPECT_LT(elapsed, 2000);
}

TEST_F(SocketPairTest, WaitFailsOnADescriptorThatIsNoSocket) {
  int closed = fds_[1];
  close(closed);
  fds_[1] = -1;
  EXPECT_EQ(OsLayer::WaitSocket(closed, 10, OsLayer::WaitReadable), -1);
  EXPECT_EQ(OsLayer::LastSocketError(), EBADF);
  EXPECT_EQ(OsLayer::WaitSocket(-1, 10, OsLayer::WaitReadable), -1);
}

TEST_F(SocketPairTest, WaitWorksAboveTheSelectSetLimit) {
  // select's descriptor set holds numbers below FD_SETSIZE, which is 1024 here, so 1500 is out of
  // its reach.
  const int high = FD_SETSIZE + 476;  // 1500
  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_cur <= static_cast<rlim_t>(high)) {
    if (limit.rlim_max <= static_cast<rlim_t>(high)) GTEST_SKIP() << "descriptor limit too low";
    rlimit raised = limit;
    // The limit is one above the highest number allowed, so descriptor 1500 needs 1501.
    raised.rlim_cur = high + 1;
    if (setrlimit(RLIMIT_NOFILE, &raised) != 0) GTEST_SKIP() << "cannot raise the descriptor limit";
  }
  // The copy refers to the same socket, so a write to the other end makes it readable too.
  ASSERT_EQ(dup2(fds_[0], high), high);
  EXPECT_EQ(OsLayer::WaitSocket(high, 10, OsLayer::WaitReadable), 0);
  ASSERT_EQ(write(fds_[1], "x", 1), 1);
  EXPECT_EQ(OsLayer::WaitSocket(high, 1000, OsLayer::WaitReadable), 1);
  EXPECT_EQ(OsLayer::WaitSocket(high, 1000, OsLayer::WaitWritable), 1);
  close(high);
}

TEST(SocketError, SetAndGetTheThreadsError) {
  OsLayer::SetLastSocketError(ECONNRESET);
  EXPECT_EQ(OsLayer::LastSocketError(), ECONNRESET);
  std::thread other([] {
    OsLayer::SetLastSocketError(ETIMEDOUT);
    EXPECT_EQ(OsLayer::LastSocketError(), ETIMEDOUT);
  });
  other.join();
  // The other thread's ETIMEDOUT must not show here, since the error is kept for each thread.
  EXPECT_EQ(OsLayer::LastSocketError(), ECONNRESET);
}

TEST_F(SocketPairTest, SetBlockingSwitchesTheMode) {
  ASSERT_EQ(OsLayer::SetBlocking(fds_[0], 0), 1);
  EXPECT_NE(fcntl(fds_[0], F_GETFL) & O_NONBLOCK, 0);
  char c;
  // Nothing was written, so a socket still in blocking mode would hang here instead of failing
  // with EAGAIN.
  EXPECT_EQ(read(fds_[0], &c, 1), -1);
  EXPECT_EQ(errno, EAGAIN);
  ASSERT_EQ(OsLayer::SetBlocking(fds_[0], 1), 1);
  EXPECT_EQ(fcntl(fds_[0], F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(OsLayer::SetBlocking(-1, 1), 0);
}

// A listening loopback socket on a free port.
class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener_, 0);
    address_.sin_family = AF_INET;
    address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener_, Address(), sizeof(address_)), 0);
    // No test calls accept: the kernel completes connections into this queue by itself.
    ASSERT_EQ(listen(listener_, 4), 0);
    socklen_t length = sizeof(address_);
    // bind was given port 0, which lets the kernel choose. The real port is read back into
    // address_, where the connects find it.
    ASSERT_EQ(getsockname(listener_, reinterpret_cast<sockaddr*>(&address_), &length), 0);
    client_ = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(client_, 0);
  }
  void TearDown() override {
    if (client_ >= 0) close(client_);
    if (listener_ >= 0) close(listener_);
  }
  const sockaddr* Address() const { return reinterpret_cast<const sockaddr*>(&address_); }

  int listener_ = -1;
  int client_ = -1;
  sockaddr_in address_{};
};

TEST_F(LoopbackTest, NonBlockingConnectCompletesWhenWritable) {
  ASSERT_EQ(OsLayer::SetBlocking(client_, 0), 1);
  int result = OsLayer::Connect(client_, Address(), sizeof(address_));
  // 1 means connected already, 0 that the attempt is still under way; loopback may give either.
  EXPECT_TRUE(result == 0 || result == 1) << result;
  ASSERT_EQ(OsLayer::WaitSocket(client_, 2000, OsLayer::WaitWritable), 1);
  // A failed attempt makes the socket writable as well, so only SO_ERROR shows whether it
  // succeeded.
  int error = -1;
  socklen_t length = sizeof(error);
  ASSERT_EQ(getsockopt(client_, SOL_SOCKET, SO_ERROR, &error, &length), 0);
  EXPECT_EQ(error, 0);
  // Connecting a connected socket again is success.
  EXPECT_EQ(OsLayer::Connect(client_, Address(), sizeof(address_)), 1);
  // After an attempt that was under way, Linux answers the first repeat with 0 and later ones with
  // EISCONN. Two calls check that both count as connected.
  EXPECT_EQ(OsLayer::Connect(client_, Address(), sizeof(address_)), 1);
}

TEST_F(LoopbackTest, BlockingConnectSucceedsOrFails) {
  EXPECT_EQ(OsLayer::Connect(client_, Address(), sizeof(address_)), 1);

  // A port nobody listens on any more refuses.
  close(listener_);
  listener_ = -1;
  // client_ is connected by now, so a fresh socket is needed; address_ still holds the port just
  // given up.
  int refused = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(refused, 0);
  EXPECT_EQ(OsLayer::Connect(refused, Address(), sizeof(address_)), -1);
  EXPECT_EQ(OsLayer::LastSocketError(), ECONNREFUSED);
  close(refused);
}

TEST(Connect, FailsOnADescriptorThatIsNoSocket) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  EXPECT_EQ(OsLayer::Connect(-1, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), -1);
  EXPECT_EQ(OsLayer::LastSocketError(), EBADF);
}

}  // namespace
