/*
 * Holds one connection's addresses, engine and id, and passes connecting, sending and closing on
 * to the engine. A nonzero id means the handler has a connection: it blocks InitLocal and Connect,
 * and sending requires it. The engine in turn sets the id and asks for the bind and peer addresses
 * through the private methods at the end. Buffers are allocated here and change owner only when
 * the engine accepts them.
 */
#include "Kelvo_TcpClientHandler.h"

#include <netinet/in.h>

#include <atomic>
#include <string>

#include "Kelvo_SocketManagerHelper.h"
#include "Kelvo_Socket.h"
#include "Kelvo_String.h"
#include "SocketManagerRegistry.h"

struct Kelvo_TcpClientHandler::Private {
  std::atomic<uint32_t> id{0};  // 0 when the handler has no connection; read by senders on any thread
  Kelvo_SocketAddr peer;
  Kelvo_SocketAddr local;
  Kelvo_SocketAddr* bind = nullptr;  // &local once InitLocal was called
  // Null until SetManager supplies one or the first Connect picks the Client engine; Close leaves
  // it in place.
  Kelvo_SocketManagerHelper* engine = nullptr;
  std::string host;  // as given to Connect, for a look-up that failed
  int port = 0;
};

namespace {

// An address without a look-up result counts as wildcard too, so one test tells callers that there
// is nothing to connect to.
bool IsWildcard(const Kelvo_SocketAddr& addr) {
  const struct addrinfo* node = addr.GetInfo();
  if (node == nullptr) return true;
  if (node->ai_family != AF_INET) return false;
  return reinterpret_cast<const struct sockaddr_in*>(node->ai_addr)->sin_addr.s_addr == htonl(INADDR_ANY);
}

}  // namespace

Kelvo_TcpClientHandler::Kelvo_TcpClientHandler() : m_private(new Private) { Kelvo_SOCK_Init(); }

Kelvo_TcpClientHandler::~Kelvo_TcpClientHandler() {
  // Must precede the delete, because the engine reaches m_private through SetId, BindAddr and
  // ResolvePeer.
  Close();
  delete m_private;
}

void Kelvo_TcpClientHandler::OnConnectOk(Kelvo_SocketAddr*, int) {}

int Kelvo_TcpClientHandler::OnConnectFaild(Kelvo_SocketAddr*, int) { return -1; }

int Kelvo_TcpClientHandler::OnDisConnect(Kelvo_SocketAddr*, int) { return -1; }

int Kelvo_TcpClientHandler::OnDataOk(void*, long) { return 0; }

void Kelvo_TcpClientHandler::InitLocal(const char* host, int port) {
  if (m_private->id != 0) return;
  // An address that does not resolve stays empty, and connecting fails on it.
  m_private->local.Init(host, port);
  m_private->bind = &m_private->local;
}

uint32_t Kelvo_TcpClientHandler::Connect(const char* host, int port) {
  if (m_private->id != 0 || host == nullptr) return 0;
  m_private->host = host;
  m_private->port = port;
  // A failed look-up does not fail the call: the peer is left empty and ResolvePeer tries again
  // from the saved host and port.
  if (!m_private->peer.Init(host, port) || IsWildcard(m_private->peer)) m_private->peer.Reset();
  if (m_private->engine == nullptr) m_private->engine = GetSocketManager(SocketManagerKind::Client);
  // The engine stores the id itself before a callback can run; storing it
  // again here could overwrite the id of a connection that a callback on
  // another thread has made since.
  return m_private->engine->Connect(this);
}

void Kelvo_TcpClientHandler::Close() {
  const uint32_t id = m_private->id;
  if (id == 0) return;
  if (m_private->engine != nullptr) m_private->engine->Close(id);
  // Only the id is cleared. The bind address stays, so a later Connect uses it again.
  m_private->id = 0;
}

int Kelvo_TcpClientHandler::SendData(const char* data, int len) {
  // Read once, so the test and the send use the same id even if another thread changes it in
  // between.
  const uint32_t id = m_private->id;
  if (id == 0 || m_private->engine == nullptr) return -1;
  if (data == nullptr && len > 0) return 0;
  Kelvo_String* str = new Kelvo_String;
  if (len > 0) str->memcpy(data, len);
  // Once taken, str belongs to the engine and must not be touched here; when refused it is still
  // ours to delete. An empty block is handed over as well, but its result is 0 either way.
  if (m_private->engine->SendData(id, str)) return len > 0 ? len : 0;
  delete str;
  return 0;
}

int Kelvo_TcpClientHandler::SendData(Kelvo_String*& str) {
  const uint32_t id = m_private->id;
  if (id == 0 || m_private->engine == nullptr) return -1;
  return m_private->engine->SendData(id, str);
}

int Kelvo_TcpClientHandler::Printf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int result = vPrintf(fmt, args);
  va_end(args);
  return result;
}

int Kelvo_TcpClientHandler::vPrintf(const char* fmt, va_list args) {
  const uint32_t id = m_private->id;
  if (id == 0 || m_private->engine == nullptr) return -1;
  Kelvo_String* str = new Kelvo_String;
  str->vsprintf(fmt, args);
  // Measured before the hand-over, since the engine sets str to null when it takes it.
  const int length = static_cast<int>(str->length());
  if (m_private->engine->SendData(id, str)) return length;
  delete str;
  return 0;
}

Kelvo_SocketAddr* Kelvo_TcpClientHandler::GetPeerAddr() { return &m_private->peer; }

Kelvo_SocketAddr* Kelvo_TcpClientHandler::GetLocalAddr() { return &m_private->local; }

int Kelvo_TcpClientHandler::SetManager(Kelvo_SocketManagerHelper* engine) {
  m_private->engine = engine;
  return 1;
}

Kelvo_SocketAddr* Kelvo_TcpClientHandler::BindAddr() { return m_private->bind; }

int Kelvo_TcpClientHandler::ResolvePeer() {
  // A usable peer is kept without another look-up. An empty host, as when Connect was never
  // called, leaves nothing to look up.
  if (!IsWildcard(m_private->peer)) return 1;
  if (m_private->host.empty()) return 0;
  if (m_private->peer.Init(m_private->host.c_str(), m_private->port) && !IsWildcard(m_private->peer)) return 1;
  // Drops a wildcard result, so the next call looks the host up again.
  m_private->peer.Reset();
  return 0;
}

// Stored before callbacks run, so that OnConnectOk can already send, which needs a nonzero id.
void Kelvo_TcpClientHandler::SetId(uint32_t id) { m_private->id = id; }
