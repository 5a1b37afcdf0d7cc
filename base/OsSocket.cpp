#include "OsSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace OsLayer {

namespace {

int64_t MonotonicMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool IsNonBlocking(int socket) {
  int flags = fcntl(socket, F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

// After an interrupted blocking connect the kernel goes on connecting; wait for
// the outcome as the uninterrupted call would have.
int FinishInterruptedConnect(int socket) {
  if (WaitSocket(socket, -1, WaitWritable) < 0) return -1;
  int error = 0;
  socklen_t length = sizeof(error);
  if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return -1;
  if (error == 0 || error == EISCONN) return 1;
  errno = error;
  return -1;
}

}  // namespace

void SetLastSocketError(int code) { errno = code; }

int LastSocketError() { return errno; }

int WaitSocket(int socket, int ms, int mode) {
  if (socket < 0) {
    errno = EBADF;
    return -1;
  }
  // poll, not select: an fd_set cannot hold descriptors of FD_SETSIZE and above.
  // POLLPRI is select's exceptional condition; POLLERR and POLLHUP always come.
  struct pollfd entry;
  entry.fd = socket;
  entry.events = static_cast<short>((mode == WaitWritable ? POLLOUT : POLLIN) | POLLPRI);
  // <chrono> is not used: its unit texts do not convert to the GBK execution set.
  const int64_t deadline = MonotonicMs() + (ms < 0 ? 0 : ms);
  int timeout = ms < 0 ? -1 : ms;
  for (;;) {
    entry.revents = 0;
    int ready = poll(&entry, 1, timeout);
    if (ready > 0) {
      if ((entry.revents & POLLNVAL) != 0) {
        errno = EBADF;
        return -1;
      }
      return 1;
    }
    if (ready == 0) return 0;
    if (errno != EINTR) return -1;
    if (ms >= 0) {
      int64_t left = deadline - MonotonicMs();
      timeout = left > 0 ? static_cast<int>(left) : 0;
    }
  }
}

int SetBlocking(int socket, int block) {
  int flags = fcntl(socket, F_GETFL);
  if (flags < 0) return 0;
  int wanted = block != 0 ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  if (wanted != flags && fcntl(socket, F_SETFL, wanted) != 0) return 0;
  return 1;
}

int Connect(int socket, const struct sockaddr* address, socklen_t length) {
  if (connect(socket, address, length) == 0) return 1;
  const int error = errno;
  if (error == EISCONN) return 1;
  if (error == EINPROGRESS || error == EALREADY || error == EWOULDBLOCK || error == EINTR) {
    if (IsNonBlocking(socket)) {
      errno = error;
      return 0;
    }
    if (error == EINTR) return FinishInterruptedConnect(socket);
    errno = error;  // a blocking socket whose send time-out ran out
  }
  return -1;
}

AddressRecord* HostLookup(const char* host, int port) {
  AddressRecord* record = new (std::nothrow) AddressRecord{};
  if (record == nullptr) return nullptr;
  struct sockaddr_in* ipv4 = reinterpret_cast<struct sockaddr_in*>(&record->address);
  record->family = AF_INET;
  record->addressLength = static_cast<int32_t>(sizeof(struct sockaddr_in));
  ipv4->sin_family = AF_INET;
  ipv4->sin_port = htons(static_cast<uint16_t>(port & 0xFFFF));
  ipv4->sin_addr.s_addr = htonl(INADDR_ANY);
  if (host == nullptr || host[0] == '\0') return record;

  struct addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_INET;
  struct addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) == 0 && found != nullptr) {
    for (const struct addrinfo* node = found; node != nullptr; node = node->ai_next) {
      if (node->ai_family != AF_INET || node->ai_addr == nullptr) continue;
      ipv4->sin_addr = reinterpret_cast<const struct sockaddr_in*>(node->ai_addr)->sin_addr;
      freeaddrinfo(found);
      return record;
    }
  }
  if (found != nullptr) freeaddrinfo(found);
  // No resolver answer: a dotted address still stands; anything else is no
  // address at all (an all-ones fallback would connect to the broadcast address).
  if (inet_aton(host, &ipv4->sin_addr) != 0) return record;
  delete record;
  return nullptr;
}

void ReleaseAddressRecord(AddressRecord* record) { delete record; }

const char* AddressText(int family, const void* address, char* buffer, int size) {
  if (family != AF_INET || address == nullptr || buffer == nullptr || size <= 0) return nullptr;
  char text[INET_ADDRSTRLEN];
  if (inet_ntop(AF_INET, address, text, sizeof(text)) == nullptr) return nullptr;
  std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
  return buffer;
}

}  // namespace OsLayer
