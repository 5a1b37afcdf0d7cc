/*
 * Serves scripted HTTP answers from plain sockets, with one thread accepting and one more per
 * connection. Each connection carries a single request: it is read, compared with the exact
 * headers expected, recorded, matched to a route or the folder lookup, answered as the route's
 * fault dictates, and closed. m_lock guards the routes, the records, the counters and the list of
 * open descriptors, while sending happens outside it. m_changed signals new connections and
 * stopping, so that stalled answers and waiting callers wake up. Stop ends everything by shutting
 * the sockets down and then joining the threads.
 */
#include "ScriptedUpdateServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace updatepeer {

namespace {

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a peer that has gone into
// a false result; without it SIGPIPE could end the process.
bool SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Every byte up to the blank line; empty when the peer closes first.
std::string ReadRequest(int fd) {
  std::string raw;
  char block[1024];
  while (raw.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = recv(fd, block, sizeof block, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    raw.append(block, static_cast<size_t>(n));
    // A header block still unfinished past 64 KiB counts as no request, just like an early close.
    if (raw.size() > 64 * 1024) return {};
  }
  return raw.substr(0, raw.find("\r\n\r\n") + 4);
}

// The length is passed apart from the body so that an answer can announce more than it sends. Text
// in extra must be whole header lines, each ending in CRLF.
std::string Header(const char* status, size_t length, const std::string& extra = {}) {
  return std::string(status) + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
         std::to_string(length) + "\r\n" + extra + "Connection: close\r\n\r\n";
}

}  // namespace

ScriptedUpdateServer::ScriptedUpdateServer() = default;

ScriptedUpdateServer::~ScriptedUpdateServer() { Stop(); }

// host must be a numeric IPv4 address, as inet_pton resolves no names.
bool ScriptedUpdateServer::Start(uint16_t port, const char* host) {
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen < 0) return false;
  int on = 1;
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (inet_pton(AF_INET, host, &address.sin_addr) != 1 ||
      bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listen, 16) != 0) {
    close(m_listen);
    m_listen = -1;
    return false;
  }
  // Reads the bound address back, because with port 0 the system picks the port and BaseUrl and
  // ExpectedHeaders need the real number.
  socklen_t length = sizeof address;
  getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
  m_host = host;
  m_stopping = false;
  m_acceptThread = std::thread([this] { AcceptLoop(); });
  return true;
}

// The order matters. Shutdown unblocks accept, recv and send; the accept thread is joined first,
// so no client thread can be added after the list is taken. The client threads are joined without
// m_lock, since Serve needs it to finish. The listener is closed last, when no thread uses its
// descriptor any more.
void ScriptedUpdateServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_listen < 0 && m_clientThreads.empty()) return;
    m_stopping = true;
    if (m_listen >= 0) shutdown(m_listen, SHUT_RDWR);
    for (int fd : m_clients) shutdown(fd, SHUT_RDWR);
  }
  m_changed.notify_all();
  if (m_acceptThread.joinable()) m_acceptThread.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    threads.swap(m_clientThreads);
  }
  for (auto& thread : threads) thread.join();
  if (m_listen >= 0) close(m_listen);
  m_listen = -1;
}

std::string ScriptedUpdateServer::BaseUrl() const { return "http://" + m_host + ":" + std::to_string(m_port); }

void ScriptedUpdateServer::SetRoute(const std::string& target, Route route) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_routes[target] = std::move(route);
}

// The lookup runs on a connection's thread with m_lock held, so it must not call methods of this
// server that take the lock, such as Requests or SetRoute: that would deadlock.
void ScriptedUpdateServer::SetFolderLookup(FolderLookup lookup) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_lookup = std::move(lookup);
}

std::vector<Request> ScriptedUpdateServer::Requests() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_requests;
}

size_t ScriptedUpdateServer::MismatchCount() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_mismatches;
}

size_t ScriptedUpdateServer::ConnectionCount() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_connections;
}

// Has no timeout: it returns once count connections were accepted in total, open or not, or when
// the server stops.
bool ScriptedUpdateServer::WaitForConnections(size_t count) {
  std::unique_lock<std::mutex> lock(m_lock);
  m_changed.wait(lock, [&] { return m_stopping || m_connections >= count; });
  return m_connections >= count;
}

// The text must match byte for byte, including header order and the missing space after "Host:".
// The port is left out when it is 80.
std::string ScriptedUpdateServer::ExpectedHeaders() const {
  std::string host = m_port == 80 ? m_host : m_host + ":" + std::to_string(m_port);
  return "Host:" + host +
         "\r\nAccept: */*\r\nUser-Agent: Mozilla/4.0(compatible; MSIE 5.00; Windows NT)\r\nConnection:Close\r\n\r\n";
}

void ScriptedUpdateServer::AcceptLoop() {
  for (;;) {
    int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    std::lock_guard<std::mutex> lock(m_lock);
    if (fd < 0) {
      if (m_stopping) return;
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    // A connection accepted while Stop was running missed its round of shutdowns, so it is closed
    // here instead of getting a thread that Stop might wait on.
    if (m_stopping) {
      close(fd);
      return;
    }
    ++m_connections;
    m_clients.push_back(fd);
    m_clientThreads.emplace_back([this, fd] { Serve(fd); });
    m_changed.notify_all();
  }
}

bool ScriptedUpdateServer::HoldUntilStopped() {
  std::unique_lock<std::mutex> lock(m_lock);
  m_changed.wait(lock, [&] { return m_stopping; });
  return false;
}

// Chooses the answer under m_lock with a copy of the route, then sends without the lock, so a slow
// or stalled answer holds up neither other connections nor a change of routes.
void ScriptedUpdateServer::Serve(int fd) {
  std::string raw = ReadRequest(fd);
  Route route;
  bool known = false;
  bool matched = false;
  if (!raw.empty()) {
    size_t lineEnd = raw.find("\r\n");
    std::string line = raw.substr(0, lineEnd);
    size_t last = line.rfind(" HTTP/1.1");
    Request request;
    request.raw = raw;
    // For "GET /a HTTP/1.1" last is 6 and the target is the 2 characters from position 4. "GET
    // HTTP/1.1" gives last 3; the check for at least 4 keeps last - 4 from wrapping around.
    if (line.rfind("GET ", 0) == 0 && last != std::string::npos && last >= 4) request.target = line.substr(4, last - 4);
    std::lock_guard<std::mutex> lock(m_lock);
    matched = last != std::string::npos && last + 9 == line.size() && raw.substr(lineEnd + 2) == ExpectedHeaders();
    request.headersMatched = matched;
    if (!matched) ++m_mismatches;
    auto found = m_routes.find(request.target);
    if (found != m_routes.end()) {
      route = found->second;
      // Consulted only when no route is set for the target, so a route overrides the folder.
      known = true;
    } else if (m_lookup && m_lookup(request.target, route.body)) {
      known = true;
    }
    // Mismatched and unknown requests are recorded too; a connection that sent no complete request
    // is only counted.
    m_requests.push_back(std::move(request));
  }
  if (raw.empty()) {
    // nothing to answer
  } else if (!matched) {
    SendAll(fd, Header("HTTP/1.1 400 Bad Request", 0));
  } else if (!known || route.fault == Fault::NotFound) {
    std::string body = "not found";
    SendAll(fd, Header("HTTP/1.1 404 Not Found", body.size()) + body);
  } else {
    const std::string& body = route.body;
    switch (route.fault) {
      case Fault::None:
      case Fault::NotFound:
        SendAll(fd, Header("HTTP/1.1 200 OK", body.size()) + body);
        break;
      case Fault::Http10:
        SendAll(fd, Header("HTTP/1.0 200 OK", body.size()) + body);
        break;
      case Fault::EarlyClose:
        break;
      case Fault::Raw:
        SendAll(fd, body);
        break;
      case Fault::ShortBody:
        // Announces 100 bytes more than follow: a 50-byte body is declared as 150, then the
        // connection closes.
        SendAll(fd, Header("HTTP/1.1 200 OK", body.size() + 100) + body);
        break;
      case Fault::StallBeforeHeader:
        HoldUntilStopped();
        break;
      case Fault::StallAfterHeader:
        // Sends half the body, rounded down, under the full length: 2 bytes of 5, then silence
        // until Stop.
        if (SendAll(fd, Header("HTTP/1.1 200 OK", body.size()) + body.substr(0, body.size() / 2))) HoldUntilStopped();
        break;
      case Fault::Paced: {
        if (!SendAll(fd, Header("HTTP/1.1 200 OK", body.size()))) break;
        // A step of 0 would never advance the loop below, so it becomes 1.
        size_t step = route.paceBytes == 0 ? 1 : route.paceBytes;
        for (size_t at = 0; at < body.size(); at += step) {
          if (!SendAll(fd, body.substr(at, step))) break;
          std::unique_lock<std::mutex> lock(m_lock);
          // The pause doubles as the stop check: it ends early, and the answer with it, once the
          // server is stopping.
          if (m_changed.wait_for(lock, std::chrono::milliseconds(route.paceMs), [&] { return m_stopping; })) break;
        }
        break;
      }
      case Fault::LongHeader: {
        std::string extra;
        // Adds 2230 bytes of padding, so the header outgrows a 2 KiB buffer.
        for (int i = 0; i < 40; ++i) extra += "X-Padding-" + std::to_string(i) + ": " + std::string(40, 'p') + "\r\n";
        SendAll(fd, Header("HTTP/1.1 200 OK", body.size(), extra) + body);
        break;
      }
      case Fault::Endless: {
        // Close-delimited: the answer has no end of its own.
        std::string block = body.empty() ? std::string(4096, 'e') : body;
        const std::string header =
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
        if (!SendAll(fd, header)) break;
        // Ends when the client hangs up, which makes the send fail, or when the server stops. An
        // empty block would send nothing and spin, hence the filler above.
        while (SendAll(fd, block)) {
          std::lock_guard<std::mutex> lock(m_lock);
          if (m_stopping) break;
        }
        break;
      }
      case Fault::Chunked: {
        std::string out =
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n"
            "Connection: close\r\n\r\n";
        for (size_t at = 0; at < body.size(); at += 700) {
          std::string piece = body.substr(at, 700);
          char size[16];
          // Chunk sizes are hexadecimal: a body of 1500 bytes goes out as 2bc, 2bc and 64,
          // followed by the closing zero chunk.
          snprintf(size, sizeof size, "%zx\r\n", piece.size());
          out += size + piece + "\r\n";
        }
        out += "0\r\n\r\n";
        SendAll(fd, out);
        break;
      }
    }
  }
  // Removing and closing under one lock keeps Stop from shutting down a descriptor number that has
  // already been reused.
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
    if (*it == fd) {
      m_clients.erase(it);
      break;
    }
  }
  close(fd);
}

// Sections are numbered from 1 and count is the number of entries. Values are written as given,
// without escaping or checking, so a test can state a wrong size or MD5.
std::string BuildDescription(const std::string& version, const std::vector<DescriptionEntry>& entries) {
  std::string text = "[files]\r\nversion=" + version + "\r\ncount=" + std::to_string(entries.size()) + "\r\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    const DescriptionEntry& e = entries[i];
    text += "[file." + std::to_string(i + 1) + "]\r\nname=" + e.name + "\r\nurl=" + e.url + "\r\nMD5=" + e.MD5 +
            "\r\nsize=" + e.size + "\r\ninstallpath=" + e.installpath + "\r\ninstallmethod=" + e.installmethod +
            "\r\nversion=" + e.version + "\r\n";
  }
  return text;
}

}  // namespace updatepeer
