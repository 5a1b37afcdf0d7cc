/*
 * Runs a TCP server on one thread that polls a wake pipe, the listener and the clients. Receive
 * cuts the incoming bytes into frames and Handle records each one and sends what its responder
 * returns, while other threads may register responders, push messages or wait for events. m_lock
 * guards the lists and settings, and m_changed is notified when they change in a way a waiter
 * looks for. m_sendLock keeps messages whole on the wire and descriptors open during a send; when
 * both are needed, m_lock is taken first.
 */
#include "ScriptedRiskServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "KVMonitorQueryRecords.h"

namespace riskpeer {

namespace {
constexpr uint32_t kMsgRtnNetValue2RiskPlanUpdate = 0x4004000B;
constexpr uint32_t kMsgRtnRiskPlanUpdate = 0x4004000C;
constexpr uint32_t kMsgRtnAccountGroupMoney = 0x40040008;
constexpr uint32_t kMsgRtnGroupMoneyZip = 0x40040013;
}  // namespace

// The header goes out as the struct lies in memory, and the body length is taken from the body
// itself.
std::string Encode(uint32_t messageId, const std::string& body, uint32_t requestId, uint8_t isLast,
                   uint32_t version) {
  KelvoPduHeader header{};
  header.version = version;
  header.messageId = messageId;
  header.bodyLength = static_cast<uint32_t>(body.size());
  header.requestId = requestId;
  header.isLast = isLast;
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  bytes += body;
  return bytes;
}

// Keeps the frame's header except the length, so a responder needn't fill in bodyLength.
std::string Encode(const Frame& frame) {
  KelvoPduHeader header = frame.header;
  header.bodyLength = static_cast<uint32_t>(frame.body.size());
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  bytes += frame.body;
  return bytes;
}

std::string Deflate(const std::string& data) {
  z_stream stream{};
  // Window bits of -15 make a raw deflate stream with no zlib header or checksum, so the reader
  // must inflate with negative window bits too.
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // With room for the worst case, a single deflate call with Z_FINISH can take all the input.
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The id fills bytes 0 to 3 and the message at most bytes 4 to 83. The last four bytes stay zero,
// so even a message of 80 characters is terminated.
std::string ErrorBlock(int32_t errorId, const char* message) {
  std::string block(88, '\0');
  std::memcpy(block.data(), &errorId, 4);
  std::strncpy(block.data() + 4, message, 80);
  return block;
}

ScriptedRiskServer::ScriptedRiskServer() = default;

ScriptedRiskServer::~ScriptedRiskServer() { Stop(); }

// A server already running stays as it is and the call succeeds, whatever port is asked for.
bool ScriptedRiskServer::Start(uint16_t port, const char* host) {
  if (m_running) return true;
  m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listener < 0) return false;
  const int yes = 1;
  // Lets a new run bind the port while connections of an earlier one are still in TIME_WAIT.
  setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (inet_pton(AF_INET, host, &address.sin_addr) != 1 ||
      bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 16) != 0) {
    close(m_listener);
    m_listener = -1;
    return false;
  }
  socklen_t length = sizeof address;
  // Port 0 lets the system choose, so the real port is read back from the socket.
  getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
  // Non-blocking at both ends: Run's drain loop ends when the pipe is empty, and Wake doesn't hang
  // on a full one.
  if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    close(m_listener);
    m_listener = -1;
    return false;
  }
  // Set before the thread starts, since Run returns as soon as it finds this false.
  m_running = true;
  m_thread = std::thread([this] { Run(); });
  return true;
}

// The thread is joined before any descriptor is closed, so Run can't poll or read one that is
// gone. The join is done without m_lock, which Run needs to see the flag. Don't call it from a
// responder, as that would join the thread from itself.
void ScriptedRiskServer::Stop() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_running) return;
    m_running = false;
  }
  Wake();
  if (m_thread.joinable()) m_thread.join();
  {
    std::lock_guard<std::mutex> guard(m_lock);
    std::lock_guard<std::mutex> sending(m_sendLock);
    for (Client& client : m_clients) close(client.fd);
    m_clients.clear();
  }
  close(m_listener);
  close(m_wake[0]);
  close(m_wake[1]);
  m_listener = -1;
  m_wake[0] = m_wake[1] = -1;
  m_changed.notify_all();
}

void ScriptedRiskServer::Wake() {
  const char byte = 1;
  // The result doesn't matter: if the pipe is full, a wake-up is already waiting in it.
  if (m_wake[1] >= 0) (void)!write(m_wake[1], &byte, 1);
}

// A second responder for the same message replaces the first, also while the server runs.
void ScriptedRiskServer::OnRequest(uint32_t messageId, Responder responder) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_responders[messageId] = std::move(responder);
}

// The answers repeat the request's id, and only the last has isLast set: three records give 0, 0,
// 1. With no records there is still one frame, of emptySize zero bytes, so the asker sees the end
// of the answer.
std::vector<Frame> AnswerFrames(const Frame& request, const std::vector<std::string>& records, uint32_t emptySize) {
  std::vector<Frame> answers;
  const uint32_t answerId = request.header.messageId | KelvoPdu::AnswerBit;
  const size_t count = records.empty() ? 1 : records.size();
  for (size_t k = 0; k < count; ++k) {
    Frame frame;
    frame.header.version = KelvoPdu::VersionMonitor;
    frame.header.messageId = answerId;
    frame.header.requestId = request.header.requestId;
    frame.header.isLast = k + 1 == count ? 1 : 0;
    frame.body = records.empty() ? std::string(emptySize, '\0') : records[k];
    answers.push_back(frame);
  }
  return answers;
}

void ScriptedRiskServer::AnswerRecords(uint32_t messageId, std::vector<std::string> records, uint32_t emptySize) {
  OnRequest(messageId, [records = std::move(records), emptySize](const Frame& request) {
    return AnswerFrames(request, records, emptySize);
  });
}

void ScriptedRiskServer::SetHeartbeatReplies(bool on, uint32_t lag) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_heartbeatReplies = on;
  m_heartbeatLag = lag;
}

void ScriptedRiskServer::SetKeepHeartbeats(bool keep) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_keepHeartbeats = keep;
}

// Goes on after partial writes until all bytes are sent. The caller holds m_sendLock, or another
// thread's message could land in the middle of this one.
bool ScriptedRiskServer::SendTo(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the process.
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd waiting{fd, POLLOUT, 0};
      poll(&waiting, 1, 1000);
      continue;
    }
    return false;
  }
  return true;
}

bool ScriptedRiskServer::SendRaw(const std::string& bytes) {
  // Every close takes the send lock, so while it is held the copied
  // descriptors stay the clients' (a closed one could be reused meanwhile by
  // any socket of the process). The client list is not needed for the send.
  std::unique_lock<std::mutex> guard(m_lock);
  std::lock_guard<std::mutex> sending(m_sendLock);
  std::vector<int> fds;
  for (const Client& client : m_clients) {
    if (client.fd >= 0) fds.push_back(client.fd);
  }
  guard.unlock();
  // With nobody connected nothing was sent, which counts as failure.
  if (fds.empty()) return false;
  bool ok = true;
  // SendTo stands before the &&, so one failed client doesn't keep the message from the others.
  for (int fd : fds) ok = SendTo(fd, bytes) && ok;
  return ok;
}

bool ScriptedRiskServer::Send(uint32_t messageId, const std::string& body, uint32_t requestId, uint8_t isLast,
                              uint32_t version) {
  return SendRaw(Encode(messageId, body, requestId, isLast, version));
}

bool ScriptedRiskServer::SendCompressed(uint32_t messageId, const std::string& records) {
  return Send(messageId, Deflate(records));
}

// Only asks for the close: Run does it between polls, so no client goes away while Run is reading
// from it. The wait ends when Run clears the flag, or after two seconds.
void ScriptedRiskServer::CloseClients() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_closeAll = true;
  }
  Wake();
  std::unique_lock<std::mutex> guard(m_lock);
  m_changed.wait_for(guard, std::chrono::seconds(2), [this] { return !m_closeAll; });
}

void ScriptedRiskServer::Run() {
  std::vector<pollfd> fds;
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (!m_running) return;
      if (m_closeAll) {
        std::lock_guard<std::mutex> sending(m_sendLock);
        for (Client& client : m_clients) {
          shutdown(client.fd, SHUT_RDWR);
          close(client.fd);
        }
        m_clients.clear();
        m_held.clear();  // a later connection may get the same descriptor
        m_closeAll = false;
        m_changed.notify_all();
      }
      fds.clear();
      // The wake pipe and the listener keep places 0 and 1, so the clients start at 2.
      fds.push_back({m_wake[0], POLLIN, 0});
      fds.push_back({m_listener, POLLIN, 0});
      for (const Client& client : m_clients) fds.push_back({client.fd, POLLIN, 0});
    }
    // Wake cuts the wait short; otherwise the flags are looked at again after 200 ms. A signal is
    // no reason to stop.
    if (poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) {
      char drain[64];
      while (read(m_wake[0], drain, sizeof drain) > 0) {
      }
    }
    if (fds[1].revents & POLLIN) {
      const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        const int yes = 1;
        // Sends small frames at once instead of gathering them.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::lock_guard<std::mutex> guard(m_lock);
        m_clients.push_back(Client{fd, {}});
        // Goes up with each accepted client and doesn't drop when one leaves, so it tells a new
        // connection from an old one where the number of open ones can't.
        ++m_accepted;
        m_changed.notify_all();
      }
    }
    for (size_t k = 2; k < fds.size(); ++k) {
      if ((fds[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      // Looked up by descriptor, because accepting a client may have moved the vector. The pointer
      // stays good without the lock, as m_clients changes size only on this thread while it runs.
      Client* client = nullptr;
      {
        std::lock_guard<std::mutex> guard(m_lock);
        for (Client& candidate : m_clients) {
          if (candidate.fd == fds[k].fd) client = &candidate;
        }
      }
      if (client != nullptr) Receive(*client);
    }
    // Drop the clients whose connection ended.
    std::lock_guard<std::mutex> guard(m_lock);
    const size_t before = m_clients.size();
    // Receive marks an ended client with -1 and leaves it in the list; it is removed here, once no
    // pointer into the list is in use.
    m_clients.erase(std::remove_if(m_clients.begin(), m_clients.end(),
                                   [](const Client& client) {
                                     if (client.fd >= 0) return false;
                                     return true;
                                   }),
                    m_clients.end());
    if (m_clients.size() != before) m_changed.notify_all();
  }
}

void ScriptedRiskServer::Receive(Client& client) {
  char buffer[65536];
  const ssize_t n = recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
  // Zero bytes mean the client closed its side. Errors that only mean "nothing now" keep the
  // connection.
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    std::lock_guard<std::mutex> guard(m_lock);  // always before the send lock
    std::lock_guard<std::mutex> sending(m_sendLock);
    close(client.fd);
    // Held answers go with their connection: the descriptor number may be given to a later client,
    // which would receive them.
    m_held.erase(std::remove_if(m_held.begin(), m_held.end(), [&](const auto& held) { return held.first == client.fd; }),
                 m_held.end());
    client.fd = -1;
    return;
  }
  if (n < 0) return;
  client.input.append(buffer, static_cast<size_t>(n));
  size_t used = 0;
  // One read can hold several frames or part of one. With one and a half frames buffered, the
  // first is handled and the half waits in input for the next read.
  while (client.input.size() - used >= sizeof(KelvoPduHeader)) {
    Frame frame;
    std::memcpy(&frame.header, client.input.data() + used, sizeof frame.header);
    const size_t total = sizeof(KelvoPduHeader) + frame.header.bodyLength;
    if (client.input.size() - used < total) break;
    frame.body.assign(client.input, used + sizeof(KelvoPduHeader), frame.header.bodyLength);
    used += total;
    Handle(client.fd, frame);
  }
  // Removed once after the loop, so the remaining bytes are moved only one time however many
  // frames were read.
  client.input.erase(0, used);
}

// Copies the callbacks under m_lock and calls them after releasing it. The mutex isn't recursive,
// so a responder or watcher that calls Send or OnRequest would otherwise block on its own thread.
void ScriptedRiskServer::Handle(int fd, const Frame& frame) {
  Responder responder;
  Watcher watcher;
  bool reply = false;
  uint32_t lag = 0;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    const bool heartbeat = frame.header.messageId == KelvoPdu::MsgHeartbeat;
    if (heartbeat) ++m_heartbeats;
    // Heartbeats are counted in any case but listed only on request, so by default the received
    // list holds just the other messages.
    if (!heartbeat || m_keepHeartbeats) m_received.push_back(frame);
    m_changed.notify_all();
    if (heartbeat) {
      reply = m_heartbeatReplies;
      lag = m_heartbeatLag;
    } else {
      watcher = m_watcher;
      auto found = m_responders.find(frame.header.messageId);
      if (found != m_responders.end()) responder = found->second;
    }
  }
  if (watcher) watcher(frame);
  std::string out;
  // A lag makes the reply look late: with lag 3, heartbeat 10 is answered with id 7.
  if (reply) out = Encode(KelvoPdu::MsgHeartbeatReply, std::string(), frame.header.requestId - lag);
  if (responder) {
    std::vector<Frame> frames = responder(frame);
    bool hangUp = false;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      auto found = m_hangUps.find(frame.header.messageId);
      if (found != m_hangUps.end()) {
        // Keeps the first frames up to the limit; a limit above the answer's length sends the
        // whole answer. The entry is then erased, so the next such request is answered normally.
        if (found->second < frames.size()) frames.resize(found->second);
        m_hangUps.erase(found);
        hangUp = true;
      }
    }
    if (hangUp) {
      std::string part;
      for (const Frame& answer : frames) part += Encode(answer);
      std::lock_guard<std::mutex> sending(m_sendLock);
      SendTo(fd, out + part);
      // Only the sending side: what was sent still arrives, and the client's
      // own close then ends the connection here.
      shutdown(fd, SHUT_WR);
      return;
    }
    std::string answers;
    for (const Frame& answer : frames) answers += Encode(answer);
    HoldTest hold;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      auto found = m_holds.find(frame.header.messageId);
      if (found != m_holds.end()) hold = found->second;
    }
    // The test runs without m_lock, like the other callbacks, and isn't asked when there is no
    // answer to hold back.
    if (hold && !answers.empty() && hold(frame)) {
      std::lock_guard<std::mutex> guard(m_lock);
      m_held.emplace_back(fd, std::move(answers));
      m_changed.notify_all();
    } else {
      out += answers;
    }
  }
  if (out.empty()) return;
  std::lock_guard<std::mutex> sending(m_sendLock);
  SendTo(fd, out);
}

void ScriptedRiskServer::WatchReceived(Watcher watcher) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_watcher = std::move(watcher);
}

void ScriptedRiskServer::HoldAnswers(uint32_t messageId, HoldTest which) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_holds[messageId] = std::move(which);
}

// Clears the hold rules along with taking the held answers, so later requests are answered at
// once. The result counts the answers sent; those whose connection has ended are dropped.
size_t ScriptedRiskServer::ReleaseHeld() {
  std::vector<std::pair<int, std::string>> held;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    held.swap(m_held);
    m_holds.clear();
  }
  size_t sent = 0;
  std::lock_guard<std::mutex> guard(m_lock);
  std::lock_guard<std::mutex> sending(m_sendLock);
  for (const auto& [fd, bytes] : held) {
    const bool open = std::any_of(m_clients.begin(), m_clients.end(), [fd = fd](const Client& c) { return c.fd == fd; });
    if (open && SendTo(fd, bytes)) ++sent;
  }
  return sent;
}

// Works for one request of that message. With 0 frames the sending side closes without any answer.
void ScriptedRiskServer::HangUpAfter(uint32_t messageId, size_t frames) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_hangUps[messageId] = frames;
}

size_t ScriptedRiskServer::HeldCount() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_held.size();
}

bool ScriptedRiskServer::PushRiskPlanUpdate(int32_t planId, const char* planName) {
  RiskPlanUpdateField update{};
  update.ID = planId;
  // The record starts zeroed and its last byte is never copied to, so a long name is cut but stays
  // terminated.
  std::strncpy(update.Name, planName != nullptr ? planName : "", sizeof update.Name - 1);
  return Send(kMsgRtnRiskPlanUpdate, Bytes(update));
}

bool ScriptedRiskServer::PushNetValue2RiskPlanUpdate(const char* accountId) {
  QryNetValue2RiskPlanField update{};
  std::strncpy(update.InvestorID, accountId != nullptr ? accountId : "", sizeof update.InvestorID - 1);
  update.AccountType = 1;
  return Send(kMsgRtnNetValue2RiskPlanUpdate, Bytes(update));
}

// Compressed, all the records travel in one message; otherwise each has its own, and a failed one
// doesn't stop the rest.
bool ScriptedRiskServer::PushGroupMoney(const std::vector<AccountGroupMoneyField>& records, bool compressed) {
  if (compressed) {
    std::string bytes;
    for (const AccountGroupMoneyField& record : records) bytes += Bytes(record);
    return SendCompressed(kMsgRtnGroupMoneyZip, bytes);
  }
  bool ok = true;
  for (const AccountGroupMoneyField& record : records) ok = Send(kMsgRtnAccountGroupMoney, Bytes(record)) && ok;
  return ok;
}

std::vector<Frame> ScriptedRiskServer::Received() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_received;
}

size_t ScriptedRiskServer::Count(uint32_t messageId) {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<size_t>(std::count_if(m_received.begin(), m_received.end(),
                                           [messageId](const Frame& f) { return f.header.messageId == messageId; }));
}

// Waits for the nth message of that id since the list was last cleared, counting from 1, and those
// already there count. After ClearReceived the count begins again.
bool ScriptedRiskServer::WaitFor(uint32_t messageId, size_t n, int timeoutMs, Frame* out) {
  std::unique_lock<std::mutex> guard(m_lock);
  const Frame* found = nullptr;
  const bool ok = m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
    size_t seen = 0;
    for (const Frame& frame : m_received) {
      if (frame.header.messageId == messageId && ++seen == n) {
        found = &frame;
        return true;
      }
    }
    return false;
  });
  // The pointer into m_received is still good, because the lock is held from the successful check
  // to here.
  if (ok && out != nullptr) *out = *found;
  return ok;
}

// The heartbeat count is kept, so WaitForHeartbeats goes on counting from the server's creation.
void ScriptedRiskServer::ClearReceived() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_received.clear();
}

size_t ScriptedRiskServer::HeartbeatsReceived() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_heartbeats;
}

bool ScriptedRiskServer::WaitForHeartbeats(size_t n, int timeoutMs) {
  std::unique_lock<std::mutex> guard(m_lock);
  return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_heartbeats >= n; });
}

// A client that has just left still counts until Run notices and removes it.
int ScriptedRiskServer::Connections() {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int>(m_clients.size());
}

int ScriptedRiskServer::AcceptedTotal() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_accepted;
}

// Waits for exactly n open connections, so it also serves to wait for clients to leave, with n as
// 0.
bool ScriptedRiskServer::WaitForConnections(int n, int timeoutMs) {
  std::unique_lock<std::mutex> guard(m_lock);
  return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                            [&] { return static_cast<int>(m_clients.size()) == n; });
}

// At least total, and the count doesn't fall, so a client that came and left quickly is not
// missed.
bool ScriptedRiskServer::WaitForAccepted(int total, int timeoutMs) {
  std::unique_lock<std::mutex> guard(m_lock);
  return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_accepted >= total; });
}

}  // namespace riskpeer
