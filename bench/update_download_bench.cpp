// 64 MiB from the scripted update server over loopback: the downloader (1,024-
// byte pieces, progress on, coalesced as the engine posts it) plus the digest
// of the file, against a bare libcurl transfer into a file plus one MD5 pass.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "HttpDownloader.h"
#include "Md5File.h"
#include "ScriptedUpdateServer.h"

namespace {

// The same constant sizes the served body, is the length given to Download and scales the reported
// byte rate, so the three stay in step.
constexpr size_t kBytes = 64u << 20;

struct Peer {
  updatepeer::ScriptedUpdateServer server;
  std::string url;
  std::string path;
  Peer() {
    std::string body(kBytes, '\0');
    // Varied but repeatable bytes: bits 13 to 20 of the product are kept, so i = 0 gives 0 and i =
    // 1 gives 324027, cut to the byte 0xBB.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 2654435761u) >> 13);
    server.SetRoute("/big.zip", updatepeer::Route{std::move(body)});
    server.Start();
    url = server.BaseUrl() + "/big.zip";
    path = "/tmp/update_download_bench_" + std::to_string(getpid());
  }
  ~Peer() {
    server.Stop();
    unlink(path.c_str());
  }
};

// Built by whichever benchmark runs first and kept until the process exits. Both benchmarks call
// it ahead of their timed loop, so filling the 64 MiB body is not measured.
Peer& SharedPeer() {
  static Peer peer;
  return peer;
}

struct Progress {
  int64_t pending = 0;
  int64_t posts = 0;
  std::chrono::steady_clock::time_point last{};
};

// Counts a post when at least 100 ms have passed since the last one: after a post at 0 ms, a piece
// at 40 ms is only added to pending and one at 100 ms posts again.
void OnProgress(int32_t bytes, void* context) {
  auto& progress = *static_cast<Progress*>(context);
  progress.pending += bytes;
  auto now = std::chrono::steady_clock::now();
  if (now - progress.last >= std::chrono::milliseconds(100)) {
    ++progress.posts;
    progress.pending = 0;
    progress.last = now;
  }
}

void BM_DownloaderAndDigest(benchmark::State& state) {
  Peer& peer = SharedPeer();
  HttpDownloader::StartNetwork();
  Progress progress;
  HttpDownloader downloader(nullptr, &OnProgress, &progress);
  int64_t posts = 0;
  for (auto _ : state) {
    // Reset in place, because the downloader was given the address of this object as its callback
    // context.
    progress = Progress{};
    bool ok = downloader.Download(peer.url.c_str(), peer.path.c_str(), static_cast<int64_t>(kBytes));
    std::string digest = Md5File(peer.path.c_str());
    if (!ok || digest.size() != 32) state.SkipWithError("download failed");
    // Bytes left since the last post count as one more: 3 posts with 500 bytes pending make 4.
    posts += progress.posts + (progress.pending > 0 ? 1 : 0);
  }
  HttpDownloader::StopNetwork();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
  state.counters["progress_posts"] = benchmark::Counter(static_cast<double>(posts) / state.iterations());
}

// libcurl takes a result other than size * count as a failed write and ends the transfer with an
// error, so the item count from fwrite is turned back into bytes.
size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  return fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

void BM_BareCurlAndDigest(benchmark::State& state) {
  Peer& peer = SharedPeer();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  for (auto _ : state) {
    FILE* file = fopen(peer.path.c_str(), "wb");
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, peer.url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_slist* headers = nullptr;
    // The scripted server answers only the updater's own header lines.
    std::string host = "Host:127.0.0.1:" + std::to_string(peer.server.Port());
    headers = curl_slist_append(headers, host.c_str());
    headers = curl_slist_append(headers, "Accept: */*");
    headers = curl_slist_append(headers, "User-Agent: Mozilla/4.0(compatible; MSIE 5.00; Windows NT)");
    headers = curl_slist_append(headers, "Connection:Close");
    // libcurl keeps the pointer without copying the list, so the list is freed after the transfer.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // Closing flushes the buffered tail; Md5File reads by path and could miss it otherwise.
    fclose(file);
    std::string digest = Md5File(peer.path.c_str());
    if (result != CURLE_OK || digest.size() != 32) state.SkipWithError("transfer failed");
  }
  curl_global_cleanup();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

}  // namespace

// Wall-clock time, because waiting on the socket would not show in the CPU time of the benchmark's
// thread.
BENCHMARK(BM_DownloaderAndDigest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareCurlAndDigest)->Unit(benchmark::kMillisecond)->UseRealTime();
