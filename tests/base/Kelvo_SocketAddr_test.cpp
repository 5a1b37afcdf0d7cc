/*
 * Exercises Kelvo_SocketAddr, which holds an address made from host and port or from a raw
 * sockaddr, and the socket functions that take such addresses. The socket tests stay on the
 * loopback address: they open on port 0, ask getsockname which port the system chose, and build
 * the peer's address from it. Each of them plays both ends on one thread, which works because the
 * kernel keeps datagrams, connections and bytes until they are fetched.
 */
#include "Kelvo_SocketAddr.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Kelvo_Socket.h"
#include "Kelvo_String.h"

namespace {

TEST(KelvoSocketAddr, ParsingAndFormatting) {
  struct AddressCase {
    const char* host;
    int port;
    int result;
    const char* text;
    int expectedPort;
  };
  // 65557 is 65536 + 21, which leaves port 21. A failed Init leaves an empty text, port 0 and no
  // info.
  const std::vector<AddressCase> cases = {
      {"", 5000, 1, "0.0.0.0", 5000},
      {nullptr, 5000, 1, "0.0.0.0", 5000},
      {"10.1.2.3", 65557, 1, "10.1.2.3", 21},  // only the low 16 bits of the port
      {"localhost", 80, 1, "127.0.0.1", 80},
      {"no-such-host.invalid", 80, 0, "", 0},  // never an address nobody asked for
  };
  for (const AddressCase& c : cases) {
    Kelvo_SocketAddr address;
    EXPECT_EQ(address.Init(c.host, c.port), c.result) << (c.host ? c.host : "(null)");
    EXPECT_STREQ(address.GetAddr(), c.text);
    EXPECT_EQ(address.GetPort(), c.expectedPort);
    EXPECT_EQ(address.GetInfo() != nullptr, c.result == 1);
  }
}

TEST(KelvoSocketAddr, CopiesComparisonsAndRawAddresses) {
  Kelvo_SocketAddr empty;
  Kelvo_SocketAddr emptyCopy(empty);
  EXPECT_EQ(emptyCopy.GetInfo(), nullptr);
  // Addresses that were never set do not equal each other, not even as copies.
  EXPECT_EQ(empty == emptyCopy, 0);

  // On the heap so that it can be deleted before its copies are read; they must hold address data
  // of their own.
  Kelvo_SocketAddr* source = new Kelvo_SocketAddr;
  source->Init("192.168.1.20", 7001);
  Kelvo_SocketAddr copy(*source);
  Kelvo_SocketAddr assigned;
  assigned.Init("10.0.0.1", 1);
  assigned = *source;
  EXPECT_EQ(copy == *source, 1);
  delete source;
  EXPECT_STREQ(copy.GetAddr(), "192.168.1.20");
  EXPECT_EQ(copy.GetPort(), 7001);
  EXPECT_EQ(assigned == copy, 1);
  // Assigning to itself must not release the address before it has been copied.
  assigned = assigned;
  EXPECT_EQ(assigned.GetPort(), 7001);

  EXPECT_EQ(copy.IsSameAddr("192.168.1.20"), 1);  // the port is not compared
  EXPECT_EQ(copy.IsSameAddr("192.168.1.21"), 0);
  EXPECT_EQ(copy.IsSameAddr("/192.168.1.20"), 0);
  EXPECT_EQ(copy.IsSameAddr(nullptr), 0);
  Kelvo_SocketAddr otherPort;
  otherPort.Init("192.168.1.20", 7002);
  // Unlike IsSameAddr, the operator compares the port as well, so 7002 and 7001 differ.
  EXPECT_EQ(otherPort == copy, 0);

  sockaddr_in raw{};
  raw.sin_family = AF_INET;
  // The raw structure holds the port in network byte order; GetPort must return it in host order.
  raw.sin_port = htons(9100);
  inet_pton(AF_INET, "172.16.0.9", &raw.sin_addr);
  Kelvo_SocketAddr fromRaw;
  EXPECT_EQ(fromRaw.Init(reinterpret_cast<sockaddr*>(&raw), sizeof raw), 1);
  EXPECT_STREQ(fromRaw.GetAddr(), "172.16.0.9");
  EXPECT_EQ(fromRaw.GetPort(), 9100);
  EXPECT_EQ(static_cast<size_t>(fromRaw.GetInfo()->ai_addrlen), sizeof raw);
  fromRaw.Reset();
  EXPECT_EQ(fromRaw.GetInfo(), nullptr);
  EXPECT_STREQ(fromRaw.GetAddr(), "");
}

TEST(KelvoSocket, InitOptionsWaitAndDatagrams) {
  const int first = Kelvo_SOCK_Init();
  EXPECT_TRUE(first == 0 || first == 1);  // another test may have started it already
  EXPECT_EQ(Kelvo_SOCK_Init(), 1);

  Kelvo_SocketAddr any;
  any.Init("127.0.0.1", 0);
  // The last argument decides whether the socket is bound to the address: 1 for the receiver, 0
  // for the sender, which only needs a socket that suits the target.
  const int receiver = Kelvo_SOCK_OpenUdpForAddr(&any, 1);
  ASSERT_GE(receiver, 0);
  sockaddr_in name{};
  socklen_t length = sizeof name;
  getsockname(receiver, reinterpret_cast<sockaddr*>(&name), &length);
  Kelvo_SocketAddr target;
  target.Init("127.0.0.1", ntohs(name.sin_port));

  const int sender = Kelvo_SOCK_OpenUdpForAddr(&target, 0);
  ASSERT_GE(sender, 0);
  EXPECT_EQ(Kelvo_Sock_Opt_BroadCast(sender, 1), 0);
  // Nothing has been sent yet, so the 10 ms run out and the answer is 0.
  EXPECT_EQ(Kelvo_SOCK_Wait(receiver, 10, 0), 0);
  // The six bytes include a NUL, so the length has to come from the argument and not from the
  // text.
  EXPECT_EQ(Kelvo_SOCK_Send(sender, &target, "ping\0x", 6), 6);
  EXPECT_EQ(Kelvo_SOCK_Wait(receiver, -1, 0), 1);
  Kelvo_String datagram;
  Kelvo_SocketAddr from;
  // Refused without an address to fill in, and the datagram stays queued for the next call.
  EXPECT_EQ(Kelvo_SOCK_RecvFrom(receiver, &datagram, nullptr), -1);
  from.Init("0.0.0.0", 0);
  EXPECT_EQ(Kelvo_SOCK_RecvFrom(receiver, &datagram, &from), 6);
  EXPECT_EQ(std::string(datagram.data(), datagram.length()), std::string("ping\0x", 6));
  EXPECT_STREQ(from.GetAddr(), "127.0.0.1");
  EXPECT_GT(from.GetPort(), 0);

  EXPECT_EQ(Kelvo_Sock_Opt_Block(receiver, 0), 1);
  Kelvo_String nothing;
  EXPECT_EQ(Kelvo_SOCK_Read(receiver, &nothing, 16), -1);  // nothing there on a non-blocking socket
  // The string was sized to the 16 bytes asked for and keeps that length on failure, so callers
  // must go by the return value.
  EXPECT_EQ(nothing.length(), 16u);
  EXPECT_EQ(Kelvo_Sock_Opt_Block(receiver, 1), 1);

  // Routing information: the local address that reaches the destination.
  Kelvo_SocketAddr local;
  EXPECT_EQ(Kelvo_GetRoutingInf(&target, &local), 1);
  EXPECT_STREQ(local.GetAddr(), "127.0.0.1");
  Kelvo_SOCK_Close(sender);
  Kelvo_SOCK_Close(receiver);
  Kelvo_SOCK_Close(-1);
}

TEST(KelvoSocket, ConnectAndWaitForWritability) {
  Kelvo_SocketAddr listenAddress;
  listenAddress.Init("127.0.0.1", 0);
  const int listener = Kelvo_SOCK_OpenTcpForAddr(&listenAddress, 1);
  ASSERT_GE(listener, 0);
  // Opening only binds the socket; listening is left to the caller.
  ASSERT_EQ(listen(listener, 4), 0);
  sockaddr_in name{};
  socklen_t length = sizeof name;
  getsockname(listener, reinterpret_cast<sockaddr*>(&name), &length);
  Kelvo_SocketAddr server;
  server.Init("127.0.0.1", ntohs(name.sin_port));
  const int client = Kelvo_SOCK_Connect(&server, -1);
  ASSERT_GE(client, 0);
  EXPECT_EQ(Kelvo_Sock_Opt_NoDelay(client, 1), 0);
  const auto start = std::chrono::steady_clock::now();
  // A last argument of 1 waits for writing, 0 for reading. A fresh connection has room to send, so
  // this must return well before its limit.
  EXPECT_EQ(Kelvo_SOCK_Wait(client, 1500, 1), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(Kelvo_SOCK_Write(client, "abc", 3), 3);
  const int accepted = accept(listener, nullptr, nullptr);
  Kelvo_String received;
  // Ten bytes are asked for and three are there; the string is cut to what arrived.
  EXPECT_EQ(Kelvo_SOCK_Read(accepted, &received, 10), 3);
  EXPECT_EQ(received == "abc", 1);
  close(accepted);
  Kelvo_SOCK_Close(client);
  Kelvo_SOCK_Close(listener);
  Kelvo_SocketAddr nowhere;
  EXPECT_EQ(Kelvo_SOCK_Connect(&nowhere, -1), -1);
}

}  // namespace
