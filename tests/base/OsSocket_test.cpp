#include "OsSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Dotted(const OsLayer::AddressRecord* record) {
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(&record->address);
  char text[32];
  return OsLayer::AddressText(AF_INET, &ipv4->sin_addr, text, sizeof text);
}

TEST(OsSocket, HostLookupIsIpv4OnlyAndNeverInventsAnAddress) {
  struct LookupCase {
    const char* host;
    const char* expected;  // null: no record
  };
  const std::vector<LookupCase> cases = {
      {"10.0.0.1", "10.0.0.1"}, {"", "0.0.0.0"},          {nullptr, "0.0.0.0"},
      {"localhost", "127.0.0.1"}, {"255.255.255.255", "255.255.255.255"},
      {"no-such-host.invalid", nullptr},
  };
  for (const LookupCase& c : cases) {
    OsLayer::AddressRecord* record = OsLayer::HostLookup(c.host, 0x12345);
    if (c.expected == nullptr) {
      EXPECT_EQ(record, nullptr) << c.host;
      continue;
    }
    ASSERT_NE(record, nullptr) << (c.host ? c.host : "(null)");
    EXPECT_EQ(record->family, AF_INET);
    EXPECT_EQ(record->addressLength, 16);
    EXPECT_EQ(Dotted(record), c.expected);
    // Only the low 16 bits of the port, in network order.
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(&record->address);
    EXPECT_EQ(ntohs(ipv4->sin_port), 0x2345);
    OsLayer::ReleaseAddressRecord(record);
  }
  char text[4];
  in_addr address{};
  address.s_addr = htonl(0x0A000001);
  EXPECT_STREQ(OsLayer::AddressText(AF_INET, &address, text, sizeof text), "10.");  // cut to the buffer
  EXPECT_EQ(OsLayer::AddressText(AF_INET6, &address, text, sizeof text), nullptr);
}

TEST(OsSocket, WaitForReadabilityAndWritability) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  EXPECT_EQ(OsLayer::WaitSocket(fds[0], 10, OsLayer::WaitReadable), 0);
  EXPECT_EQ(OsLayer::WaitSocket(fds[0], 0, OsLayer::WaitWritable), 1);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_EQ(OsLayer::WaitSocket(fds[0], -1, OsLayer::WaitReadable), 1);
  // A descriptor above what a select set can hold.
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur <= 1500 && limit.rlim_max > 1500) {
    limit.rlim_cur = 1600;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  if (dup2(fds[0], 1500) == 1500) {
    EXPECT_EQ(OsLayer::WaitSocket(1500, 10, OsLayer::WaitReadable), 1);
    close(1500);
  }
  EXPECT_EQ(OsLayer::WaitSocket(-1, 0, OsLayer::WaitReadable), -1);
  close(fds[0]);
  close(fds[1]);
}

TEST(OsSocket, NonBlockingConnectToALoopbackListener) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

  int client = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(OsLayer::SetBlocking(client, 0), 1);
  int r = OsLayer::Connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
  EXPECT_TRUE(r == 0 || r == 1) << r;
  EXPECT_EQ(OsLayer::WaitSocket(client, 2000, OsLayer::WaitWritable), 1);
  EXPECT_EQ(OsLayer::Connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 1);  // already connected
  EXPECT_EQ(OsLayer::SetBlocking(client, 1), 1);
  EXPECT_EQ(OsLayer::SetBlocking(-1, 1), 0);
  close(client);

  // Refused: nobody listens any more.
  close(listener);
  int refused = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(OsLayer::Connect(refused, reinterpret_cast<sockaddr*>(&address), sizeof address), -1);
  close(refused);
}

}  // namespace
