#pragma once
// Loopback peers, a log capture and a recording client handler for the socket
// engine's tests. Waiting is done on condition variables; the few states that
// have no event (a connection released inside the engine) are polled briefly.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Kelvo_KernelDebug.h"
#include "Kelvo_SocketAddr.h"
#include "Kelvo_TcpClientHandler.h"
#include "OsThread.h"

namespace sockettest {

constexpr int kWaitMs = 10000;

inline int64_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// For a state no event announces: checks every millisecond until it holds.
inline bool Eventually(const std::function<bool()>& holds, int ms = kWaitMs) {
  const int64_t end = NowMs() + ms;
  while (!holds()) {
    if (NowMs() > end) return false;
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
  return true;
}

// Every message of the kernel debug log while the capture lives.
class LogCapture {
 public:
  LogCapture() {
    {
      std::lock_guard<std::mutex> guard(InstanceLock());
      Instance() = this;
    }
    SetKelvo_KernelDebugLogFunction(&LogCapture::Hook);
  }
  ~LogCapture() {
    ResetKelvo_KernelDebugLogFunction();
    // A thread may be inside the hook right now: it finishes before this goes.
    std::lock_guard<std::mutex> guard(InstanceLock());
    Instance() = nullptr;
  }
  bool WaitFor(const std::string& text, int ms = kWaitMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return CountLocked(text) > 0; });
  }
  int Count(const std::string& text) {
    std::lock_guard<std::mutex> guard(m_lock);
    return CountLocked(text);
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lines;
  }

 private:
  static LogCapture*& Instance() {
    static LogCapture* instance = nullptr;
    return instance;
  }
  static std::mutex& InstanceLock() {
    static std::mutex lock;
    return lock;
  }
  static void Hook(int level, const char* format, va_list args) {
    char text[1024];
    vsnprintf(text, sizeof text, format, args);
    std::lock_guard<std::mutex> instance(InstanceLock());
    LogCapture* self = Instance();
    if (self == nullptr) return;
    std::lock_guard<std::mutex> guard(self->m_lock);
    self->m_lines.push_back(std::to_string(level) + ":" + text);
    self->m_changed.notify_all();
  }
  int CountLocked(const std::string& text) const {
    int n = 0;
    for (const std::string& line : m_lines) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::string> m_lines;
};

inline int LocalPort(int sock) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

inline int PeerPort(int sock) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

// A TCP socket bound to a free loopback port; listening unless told otherwise
// (a bound socket that does not listen refuses every connect to its port).
class RawListener {
 public:
  explicit RawListener(bool listening = true) {
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (listening) listen(m_socket, 64);
    m_port = LocalPort(m_socket);
  }
  ~RawListener() { close(m_socket); }
  RawListener(const RawListener&) = delete;
  RawListener& operator=(const RawListener&) = delete;
  int Port() const { return m_port; }
  int Socket() const { return m_socket; }
  // The accepted socket, or -1 after ms.
  int Accept(int ms = kWaitMs) {
    pollfd entry{m_socket, POLLIN, 0};
    if (poll(&entry, 1, ms) != 1) return -1;
    return accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
  }

 private:
  int m_socket;
  int m_port;
};

// A blocking client socket connected to 127.0.0.1:port, or -1.
inline int ConnectTo(int port) {
  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(sock);
    return -1;
  }
  return sock;
}

inline bool SendAll(int sock, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Exactly n bytes, fewer when the peer closes or ms pass.
inline std::string ReadExactly(int sock, size_t n, int ms = kWaitMs) {
  std::string out;
  const int64_t end = NowMs() + ms;
  while (out.size() < n) {
    const int64_t left = end - NowMs();
    pollfd entry{sock, POLLIN, 0};
    if (left <= 0 || poll(&entry, 1, static_cast<int>(left)) != 1) break;
    char chunk[4096];
    const ssize_t r = recv(sock, chunk, std::min(sizeof chunk, n - out.size()), 0);
    if (r <= 0) break;
    out.append(chunk, static_cast<size_t>(r));
  }
  return out;
}

// True once the peer has closed (end of input, or reset), within ms.
inline bool WaitPeerClosed(int sock, int ms = kWaitMs) {
  const int64_t end = NowMs() + ms;
  for (;;) {
    const int64_t left = end - NowMs();
    pollfd entry{sock, POLLIN, 0};
    if (left <= 0 || poll(&entry, 1, static_cast<int>(left)) != 1) return false;
    char chunk[4096];
    const ssize_t r = recv(sock, chunk, sizeof chunk, 0);
    if (r <= 0) return true;
  }
}

// The descriptor of this process's socket with that local and peer port (peer
// 0: a socket without peer, such as a listener), or -1.
inline int FindSocket(int localPort, int peerPort) {
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return -1;
  int found = -1;
  while (dirent* entry = readdir(fds)) {
    const int fd = std::atoi(entry->d_name);
    if (fd <= 2) continue;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET) continue;
    if (ntohs(address.sin_port) != localPort || PeerPort(fd) != peerPort) continue;
    found = fd;
    break;
  }
  closedir(fds);
  return found;
}

inline int IntOption(int sock, int level, int name) {
  int value = -1;
  socklen_t length = sizeof value;
  getsockopt(sock, level, name, &value, &length);
  return value;
}

// A client handler that records every callback and answers as told.
class RecordingClient : public Kelvo_TcpClientHandler {
 public:
  enum Kind { ConnectOk, ConnectFaild, DisConnect, Data };
  struct Event {
    Kind kind;
    int value;  // isClient, or the error
    std::string data;
    int64_t atMs;
    uint32_t threadId;
  };
  // How many bytes to take of what is offered (0: wait for more); the default takes all.
  std::function<long(long offered, int call)> m_take = [](long offered, int) { return offered; };
  // Give a null buffer instead of one.
  std::atomic<bool> m_nullBuffer{false};
  // Results of the failure callbacks by their count so far (1 for the first).
  std::function<int(int count)> m_connectFaildDelay = [](int) { return -1; };
  std::function<int(int count)> m_disConnectDelay = [](int) { return -1; };
  std::atomic<int> m_dataResult{0};
  // Run inside OnDataOk, before recording.
  std::function<void()> m_onData;
  // Run inside OnConnectOk, after recording.
  std::function<void()> m_onConnect;

  ~RecordingClient() override { Close(); }

  void* AllocBufferForRead(long& len) override {
    Enter();
    const long offered = len;
    int call;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_offers.push_back(offered);
      call = static_cast<int>(m_offers.size());
      m_changed.notify_all();
    }
    len = m_take(offered, call);
    if (len > 0 && static_cast<size_t>(len) > m_buffer.size()) m_buffer.resize(static_cast<size_t>(len));
    Leave();
    return m_nullBuffer ? nullptr : m_buffer.data();
  }
  void OnConnectOk(Kelvo_SocketAddr*, int isClient) override {
    Enter();
    Record(ConnectOk, isClient, "");
    if (m_onConnect) m_onConnect();
    Leave();
  }
  int OnConnectFaild(Kelvo_SocketAddr*, int error) override {
    Enter();
    const int count = Record(ConnectFaild, error, "");
    Leave();
    return m_connectFaildDelay(count);
  }
  int OnDisConnect(Kelvo_SocketAddr*, int error) override {
    Enter();
    const int count = Record(DisConnect, error, "");
    Leave();
    return m_disConnectDelay(count);
  }
  int OnDataOk(void* data, long len) override {
    Enter();
    if (m_onData) m_onData();
    Record(Data, static_cast<int>(len), std::string(static_cast<char*>(data), static_cast<size_t>(len)));
    Leave();
    return m_dataResult;
  }

  // Waits until at least n events of kind have come; their list.
  std::vector<Event> WaitFor(Kind kind, size_t n, int ms = kWaitMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return CountLocked(kind) >= n; });
    return OfKindLocked(kind);
  }
  // Waits until the data received adds up to n bytes; all of it.
  std::string WaitForBytes(size_t n, int ms = kWaitMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return m_received.size() >= n; });
    return m_received;
  }
  bool WaitForOffer(long offered, int ms = kWaitMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] {
      for (long o : m_offers) {
        if (o == offered) return true;
      }
      return false;
    });
  }
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_events;
  }
  std::vector<Event> OfKind(Kind kind) {
    std::lock_guard<std::mutex> guard(m_lock);
    return OfKindLocked(kind);
  }
  std::vector<long> Offers() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_offers;
  }
  // Callbacks of this connection that ran at the same time as another one.
  int Overlaps() const { return m_overlaps.load(); }

 private:
  void Enter() {
    if (m_inside.fetch_add(1) != 0) m_overlaps.fetch_add(1);
  }
  void Leave() { m_inside.fetch_sub(1); }
  int Record(Kind kind, int value, const std::string& data) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.push_back(Event{kind, value, data, NowMs(), OsLayer::CurrentThreadId()});
    if (kind == Data) m_received += data;
    m_changed.notify_all();
    return static_cast<int>(CountLocked(kind));
  }
  size_t CountLocked(Kind kind) const {
    size_t n = 0;
    for (const Event& e : m_events) n += e.kind == kind ? 1 : 0;
    return n;
  }
  std::vector<Event> OfKindLocked(Kind kind) const {
    std::vector<Event> out;
    for (const Event& e : m_events) {
      if (e.kind == kind) out.push_back(e);
    }
    return out;
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Event> m_events;
  std::vector<long> m_offers;
  std::string m_received;
  std::vector<char> m_buffer = std::vector<char>(8192);
  std::atomic<int> m_inside{0};
  std::atomic<int> m_overlaps{0};
};

}  // namespace sockettest
