/*
 * Checks the TCP stream against sockets whose other end the test holds itself. A Listener supplies
 * loopback ports for streams that connect on their own, and a socketpair supplies a descriptor for
 * one that is only attached. Because the test reads and writes the peer end raw, it can compare
 * exact bytes, the end of input and who closes which descriptor.
 */
#include "Kelvo_TcpStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A loopback listener on a free port.
class Listener {
 public:
  // Binding with port 0 lets the kernel choose; getsockname then reads back the number, which is
  // known only after the bind.
  Listener() {
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_socket, 8);
    socklen_t length = sizeof address;
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
  }
  ~Listener() { close(m_socket); }
  int Port() const { return m_port; }
  int Accept() { return accept(m_socket, nullptr, nullptr); }

 private:
  int m_socket;
  int m_port;
};

// Loops because recv may hand over fewer bytes than asked; on end of input or an error the result
// is shorter than n.
std::string ReadExactly(int sock, size_t n) {
  std::string out(n, '\0');
  size_t got = 0;
  while (got < n) {
    ssize_t r = recv(sock, &out[got], n - got, 0);
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  out.resize(got);
  return out;
}

TEST(KelvoTcpStream, ConnectOnceAndByteOrderSwitch) {
  Listener listener;
  Kelvo_TcpStream stream;
  EXPECT_EQ(stream.Connect(nullptr, listener.Port()), -1);
  const int sock = stream.Connect("127.0.0.1", listener.Port());
  ASSERT_GE(sock, 0);
  EXPECT_EQ(stream.Connect("127.0.0.1", listener.Port()), 1);  // no new connection
  const int peer = listener.Accept();
  EXPECT_EQ(stream.GetRemoteAddr()->GetPort(), listener.Port());
  EXPECT_STREQ(stream.GetLocalAddr()->GetAddr(), "127.0.0.1");

  EXPECT_EQ(stream.Write(0x01020304), 4);
  stream.SetNetOrderFlag(0);
  // Without network order the int goes out as it lies in memory, so the expected 04 03 02 01 holds
  // on a little-endian host.
  EXPECT_EQ(stream.Write(0x01020304), 4);
  EXPECT_EQ(stream.Write('x', 0), 0);
  EXPECT_GT(stream.Write(), 0);
  EXPECT_EQ(ReadExactly(peer, 8), std::string("\x01\x02\x03\x04\x04\x03\x02\x01", 8));

  // Network order back from the peer, a line, and the end of input.
  stream.SetNetOrderFlag(1);
  // Four bytes for 42, eight for the double 1.0, then text. The array contains zero bytes, so the
  // length comes from sizeof less the closing null, here 26.
  const char reply[] = "\x00\x00\x00\x2A\x3F\xF0\x00\x00\x00\x00\x00\x00line one\r\nrest";
  ASSERT_EQ(send(peer, reply, sizeof reply - 1, 0), static_cast<ssize_t>(sizeof reply - 1));
  close(peer);
  int value = 0;
  double d = 0;
  EXPECT_EQ(stream.Read(value), 4);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(stream.Read(d), 8);
  EXPECT_EQ(d, 1.0);
  EXPECT_STREQ(stream.ReadLine(1, -1), "line one");
  // Drops "re" of "rest"; the peer is already closed, so the read of 8 ends with the 2 bytes left.
  stream.ReadIgnore(2);
  char text[8] = {};
  EXPECT_EQ(stream.Read(text, 8), 2);
  EXPECT_STREQ(text, "st");
  stream.DisConnect();
  EXPECT_EQ(stream.GetHandle(), -1);
}

TEST(KelvoTcpStream, ConnectElsewhereClosesTheFirstAndAttachedSocketsStayOpen) {
  Listener first;
  Listener second;
  Kelvo_TcpStream stream;
  ASSERT_GE(stream.Connect("127.0.0.1", first.Port()), 0);
  const int firstPeer = first.Accept();
  ASSERT_GE(stream.Connect("localhost", second.Port()), 0);
  char byte;
  EXPECT_EQ(recv(firstPeer, &byte, 1, 0), 0);  // the first connection was closed
  close(firstPeer);
  EXPECT_EQ(stream.Connect("no-such-host.invalid", 80), -1);

  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  Kelvo_TcpStream attached;
  attached.Attach(fds[0]);
  EXPECT_EQ(attached.GetHandle(), fds[0]);
  EXPECT_EQ(attached.Printf("%s=%d\n", "a", 1), 4);
  EXPECT_EQ(attached.GetLastWriteChar(), '\n');
  EXPECT_EQ(ReadExactly(fds[1], 4), "a=1\n");
  attached.DisConnect();
  EXPECT_EQ(send(fds[0], "ok", 2, MSG_NOSIGNAL), 2);  // not owned: still open
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
