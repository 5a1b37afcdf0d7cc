// The quote path: scripted quote front -> CTP feed -> Md -> quote throttle,
// with a market-view double on its own thread acknowledging every 1083 and a
// data manager double whose Kelvo_Queue a thread drains.
//
// Lateness: per instrument, from the first quote after its last release (as
// it reached Md) to its next release (as the data manager takes it): how late
// a price-limit check sees a move. Age: the released quote's time since the
// front sent it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "DataManagerQueue.h"
#include "Kelvo_Log.h"
#include "Kelvo_Queue.h"
#include "MarketCache.h"
#include "MarketInfo.h"
#include "Md.h"
#include "QuoteFeedRig.h"
#include "ScriptedQuoteFront.h"
#include "WndMessage.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace {

using namespace quotebench;

std::vector<std::string> InstrumentIds(int n) {
  std::vector<std::string> ids;
  char id[16];
  for (int k = 0; k < n; ++k) {
    std::snprintf(id, sizeof id, "Q%d", 100000 + k);
    ids.push_back(id);
  }
  return ids;
}

// One message for the data manager, stamped when it was queued.
struct DataManagerItem : Kelvo_QueueObject {
  int type = 0;
  std::string instrumentId;
  int32_t sequence = 0;
  double sentAt = 0;
  double queuedAt = 0;
};

// The data manager double: every call queued as the data manager queues it
// (a copy of the quote for type 0, the id, price and time for 66), and a
// thread that drains the queue and keeps the figures.
class DrainedDataManager : public DataManagerQueue {
 public:
  DrainedDataManager() : m_thread([this] { Drain(); }) {}
  ~DrainedDataManager() override {
    m_stop = true;
    m_queue.Signal();
    m_thread.join();
  }
  // The account and plan messages play no part in the quote path.
  void RtnMonToQueue(const InvestorMoneyList&) override {}
  void SendRspQryMon(const InvestorMoneyField&) override {}
  void RtnVirPosToQueue(std::unique_ptr<InvestorPositionMap>) override {}
  void RtnRealPosToQueue(const InvestorPositionMap&) override {}
  void RtnAmoToQueue(const AccountAmountField&) override {}
  void RspQryposToQueue(const PositionQueryList&) override {}
  void RspQryRealPosToQueue(const PositionQueryList&) override {}
  void RspPoolFin(const PoolInfoField&) override {}
  void RspPoolToQueue(const PoolInfoField&) override {}
  void RspPlanToQueue(const RiskPlanField&, int) override {}
  void RspPlanFin(const RiskPlanField&, int) override {}
  void RtnPlanUpdateToQueue(const RiskPlanUpdateField&) override {}
  void RtnNet2PlanUpdateToQueue(const QryNetValue2RiskPlanField&) override {}
  void RspNet2PlanToQueue(const NetValue2RiskPlanField&) override {}
  void RspNet2PlanFinToQueue(const NetValue2RiskPlanField&) override {}
  void RspSinglePosToQueue(const InvestorPositionField&) override {}
  void RspSingleRealPosToQueue(const InvestorPositionField&) override {}
  void RspQryPosFinToQueue() override {}
  void RspQryRealPosFinToQueue() override {}
  void DropAccountSelectedPosToQueue(const char*) override {}
  void RtnMarketToQueue(MarketInfo* record) override { Queue(0, record); }
  void RtnMarketPriceToQueue(MarketInfo* record) override {
    if (m_feedThread.load() == 0) m_feedThread = static_cast<pid_t>(syscall(SYS_gettid));
    Queue(66, record);
  }

  uint64_t PriceCount() const { return m_prices.load(); }
  uint64_t ReleaseCount() const { return m_releases.load(); }
  pid_t FeedThread() const { return m_feedThread.load(); }
  // Starts a measured window: figures before it are dropped.
  void StartMeasuring() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lateness.clear();
    m_ages.clear();
    m_measuring = true;
  }
  void Figures(std::vector<double>* lateness, std::vector<double>* ages) {
    std::lock_guard<std::mutex> hold(m_lock);
    *lateness = m_lateness;
    *ages = m_ages;
  }

 private:
  void Queue(int type, MarketInfo* record) {
    auto* item = new DataManagerItem();
    item->type = type;
    DepthMarketData quote;
    record->GetDepthMarketData(&quote);
    item->instrumentId = quote.InstrumentID;
    item->sequence = quote.Volume;
    item->sentAt = quote.CurrDelta;
    item->queuedAt = Now();
    m_queue.AddItemAtTail(item);
  }
  struct Instrument {
    std::deque<std::pair<int32_t, double>> arrivals;  // quotes since the last release: sequence, time at Md
    int32_t released = 0;
  };
  void Drain() {
    std::unordered_map<std::string, Instrument> instruments;
    while (!m_stop) {
      std::unique_ptr<DataManagerItem> item(static_cast<DataManagerItem*>(m_queue.RemoveItemAtHead(10)));
      if (!item) continue;
      Instrument& state = instruments[item->instrumentId];
      if (item->type == 66) {
        state.arrivals.emplace_back(item->sequence, item->queuedAt);
        ++m_prices;
        continue;
      }
      const double taken = Now();
      double firstAfterRelease = 0;
      for (const auto& arrival : state.arrivals)
        if (arrival.first > state.released) {
          firstAfterRelease = arrival.second;
          break;
        }
      while (!state.arrivals.empty() && state.arrivals.front().first <= item->sequence) state.arrivals.pop_front();
      state.released = item->sequence;
      ++m_releases;
      std::lock_guard<std::mutex> hold(m_lock);
      if (!m_measuring) continue;
      if (firstAfterRelease > 0) m_lateness.push_back(taken - firstAfterRelease);
      m_ages.push_back(taken - item->sentAt);
    }
  }

  Kelvo_Queue m_queue{1, 1};
  std::atomic<bool> m_stop{false};
  std::atomic<uint64_t> m_prices{0};
  std::atomic<uint64_t> m_releases{0};
  std::atomic<pid_t> m_feedThread{0};
  std::mutex m_lock;
  bool m_measuring = false;
  std::vector<double> m_lateness;
  std::vector<double> m_ages;
  std::thread m_thread;
};

// The whole path over one front, into the data manager double.
struct QuotePath {
  QuotePath(int instruments, int marketDelay) : feed(InstrumentIds(instruments), marketDelay, &dataManager) {}
  DrainedDataManager dataManager;
  QuoteFeed feed;
  quotepeer::ScriptedQuoteFront& front = feed.front;
  const std::vector<std::string>& ids = feed.ids;
};

void ReportMs(benchmark::State& state, const char* name, const std::vector<double>& seconds) {
  state.counters[std::string(name) + "_p50_ms"] = Percentile(seconds, 0.5) * 1e3;
  state.counters[std::string(name) + "_p99_ms"] = Percentile(seconds, 0.99) * 1e3;
  state.counters[std::string(name) + "_max_ms"] =
      seconds.empty() ? 0 : *std::max_element(seconds.begin(), seconds.end()) * 1e3;
}

// Threads' CPU time in seconds from /proc.
double ThreadCpuSeconds(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int k = 3; fields >> field; ++k) {
    if (k == 14) utime = std::stod(field);
    if (k == 15) {
      stime = std::stod(field);
      break;
    }
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Args: active instruments, market delay. Each instrument quoted twice a second for 4 s.
void BM_QuoteLateness(benchmark::State& state) {
  World();
  const int instruments = static_cast<int>(state.range(0));
  const int delay = static_cast<int>(state.range(1));
  QuotePath path(instruments, delay);
  if (!path.feed.ready) state.SkipWithError("the feed did not log in and subscribe");
  for (auto _ : state) {
    path.front.StartStream(path.ids, 2.0);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // warm-up: every instrument pending once
    path.dataManager.StartMeasuring();
    const uint64_t releasesBefore = path.dataManager.ReleaseCount();
    const uint64_t pricesBefore = path.dataManager.PriceCount();
    const double cpuBefore = ThreadCpuSeconds(path.dataManager.FeedThread());
    const double begin = Now();
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const double seconds = Now() - begin;
    const double cpu = ThreadCpuSeconds(path.dataManager.FeedThread()) - cpuBefore;
    path.front.StopStream();
    std::vector<double> lateness, ages;
    path.dataManager.Figures(&lateness, &ages);
    ReportMs(state, "lateness", lateness);
    ReportMs(state, "age", ages);
    state.counters["releases_per_s"] = static_cast<double>(path.dataManager.ReleaseCount() - releasesBefore) / seconds;
    state.counters["quotes_per_s"] = static_cast<double>(path.dataManager.PriceCount() - pricesBefore) / seconds;
    state.counters["feed_thread_cpu_pct"] = 100.0 * cpu / seconds;
    state.counters["lateness_samples"] = static_cast<double>(lateness.size());
  }
}
BENCHMARK(BM_QuoteLateness)
    ->Args({500, 50})
    ->Args({5000, 50})
    ->Args({10000, 50})
    ->Args({500, 1})
    ->Args({5000, 1})
    ->Args({10000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

constexpr uint64_t ThroughputQuotes = 200000;

// As fast as the front sends: quotes per second from the socket into the data
// manager's queue (type 66), over 1,000 instruments.
void BM_QuotesIntoTheDataManagerQueue(benchmark::State& state) {
  World();
  QuotePath path(1000, 50);
  if (!path.feed.ready) state.SkipWithError("the feed did not log in and subscribe");
  for (auto _ : state) {
    const uint64_t before = path.dataManager.PriceCount();
    const double begin = Now();
    path.front.StartStream(path.ids, 0, ThroughputQuotes);
    while (path.dataManager.PriceCount() - before < ThroughputQuotes) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double seconds = Now() - begin;
    state.SetIterationTime(seconds);
    state.counters["quotes_per_s"] = static_cast<double>(ThroughputQuotes) / seconds;
    path.front.StopStream();
  }
}
BENCHMARK(BM_QuotesIntoTheDataManagerQueue)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same stream framed by a plain read loop: the wire's own ceiling.
void BM_PlainReadLoop(benchmark::State& state) {
  World();
  quotepeer::ScriptedQuoteFront front;
  front.Start();
  const std::vector<std::string> ids = InstrumentIds(1000);
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(front.Port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  std::string body(ids.size() * MdWire::InstrumentIdSize, '\0');
  for (size_t k = 0; k < ids.size(); ++k) std::memcpy(&body[k * MdWire::InstrumentIdSize], ids[k].data(), ids[k].size());
  const std::string subscribe = quotepeer::EncodeFrame(MdWire::Subscribe, MdWire::FamilyCtp, 0, 0, body);
  send(fd, subscribe.data(), subscribe.size(), 0);
  front.WaitSubscribed(ids.back(), 10000);
  std::string input;
  char chunk[64 * 1024];
  auto readFrames = [&](uint64_t wanted, bool countDepth) {
    uint64_t seen = 0;
    while (seen < wanted) {
      const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
      if (got <= 0) return;
      input.append(chunk, static_cast<size_t>(got));
      size_t at = 0;
      while (input.size() - at >= sizeof(MdFrameHeader)) {
        MdFrameHeader header;
        std::memcpy(&header, input.data() + at, sizeof header);
        if (input.size() - at < sizeof header + header.bodyLength) break;
        if (!countDepth || header.type == MdWire::Depth) ++seen;
        at += sizeof header + header.bodyLength;
      }
      input.erase(0, at);
    }
  };
  readFrames(ids.size(), false);  // the subscription answers
  for (auto _ : state) {
    const double begin = Now();
    front.StartStream(ids, 0, ThroughputQuotes);
    readFrames(ThroughputQuotes, true);
    const double seconds = Now() - begin;
    state.SetIterationTime(seconds);
    state.counters["quotes_per_s"] = static_cast<double>(ThroughputQuotes) / seconds;
    front.StopStream();
  }
  close(fd);
  front.Stop();
}
BENCHMARK(BM_PlainReadLoop)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The worker's merge with 5,000 instruments pending (the view never
// acknowledges): quotes merged per second, and the cost of one merge.
void BM_ThrottleMergeWith5000Pending(benchmark::State& state) {
  World();
  constexpr int Pending = 5000;
  // A window that never acknowledges keeps the gate shut after the first release.
  struct Silent : WndReceiver {
    void OnWndMessage(WndMessage&) override {}
  } silent;
  WndRegistration registration(&silent);
  MarketCache shut;
  shut.Start(&World().log, registration.GetHandle(), 50);
  shut.Enable();
  const std::vector<std::string> ids = InstrumentIds(Pending);
  std::vector<MarketInfo> records(Pending);
  for (int k = 0; k < Pending; ++k) std::strcpy(records[k].m_DepthMarketData.InstrumentID, ids[k].c_str());
  for (auto& record : records) shut.QuoteToQueue(&record);
  while (shut.GetMergedQuoteCount() < Pending) std::this_thread::sleep_for(std::chrono::microseconds(100));
  constexpr int Rounds = 40;
  for (auto _ : state) {
    const uint64_t before = shut.GetMergedQuoteCount();
    const double begin = Now();
    for (int round = 0; round < Rounds; ++round)
      for (auto& record : records) shut.QuoteToQueue(&record);
    while (shut.GetMergedQuoteCount() - before < static_cast<uint64_t>(Rounds) * Pending)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    const double seconds = Now() - begin;
    state.SetIterationTime(seconds);
    state.counters["merges_per_s"] = Rounds * Pending / seconds;
    state.counters["merge_us"] = seconds * 1e6 / (Rounds * Pending);
  }
  WndSystem::Queue().Clear();
}
BENCHMARK(BM_ThrottleMergeWith5000Pending)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The list walk of one incoming quote with 5,000 pending, exact text
// comparison from the front, for an instrument in the middle: what each merge
// costs without the index beside the list.
void BM_LinearSearchOf5000Pending(benchmark::State& state) {
  constexpr int Pending = 5000;
  Kelvo_Queue list(0, 0);
  const std::vector<std::string> ids = InstrumentIds(Pending);
  for (const auto& id : ids) {
    auto* item = new MarketCacheItem(MarketCacheItem::NewQuote);
    item->m_pQuote = std::make_unique<DepthMarketData>();
    std::strcpy(item->m_pQuote->InstrumentID, id.c_str());
    list.AddItemAtTail(item);
  }
  const char* wanted = ids[Pending / 2].c_str();
  for (auto _ : state) {
    Kelvo_QueueObject* found = nullptr;
    for (Kelvo_QueueObject* at = list.PeekHead(0); at != nullptr; at = at->Next())
      if (std::strcmp(static_cast<MarketCacheItem*>(at)->m_pQuote->InstrumentID, wanted) == 0) {
        found = at;
        break;
      }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_LinearSearchOf5000Pending);

}  // namespace
