/*
 * Downloads one http URL into a local file through libcurl, driven from the calling thread.
 * Download splits the URL, resolves the host and fills a Transfer, which the libcurl callbacks and
 * Perform share. OnHeader collects the response header, opens the file and judges the status;
 * OnBody then writes the body within the byte limit. Callbacks refuse by returning 0 and leave the
 * cause in a Transfer flag, so that Perform knows it has been logged. StartNetwork must have
 * succeeded before a download, and its matching StopNetwork must wait until the download has
 * ended.
 */
#include "HttpDownloader.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "OsFiles.h"

namespace {

// Guards the start count and keeps curl_global_init and curl_global_cleanup from running at the
// same time in this class.
std::mutex g_networkLock;
int g_networkStarts = 0;

bool NetworkStarted() {
  std::lock_guard<std::mutex> lock(g_networkLock);
  return g_networkStarts > 0;
}

constexpr long kConnectSeconds = 30;
constexpr long kBufferSize = 1024;
constexpr int kSliceMs = 100;

void ToLowerAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

// Reads the digits up to the first other character: "80ab" gives 80, an empty text 0. The range
// test inside the loop stops at "65536" with -1, before a long row of digits could overflow.
// Download refuses both 0 and -1.
int LeadingPort(const std::string& text) {
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > 65535) return -1;
  }
  return static_cast<int>(value);
}

// Owns the header lines; curl_slist_append copies each string, so temporaries may be passed to
// Add.
struct CurlList {
  curl_slist* list = nullptr;
  ~CurlList() { curl_slist_free_all(list); }
  void Add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

}  // namespace

struct HttpDownloader::Transfer {
  HttpDownloader* self = nullptr;
  const char* path = nullptr;
  // Stays -1 until OnHeader opens the file; Download closes it after the transfer.
  int fd = -1;
  std::string header;     // the response header so far, status line first
  bool headerDone = false;
  bool atStatusLine = true;  // the next header line begins a response
  // These four flags mark failures the callbacks have already logged. libcurl reports each refusal
  // only as a general write error, so Perform needs them to avoid a second message.
  bool statusFailed = false;
  bool openFailed = false;
  bool writeFailed = false;
  bool tooLarge = false;
  int64_t limit = 0;
  int64_t bodyBytes = 0;
  // libcurl keeps only a pointer to this list, so it must live until the easy handle is cleaned
  // up.
  CurlList headers;
};

HttpDownloader::HttpDownloader(HttpLogger* logger, ProgressCallback callback, void* context)
    : m_logger(logger), m_callback(callback), m_context(context), m_resolver(&HttpDownloader::ResolveIpv4) {}

// Starts are counted, and only the first initialises libcurl. A failed initialisation leaves the
// count at 0, so a later call tries again.
bool HttpDownloader::StartNetwork() {
  std::lock_guard<std::mutex> lock(g_networkLock);
  if (g_networkStarts == 0 && curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
  ++g_networkStarts;
  return true;
}

bool HttpDownloader::StopNetwork() {
  std::lock_guard<std::mutex> lock(g_networkLock);
  // Only the stop that brings the count to 0 cleans up; a surplus stop is ignored.
  if (g_networkStarts > 0 && --g_networkStarts == 0) curl_global_cleanup();
  return true;
}

bool HttpDownloader::IsHttpUrl(const char* url) {
  return url != nullptr && strlen(url) >= 7 && strncasecmp(url, "http://", 7) == 0;
}

// The status line only: the same text further on (a field's value, a status
// line with a prefix of its own) does not make a failed answer a success.
bool HttpDownloader::IsStatusOk(const char* header) {
  // Compares exactly the 15 characters of the literal, so a 200 answer with another HTTP version
  // or reason phrase counts as failed.
  return header != nullptr && strncmp(header, "HTTP/1.1 200 OK", 15) == 0;
}

bool HttpDownloader::ResolveIpv4(const std::string& host, std::string& dotted) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Without a socket type getaddrinfo would list an address once for each type; only the first
  // result is used anyway.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  char text[INET_ADDRSTRLEN] = {};
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
  freeaddrinfo(found);
  if (ok) dotted = text;
  return ok;
}

// Serves the log line in SendRequest. The headers really sent are added there one by one, so a
// change to either list must be made in both.
std::string HttpDownloader::RequestText(const std::string& host, int port, const std::string& target) {
  std::string text = "GET " + target + " HTTP/1.1\r\n";
  text += port == 80 ? "Host:" + host + "\r\n" : "Host:" + host + ":" + std::to_string(port) + "\r\n";
  text += "Accept: */*\r\n";
  text += "User-Agent: Mozilla/4.0(compatible; MSIE 5.00; Windows NT)\r\n";
  text += "Connection:Close\r\n";
  text += "\r\n";
  return text;
}

int HttpDownloader::SendRequest(void* handle, const std::string& host, int port, const std::string& target) {
  CURL* curl = static_cast<CURL*>(handle);
  auto* transfer = static_cast<Transfer*>(nullptr);
  // Fetches the Transfer that Download stored with CURLOPT_PRIVATE; without one, the custom
  // headers are left out.
  curl_easy_getinfo(curl, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
  std::string base = "http://" + host + ":" + std::to_string(port) + "/";
  curl_easy_setopt(curl, CURLOPT_URL, base.c_str());
  // The base URL only tells libcurl where to connect. The target is sent as given, without
  // libcurl's own clean-up of the path.
  curl_easy_setopt(curl, CURLOPT_REQUEST_TARGET, target.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // Our own headers in our order; each replaces the one libcurl would add.
  if (transfer != nullptr) {
    transfer->headers.Add(port == 80 ? "Host:" + host : "Host:" + host + ":" + std::to_string(port));
    transfer->headers.Add("Accept: */*");
    transfer->headers.Add("User-Agent: Mozilla/4.0(compatible; MSIE 5.00; Windows NT)");
    transfer->headers.Add("Connection:Close");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, transfer->headers.list);
  }
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  // Keeps libcurl from using signals for timeouts, which would disturb other threads of the
  // process.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (m_logger != nullptr) {
    m_logger->Log(4, "<debug>Start to send request.");
    m_logger->Log(4, "<debug>%s", RequestText(host, port, target).c_str());
  }
  return 1;
}

// libcurl calls this once for each complete header line. Any return value other than the length
// aborts the transfer.
size_t HttpDownloader::OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  size_t length = size * count;
  HttpDownloader& self = *transfer.self;
  if (transfer.headerDone) return length;  // trailers of a chunked body
  std::string line(data, length);
  if (transfer.atStatusLine) transfer.header.clear();  // a new response (after an interim one)
  transfer.atStatusLine = false;
  transfer.header += line;
  // Only the blank line ends a header, so the steps below run once the whole header is there.
  if (line != "\r\n" && line != "\n") return length;
  // An interim answer (1xx) is followed by the real one.
  if (transfer.header.size() > 9 && transfer.header[9] == '1') {
    transfer.atStatusLine = true;
    return length;
  }
  transfer.headerDone = true;
  // Leaves the closing blank line out of the logged text, while the logged size still counts it.
  std::string shown = transfer.header.substr(0, transfer.header.size() - line.size());
  if (self.m_logger != nullptr) self.m_logger->Log(4, "[recivesize:%d]\r\n%s", static_cast<int>(transfer.header.size()), shown.c_str());
  // The file is created or emptied before the status is judged, so an answer refused below leaves
  // an empty file at the path.
  transfer.fd = OsLayer::Open(transfer.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (transfer.fd < 0) {
    transfer.openFailed = true;
    if (self.m_logger != nullptr) self.m_logger->Log(1, "<error>Open file[-%s] fail.", transfer.path);
    return 0;
  }
  if (!IsStatusOk(transfer.header.c_str())) {
    transfer.statusFailed = true;
    if (self.m_logger != nullptr) self.m_logger->Log(1, "<error> HTTP Response error.");
    return 0;
  }
  return length;
}

size_t HttpDownloader::OnBody(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  size_t length = size * count;
  HttpDownloader& self = *transfer.self;
  if (self.m_logger != nullptr) self.m_logger->Log(4, "<Next> [%d]", static_cast<int>(length));
  // Compares with the room left, which avoids overflow in a sum. With a limit of 1000 and 900
  // bytes written, a piece of 200 exceeds the remaining 100 and is refused whole.
  if (static_cast<int64_t>(length) > transfer.limit - transfer.bodyBytes) {
    transfer.tooLarge = true;
    if (self.m_logger != nullptr) {
      self.m_logger->Log(1, "<error>The file[-%s] is larger than %lld bytes.", transfer.path,
                         static_cast<long long>(transfer.limit));
    }
    return 0;
  }
  size_t written = 0;
  while (written < length) {
    // write may take only part of the piece, so the loop goes on from what was written; an
    // interrupted call is repeated.
    ssize_t n = write(transfer.fd, data + written, length - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      transfer.writeFailed = true;
      if (self.m_logger != nullptr) self.m_logger->Log(1, "<error>Write file[-%s] fail.", transfer.path);
      return 0;
    }
    written += static_cast<size_t>(n);
  }
  transfer.bodyBytes += static_cast<int64_t>(length);
  // Runs on the downloading thread, and only after the whole piece has been written.
  if (self.m_callback != nullptr) self.m_callback(static_cast<int32_t>(length), self.m_context);
  return length;
}

// Uses the multi interface even for one transfer, so that m_stop is looked at between slices; an
// idle wait delays a stop by about 100 ms at most.
bool HttpDownloader::Perform(void* handle, Transfer& transfer) {
  CURL* curl = static_cast<CURL*>(handle);
  CURLM* multi = curl_multi_init();
  if (multi == nullptr) return false;
  curl_multi_add_handle(multi, curl);
  CURLcode result = CURLE_OK;
  bool finished = false;
  bool stopped = false;
  while (!finished) {
    if (m_stop.load()) {
      stopped = true;
      break;
    }
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_RECV_ERROR;
      break;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE) {
        // Copied at once, because the message does not survive the removal of the handle below.
        result = message->data.result;
        finished = true;
      }
    }
    if (finished) break;
    curl_multi_poll(multi, nullptr, 0, kSliceMs, nullptr);
  }
  // Detaches the easy handle without freeing it; Download still queries it and cleans it up.
  curl_multi_remove_handle(multi, curl);
  curl_multi_cleanup(multi);

  if (stopped) {
    if (m_logger != nullptr) m_logger->Log(1, "<error>Download is stopped.");
    return false;
  }
  if (result == CURLE_OK) {
    if (!transfer.headerDone) return false;
    if (m_logger != nullptr) {
      m_logger->Log(4, "<Next> [0]");
      m_logger->Log(4, "<debug> Finish to download.");
    }
    return true;
  }
  if (transfer.openFailed || transfer.statusFailed || transfer.writeFailed || transfer.tooLarge) return false;
  curl_off_t connected = 0;
  curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
  // A connect time of 0 means the timeout struck before any connection stood; later timeouts are
  // stalls and are logged below.
  if (result == CURLE_COULDNT_CONNECT || (result == CURLE_OPERATION_TIMEDOUT && connected == 0)) {
    return false;  // logged by the caller, which knows the address and port text
  }
  if (result == CURLE_OPERATION_TIMEDOUT) {
    if (m_logger != nullptr) {
      m_logger->Log(1, transfer.headerDone ? "<error>Recv the file timeout." : "<error>Get the response error.");
    }
    return false;
  }
  if (transfer.headerDone) {
    // The connection broke or the body came short of its length.
    fputs("receive data is overflow\n", stdout);
    fflush(stdout);
  }
  return false;
}

// The stop flag is not reset here, so after RequestStop each download fails until ClearStop. A
// limit of 0 admits only an empty body.
bool HttpDownloader::Download(const char* given, const char* path, int64_t limit) {
  if (given == nullptr || path == nullptr || limit < 0 || !NetworkStarted()) return false;
  std::string url = given;
  ToLowerAscii(url);
  if (!IsHttpUrl(url.c_str())) {
    if (m_logger != nullptr) {
      if (url.size() < 7) {
        m_logger->Log(1, "<error> The url(%s) is short.", url.c_str());
      } else {
        m_logger->Log(1, "<error> The url(%s) is not HTTP protocol.", url.c_str());
      }
      m_logger->Log(1, "Source url(%s) is invalid.", url.c_str());
    }
    return false;
  }
  // Host and port stand before the first "/"; a ":" further on belongs to the
  // path or the query.
  std::string rest = url.substr(7);
  size_t slash = rest.find('/');
  std::string hostPort = rest.substr(0, slash);
  std::string target = slash == std::string::npos ? "/" : rest.substr(slash);
  size_t colon = hostPort.find(':');
  std::string host = hostPort.substr(0, colon);
  std::string portText = colon == std::string::npos ? "80" : hostPort.substr(colon + 1);
  int port = LeadingPort(portText);

  std::string dotted;
  if (!m_resolver || !m_resolver(host, dotted)) {
    if (m_logger != nullptr) m_logger->Log(3, "gethostbyname[-%s] is not Host!", host.c_str());
    return false;
  }
  auto connectFailed = [&] {
    if (m_logger != nullptr) m_logger->Log(1, "<error>Connect server[-%s][%s] fail!", dotted.c_str(), portText.c_str());
    return false;
  };
  // Checked only after the look-up, because the message names the resolved address.
  if (port <= 0) return connectFailed();

  CURL* curl = curl_easy_init();
  if (curl == nullptr) return false;
  Transfer transfer;
  transfer.self = this;
  transfer.path = path;
  transfer.limit = limit;
  // Must come before SendRequest, which reads this pointer back to attach the headers.
  curl_easy_setopt(curl, CURLOPT_PRIVATE, &transfer);
  SendRequest(curl, dotted, port, target);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  // Less than 1 byte per second for m_stallSeconds ends the transfer. There is no bound on the
  // total time, so a slow but steady download may finish.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_stallSeconds);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kBufferSize);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HttpDownloader::OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpDownloader::OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

  bool ok = Perform(curl, transfer);
  curl_off_t connectTime = 0;
  // Has to be read before curl_easy_cleanup frees the handle.
  curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
  // Picks out the failure that Perform left unlogged; a requested stop is excluded because it has
  // its own message.
  bool neverConnected = !ok && !transfer.headerDone && connectTime == 0 && !m_stop.load();
  curl_easy_cleanup(curl);
  if (transfer.fd >= 0) close(transfer.fd);
  // Only the bytes within the limit were written; they are no file of use.
  if (transfer.tooLarge) OsLayer::RemoveFile(path);
  if (neverConnected) return connectFailed();
  return ok;
}
