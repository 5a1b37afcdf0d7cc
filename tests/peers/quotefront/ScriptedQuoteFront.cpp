/*
 * Serves scripted quotes over TCP from one poll thread, which accepts clients, cuts their bytes
 * into framed requests, records them and answers logins and subscriptions. An optional second
 * thread makes quotes and sends them to the clients subscribed to each instrument. m_lock guards
 * the client list, the records and the login script, and m_changed wakes the waiting calls after
 * they change. While the poll thread runs, it alone closes client sockets; other threads set a
 * flag and wake it through a pipe.
 */
#include "ScriptedQuoteFront.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

namespace quotepeer {

namespace {

// The field is zeroed and at most N - 1 bytes are copied, so the text always ends in a NUL. With N
// = 9, "20240105" just fits and longer text is cut to 8 bytes.
template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// localtime_r fills a local record, which matters because the poll thread and the stream thread
// both come here.
std::string ClockText() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::string DateText() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

// Not a time of day: a value has meaning only against another reading of the same clock.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One template serves both families' answer records, whose members share these names. The request
// body must hold a full login record; Handle checks its size before this is reached.
template <class Login>
void FillLogin(Login& login, const Request& request, int session) {
  const std::string clock = ClockText();
  PutText(login.TradingDay, DateText());
  PutText(login.LoginTime, clock);
  // Broker and user of the request, which both families keep at the same places.
  const MdReqUserLoginField* asked = reinterpret_cast<const MdReqUserLoginField*>(request.body.data());
  // strnlen bounds the read, since a client may fill the field without a NUL.
  PutText(login.BrokerID, std::string(asked->BrokerID, strnlen(asked->BrokerID, sizeof asked->BrokerID)));
  PutText(login.UserID, std::string(asked->UserID, strnlen(asked->UserID, sizeof asked->UserID)));
  PutText(login.SystemName, "quotefront");
  login.FrontID = 1;
  login.SessionID = session;
  PutText(login.MaxOrderRef, "1");
  PutText(login.SHFETime, clock);
  PutText(login.DCETime, clock);
  PutText(login.CZCETime, clock);
  PutText(login.FFEXTime, clock);
}

}  // namespace

// bodyLength counts the body alone, without the header, which is also how Receive reads it.
std::string EncodeFrame(uint16_t type, uint8_t family, uint8_t flags, int32_t requestId, const std::string& body) {
  const MdFrameHeader header{static_cast<uint32_t>(body.size()), type, family, flags, requestId};
  return Bytes(header) + body;
}

// Members other than Quote stay zero.
KvMdDepthMarketDataField ToKvQuote(const MdDepthMarketDataField& quote) {
  KvMdDepthMarketDataField kv{};
  kv.Quote = quote.Quote;
  return kv;
}

ScriptedQuoteFront::ScriptedQuoteFront() = default;

ScriptedQuoteFront::~ScriptedQuoteFront() { Stop(); }

bool ScriptedQuoteFront::Start(uint16_t port, const char* host) {
  if (m_running) return false;
  m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listener < 0) return false;
  const int on = 1;
  // Lets a restarted front bind the same port while old connections still linger in the system.
  setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  // The pipe comes last in the chain, so whichever step fails, the listener is the only descriptor
  // to close.
  if (inet_pton(AF_INET, host, &address.sin_addr) != 1 ||
      bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 64) != 0 ||
      pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    close(m_listener);
    m_listener = -1;
    return false;
  }
  socklen_t size = sizeof address;
  // Reads back the port the system chose when 0 was asked for.
  getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
  m_port = ntohs(address.sin_port);
  // Set before the thread starts, because Run returns as soon as it finds this false.
  m_running = true;
  m_thread = std::thread([this] { Run(); });
  return true;
}

// The order matters: the stream ends first because it sends to the clients, then the flag and the
// wake-up end the poll thread. After the join no thread of the front is left, so clients and
// descriptors are released without the lock. A repeated call ends at the m_running check.
void ScriptedQuoteFront::Stop() {
  StopStream();
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_running) return;
    m_running = false;
  }
  Wake();
  if (m_thread.joinable()) m_thread.join();
  for (Client& client : m_clients) close(client.fd);
  m_clients.clear();
  close(m_listener);
  m_listener = -1;
  for (int& fd : m_wake) {
    close(fd);
    fd = -1;
  }
}

std::string ScriptedQuoteFront::Address() const { return "tcp://127.0.0.1:" + std::to_string(m_port); }

// Takes effect from the next login answered. The error id and text are used by Refuse alone, and a
// null text counts as empty.
void ScriptedQuoteFront::SetLoginReply(LoginReply reply, int32_t errorId, const char* errorMsg) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_loginReply = reply;
  m_errorId = errorId;
  m_errorMsg = errorMsg != nullptr ? errorMsg : "";
}

void ScriptedQuoteFront::Wake() {
  const char byte = 1;
  if (m_wake[1] >= 0) {
    // The result may be ignored: the pipe does not block, and if it is full, the bytes already in
    // it wake the poll thread anyway.
    [[maybe_unused]] ssize_t ignored = write(m_wake[1], &byte, 1);
  }
}

void ScriptedQuoteFront::Run() {
  std::vector<pollfd> waits;
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (!m_running) return;
      // Done between two polls on the thread that polls, so no descriptor is closed, and its
      // number perhaps reused, while poll is watching it.
      if (m_closeAll) {
        for (Client& client : m_clients) close(client.fd);
        m_clients.clear();
        m_closeAll = false;
        m_changed.notify_all();
      }
      // Rebuilt every round, so poll can wait on copies without holding the lock. Entry 0 is the
      // wake pipe, entry 1 the listener, and clients start at entry 2.
      waits.clear();
      waits.push_back({m_wake[0], POLLIN, 0});
      waits.push_back({m_listener, POLLIN, 0});
      for (const Client& client : m_clients) waits.push_back({client.fd, POLLIN, 0});
    }
    if (poll(waits.data(), waits.size(), -1) < 0) continue;
    if (waits[0].revents & POLLIN) {
      char drain[64];
      // Emptied until the non-blocking read fails; a byte left behind would make the next poll
      // return at once.
      while (read(m_wake[0], drain, sizeof drain) > 0) {
      }
    }
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_running) return;
    if (waits[1].revents & POLLIN) {
      const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Sends happen under m_lock, so a client that stops reading must not block one without
        // end; after 5 seconds without progress the send fails.
        const timeval sendTimeout{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
        Client client;
        client.fd = fd;
        client.number = ++m_accepted;
        m_clients.push_back(std::move(client));
        m_changed.notify_all();
      }
    }
    for (size_t k = 2; k < waits.size(); ++k) {
      if ((waits[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      // Looked up by descriptor, not by position: erasing a client shifts the list, and one
      // accepted in this round has no entry in waits.
      auto found = std::find_if(m_clients.begin(), m_clients.end(),
                                [&](const Client& client) { return client.fd == waits[k].fd; });
      if (found == m_clients.end()) continue;
      if (!Receive(*found)) {
        close(found->fd);
        m_clients.erase(found);
        m_changed.notify_all();
      }
    }
  }
}

// Reads once per poll round; what stays in the socket makes the next poll return. False tells Run
// to close and remove the client. The caller holds m_lock.
bool ScriptedQuoteFront::Receive(Client& client) {
  char chunk[16 * 1024];
  const ssize_t got = recv(client.fd, chunk, sizeof chunk, MSG_DONTWAIT);
  if (got == 0) return false;
  if (got < 0) return errno == EAGAIN || errno == EINTR;
  client.input.append(chunk, static_cast<size_t>(got));
  size_t at = 0;
  // One read may bring several frames or part of one. With two whole frames and half a third, the
  // loop advances past two, breaks, and the half stays in input for the next read.
  while (client.input.size() - at >= sizeof(MdFrameHeader)) {
    MdFrameHeader header;
    std::memcpy(&header, client.input.data() + at, sizeof header);
    // Checked before waiting for the body, so an excessive length ends the connection instead of
    // growing the buffer.
    if (header.bodyLength > MdWire::MaxBody) return false;
    if (client.input.size() - at < sizeof header + header.bodyLength) break;
    Request request;
    request.client = client.number;
    request.family = header.family;
    request.type = header.type;
    request.requestId = header.requestId;
    request.body = client.input.substr(at + sizeof header, header.bodyLength);
    at += sizeof header + header.bodyLength;
    // Later answers and quotes to this client use the family of its latest request.
    client.family = header.family;
    m_received.push_back(request);
    Handle(client, request);
    // The lock is held throughout, so a waiter that sees the request also finds it already
    // handled.
    m_changed.notify_all();
  }
  client.input.erase(0, at);
  return true;
}

// A request of another type, or with a body size that does not fit, stays recorded but gets no
// answer.
void ScriptedQuoteFront::Handle(Client& client, const Request& request) {
  if (request.type == MdWire::Login && request.body.size() == MdWire::LoginRequestSize(request.family))
    AnswerLogin(client, request);
  else if (request.type == MdWire::Subscribe && !request.body.empty() &&
           request.body.size() % MdWire::InstrumentIdSize == 0)
    AnswerSubscription(client, request);
}

void ScriptedQuoteFront::AnswerLogin(Client& client, const Request& request) {
  const bool kv = client.family == MdWire::FamilyKv;
  std::string login;
  if (kv) {
    KvMdRspUserLoginField answer{};
    FillLogin(answer, request, client.number);
    login = Bytes(answer);
  } else {
    MdRspUserLoginField answer{};
    FillLogin(answer, request, client.number);
    login = Bytes(answer);
  }
  MdRspInfoField error{};
  // The error block is present on acceptance too, with error id 0. The other scripts each clear
  // one flag from this full set.
  uint8_t flags = MdWire::HasError | MdWire::IsLast | MdWire::HasRecord;
  switch (m_loginReply) {
    case LoginReply::Accept:
      break;
    case LoginReply::Refuse:
      error.ErrorID = m_errorId;
      PutText(error.ErrorMsg, m_errorMsg);
      flags &= static_cast<uint8_t>(~MdWire::HasRecord);
      break;
    case LoginReply::WithoutIsLast:
      flags &= static_cast<uint8_t>(~MdWire::IsLast);
      break;
    case LoginReply::WithoutRecord:
      flags &= static_cast<uint8_t>(~MdWire::HasRecord);
      break;
  }
  // The record's place is kept and filled with zeros, so the error block sits at the same offset
  // in every answer.
  if ((flags & MdWire::HasRecord) == 0) login.assign(login.size(), '\0');
  SendTo(client, EncodeFrame(MdWire::RspLogin, client.family, flags, request.requestId, login + Bytes(error)));
}

void ScriptedQuoteFront::AnswerSubscription(Client& client, const Request& request) {
  std::vector<std::string> ids;
  const size_t count = request.body.size() / MdWire::InstrumentIdSize;
  for (size_t k = 0; k < count; ++k) {
    const char* id = request.body.data() + k * MdWire::InstrumentIdSize;
    // An id that fills its whole slot has no NUL, so its length is bounded by the slot.
    ids.emplace_back(id, strnlen(id, MdWire::InstrumentIdSize));
  }
  m_subscriptions.push_back(ids);
  for (size_t k = 0; k < ids.size(); ++k) {
    // A set, so an instrument asked for twice is answered twice but its quotes are sent once per
    // client.
    client.subscribed.insert(ids[k]);
    MdSpecificInstrumentField instrument{};
    PutText(instrument.InstrumentID, ids[k]);
    const MdRspInfoField error{};
    uint8_t flags = MdWire::HasRecord | MdWire::HasError;
    // Each id gets its own frame; for three ids, the third alone carries IsLast.
    if (k + 1 == ids.size()) flags |= MdWire::IsLast;
    SendTo(client, EncodeFrame(MdWire::RspSub, client.family, flags, request.requestId,
                               Bytes(instrument) + Bytes(error)));
  }
}

// Repeats after partial sends until all bytes are out. A failure leaves the client in the list,
// because callers are iterating over it; Run removes it once its socket reports the end.
bool ScriptedQuoteFront::SendTo(Client& client, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the process.
    const ssize_t put = send(client.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    sent += static_cast<size_t>(put);
  }
  return true;
}

// The caller must hold m_lock, which lets RunStream send a whole batch under one lock. Returns how
// many clients took the quote, each in its own family's layout.
int ScriptedQuoteFront::SendQuoteLocked(const MdDepthMarketDataField& quote) {
  const std::string id(quote.Quote.InstrumentID, strnlen(quote.Quote.InstrumentID, sizeof quote.Quote.InstrumentID));
  int sent = 0;
  for (Client& client : m_clients) {
    if (client.subscribed.count(id) == 0) continue;
    const std::string body =
        client.family == MdWire::FamilyKv ? Bytes(ToKvQuote(quote)) : Bytes(quote);
    if (SendTo(client, EncodeFrame(MdWire::Depth, client.family, 0, 0, body))) ++sent;
  }
  return sent;
}

int ScriptedQuoteFront::SendQuote(const MdDepthMarketDataField& quote) {
  std::lock_guard<std::mutex> hold(m_lock);
  return SendQuoteLocked(quote);
}

int ScriptedQuoteFront::SendKvQuote(const KvMdDepthMarketDataField& quote) {
  std::lock_guard<std::mutex> hold(m_lock);
  const std::string id(quote.Quote.InstrumentID, strnlen(quote.Quote.InstrumentID, sizeof quote.Quote.InstrumentID));
  int sent = 0;
  for (Client& client : m_clients) {
    // Clients of the other family are skipped, even when subscribed: their record is a different
    // one.
    if (client.family != MdWire::FamilyKv || client.subscribed.count(id) == 0) continue;
    if (SendTo(client, EncodeFrame(MdWire::Depth, client.family, 0, 0, Bytes(quote)))) ++sent;
  }
  return sent;
}

void ScriptedQuoteFront::StartStream(std::vector<std::string> instrumentIds, double perSecond, uint64_t total,
                                     QuoteMaker maker, double elapsedSeconds) {
  // An earlier stream must be joined before m_stream is assigned, since assigning over a running
  // std::thread terminates the program. It also keeps the old thread from touching the counters
  // reset below.
  StopStream();
  m_streamStop = false;
  m_streamDone = false;
  m_streamMade = 0;
  m_streamDelivered = 0;
  m_stream = std::thread([this, ids = std::move(instrumentIds), perSecond, total, maker = std::move(maker),
                          elapsedSeconds]() mutable {
    RunStream(std::move(ids), perSecond, total, std::move(maker), elapsedSeconds);
  });
}

void ScriptedQuoteFront::StopStream() {
  m_streamStop = true;
  if (m_stream.joinable()) m_stream.join();
}

// Also true after a stream that StopStream cut short, not just one that reached its total.
bool ScriptedQuoteFront::WaitStreamDone(int timeoutMs) {
  std::unique_lock<std::mutex> hold(m_lock);
  return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return m_streamDone.load(); });
}

void ScriptedQuoteFront::RunStream(std::vector<std::string> ids, double perSecond, uint64_t total, QuoteMaker maker,
                                   double elapsedSeconds) {
  if (ids.empty()) return;
  std::vector<int32_t> sequence(ids.size(), 0);
  MdDepthMarketDataField quote{};
  PutText(quote.Quote.TradingDay, DateText());
  // perSecond is per instrument: 2 per second for 50 ids makes a rate of 100.
  const double rate = perSecond * static_cast<double>(ids.size());
  // Moving the start back makes the stream behave as if it had already run: at rate 100, an
  // elapsed 10 seconds makes 1001 quotes due at once, unless total is lower.
  const auto begin = std::chrono::steady_clock::now() -
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(std::max(0.0, elapsedSeconds)));
  size_t next = 0;
  while (!m_streamStop && (total == 0 || m_streamMade < total)) {
    // The number of quotes that should exist by now. A rate of 0 leaves it at the total, or
    // unlimited, so quotes go out as fast as they can.
    uint64_t due = total == 0 ? UINT64_MAX : total;
    if (rate > 0) {
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      // The added 1 makes the first quote due immediately; at rate 100, after 0.25 seconds, 26 are
      // due.
      due = std::min<uint64_t>(due, static_cast<uint64_t>(elapsed * rate) + 1);
    }
    const std::string clock = ClockText();
    {
      std::lock_guard<std::mutex> hold(m_lock);
      // At most a batch under the lock, so answers to clients are not held up for long.
      for (int batch = 0; batch < 256 && m_streamMade < due; ++batch) {
        const size_t k = next;
        next = (next + 1) % ids.size();
        PutText(quote.Quote.InstrumentID, ids[k]);
        PutText(quote.Quote.UpdateTime, clock);
        // Instruments take turns, and each counts its own quotes from 1.
        const int32_t seq = ++sequence[k];
        if (maker) {
          // Runs under m_lock, so a maker must not call methods of the front that take it. The
          // quote is reused, so what a maker sets stays in place for the next call.
          maker(k, seq, quote);
          m_streamDelivered += static_cast<uint64_t>(SendQuoteLocked(quote));
          ++m_streamMade;
          continue;
        }
        quote.Quote.Volume = seq;
        // For k = 3 and seq = 25 the last price is 1000 + 3 + 5 = 1008, against a previous close
        // of 1003. The price thus repeats every 20 quotes while Volume keeps rising.
        quote.Quote.LastPrice = 1000.0 + static_cast<double>(k % 1000) + static_cast<double>(seq % 20);
        quote.Quote.PreClosePrice = 1000.0 + static_cast<double>(k % 1000);
        quote.Quote.UpperLimitPrice = quote.Quote.PreClosePrice * 1.1;
        quote.Quote.LowerLimitPrice = quote.Quote.PreClosePrice * 0.9;
        quote.Quote.CurrDelta = SteadySeconds();
        m_streamDelivered += static_cast<uint64_t>(SendQuoteLocked(quote));
        ++m_streamMade;
      }
    }
    // Sleeps once caught up; a stream that is behind goes straight on to its next batch.
    if (rate > 0 && m_streamMade >= due) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::lock_guard<std::mutex> hold(m_lock);
  // Changed under the lock, so WaitStreamDone cannot miss the notification between its check and
  // its wait.
  m_streamDone = true;
  m_changed.notify_all();
}

bool ScriptedQuoteFront::SendRaw(const std::string& bytes) {
  std::lock_guard<std::mutex> hold(m_lock);
  bool all = !m_clients.empty();
  // SendTo stands first so that every client gets the bytes even after one has failed. Without
  // clients the result is false.
  for (Client& client : m_clients) all = SendTo(client, bytes) && all;
  return all;
}

// Leaves the closing to the poll thread and returns once the flag is cleared, so the connections
// are closed by then.
void ScriptedQuoteFront::CloseClients() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_closeAll = true;
  }
  Wake();
  std::unique_lock<std::mutex> hold(m_lock);
  m_changed.wait(hold, [this] { return !m_closeAll || !m_running; });
}

std::vector<Request> ScriptedQuoteFront::Received() {
  std::lock_guard<std::mutex> hold(m_lock);
  // Returned as a copy, so the caller can read it while more requests arrive.
  return m_received;
}

size_t ScriptedQuoteFront::Count(uint16_t type) {
  std::lock_guard<std::mutex> hold(m_lock);
  return static_cast<size_t>(
      std::count_if(m_received.begin(), m_received.end(), [&](const Request& r) { return r.type == type; }));
}

// Waits for the nth request of the type, counted from 1 since the start or the last ClearReceived;
// an n of 0 never matches.
bool ScriptedQuoteFront::WaitFor(uint16_t type, size_t n, int timeoutMs, Request* out) {
  std::unique_lock<std::mutex> hold(m_lock);
  const Request* found = nullptr;
  const bool arrived = m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
    size_t seen = 0;
    for (const Request& request : m_received)
      if (request.type == type && ++seen == n) {
        found = &request;
        return true;
      }
    return false;
  });
  // found points into m_received, so it is copied out while the lock still keeps that list from
  // changing.
  if (arrived && out != nullptr) *out = *found;
  return arrived;
}

// The condition is called with m_lock held, so it must judge by its argument and not call back
// into the front.
bool ScriptedQuoteFront::WaitUntil(const std::function<bool(const std::vector<Request>&)>& done, int timeoutMs) {
  std::unique_lock<std::mutex> hold(m_lock);
  return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return done(m_received); });
}

std::vector<std::vector<std::string>> ScriptedQuoteFront::Subscriptions() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_subscriptions;
}

bool ScriptedQuoteFront::IsSubscribed(const std::string& instrumentId) {
  std::lock_guard<std::mutex> hold(m_lock);
  for (const Client& client : m_clients)
    if (client.subscribed.count(instrumentId) != 0) return true;
  return false;
}

// One open client with the instrument is enough. Subscriptions belong to the connection, so they
// are gone when it closes.
bool ScriptedQuoteFront::WaitSubscribed(const std::string& instrumentId, int timeoutMs) {
  std::unique_lock<std::mutex> hold(m_lock);
  return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
    for (const Client& client : m_clients)
      if (client.subscribed.count(instrumentId) != 0) return true;
    return false;
  });
}

int ScriptedQuoteFront::Connections() {
  std::lock_guard<std::mutex> hold(m_lock);
  return static_cast<int>(m_clients.size());
}

int ScriptedQuoteFront::AcceptedTotal() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_accepted;
}

// Waits for exactly n clients open at once, so it also serves to wait for a disconnect with a
// lower n.
bool ScriptedQuoteFront::WaitForConnections(int n, int timeoutMs) {
  std::unique_lock<std::mutex> hold(m_lock);
  return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                            [&] { return static_cast<int>(m_clients.size()) == n; });
}

// Counts every connection ever accepted: after one client reconnects the total is 2 though a
// single one is open, which makes a reconnect visible.
bool ScriptedQuoteFront::WaitForAccepted(int total, int timeoutMs) {
  std::unique_lock<std::mutex> hold(m_lock);
  return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return m_accepted >= total; });
}

// Clears the records alone; clients stay subscribed and still receive quotes.
void ScriptedQuoteFront::ClearReceived() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_received.clear();
  m_subscriptions.clear();
}

}  // namespace quotepeer
