#pragma once
// Fetches one URL with a single HTTP/1.1 GET and writes the body into a local
// file, reporting the body bytes as they arrive. The transfer runs on libcurl;
// the URL handling, the request's bytes and the log texts are our own, so the
// update server sees the same request from every client version.
//
// One downloader serves one thread at a time; RequestStop may be called from
// any thread and makes the download under way (and any later one) fail.
//
// Every download has a byte limit: a body that goes beyond it fails the
// download and its partial file is removed, so a spoofed server or a broken
// proxy cannot fill the disk.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "HttpLogger.h"

class HttpDownloader {
 public:
  // bytes: body bytes just written to the file.
  using ProgressCallback = void (*)(int32_t bytes, void* context);
  // Host name -> dotted IPv4 text; false when the name does not resolve.
  using HostResolver = std::function<bool(const std::string& host, std::string& dotted)>;

  // logger is borrowed and may be null; so is the callback.
  HttpDownloader(HttpLogger* logger, ProgressCallback callback, void* context);
  ~HttpDownloader() = default;
  HttpDownloader(const HttpDownloader&) = delete;
  HttpDownloader& operator=(const HttpDownloader&) = delete;

  // The process-wide libcurl start and end; no download runs in between.
  static bool StartNetwork();
  static bool StopNetwork();

  // The bound of an update description (product.ini, selfupdate.ini), also
  // when it is read back.
  static constexpr int64_t kDescriptionLimit = int64_t{1} << 20;

  // limit: the most body bytes the file may take.
  bool Download(const char* url, const char* path, int64_t limit);
  static bool IsHttpUrl(const char* url);
  // Sets the transfer on curl (a CURL*) up for target on host:port and logs
  // the request text. Returns 1.
  int SendRequest(void* curl, const std::string& host, int port, const std::string& target);
  static bool IsStatusOk(const char* header);
  // The request text the downloader sends for target on host:port.
  static std::string RequestText(const std::string& host, int port, const std::string& target);

  void RequestStop() { m_stop.store(true); }
  void ClearStop() { m_stop.store(false); }

  // Tests: the host look-up and the stall limit (30 s by default).
  void SetResolver(HostResolver resolver) { m_resolver = std::move(resolver); }
  void SetStallSeconds(long seconds) { m_stallSeconds = seconds; }

  // The first address of host by getaddrinfo (IPv4).
  static bool ResolveIpv4(const std::string& host, std::string& dotted);

 private:
  struct Transfer;
  static size_t OnHeader(char* data, size_t size, size_t count, void* user);
  static size_t OnBody(char* data, size_t size, size_t count, void* user);
  bool Perform(void* curl, Transfer& transfer);

  HttpLogger* m_logger;
  ProgressCallback m_callback;
  void* m_context;
  HostResolver m_resolver;
  long m_stallSeconds = 30;
  std::atomic<bool> m_stop{false};
};
