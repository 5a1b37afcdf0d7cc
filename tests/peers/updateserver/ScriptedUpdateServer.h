#pragma once
// A scripted HTTP update server on loopback. It routes a GET by its raw
// target (the bytes between "GET " and the last " HTTP/1.1" of the request
// line), records every request, and answers 400, recording a mismatch, unless
// the headers are exactly the four lines the updater sends, in order. Each
// route may misbehave in one way (a fault), so tests see how the downloader
// takes it.
//
// Plain sockets, one thread per connection; nothing of the client code.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace updatepeer {

enum class Fault {
  None,
  NotFound,           // 404 with a short body
  Http10,             // "HTTP/1.0 200 OK" with the body
  EarlyClose,         // closes after the request, sending nothing
  ShortBody,          // Content-Length beyond the body, then closes
  StallBeforeHeader,  // sends nothing and holds the connection
  StallAfterHeader,   // sends the header and the first block, then holds
  Paced,              // the body in blocks of paceBytes, paceMs apart
  LongHeader,         // a header well beyond 1,024 bytes
  Chunked,            // the body in chunked transfer coding
  Raw,                // the body is the whole answer, status line and header included
  Endless,            // a header without a length, then the body over and over until the client leaves
};

struct Route {
  std::string body;
  Fault fault = Fault::None;
  size_t paceBytes = 1024;
  int paceMs = 0;
};

struct Request {
  std::string raw;     // every byte up to and including the blank line
  std::string target;  // as routed
  bool headersMatched = false;
};

class ScriptedUpdateServer {
 public:
  // Called for a target no route names; false for a 404.
  using FolderLookup = std::function<bool(const std::string& target, std::string& body)>;

  ScriptedUpdateServer();
  ~ScriptedUpdateServer();
  ScriptedUpdateServer(const ScriptedUpdateServer&) = delete;
  ScriptedUpdateServer& operator=(const ScriptedUpdateServer&) = delete;

  // Listens on host:port (0: a free port). False when it cannot.
  bool Start(uint16_t port = 0, const char* host = "127.0.0.1");
  // Closes the listener and every connection; stalled answers end.
  void Stop();
  uint16_t Port() const { return m_port; }
  // "http://127.0.0.1:<port>"
  std::string BaseUrl() const;

  void SetRoute(const std::string& target, Route route);
  void SetFolderLookup(FolderLookup lookup);

  std::vector<Request> Requests();
  size_t MismatchCount();
  // Connections accepted so far.
  size_t ConnectionCount();
  // Waits until count connections were accepted; false when the server stops first.
  bool WaitForConnections(size_t count);

  // The four header lines the updater must send to this server, blank line included.
  std::string ExpectedHeaders() const;

 private:
  void AcceptLoop();
  void Serve(int fd);
  bool HoldUntilStopped();

  int m_listen = -1;
  uint16_t m_port = 0;
  std::string m_host;
  std::thread m_acceptThread;
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_stopping = false;
  std::map<std::string, Route> m_routes;
  FolderLookup m_lookup;
  std::vector<Request> m_requests;
  size_t m_mismatches = 0;
  size_t m_connections = 0;
  std::vector<int> m_clients;
  std::vector<std::thread> m_clientThreads;
};

// The bytes of an update description: [files] version and count, then one
// section "file.N" per entry, keys in the order given.
struct DescriptionEntry {
  std::string name, url, MD5, size, installpath, installmethod, version;
};
std::string BuildDescription(const std::string& version, const std::vector<DescriptionEntry>& entries);

}  // namespace updatepeer
