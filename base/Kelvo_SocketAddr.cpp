/*
 * Holds one socket address as an addrinfo node with its own byte buffer, plus the port and text
 * derived from it. Both Init forms empty the record, build a fresh node with MakeNode and let
 * ReInit derive the rest. Code that writes into the node through GetInfo must call ReInit itself,
 * or GetPort and GetAddr keep the old values. Copies are deep, so two objects never share a node.
 */
#include "Kelvo_SocketAddr.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#include "OsSocket.h"

struct Kelvo_SocketAddr::Record {
  int port = 0;
  struct addrinfo* node = nullptr;
  // Filled for IPv4 alone; for other families it stays an empty string.
  char text[256] = {};
  int owned = 0;  // 1 when the node holds a copy made here, 0 when it came from a look-up
};

namespace {

// A node with a zero-filled buffer of size bytes holding a copy of address.
struct addrinfo* MakeNode(const void* address, int size, int family) {
  struct addrinfo* node = new struct addrinfo;
  // Zeroing also makes ai_next null, so the node reads as a list of one.
  std::memset(node, 0, sizeof *node);
  const int bufferSize = size > 0 ? size : 0;
  // At least one byte is allocated, so ai_addr is non-null even for size 0.
  char* buffer = new char[static_cast<size_t>(bufferSize > 0 ? bufferSize : 1)]();
  if (address != nullptr && bufferSize > 0) std::memcpy(buffer, address, static_cast<size_t>(bufferSize));
  node->ai_family = family;
  node->ai_addrlen = static_cast<socklen_t>(bufferSize);
  node->ai_addr = reinterpret_cast<struct sockaddr*>(buffer);
  return node;
}

// Undoes MakeNode's two allocations. A list from getaddrinfo would need freeaddrinfo instead.
void FreeNode(struct addrinfo* node) {
  if (node == nullptr) return;
  delete[] reinterpret_cast<char*>(node->ai_addr);
  delete node;
}

}  // namespace

Kelvo_SocketAddr::Kelvo_SocketAddr() : m_record(new Record) {}

// The empty record must exist first, because the assignment begins with Reset, which uses it.
Kelvo_SocketAddr::Kelvo_SocketAddr(const Kelvo_SocketAddr& other) : m_record(new Record) { *this = other; }

Kelvo_SocketAddr& Kelvo_SocketAddr::operator=(const Kelvo_SocketAddr& other) {
  // Without this test Reset would free the node that is about to be copied.
  if (this == &other) return *this;
  Reset();
  const struct addrinfo* source = other.m_record->node;
  if (source != nullptr) {
    // Copies ai_addrlen bytes, not the whole source buffer, so the copy of a looked-up address can
    // have a smaller buffer.
    m_record->node = MakeNode(source->ai_addr, static_cast<int>(source->ai_addrlen), source->ai_family);
    m_record->owned = 1;
    m_record->port = other.m_record->port;
    std::memcpy(m_record->text, other.m_record->text, sizeof m_record->text);
  }
  return *this;
}

Kelvo_SocketAddr::~Kelvo_SocketAddr() {
  Reset();
  delete m_record;
}

void Kelvo_SocketAddr::Reset() {
  FreeNode(m_record->node);
  m_record->node = nullptr;
  m_record->port = 0;
  m_record->text[0] = 0;
  m_record->owned = 0;
}

// Reset runs before the look-up: a failed look-up leaves the object empty, and host must not be
// this object's own GetAddr text.
int Kelvo_SocketAddr::Init(const char* host, int port) {
  Reset();
  OsLayer::AddressRecord* found = OsLayer::HostLookup(host, port);
  if (found == nullptr) return 0;
  // The look-up's buffer is 128 bytes; the node keeps the whole of it.
  m_record->node = MakeNode(&found->address, static_cast<int>(sizeof found->address), found->family);
  // Narrows the length to the real address, 16 bytes for a sockaddr_in, while the buffer behind it
  // stays larger.
  m_record->node->ai_addrlen = static_cast<socklen_t>(found->addressLength);
  OsLayer::ReleaseAddressRecord(found);
  ReInit();
  return 1;
}

int Kelvo_SocketAddr::Init(const struct sockaddr* addr, int len) {
  Reset();
  // The family is read only when len covers that field; shorter or null input becomes AF_UNSPEC,
  // with empty text and port 0.
  const int family = addr != nullptr && len >= static_cast<int>(sizeof(sa_family_t)) ? addr->sa_family : AF_UNSPEC;
  m_record->node = MakeNode(addr, len, family);
  m_record->owned = 1;
  ReInit();
  return 1;
}

void Kelvo_SocketAddr::ReInit() {
  struct addrinfo* node = m_record->node;
  if (node == nullptr) return;
  m_record->text[0] = 0;
  // The length test comes before the cast, so a truncated address is not read past its end.
  if (node->ai_family == AF_INET && node->ai_addrlen >= sizeof(struct sockaddr_in)) {
    const struct sockaddr_in* ipv4 = reinterpret_cast<const struct sockaddr_in*>(node->ai_addr);
    // The port is stored in network order: bytes 0x1F 0x90 give 8080.
    m_record->port = ntohs(ipv4->sin_port);
    OsLayer::AddressText(AF_INET, &ipv4->sin_addr, m_record->text, sizeof m_record->text);
  } else if (node->ai_family == AF_INET6 && node->ai_addrlen >= sizeof(struct sockaddr_in6)) {
    m_record->port = ntohs(reinterpret_cast<const struct sockaddr_in6*>(node->ai_addr)->sin6_port);
  }
}

struct addrinfo* Kelvo_SocketAddr::GetInfo() const { return m_record->node; }

const char* Kelvo_SocketAddr::GetAddr() const { return m_record->text; }

int Kelvo_SocketAddr::GetPort() const { return m_record->port; }

namespace {

// Compares the host part and ignores the port for IPv4 and IPv6; other families must match in
// length and in every byte.
bool SameAddress(const struct addrinfo* a, const struct addrinfo* b) {
  if (a->ai_family != b->ai_family) return false;
  if (a->ai_family == AF_INET) {
    return std::memcmp(&reinterpret_cast<const struct sockaddr_in*>(a->ai_addr)->sin_addr,
                       &reinterpret_cast<const struct sockaddr_in*>(b->ai_addr)->sin_addr, 4) == 0;
  }
  if (a->ai_family == AF_INET6) {
    return std::memcmp(&reinterpret_cast<const struct sockaddr_in6*>(a->ai_addr)->sin6_addr,
                       &reinterpret_cast<const struct sockaddr_in6*>(b->ai_addr)->sin6_addr, 16) == 0;
  }
  return a->ai_addrlen == b->ai_addrlen && std::memcmp(a->ai_addr, b->ai_addr, a->ai_addrlen) == 0;
}

}  // namespace

// A host starting with '/' is answered 0 without a look-up. Anything else is resolved on each
// call, with port 0 because SameAddress ignores it.
int Kelvo_SocketAddr::IsSameAddr(const char* host) const {
  if (host == nullptr || m_record->node == nullptr || host[0] == '/') return 0;
  Kelvo_SocketAddr other;
  if (!other.Init(host, 0)) return 0;
  return SameAddress(m_record->node, other.GetInfo()) ? 1 : 0;
}

// Two empty addresses do not count as equal. Node lists are walked in step and must end together.
int operator==(const Kelvo_SocketAddr& a, const Kelvo_SocketAddr& b) {
  const struct addrinfo* x = a.GetInfo();
  const struct addrinfo* y = b.GetInfo();
  if (x == nullptr || y == nullptr || a.GetPort() != b.GetPort()) return 0;
  for (; x != nullptr && y != nullptr; x = x->ai_next, y = y->ai_next) {
    if (!SameAddress(x, y)) return 0;
  }
  return x == nullptr && y == nullptr ? 1 : 0;
}
