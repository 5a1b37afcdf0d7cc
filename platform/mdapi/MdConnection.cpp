/*
 * Runs the link to the fronts on one background thread: Run picks a front, Connect opens the
 * socket, ReadLoop collects bytes, and TakeFrames cuts them into frames for the receiver. After a
 * failed attempt or a lost link it pauses and takes the next front. Stop ends the waits through
 * both a condition variable and a wake pipe, because the thread may be sleeping in either a pause
 * or a poll. Senders on other threads share the socket with it under m_sendLock.
 */
#include "MdConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CThostFtdcMdApi.h"

namespace {

constexpr int ConnectTimeoutMs = 3000;
constexpr int SendTimeoutSeconds = 5;

// "tcp://host:port" into its parts; false when it is not that.
bool ParseFront(const char* address, std::string* host, uint16_t* port) {
  if (address == nullptr) return false;
  const std::string text = address;
  const std::string scheme = "tcp://";
  if (text.compare(0, scheme.size(), scheme) != 0) return false;
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon < scheme.size()) return false;
  *host = text.substr(scheme.size(), colon - scheme.size());
  const std::string digits = text.substr(colon + 1);
  // At most five digits keeps strtol far from overflow; a value such as 70000 still gets this far
  // and fails the range check below.
  if (host->empty() || digits.empty() || digits.size() > 5) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  const long value = std::strtol(digits.c_str(), nullptr, 10);
  if (value <= 0 || value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

MdConnection::MdConnection(uint8_t family, Receiver* receiver) : m_family(family), m_receiver(receiver) {
  if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) m_wake[0] = m_wake[1] = -1;
}

MdConnection::~MdConnection() {
  Stop();
  // Still joinable here means the object is being destroyed on its own thread, which Stop cannot
  // join. Destroying a joinable std::thread would terminate the process, so it is detached.
  if (m_thread.joinable()) m_thread.detach();
  CloseSocket();
  for (int fd : m_wake)
    if (fd >= 0) close(fd);
}

void MdConnection::AddFront(const char* address) {
  Front front;
  if (!ParseFront(address, &front.host, &front.port)) {
    std::fprintf(stderr, "mdapi: front address \"%s\" is not tcp://host:port; skipped\n",
                 address != nullptr ? address : "");
    return;
  }
  // The list has no lock and Run reads it on the other thread, so fronts must be added before
  // Start. With an empty list Run just waits for the stop and does not look again.
  m_fronts.push_back(front);
}

void MdConnection::Start() {
  if (m_thread.joinable() || m_stop) return;
  m_thread = std::thread([this] {
    Run();
    m_receiver->OnThreadEnd();
  });
}

bool MdConnection::OnOwnThread() const { return m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id(); }

void MdConnection::Stop() {
  {
    // Setting the flag under the lock keeps a waiter from testing it, missing the notification and
    // then going to sleep.
    std::lock_guard<std::mutex> hold(m_waitLock);
    m_stop = true;
  }
  m_waitChanged.notify_all();
  // The byte is not read back, so the pipe stays readable and later polls return at once too.
  if (m_wake[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(m_wake[1], &byte, 1);
  }
  // A thread that joins itself would deadlock, so a call from a callback returns while the thread
  // is still running.
  if (m_thread.joinable() && !OnOwnThread()) m_thread.join();
}

bool MdConnection::Pause(int ms) {
  std::unique_lock<std::mutex> hold(m_waitLock);
  m_waitChanged.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
  return !m_stop;
}

void MdConnection::CloseSocket() {
  std::lock_guard<std::mutex> hold(m_sendLock);
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

void MdConnection::Run() {
  size_t next = 0;
  while (!m_stop) {
    if (m_fronts.empty()) {
      // Nothing to connect to: wait for the release.
      std::unique_lock<std::mutex> hold(m_waitLock);
      m_waitChanged.wait(hold, [this] { return m_stop.load(); });
      break;
    }
    const Front& front = m_fronts[next];
    // Advances before the attempt, so a lost link also moves on to the next front: with three
    // fronts the order is 0, 1, 2, 0. With a single front it is tried again each time.
    next = (next + 1) % m_fronts.size();
    const int fd = Connect(front);
    if (fd < 0) {
      if (!Pause(ReconnectDelayMs)) break;
      continue;
    }
    {
      // The socket is published before OnConnected, so that a login sent from that callback
      // already finds it.
      std::lock_guard<std::mutex> hold(m_sendLock);
      m_fd = fd;
    }
    m_receiver->OnConnected();
    const int reason = ReadLoop(fd);
    CloseSocket();
    // After a stop the receiver gets no OnDisconnected.
    if (m_stop) break;
    m_receiver->OnDisconnected(reason);
    if (!Pause(ReconnectDelayMs)) break;
  }
}

int MdConnection::Connect(const Front& front) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(front.port);
  if (getaddrinfo(front.host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) return -1;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    freeaddrinfo(found);
    return -1;
  }
  int result = connect(fd, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  if (result != 0 && errno == EINPROGRESS) {
    pollfd waits[2] = {{fd, POLLOUT, 0}, {m_wake[0], POLLIN, 0}};
    // Writable means the attempt has ended, not that it succeeded, so SO_ERROR decides. On a
    // timeout or a wake-up alone, result keeps its failure value and the socket is closed below.
    if (poll(waits, 2, ConnectTimeoutMs) == 1 && (waits[0].revents & POLLOUT) != 0) {
      int error = 0;
      socklen_t size = sizeof error;
      result = (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) ? 0 : -1;
    }
  }
  if (result != 0 || m_stop) {
    close(fd);
    return -1;
  }
  // Reads wait in poll; sends block, for a bounded time.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const timeval sendTimeout{SendTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

int MdConnection::ReadLoop(int fd) {
  std::string input;
  char chunk[64 * 1024];
  while (!m_stop) {
    // There is no timeout: the thread sleeps until the front sends or closes, or Stop writes to
    // the pipe.
    pollfd waits[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return MdDisconnectReadFail;
    }
    if (m_stop) break;
    if ((waits[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got == 0) return MdDisconnectClosed;
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return MdDisconnectReadFail;
    }
    // TCP keeps no frame borders: one read may bring part of a frame or several, so leftovers stay
    // in input for the next round. The buffer lives only as long as this link, so a part frame is
    // not carried over to the next one.
    input.append(chunk, static_cast<size_t>(got));
    if (const int reason = TakeFrames(input, m_family, *m_receiver, m_stop); reason != 0) return reason;
  }
  return MdDisconnectClosed;
}

int MdConnection::TakeFrames(std::string& input, uint8_t family, Receiver& receiver, const std::atomic<bool>& stop) {
  size_t at = 0;
  int reason = 0;
  while (input.size() - at >= sizeof(MdFrameHeader)) {
    MdFrameHeader header;
    std::memcpy(&header, input.data() + at, sizeof header);
    const uint32_t expected = MdWire::AnswerBodySize(header.type, header.family);
    // The length must match the type exactly, because the receiver copies whole records out of the
    // body without checking again. After a bad header the start of the next frame is unknown, so
    // the link is dropped.
    if (header.bodyLength > MdWire::MaxBody || expected == 0 || header.family != family ||
        header.bodyLength != expected) {
      std::fprintf(stderr,
                   "mdapi: malformed frame from the front (type %u, family %u, %u body bytes); "
                   "connecting anew\n",
                   header.type, header.family, header.bodyLength);
      return MdDisconnectMalformed;
    }
    // The header stays in input along with the part body and is parsed again when more bytes
    // arrive.
    if (input.size() - at < sizeof header + header.bodyLength) break;
    receiver.OnFrame(header, input.data() + at + sizeof header);
    at += sizeof header + header.bodyLength;
    // Checked after each frame, since the callback may have asked for the release; frames still
    // waiting in input are then not delivered.
    if (stop) {
      reason = MdDisconnectClosed;
      break;
    }
  }
  input.erase(0, at);
  return reason;
}

int MdConnection::Send(uint16_t type, int32_t requestId, const void* body, uint32_t size) {
  MdFrameHeader header{size, type, m_family, 0, requestId};
  std::string frame(reinterpret_cast<const char*>(&header), sizeof header);
  frame.append(static_cast<const char*>(body), size);
  // Held for the whole loop, so frames from two threads cannot mix and CloseSocket cannot close
  // the descriptor midway.
  std::lock_guard<std::mutex> hold(m_sendLock);
  if (m_fd < 0) return -1;
  size_t sent = 0;
  while (sent < frame.size()) {
    const ssize_t put = send(m_fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    // Part of the frame may already be out, so the stream cannot be continued, and a send that
    // times out ends here as well. The socket is shut down rather than closed because the reading
    // thread still uses the descriptor and closes it itself.
    if (put <= 0) {
      // The reader notices the broken link and reconnects.
      shutdown(m_fd, SHUT_RDWR);
      return -2;
    }
    sent += static_cast<size_t>(put);
  }
  return 0;
}
