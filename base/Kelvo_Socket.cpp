/*
 * Gives BSD sockets a flat C interface in which a socket is an int descriptor and an address is a
 * Kelvo_SocketAddr. Opening, connecting and sending take family, bytes and length from the node
 * that GetInfo returns. Receiving a datagram and the routing query go the other way: the kernel
 * writes into the node, and ReInit must follow so that text and port match it. Waiting, blocking
 * mode and the last error are left to OsLayer.
 */
#include "Kelvo_Socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "Kelvo_String.h"
#include "OsSocket.h"

namespace {

std::atomic<bool> g_started{false};

// Without a node the family falls back to AF_INET. SOCK_CLOEXEC is set in the same call, so no
// other thread can fork and exec while the descriptor would still be inherited.
int OpenForAddr(Kelvo_SocketAddr* addr, int type) {
  const struct addrinfo* node = addr ? addr->GetInfo() : nullptr;
  const int family = node ? node->ai_family : AF_INET;
  return socket(family, type | SOCK_CLOEXEC, 0);
}

// Passes on setsockopt's result, 0 or -1, whereas Kelvo_Sock_Opt_Block answers 1 or 0.
int SetIntOption(int sock, int level, int name, int on) {
  const int value = on;
  return setsockopt(sock, level, name, &value, sizeof value);
}

}  // namespace

extern "C" {

int Kelvo_SOCK_Init() {
  bool expected = false;
  // The exchange is atomic, so of several threads calling at once exactly one finds false and gets
  // 0.
  return g_started.compare_exchange_strong(expected, true) ? 0 : 1;
}

int Kelvo_SOCK_GetLastError() { return OsLayer::LastSocketError(); }

void Kelvo_SOCK_SetLastError(int error) { OsLayer::SetLastSocketError(error); }

// With bind 0 the address merely selects the family. Otherwise its node is required, and a missing
// node or failed bind closes the new socket.
int Kelvo_SOCK_OpenUdpForAddr(Kelvo_SocketAddr* addr, int bind) {
  const int sock = OpenForAddr(addr, SOCK_DGRAM);
  if (sock < 0 || !bind) return sock;
  const struct addrinfo* node = addr ? addr->GetInfo() : nullptr;
  if (node == nullptr || ::bind(sock, node->ai_addr, node->ai_addrlen) != 0) {
    close(sock);
    return -1;
  }
  return sock;
}

int Kelvo_SOCK_OpenTcpForAddr(Kelvo_SocketAddr* addr, int bind) {
  const int sock = OpenForAddr(addr, SOCK_STREAM);
  if (sock < 0 || !bind) return sock;
  const struct addrinfo* node = addr ? addr->GetInfo() : nullptr;
  // Has to come before bind, which is where the kernel checks whether the address may be reused.
  Kelvo_Sock_Opt_Reuse(sock, 1);
  if (node == nullptr || ::bind(sock, node->ai_addr, node->ai_addrlen) != 0) {
    close(sock);
    return -1;
  }
  return sock;
}

void Kelvo_SOCK_Close(int sock) {
  if (sock >= 0) close(sock);
}

int Kelvo_SOCK_Connect(Kelvo_SocketAddr* addr, int sock) {
  const struct addrinfo* node = addr ? addr->GetInfo() : nullptr;
  if (node == nullptr) {
    errno = EDESTADDRREQ;
    return -1;
  }
  // Remembers who owns the socket: one opened here is closed on failure, one passed in stays open
  // for the caller.
  const bool opened = sock < 0;
  if (opened) {
    sock = Kelvo_SOCK_OpenTcpForAddr(addr, 0);
    if (sock < 0) return -1;
  }
  if (OsLayer::Connect(sock, node->ai_addr, node->ai_addrlen) < 0) {
    if (opened) close(sock);
    return -1;
  }
  return sock;
}

int Kelvo_SOCK_Wait(int sock, int ms, int mode) { return OsLayer::WaitSocket(sock, ms, mode); }

int Kelvo_SOCK_Write(int sock, const char* data, int len) {
  // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a signal. A negative len
  // counts as 0, since as size_t it would become huge.
  return static_cast<int>(send(sock, data, static_cast<size_t>(len > 0 ? len : 0), MSG_NOSIGNAL));
}

int Kelvo_SOCK_Send(int sock, Kelvo_SocketAddr* addr, const char* data, int len) {
  const struct addrinfo* node = addr ? addr->GetInfo() : nullptr;
  if (node == nullptr) {
    errno = EDESTADDRREQ;
    return -1;
  }
  return static_cast<int>(
      sendto(sock, data, static_cast<size_t>(len > 0 ? len : 0), MSG_NOSIGNAL, node->ai_addr, node->ai_addrlen));
}

int Kelvo_SOCK_Read(int sock, Kelvo_String* str, int size) {
  if (str == nullptr || size < 0) return -1;
  // recv needs writable bytes, so the string is sized first and cut afterwards: size 4096 with 100
  // bytes received ends at length 100.
  str->resize(size, 0);
  const ssize_t n = recv(sock, const_cast<char*>(str->data()), static_cast<size_t>(size), 0);
  if (n < 0) return -1;
  str->resize(static_cast<int>(n), 0);
  return static_cast<int>(n);
}

int Kelvo_SOCK_RecvFrom(int sock, Kelvo_String* str, Kelvo_SocketAddr* from) {
  struct addrinfo* node = from ? from->GetInfo() : nullptr;
  if (node == nullptr || str == nullptr) return -1;
  // One buffer per thread keeps 64 KB off the stack without threads overwriting each other's
  // datagrams.
  static thread_local char datagram[65536];
  // The node's present length is the room offered to the kernel, so from must have been
  // initialised before the call.
  socklen_t length = node->ai_addrlen;
  const ssize_t n = recvfrom(sock, datagram, sizeof datagram, 0, node->ai_addr, &length);
  if (n < 0) return -1;
  node->ai_addrlen = length;
  from->ReInit();
  str->memcpy(datagram, static_cast<int>(n));
  return static_cast<int>(n);
}

int Kelvo_Sock_Opt_Reuse(int sock, int on) { return SetIntOption(sock, SOL_SOCKET, SO_REUSEADDR, on); }

int Kelvo_Sock_Opt_BroadCast(int sock, int on) { return SetIntOption(sock, SOL_SOCKET, SO_BROADCAST, on); }

int Kelvo_Sock_Opt_NoDelay(int sock, int on) { return SetIntOption(sock, IPPROTO_TCP, TCP_NODELAY, on); }

void Kelvo_Sock_Opt_AllError(int, int) {}

int Kelvo_Sock_Opt_Block(int sock, int block) { return OsLayer::SetBlocking(sock, block); }

// Connecting a datagram socket makes the kernel choose a route and a source address, which
// getsockname then reads.
int Kelvo_GetRoutingInf(Kelvo_SocketAddr* dest, Kelvo_SocketAddr* local) {
  if (dest == nullptr || local == nullptr) return 0;
  const int sock = Kelvo_SOCK_OpenUdpForAddr(dest, 0);
  if (sock < 0) return 0;
  // Gives local a node whose buffer getsockname can overwrite; the address put in here is just a
  // placeholder.
  local->Init(dest->GetAddr(), 0);
  const struct addrinfo* target = dest->GetInfo();
  struct addrinfo* mine = local->GetInfo();
  if (target != nullptr && mine != nullptr) {
    (void)connect(sock, target->ai_addr, target->ai_addrlen);  // no datagram goes out
    socklen_t length = mine->ai_addrlen;
    if (getsockname(sock, mine->ai_addr, &length) == 0) {
      mine->ai_addrlen = length;
      local->ReInit();
    }
  }
  close(sock);
  return 1;
}

}
