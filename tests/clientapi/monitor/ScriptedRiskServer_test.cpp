// The scripted risk server itself: what it sends reaches only its own clients.
#include "ScriptedRiskServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

constexpr uint32_t kEventPush = 0x40040017;

int ConnectTo(uint16_t port) {
  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(sock);
    return -1;
  }
  return sock;
}

void Drain(int sock) {
  char buffer[65536];
  while (recv(sock, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
  }
}

// Pushes go out all the time while the server closes its clients and this
// process opens new sockets, which take the lowest free descriptors: the
// ones the server has just closed. A push written to such a descriptor would
// come back to the server from the client side.
TEST(ScriptedRiskServer, SendsNeverReachADescriptorItHasClosed) {
  riskpeer::ScriptedRiskServer server;
  ASSERT_TRUE(server.Start());
  const std::string push = riskpeer::Encode(kEventPush, std::string("\x01\0\0\0", 4));
  std::atomic<bool> done{false};
  std::thread sender([&] {
    while (!done) {
      server.SendRaw(push);
      std::this_thread::yield();
    }
  });
  for (int round = 0; round < 3000; ++round) {
    const int client = ConnectTo(server.Port());
    ASSERT_GE(client, 0);
    ASSERT_TRUE(server.WaitForConnections(1, 5000));
    Drain(client);
    server.CloseClients();
    const int reused = ConnectTo(server.Port());  // often the server's old descriptor
    ASSERT_GE(reused, 0);
    ASSERT_TRUE(server.WaitForConnections(1, 5000));
    Drain(reused);
    server.CloseClients();
    close(reused);
    close(client);
  }
  done = true;
  sender.join();
  EXPECT_EQ(server.Count(kEventPush), 0u);
}

}  // namespace
