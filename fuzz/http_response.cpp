// The update server's answer as the downloader takes it: any bytes as the
// whole response (status line, headers, body). libcurl reads the response, so
// a server thread serves each input over a loopback connection and closes it;
// the real download runs against it into a folder of its own.
//
// What must hold: only a complete "HTTP/1.1 200 OK" answer is a success, and
// then the file holds exactly its body; an answer without the end of its
// header leaves no file; the progress sizes add up to the file's size;
// nothing but the target file appears.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FuzzSupport.h"
#include "HttpDownloader.h"
#include "HttpLogger.h"

namespace {

namespace fs = std::filesystem;

// Accepts one connection at a time: reads the request up to its blank line,
// writes the current response, closes its side and waits for the client's
// close, so no reset can overtake bytes the client has not read yet.
class ResponseServer {
 public:
  void Start() {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 4) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::perror("loopback listener");
      std::abort();
    }
    m_port = ntohs(address.sin_port);
    std::thread([this] { Run(); }).detach();
  }
  int Port() const { return m_port; }

  // The response of the next connection; returns how many were served before.
  uint64_t Answer(std::string response) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_response = std::move(response);
    return m_served;
  }
  void WaitServed(uint64_t count) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [&] { return m_served >= count; });
  }

 private:
  void Run() {
    char block[4096];
    for (;;) {
      const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        std::perror("accept");
        std::abort();
      }
      std::string request;
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(fd, block, sizeof block, 0);
        if (n <= 0) break;
        request.append(block, static_cast<size_t>(n));
      }
      std::string response;
      {
        std::lock_guard<std::mutex> guard(m_lock);
        response = m_response;
      }
      for (size_t sent = 0; sent < response.size();) {
        const ssize_t n = send(fd, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the client gave up on the answer
        sent += static_cast<size_t>(n);
      }
      shutdown(fd, SHUT_WR);
      while (recv(fd, block, sizeof block, 0) > 0) {
      }
      close(fd);
      {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_served;
      }
      m_changed.notify_all();
    }
  }

  int m_listener = -1;
  int m_port = 0;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::string m_response;
  uint64_t m_served = 0;
};

class ReadingLogger final : public HttpLogger {
 public:
  void LogText(int, const char* text) override {
    FUZZ_REQUIRE(text != nullptr);
    fuzzsupport::ReadAll(text, std::char_traits<char>::length(text));
  }
};

void AddBytes(int32_t bytes, void* context) {
  FUZZ_REQUIRE(bytes >= 0);
  *static_cast<int64_t*>(context) += bytes;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t k = 0;
  for (; prefix[k] != '\0'; ++k) {
    if (k >= text.size() || std::tolower(static_cast<unsigned char>(text[k])) != prefix[k]) return false;
  }
  return true;
}

std::string Trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
  return text.substr(begin, end - begin);
}

// The final answer's head as the bytes give it: header blocks end at a blank
// line, and a block whose status is 1xx is followed by the real one.
struct Head {
  std::string statusLine;
  std::vector<std::string> fields;  // without their line ends
  size_t bodyStart = 0;
};

std::optional<Head> FinalHead(const std::string& response) {
  size_t at = 0;
  for (;;) {
    Head head;
    bool first = true;
    for (;;) {
      const size_t end = response.find('\n', at);
      if (end == std::string::npos) return std::nullopt;
      std::string line = response.substr(at, end - at);
      at = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (first) {
        head.statusLine = line;
        first = false;
      } else if (line.empty()) {
        break;
      } else {
        head.fields.push_back(line);
      }
    }
    head.bodyStart = at;
    if (head.statusLine.size() > 9 && head.statusLine[9] == '1') continue;
    return head;
  }
}

// The values of the fields named name (lower case, colon included).
std::vector<std::string> FieldValues(const Head& head, const char* name) {
  std::vector<std::string> values;
  const size_t length = std::char_traits<char>::length(name);
  for (const std::string& field : head.fields) {
    if (StartsWithNoCase(field, name)) values.push_back(Trimmed(field.substr(length)));
  }
  return values;
}

bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A chunked body in its plainest form (hex sizes, no extensions, no
// trailers): whole, cut off before its last chunk, or something else.
struct Chunks {
  enum Shape { Whole, Cut, Other } shape = Other;
  std::string body;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Chunks PlainChunks(const std::string& coded) {
  Chunks chunks;
  size_t at = 0;
  for (;;) {
    const size_t end = coded.find("\r\n", at);
    const size_t digits = (end == std::string::npos ? coded.size() : end) - at;
    for (size_t k = at; k < at + digits; ++k) {
      const bool lastCarriageReturn = end == std::string::npos && k + 1 == coded.size() && coded[k] == '\r' && k > at;
      if (HexDigit(coded[k]) < 0 && !lastCarriageReturn) return chunks;
    }
    if (digits > 6) return chunks;
    if (end == std::string::npos) {
      chunks.shape = Chunks::Cut;
      return chunks;
    }
    if (digits == 0) return chunks;
    size_t size = 0;
    for (size_t k = at; k < end; ++k) size = size * 16 + static_cast<size_t>(HexDigit(coded[k]));
    at = end + 2;
    if (size == 0) {
      if (coded.compare(at, 2, "\r\n") == 0) chunks.shape = Chunks::Whole;
      return chunks;
    }
    if (coded.size() - at < size + 2) {
      const std::string tail = coded.substr(std::min(coded.size(), at + size));
      if (std::string("\r\n").compare(0, tail.size(), tail) == 0) chunks.shape = Chunks::Cut;
      return chunks;
    }
    if (coded.compare(at + size, 2, "\r\n") != 0) return chunks;
    chunks.body.append(coded, at, size);
    at += size + 2;
  }
}

ResponseServer& Server() {
  static ResponseServer* server = [] {
    auto* made = new ResponseServer;
    made->Start();
    return made;
  }();
  return *server;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().string());
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string response(reinterpret_cast<const char*>(data), size);
  const std::string folder = fuzzsupport::InInstallation("download");
  const std::string target = folder + "/product.ini.tmp";
  std::error_code ignored;
  fs::remove(target, ignored);
  const auto before = Names(fuzzsupport::Installation());

  ResponseServer& server = Server();
  const uint64_t served = server.Answer(response);
  ReadingLogger logger;
  int64_t progress = 0;
  HttpDownloader downloader(&logger, &AddBytes, &progress);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/UPD/default.aspx?Brokenid=ABC&&type=0";
  const bool ok = downloader.Download(url.c_str(), target.c_str(), HttpDownloader::kDescriptionLimit);
  server.WaitServed(served + 1);

  const bool present = fs::exists(target);
  const std::string file = present ? fuzzsupport::ReadFile(target) : std::string();
  FUZZ_REQUIRE(static_cast<int64_t>(file.size()) == progress);
  std::vector<std::string> after = Names(fuzzsupport::Installation());
  if (present) std::erase(after, target);
  FUZZ_REQUIRE(after == before);

  FUZZ_REQUIRE(!ok || present);
  const std::optional<Head> head = FinalHead(response);
  // The system's libcurl (7.88) drops the rest of a received block after a
  // zero byte in a header line and reads on in the next block as header;
  // nothing handed to the downloader shows it, so such a head is not read
  // here (newer libcurl refuses it).
  if (response.find('\0') < (head ? head->bodyStart : response.size())) return 0;
  if (!head) FUZZ_REQUIRE(!ok && !present);
  if (!ok) return 0;

  FUZZ_REQUIRE(head->statusLine.rfind("HTTP/1.1 200 OK", 0) == 0);
  const std::string rest = response.substr(head->bodyStart);
  const auto lengths = FieldValues(*head, "content-length:");
  const auto codings = FieldValues(*head, "transfer-encoding:");
  if (codings.empty()) {
    if (lengths.empty()) {
      FUZZ_REQUIRE(file == rest);
    } else if (lengths.size() == 1 && AllDigits(lengths[0])) {
      const size_t length = std::stoul(lengths[0]);
      FUZZ_REQUIRE(length <= rest.size());
      FUZZ_REQUIRE(file == rest.substr(0, length));
    }
  } else if (codings.size() == 1 && Trimmed(codings[0]) == "chunked" && lengths.empty()) {
    const Chunks chunks = PlainChunks(rest);
    FUZZ_REQUIRE(chunks.shape != Chunks::Cut);
    if (chunks.shape == Chunks::Whole) FUZZ_REQUIRE(file == chunks.body);
  }
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Installation();
  fs::create_directories(fuzzsupport::InInstallation("download"));
  // A body cut short is reported on the standard output; keep the fuzzer's log readable.
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (quiet >= 0) dup2(quiet, 1);
  if (!HttpDownloader::StartNetwork()) std::abort();
  Server();
  return 0;
}
