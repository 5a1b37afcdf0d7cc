// Echo over loopback: a client and a server built on the socket engine, and a
// minimal hand-written epoll echo (one server thread, one client thread)
// carrying the same load. Each connection keeps one message in flight; a round
// trip ends when the whole message is back. Every iteration runs a batch on the
// minimal loop and then the same batch on the engine, so the machine's load
// changes little between them. Reported for both: messages per second and the
// median and 99th-percentile round trip in microseconds; engine_share is the
// engine's throughput as a share of the minimal loop's. The row's time is the
// engine's. Both implementations run their server on one CPU and their client
// on another (pinned), so the scheduler places them alike.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Kelvo_TcpClientHandler.h"
#include "Kelvo_TcpServerHandler.h"

namespace {

constexpr int kIterations = 20;
// Round trips per connection in one iteration, by connection count.
int RoundsPerIteration(int connections) { return connections == 1 ? 2000 : 200; }

// The server side runs on the first CPU this process may use, the client side on the second.
int ServerCpu() {
  static const int cpu = [] {
    cpu_set_t allowed;
    // getpid() names the main thread, where 0 would name the caller. The first call can come from
    // a thread that is already pinned, whose own mask would show a single CPU.
    sched_getaffinity(getpid(), sizeof allowed, &allowed);  // the main thread, never pinned
    for (int c = 0; c < CPU_SETSIZE; ++c) {
      if (CPU_ISSET(c, &allowed)) return c;
    }
    return 0;
  }();
  return cpu;
}

int ClientCpu() {
  static const int cpu = [] {
    cpu_set_t allowed;
    sched_getaffinity(getpid(), sizeof allowed, &allowed);  // the main thread, never pinned
    // The search starts after the server's CPU so that the two differ: with CPUs 2 and 5 allowed,
    // the server gets 2 and the client 5. With one CPU allowed both sides share it.
    for (int c = ServerCpu() + 1; c < CPU_SETSIZE; ++c) {
      if (CPU_ISSET(c, &allowed)) return c;
    }
    return ServerCpu();
  }();
  return cpu;
}

void PinCallingThread(int cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  // Thread 0 means the calling thread. The result is not checked: if the call is refused, the
  // thread keeps its earlier mask.
  sched_setaffinity(0, sizeof one, &one);
}

int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The finished round trips of one iteration, and the wait for all of them.
class Tally {
 public:
  // Call this before starting the work to be counted, because it sets the count back to zero and
  // would lose a finish that came earlier.
  void Start(int64_t expected) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_expected = expected;
    m_done = 0;
  }
  void Finished(int64_t n = 1) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_done += n;
    // The count changes under the same lock the waiter tests it with, so a finish between the
    // waiter's test and its sleep cannot be missed.
    if (m_done >= m_expected) m_changed.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [&] { return m_done >= m_expected; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int64_t m_expected = 0;
  int64_t m_done = 0;
};

struct Figures {
  int64_t messages = 0;
  double seconds = 0;
  std::vector<double> roundTripsUs;
};

// Sorts the caller's samples in place. The percentiles are plain index picks: 40,000 samples give
// entry 20,000 for the median and 39,600 for the 99th percentile. With no samples, or no elapsed
// time, the figure is 0 rather than a bad read or division.
void Publish(benchmark::State& state, const char* prefix, Figures& figures) {
  std::vector<double>& all = figures.roundTripsUs;
  std::sort(all.begin(), all.end());
  const size_t n = all.size();
  const std::string name(prefix);
  state.counters[name + "_msgs_per_s"] =
      figures.seconds > 0 ? static_cast<double>(figures.messages) / figures.seconds : 0;
  state.counters[name + "_p50_us"] = n ? all[n / 2] : 0;
  state.counters[name + "_p99_us"] = n ? all[std::min(n - 1, n * 99 / 100)] : 0;
}

// ---- the engine ----

class EngineEchoConnection : public Kelvo_TcpClientHandler {
 public:
  // Closing here, and not in the base destructor, means the overrides and m_buffer still exist
  // while the connection closes.
  ~EngineEchoConnection() override { Close(); }
  // len goes in as the size wanted and comes out cut to what m_buffer holds. The one buffer serves
  // each read, so its bytes last only until the next.
  void* AllocBufferForRead(long& len) override {
    if (len > static_cast<long>(sizeof m_buffer)) len = sizeof m_buffer;
    return m_buffer;
  }
  void OnConnectOk(Kelvo_SocketAddr*, int) override {}
  int OnConnectFaild(Kelvo_SocketAddr*, int) override { return -1; }
  int OnDisConnect(Kelvo_SocketAddr*, int) override { return -1; }
  int OnDataOk(void* data, long len) override {
    // The flag belongs to the thread and not to the connection, so a thread serving fifty
    // connections makes the system call once.
    thread_local bool pinned = false;  // the server engine's transfer thread
    if (!pinned) {
      PinCallingThread(ServerCpu());
      pinned = true;
    }
    // Whatever piece arrived goes straight back, with no regard to message borders; the client
    // counts bytes to find the end of its message.
    SendData(static_cast<const char*>(data), static_cast<int>(len));
    return 0;
  }

 private:
  char m_buffer[65536];
};

class EngineEchoServer : public Kelvo_TcpServerHandler {
 public:
  ~EngineEchoServer() override {
    // Closing comes before the lock is taken, so an OnAccept running on another thread is not
    // blocked by this destructor meanwhile.
    Close();
    std::lock_guard<std::mutex> guard(m_lock);
    m_connections.clear();
  }
  Kelvo_TcpClientHandler* OnAccept(Kelvo_SocketAddr*) override {
    std::lock_guard<std::mutex> guard(m_lock);
    // The vector owns the handler and the engine gets a plain pointer. Growth moves the
    // unique_ptrs but not the handlers, so pointers handed out earlier stay good until the server
    // is destroyed.
    m_connections.push_back(std::make_unique<EngineEchoConnection>());
    return m_connections.back().get();
  }

 private:
  std::mutex m_lock;
  std::vector<std::unique_ptr<EngineEchoConnection>> m_connections;
};

class EngineEchoClient : public Kelvo_TcpClientHandler {
 public:
  // Both tallies are kept by reference and must outlive the client.
  EngineEchoClient(int size, Tally& connected, Tally& finished)
      : m_message(static_cast<size_t>(size), 'm'), m_connected(connected), m_finished(finished) {}
  ~EngineEchoClient() override { Close(); }
  void* AllocBufferForRead(long& len) override {
    if (len > static_cast<long>(sizeof m_buffer)) len = sizeof m_buffer;
    return m_buffer;
  }
  void OnConnectOk(Kelvo_SocketAddr*, int) override { m_connected.Finished(); }
  int OnConnectFaild(Kelvo_SocketAddr*, int) override { return 100; }
  int OnDisConnect(Kelvo_SocketAddr*, int) override { return -1; }
  int OnDataOk(void*, long len) override {
    thread_local bool pinned = false;  // the client engine's transfer thread
    if (!pinned) {
      PinCallingThread(ClientCpu());
      pinned = true;
    }
    // TCP keeps no message borders, so bytes are added up until a whole message is back: 4,096 may
    // come as 1,448 and then 2,648, and only the second piece gets past the test. With one message
    // in flight there is no surplus to carry over when the count is reset.
    m_back += len;
    if (m_back < static_cast<long>(m_message.size())) return 0;
    m_back = 0;
    m_roundTripsUs.push_back(static_cast<double>(NowNs() - m_sentAt) / 1000.0);
    // Begin sends the first message and this branch the rest: for 200 rounds, 199 sends happen
    // here and the 200th answer reports to the tally. The sample is stored before that report, so
    // whoever waits on the tally sees it.
    if (--m_left > 0) {
      SendOne();
    } else {
      m_finished.Finished();
    }
    return 0;
  }
  // Between iterations only: no message is in flight.
  void Begin(int rounds) {
    // Set before sending, because the answer can reach OnDataOk on the transfer thread before
    // SendOne returns.
    m_left = rounds;
    SendOne();
  }
  std::vector<double> m_roundTripsUs;

 private:
  void SendOne() {
    // The clock is read first so that the cost of the send call counts in the round trip, and so
    // that a quick answer finds the new start time.
    m_sentAt = NowNs();
    SendData(m_message.data(), static_cast<int>(m_message.size()));
  }
  std::string m_message;
  Tally& m_connected;
  Tally& m_finished;
  char m_buffer[65536];
  long m_back = 0;
  int m_left = 0;
  int64_t m_sentAt = 0;
};

// The engine's server and clients, connected.
class EngineEcho {
 public:
  EngineEcho(int size, int connections) {
    // A result of 0 means failure: the object stays without clients and Ready() is false, so Run
    // must not be used.
    if (m_server.Listen("127.0.0.1", 0) == 0) return;
    // The expected count is set before the first Connect, since a connection may be reported while
    // the loop is still running.
    m_connected.Start(connections);
    for (int i = 0; i < connections; ++i) {
      m_clients.push_back(std::make_unique<EngineEchoClient>(size, m_connected, m_finished));
      // Listening on port 0 leaves the choice of port to the system, so the clients ask the server
      // which one it got.
      m_clients.back()->Connect("127.0.0.1", m_server.GetLocalAddr()->GetPort());
    }
    m_connected.Wait();
    m_ready = true;
  }
  // The clients go first, while the server and the tallies they refer to still exist.
  ~EngineEcho() { m_clients.clear(); }
  bool Ready() const { return m_ready; }
  // rounds round trips on every connection; the seconds they took.
  double Run(int rounds) {
    // Each client reports once per batch, not once per round trip, so the lock in the tally is
    // hardly touched while messages flow.
    m_finished.Start(static_cast<int64_t>(m_clients.size()));
    const int64_t start = NowNs();
    for (auto& client : m_clients) client->Begin(rounds);
    m_finished.Wait();
    // The time runs from before the first send until this thread wakes after the last client's
    // report, so the slowest connection decides it.
    return static_cast<double>(NowNs() - start) / 1e9;
  }
  // Call this between batches only: the transfer thread appends to the same vectors while messages
  // are in flight.
  void TakeRoundTrips(std::vector<double>& into) {
    for (auto& client : m_clients) {
      into.insert(into.end(), client->m_roundTripsUs.begin(), client->m_roundTripsUs.end());
      client->m_roundTripsUs.clear();
    }
  }

 private:
  EngineEchoServer m_server;
  Tally m_connected;
  Tally m_finished;
  std::vector<std::unique_ptr<EngineEchoClient>> m_clients;
  bool m_ready = false;
};

// ---- the minimal loop ----

int Listener(int& port) {
  // The listener must be non-blocking, because the server accepts in a loop that ends when accept4
  // finds nothing waiting.
  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(sock, SOMAXCONN);
  socklen_t length = sizeof address;
  // The zeroed address asked for port 0, so the port the kernel picked has to be read back, in
  // network byte order.
  getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return sock;
}

void SetNoDelay(int sock) {
  const int on = 1;
  // Without this, Nagle's algorithm could hold back a small segment until earlier data is
  // acknowledged, and the round trip would measure that delay.
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// One thread, level-triggered epoll: read what is there, write it back.
class MinimalEchoServer {
 public:
  MinimalEchoServer() {
    m_listener = Listener(m_port);
    m_epoll = epoll_create1(0);
    m_stop = eventfd(0, EFD_NONBLOCK);
    Add(m_listener);
    Add(m_stop);
    // The thread starts last, when the descriptors it uses are already registered.
    m_thread = std::thread([this] {
      PinCallingThread(ServerCpu());
      Run();
    });
  }
  ~MinimalEchoServer() {
    const uint64_t one = 1;
    if (write(m_stop, &one, sizeof one) < 0) return;
    // The write made m_stop readable, which ends Run. Joining before the closes matters: the
    // thread uses these descriptors and appends to m_connections without a lock.
    m_thread.join();
    for (int sock : m_connections) close(sock);
    close(m_listener);
    close(m_stop);
    close(m_epoll);
  }
  int Port() const { return m_port; }

 private:
  void Add(int sock) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = sock;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, sock, &event);
  }
  void Run() {
    epoll_event events[64];
    char buffer[65536];
    for (;;) {
      // An interrupted wait returns -1; the inner loop is then skipped and the wait starts again.
      const int n = epoll_wait(m_epoll, events, 64, -1);
      for (int i = 0; i < n; ++i) {
        const int sock = events[i].data.fd;
        if (sock == m_stop) return;
        if (sock == m_listener) {
          // One event can stand for several waiting connections, so they are accepted until the
          // call fails.
          for (int accepted; (accepted = accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
            SetNoDelay(accepted);
            m_connections.push_back(accepted);
            Add(accepted);
          }
          continue;
        }
        // One read per event is enough: with level-triggered epoll, bytes left behind are reported
        // again by the next wait.
        const ssize_t got = recv(sock, buffer, sizeof buffer, 0);
        if (got <= 0) {
          // A closed connection stays readable, so leaving it registered would make epoll_wait
          // return at once, over and over. The descriptor stays in m_connections and is closed in
          // the destructor.
          epoll_ctl(m_epoll, EPOLL_CTL_DEL, sock, nullptr);
          continue;
        }
        for (ssize_t sent = 0; sent < got;) {
          // send may take fewer bytes than offered, so the next call goes on from there.
          // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that
          // would end the process.
          const ssize_t r = send(sock, buffer + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
          if (r <= 0) break;
          sent += r;
        }
      }
    }
  }
  int m_listener;
  int m_port = 0;
  int m_epoll;
  int m_stop;
  std::vector<int> m_connections;
  std::thread m_thread;
};

// One thread of its own drives every connection, one message in flight on
// each, while the caller waits: the shape of the engine's client.
class MinimalEchoClient {
 public:
  MinimalEchoClient(int port, int connections, int size) : m_message(static_cast<size_t>(size), 'm') {
    m_epoll = epoll_create1(0);
    for (int i = 0; i < connections; ++i) {
      const int sock = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
      SetNoDelay(sock);
      epoll_event event{};
      event.events = EPOLLIN;
      // The event carries the index into m_links, not the descriptor, so Drive gets from an event
      // to the connection's counters without a search.
      event.data.u32 = static_cast<uint32_t>(i);
      epoll_ctl(m_epoll, EPOLL_CTL_ADD, sock, &event);
      m_links.push_back(Link{sock, 0, 0, 0});
    }
    m_thread = std::thread([this] {
      PinCallingThread(ClientCpu());
      for (;;) {
        int rounds;
        {
          std::unique_lock<std::mutex> guard(m_lock);
          // m_rounds is the mailbox between the two threads. The test looks at the value and not
          // at the signal, so a batch or an end posted before this thread gets here is still seen.
          m_changed.wait(guard, [&] { return m_rounds != 0; });
          rounds = m_rounds;
        }
        if (rounds < 0) return;
        // Driven without the lock, so the measured work holds no mutex; the caller is asleep in
        // Run until m_rounds is 0 again.
        Drive(rounds);
        std::lock_guard<std::mutex> guard(m_lock);
        m_rounds = 0;
        m_changed.notify_all();
      }
    });
  }
  ~MinimalEchoClient() {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      // Allowed only when no Run is in progress, since the thread writes 0 after a batch and would
      // wipe out the end mark.
      m_rounds = -1;
      m_changed.notify_all();
    }
    m_thread.join();
    for (const Link& link : m_links) close(link.sock);
    close(m_epoll);
  }
  // rounds round trips on every connection, on the client's thread.
  void Run(int rounds) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_rounds = rounds;
    m_changed.notify_all();
    // One condition variable serves both directions, so each side wakes on the other's signals and
    // goes by its own test of m_rounds.
    m_changed.wait(guard, [&] { return m_rounds == 0; });
  }
  std::vector<double> m_roundTripsUs;

 private:
  void Drive(int rounds) {
    // Counts the connections with rounds left; the loop ends when the last one has its final
    // answer.
    int active = static_cast<int>(m_links.size());
    for (Link& link : m_links) {
      link.left = rounds;
      SendOne(link);
    }
    epoll_event events[64];
    char buffer[65536];
    while (active > 0) {
      const int n = epoll_wait(m_epoll, events, 64, -1);
      for (int i = 0; i < n; ++i) {
        Link& link = m_links[events[i].data.u32];
        const ssize_t got = recv(link.sock, buffer, sizeof buffer, 0);
        if (got <= 0) continue;
        // The same byte count as in the engine's client, kept per connection because answers from
        // different connections arrive interleaved.
        link.back += got;
        if (link.back < static_cast<int64_t>(m_message.size())) continue;
        link.back = 0;
        m_roundTripsUs.push_back(static_cast<double>(NowNs() - link.sentAt) / 1000.0);
        if (--link.left > 0) {
          SendOne(link);
        } else {
          --active;
        }
      }
    }
  }
  struct Link {
    int sock;
    int left;
    int64_t back;
    int64_t sentAt;
  };
  void SendOne(Link& link) {
    link.sentAt = NowNs();
    for (size_t sent = 0; sent < m_message.size();) {
      // These sockets block, so a full send buffer makes the call wait rather than fail.
      const ssize_t r = send(link.sock, m_message.data() + sent, m_message.size() - sent, MSG_NOSIGNAL);
      if (r <= 0) break;
      sent += static_cast<size_t>(r);
    }
  }
  std::string m_message;
  int m_epoll;
  std::vector<Link> m_links;
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_rounds = 0;  // > 0: a batch to drive; -1: end
  std::thread m_thread;
};

void EchoOverLoopback(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const int connections = static_cast<int>(state.range(1));
  const int rounds = RoundsPerIteration(connections);
  // The order of declaration matters: locals are destroyed in reverse, so the minimal client ends
  // before the server it talks to. Connecting also happens here, outside the timed loop.
  MinimalEchoServer minimalServer;
  MinimalEchoClient minimal(minimalServer.Port(), connections, size);
  EngineEcho engine(size, connections);
  if (!engine.Ready()) {
    state.SkipWithError("the engine could not listen");
    return;
  }
  Figures minimalFigures;
  Figures engineFigures;
  for (auto _ : state) {
    const int64_t start = NowNs();
    minimal.Run(rounds);
    // Timed around the whole call, so the hand-over to the client thread and back counts, as the
    // wake-up of the caller does in the engine's figure.
    minimalFigures.seconds += static_cast<double>(NowNs() - start) / 1e9;
    const double engineSeconds = engine.Run(rounds);
    engineFigures.seconds += engineSeconds;
    // Only the engine's seconds are reported to the library, which needs UseManualTime below to
    // take them.
    state.SetIterationTime(engineSeconds);
    minimalFigures.messages += static_cast<int64_t>(connections) * rounds;
    engineFigures.messages += static_cast<int64_t>(connections) * rounds;
  }
  // Both clients are idle once their last batch has returned, so their samples can be taken
  // without a lock.
  minimalFigures.roundTripsUs.swap(minimal.m_roundTripsUs);
  engine.TakeRoundTrips(engineFigures.roundTripsUs);
  Publish(state, "engine", engineFigures);
  Publish(state, "minimal", minimalFigures);
  const double minimalRate = state.counters["minimal_msgs_per_s"];
  // Reads counters that the two Publish calls have just set, so it must follow them. For example,
  // 90,000 against 100,000 messages per second gives 0.9.
  state.counters["engine_share"] = minimalRate > 0 ? state.counters["engine_msgs_per_s"] / minimalRate : 0;
}

// The product of the two lists gives four rows. The fixed iteration count stops the library from
// choosing its own.
BENCHMARK(EchoOverLoopback)
    ->ArgsProduct({{64, 4096}, {1, 50}})
    ->ArgNames({"bytes", "connections"})
    ->Iterations(kIterations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
