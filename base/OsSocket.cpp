#include "OsSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace OsLayer {

namespace {

int64_t NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void SetLastSocketError(int code) { errno = code; }

int LastSocketError() { return errno; }

// poll rather than select: a select set cannot hold descriptors of 1024 and above.
int WaitSocket(int socket, int ms, int mode) {
  if (socket < 0) {
    errno = EBADF;
    return -1;
  }
  struct pollfd entry {};
  entry.fd = socket;
  entry.events = static_cast<short>((mode == WaitWritable ? POLLOUT : POLLIN) | POLLPRI);
  const int64_t deadline = ms < 0 ? 0 : NowMs() + ms;
  for (;;) {
    int wait = ms < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
    int r = poll(&entry, 1, wait);
    if (r >= 0) {
      if (r > 0 && (entry.revents & POLLNVAL)) {
        errno = EBADF;
        return -1;
      }
      return r;  // errors and hang-ups count as ready, as an exceptional condition would
    }
    if (errno != EINTR) return -1;
  }
}

int SetBlocking(int socket, int block) {
  int flags = fcntl(socket, F_GETFL, 0);
  if (flags < 0) return 0;
  flags = block ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return fcntl(socket, F_SETFL, flags) == 0 ? 1 : 0;
}

int Connect(int socket, const struct sockaddr* address, socklen_t length) {
  if (connect(socket, address, length) == 0) return 1;
  switch (errno) {
    case EISCONN:
      return 1;
    case EINPROGRESS:
    case EALREADY:
    case EINTR:  // the connection goes on in the background
      return 0;
    default:
      return -1;
  }
}

AddressRecord* HostLookup(const char* host, int port) {
  AddressRecord* record = new AddressRecord;
  std::memset(record, 0, sizeof *record);
  char portText[16];
  std::snprintf(portText, sizeof portText, "%d", port & 0xFFFF);
  const uint16_t networkPort = htons(static_cast<uint16_t>(std::atoi(portText)));

  struct sockaddr_in* ipv4 = reinterpret_cast<struct sockaddr_in*>(&record->address);
  record->family = AF_INET;
  record->addressLength = sizeof(struct sockaddr_in);
  ipv4->sin_family = AF_INET;
  ipv4->sin_port = networkPort;
  if (host == nullptr || *host == 0) {
    ipv4->sin_addr.s_addr = htonl(INADDR_ANY);
    return record;
  }
  struct addrinfo hints {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) == 0 && found != nullptr) {
    ipv4->sin_addr = reinterpret_cast<struct sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return record;
  }
  if (found != nullptr) freeaddrinfo(found);
  // Not a name that resolves: a dotted address, or nothing at all.
  if (inet_aton(host, &ipv4->sin_addr) != 0) return record;
  delete record;
  return nullptr;
}

void ReleaseAddressRecord(AddressRecord* record) { delete record; }

const char* AddressText(int family, const void* address, char* buffer, int size) {
  if (family != AF_INET || address == nullptr || buffer == nullptr || size <= 0) return nullptr;
  char text[INET_ADDRSTRLEN];
  if (inet_ntop(AF_INET, address, text, sizeof text) == nullptr) return nullptr;
  const size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return buffer;
}

}  // namespace OsLayer
