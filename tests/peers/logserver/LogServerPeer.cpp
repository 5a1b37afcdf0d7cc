/*
 * Plays the log server towards connecting clients: it answers logins from a script, answers
 * logouts, stores uploaded pieces and records each message for later inspection. The network side
 * enters through OnAccept and the session callbacks, the controlling side through the sending and
 * waiting methods. One mutex guards the state both sides share, and callbacks signal m_changed so
 * that waiters look again. Connections stay in the list after they close and leave it only in the
 * destructor, so session pointers and connection numbers hold for the peer's life.
 */
#include "LogServerPeer.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "KVMonitorSessionRecords.h"
#include "Kelvo_Thread.h"
#include "LogServerSession.h"

namespace {

// Copied because the offset need not be aligned for an int32_t. The caller must have checked that
// four bytes are there, and the value is read in the machine's own byte order.
int32_t Int32At(const std::string& body, size_t at) {
  int32_t value = 0;
  std::memcpy(&value, body.data() + at, sizeof value);
  return value;
}

}  // namespace

LogServerPeer::LogServerPeer() = default;

LogServerPeer::~LogServerPeer() {
  Close();  // no OnAccept after this
  std::vector<Connection> connections;
  {
    // A session that OnAccept handed out is bound to its connection, and
    // only then closed by its destructor, after OnAccept has returned.
    std::unique_lock<std::mutex> guard(m_lock);
    // The wait is bounded: after kWaitMs the shutdown goes on even if a session was never opened.
    m_changed.wait_for(guard, std::chrono::milliseconds(kWaitMs), [&] {
      for (const Connection& connection : m_connections) {
        if (!connection.served) return false;
      }
      return true;
    });
    // With the list emptied, a callback arriving during the teardown finds no Connection and
    // changes none; OnMessage then returns at once.
    connections.swap(m_connections);
  }
  // Each session closes its connection, outside the lock its callbacks take.
  connections.clear();
}

bool LogServerPeer::Start(int port, const char* host) { return Listen(host, port) != 0; }

int LogServerPeer::Port() { return GetLocalAddr()->GetPort(); }

void LogServerPeer::SetLoginScript(const LogLoginScript& script) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_login = script;
}

void LogServerPeer::SetStoreFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_store.SetFolder(folder);
}

// The sink is called with m_lock held, so it must not call back into a method of the peer that
// locks, or it would deadlock.
void LogServerPeer::SetEventSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_sink = std::move(sink);
}

// The header's bytes go out as they lie in memory, followed by the body. The body length is taken
// from the body itself, so the two agree.
std::string LogServerPeer::Packet(uint32_t messageId, uint32_t requestId, uint32_t tick, const std::string& body,
                                  bool isLast) {
  KelvoPduHeader header{};
  header.version = KelvoPdu::VersionLogUpload;
  header.messageId = messageId;
  header.bodyLength = static_cast<uint32_t>(body.size());
  header.requestId = requestId;
  header.tick = tick;
  header.isLast = isLast ? 1 : 0;
  std::string packet(reinterpret_cast<const char*>(&header), sizeof header);
  return packet + body;
}

// A partial send counts as failure. It takes no lock itself; every caller already holds m_lock.
bool LogServerPeer::Send(LogServerSession* session, const std::string& bytes) {
  if (session == nullptr) return false;
  return session->SendData(bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
}

// The caller must hold m_lock. The list is in order of acceptance, so the search runs from the
// back.
LogServerSession* LogServerPeer::NewestOpen() {
  for (auto it = m_connections.rbegin(); it != m_connections.rend(); ++it) {
    if (it->open) return it->session.get();
  }
  return nullptr;
}

// The bytes go out unchanged and unchecked, so a caller can also send a packet with a broken
// header.
bool LogServerPeer::SendRaw(const std::string& bytes) {
  std::lock_guard<std::mutex> guard(m_lock);
  return Send(NewestOpen(), bytes);
}

bool LogServerPeer::SendMessage(uint32_t messageId, uint32_t requestId, uint32_t tick, const std::string& body,
                                bool isLast) {
  return SendRaw(Packet(messageId, requestId, tick, body, isLast));
}

// Goes to every open connection, unlike SendRaw, which picks the newest. The result counts the
// complete sends.
int LogServerPeer::SendHeartbeat(uint32_t sequence) {
  const std::string packet = Packet(KelvoPdu::MsgHeartbeat, sequence, Kelvo_THREAD_GetTickCount(), "", false);
  std::lock_guard<std::mutex> guard(m_lock);
  int sent = 0;
  for (Connection& connection : m_connections) {
    if (connection.open && Send(connection.session.get(), packet)) ++sent;
  }
  return sent;
}

void LogServerPeer::DropConnection() {
  LogServerSession* session = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    session = NewestOpen();
    if (session == nullptr) return;
    // Marked closed before the actual close, so that a send in between no longer picks this
    // session.
    ConnectionOf(*session)->open = false;
  }
  // Outside the lock: closing waits for a running callback, which may want it.
  session->Close();
  // Event takes the lock itself, so this must stay outside the block above.
  Event("connection " + std::to_string(session->Connection()) + " dropped");
}

// Counts every connection accepted so far, closed ones included, and returns that number even when
// the time runs out.
int LogServerPeer::WaitForConnections(int n, int ms) {
  std::unique_lock<std::mutex> guard(m_lock);
  m_changed.wait_for(guard, std::chrono::milliseconds(ms),
                     [&] { return static_cast<int>(m_connections.size()) >= n; });
  return static_cast<int>(m_connections.size());
}

int LogServerPeer::OpenConnections() {
  std::lock_guard<std::mutex> guard(m_lock);
  int open = 0;
  for (const Connection& connection : m_connections) open += connection.open ? 1 : 0;
  return open;
}

// Waits for exactly n: with three open, a wait for two ends only when one closes or the time runs
// out.
bool LogServerPeer::WaitForOpenConnections(int n, int ms) {
  std::unique_lock<std::mutex> guard(m_lock);
  return m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] {
    int open = 0;
    for (const Connection& connection : m_connections) open += connection.open ? 1 : 0;
    return open == n;
  });
}

// After a timeout the list may hold fewer than n messages, and it holds more when more had
// arrived.
std::vector<LogServerMessage> LogServerPeer::WaitForMessages(size_t n, int ms) {
  std::unique_lock<std::mutex> guard(m_lock);
  m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return m_messages.size() >= n; });
  return m_messages;
}

std::vector<LogServerMessage> LogServerPeer::WaitForMessagesWithId(uint32_t messageId, size_t n, int ms) {
  std::vector<LogServerMessage> found;
  std::unique_lock<std::mutex> guard(m_lock);
  m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] {
    // The condition runs again at each wake-up, so the matches are collected afresh or they would
    // be counted twice. After a timeout the last, shorter collection is returned.
    found.clear();
    for (const LogServerMessage& message : m_messages) {
      if (message.header.messageId == messageId) found.push_back(message);
    }
    return found.size() >= n;
  });
  return found;
}

std::vector<LogServerMessage> LogServerPeer::Messages() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_messages;
}

bool LogServerPeer::WaitForFile(const std::string& name, std::string& bytes, int ms) {
  std::unique_lock<std::mutex> guard(m_lock);
  // The check itself fills bytes when the file is complete, so a true result comes with the
  // content.
  return m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return m_store.Completed(name, bytes); });
}

int LogServerPeer::RefusedUploads() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_refusedUploads;
}

// The list keeps ownership and the caller gets a plain pointer. Nothing is removed while
// connections are accepted, so size plus one is a number not used before.
Kelvo_TcpClientHandler* LogServerPeer::OnAccept(Kelvo_SocketAddr*) {
  std::lock_guard<std::mutex> guard(m_lock);
  const int number = static_cast<int>(m_connections.size()) + 1;
  m_connections.push_back(Connection{std::make_unique<LogServerSession>(*this, number)});
  m_changed.notify_all();
  return m_connections.back().session.get();
}

// The caller must hold m_lock for as long as it uses the result, since a new connection can move
// the elements of the vector. The sessions themselves stay where they are.
LogServerPeer::Connection* LogServerPeer::ConnectionOf(LogServerSession& session) {
  for (Connection& connection : m_connections) {
    if (connection.session.get() == &session) return &connection;
  }
  return nullptr;
}

void LogServerPeer::OnSessionOpened(LogServerSession& session) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (Connection* connection = ConnectionOf(session)) {
    // Stays set after the session closes: the destructor waits for sessions never opened, not for
    // those already finished.
    connection->served = true;
    connection->open = true;
  }
  m_changed.notify_all();
  if (m_sink) m_sink("connection " + std::to_string(session.Connection()) + " opened");
}

void LogServerPeer::OnSessionClosed(LogServerSession& session) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (Connection* connection = ConnectionOf(session)) {
    connection->open = false;
    connection->loggedIn = false;
  }
  m_changed.notify_all();
  if (m_sink) m_sink("connection " + std::to_string(session.Connection()) + " closed");
}

// The message is recorded and handled under one lock, so a waiter that sees it also finds its
// answer sent or its upload stored. Unknown ids are recorded but not answered.
void LogServerPeer::OnMessage(LogServerSession& session, const KelvoPduHeader& header, const std::string& body) {
  std::lock_guard<std::mutex> guard(m_lock);
  Connection* connection = ConnectionOf(session);
  if (connection == nullptr) return;
  m_messages.push_back(LogServerMessage{session.Connection(), header, body});
  switch (header.messageId) {
    case kMsgUserLogin:
      AnswerLogin(session, header, body, *connection);
      break;
    case kMsgUserLogout:
      AnswerLogout(session, header, body, *connection);
      break;
    case kMsgUploadLog:
      TakeUpload(header, body, *connection);
      break;
    default:
      break;
  }
  m_changed.notify_all();
}

// The texts of a fixed field: up to its first NUL.
static std::string FieldText(const std::string& body, size_t at, size_t size) {
  if (body.size() < at + size) return std::string();
  const std::string field = body.substr(at, size);
  // Without a NUL find gives npos, and the whole field is the text.
  return field.substr(0, field.find('\0'));
}

bool LogServerPeer::CredentialsMatch(const std::string& body) const {
  // With no expected user and password each login matches, whatever the size of its body.
  if (m_login.expectedUser.empty() && m_login.expectedPassword.empty()) return true;
  if (body.size() != kLoginRequestSize) return false;
  return FieldText(body, kLoginUserAt, kLoginUserSize) == m_login.expectedUser &&
         FieldText(body, kLoginPasswordAt, kLoginPasswordSize) == m_login.expectedPassword;
}

void LogServerPeer::AnswerLogin(LogServerSession& session, const KelvoPduHeader& header, const std::string& request,
                                Connection& connection) {
  const bool matches = CredentialsMatch(request);
  const int32_t errorId = matches ? m_login.errorId : m_login.refusedErrorId;
  const std::string& errorMsg = matches ? m_login.errorMsg : m_login.refusedErrorMsg;
  std::string body(kLoginAnswerSize, '\0');
  // Cuts a longer scripted answer and leaves zeros after a shorter one, so the body keeps its
  // fixed size.
  body.replace(0, std::min<size_t>(m_login.answer.size(), kLoginAnswerSize), m_login.answer, 0, kLoginAnswerSize);
  if (m_login.errorBlock || !matches) {
    RspInfoField info{};
    info.ErrorID = errorId;
    // One byte less than the field is copied into a zeroed struct, so a long message is cut and
    // still ends in a NUL.
    std::strncpy(info.ErrorMsg, errorMsg.c_str(), sizeof info.ErrorMsg - 1);
    body.append(reinterpret_cast<const char*>(&info), sizeof info);
  }
  // An answer not flagged as last does not log the client in, even with error 0, and its uploads
  // stay refused. A failed second login also ends an earlier one.
  connection.loggedIn = errorId == 0 && m_login.isLast;
  Send(&session, Packet(kMsgUserLogin, header.requestId, Kelvo_THREAD_GetTickCount(), body, m_login.isLast));
  // The request's texts are compared, never printed: they are credentials.
  if (m_sink) {
    m_sink("connection " + std::to_string(session.Connection()) + " login request " +
           std::to_string(header.requestId) + (connection.loggedIn ? " accepted" : " refused"));
  }
}

void LogServerPeer::AnswerLogout(LogServerSession& session, const KelvoPduHeader& header, const std::string& body,
                                 Connection& connection) {
  // Echoes the request's record, cut or filled with zeros to its fixed size, and adds an all-zero
  // info block, so the error id is 0. A client that never logged in gets the same answer.
  std::string answer = body.substr(0, kLogoutRecordSize);
  answer.resize(kLogoutRecordSize, '\0');
  RspInfoField info{};
  answer.append(reinterpret_cast<const char*>(&info), sizeof info);
  connection.loggedIn = false;
  Send(&session, Packet(kMsgUserLogout, header.requestId, Kelvo_THREAD_GetTickCount(), answer, true));
  if (m_sink) m_sink("connection " + std::to_string(session.Connection()) + " logout");
}

void LogServerPeer::TakeUpload(const KelvoPduHeader& header, const std::string& body, Connection& connection) {
  // A body too short to hold the record gets -1, which the check below refuses together with
  // negative lengths sent by the client.
  const int32_t length = body.size() >= kUploadRecordSize ? Int32At(body, kPayloadLengthAt) : -1;
  // A negative length must not reach the cast, where it would become a huge size. A stated length
  // of 5 needs exactly 5 bytes after the record; 4 or 6 are refused.
  const size_t expected = kUploadRecordSize + static_cast<size_t>(length > 0 ? length : 0);
  if (!connection.loggedIn || length < 0 || body.size() != expected) {
    ++m_refusedUploads;
    if (m_sink) m_sink("upload refused (" + std::to_string(body.size()) + " bytes)");
    return;
  }
  const std::string name = LogUploadStore::StoredName(body.data(), kFileNameSize);
  const int32_t index = Int32At(body, kPieceIndexAt);
  const bool completed = m_store.AddPiece(name, index, body.substr(kUploadRecordSize), header.isLast != 0);
  // The piece is already stored by now; what follows only reports it.
  if (!m_sink) return;
  m_sink("upload " + name + " piece " + std::to_string(index) + " " + std::to_string(length) + " bytes" +
         (header.isLast ? " last" : ""));
  std::string bytes;
  if (completed && m_store.Completed(name, bytes)) {
    m_sink("file " + name + " complete, " + std::to_string(bytes.size()) + " bytes" +
           (m_store.LastWritten().empty() ? "" : ": " + m_store.LastWritten()));
  }
}

// For callers that do not hold m_lock. The callbacks hold it already and call m_sink directly,
// since locking twice would deadlock.
void LogServerPeer::Event(const std::string& line) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_sink) m_sink(line);
}
