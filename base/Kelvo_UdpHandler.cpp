/*
 * Opens a datagram socket through the Client engine and sends directly on its descriptor.
 * OpenSocket prepares the address and hands this object to the engine, which asks BindAddr where
 * to bind and delivers the descriptor through SetSocket. Sending and group calls need both the id
 * and that descriptor. Close clears them, so the object can be opened again.
 */
#include "Kelvo_UdpHandler.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "Kelvo_SocketManagerHelper.h"
#include "Kelvo_Socket.h"
#include "Kelvo_String.h"
#include "SocketManagerRegistry.h"

struct Kelvo_UdpHandler::Private {
  uint32_t id = 0;  // 0 when closed
  int socket = -1;  // -1 when closed
  Kelvo_SocketAddr local;
  Kelvo_SocketAddr* bind = nullptr;  // &local when Open was given a host or a port
  Kelvo_SocketManagerHelper* engine = nullptr;
  bool joined = false;  // the group below is the kept membership
  struct in_addr group {};
};

Kelvo_UdpHandler::Kelvo_UdpHandler() : m_private(new Private) {
  m_private->engine = GetSocketManager(SocketManagerKind::Client);
}

Kelvo_UdpHandler::~Kelvo_UdpHandler() {
  if (m_private->id != 0) m_private->engine->Close(m_private->id);
  delete m_private;
}

uint32_t Kelvo_UdpHandler::Open(const char* host, int port) { return OpenSocket(host, port, 0); }

uint32_t Kelvo_UdpHandler::OpenBroadCastPort(const char* host, int port) { return OpenSocket(host, port, 1); }

uint32_t Kelvo_UdpHandler::OpenSocket(const char* host, int port, int multicast) {
  if (m_private->id != 0) return 0;
  if (!m_private->local.Init(host, port)) return 0;
  // Either a host or a port is enough: no host with port 5000 binds, no host with port 0 leaves
  // bind null.
  const bool bound = (host != nullptr && host[0] != '\0') || port != 0;
  m_private->bind = bound ? &m_private->local : nullptr;
  m_private->joined = false;
  // The engine gets this object here, so bind has to be in place before the call.
  m_private->id = m_private->engine->OpenUdp(this, multicast);
  return m_private->id;
}

void Kelvo_UdpHandler::Close() {
  if (m_private->id == 0) return;
  // Marked gone before the engine closes it, so a send made from here on returns -1 and does not
  // use a closed number.
  m_private->socket = -1;
  m_private->joined = false;
  m_private->engine->Close(m_private->id);
  m_private->id = 0;
}

int Kelvo_UdpHandler::SendData(Kelvo_SocketAddr* to, const char* data, int len) {
  if (m_private->id == 0 || m_private->socket < 0) return -1;
  return Kelvo_SOCK_Send(m_private->socket, to, data, len);
}

int Kelvo_UdpHandler::Printf(Kelvo_SocketAddr* to, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int result = vPrintf(to, fmt, args);
  va_end(args);
  return result;
}

// The whole text is formatted first, so that it leaves as a single datagram.
int Kelvo_UdpHandler::vPrintf(Kelvo_SocketAddr* to, const char* fmt, va_list args) {
  if (m_private->id == 0 || m_private->socket < 0) return -1;
  Kelvo_String text;
  text.vsprintf(fmt, args);
  return Kelvo_SOCK_Send(m_private->socket, to, text.data(), static_cast<int>(text.length()));
}

void Kelvo_UdpHandler::EnableBroadcast(int on) {
  if (m_private->id == 0 || m_private->socket < 0) return;
  Kelvo_Sock_Opt_BroadCast(m_private->socket, on);
}

void Kelvo_UdpHandler::AddBroadcastGroup(const char* group, int) {
  if (m_private->id == 0 || m_private->socket < 0 || group == nullptr) return;
  struct ip_mreq request {};
  // The group alone decides; the port matters only to where the socket is bound.
  if (inet_aton(group, &request.imr_multiaddr) == 0) {
    m_private->joined = false;
    return;
  }
  // INADDR_ANY leaves the choice of interface to the system. ExitBroadcastGroup has to name the
  // same group and interface to undo the join.
  request.imr_interface.s_addr = htonl(INADDR_ANY);
  if (setsockopt(m_private->socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0) {
    m_private->joined = false;
    return;
  }
  m_private->group = request.imr_multiaddr;
  m_private->joined = true;
}

void Kelvo_UdpHandler::ExitBroadcastGroup(const char*) {
  if (!m_private->joined) return;
  // Cleared first, so a second call does not try to leave the group again.
  m_private->joined = false;
  if (m_private->socket < 0) return;
  struct ip_mreq request {};
  // The group of the last successful join is used, not the argument.
  request.imr_multiaddr = m_private->group;
  request.imr_interface.s_addr = htonl(INADDR_ANY);
  setsockopt(m_private->socket, IPPROTO_IP, IP_DROP_MEMBERSHIP, &request, sizeof request);
}

Kelvo_SocketAddr* Kelvo_UdpHandler::GetLocalAddr() { return &m_private->local; }

Kelvo_SocketAddr* Kelvo_UdpHandler::BindAddr() { return m_private->bind; }

void Kelvo_UdpHandler::SetSocket(int sock) { m_private->socket = sock; }
