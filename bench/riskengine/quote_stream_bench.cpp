// The data manager under a live quote stream: the scripted quote front sends
// 5,000 instruments twice a second each through the CTP feed, Md and the
// quote throttle into a real data manager holding the book of BenchDesk.h
// (its instrument store at 5,000 instruments, positions over the first
// 1,000, every instrument quoted once before), with the frame's one-second
// server time beside them, for a 10 s window after a 1 s warm-up. The data
// manager's thread runs as Run does (take a message, dispatch it), here so
// it can stamp the end of each handler.
//
// Queue: the session's messages waiting for the data manager (a running full
// pass adds its one queued slice), at its largest, every 2 s and at the end.
// Release to handled: from a quote's release by the throttle (its type-0
// message queued) to the end of its handler, for the quotes released in the
// window; those still waiting at its end count with their wait so far.
// Beside the engine's evaluations, the baseline: the plan walk kept for
// reference, every account on every quote. Args: market delay in ms (the
// configuration's default), reference walk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AdmMsg.h"
#include "BenchDesk.h"
#include "CommonHelpers.h"
#include "DataManager.h"
#include "DataManagerQueue.h"
#include "MarketInfo.h"
#include "PublicData.h"
#include "QuoteFeedRig.h"
#include "ReferencePlanWalk.h"

namespace {

using namespace riskbench;
using namespace quotebench;

constexpr int kQuotedInstruments = 5000;
constexpr double kQuotesPerSecond = 2;
constexpr int kWarmUpSeconds = 1;
constexpr int kWindowSeconds = 10;
constexpr int kQueueSampleSeconds = 2;

// The stream's quotes carry their sequence number in Volume; with the id it names one release.
std::string ReleaseKey(const DepthMarketData& quote) {
  return std::string(quote.InstrumentID, strnlen(quote.InstrumentID, sizeof quote.InstrumentID)) + '#' +
         std::to_string(quote.Volume);
}

// The session's side of the data manager: every message goes to the real one,
// counted, and each released quote is stamped as it is queued.
class StampedQueue : public DataManagerQueue {
 public:
  explicit StampedQueue(DataManager& dm) : m_dm(dm) {}

  void RtnMarketToQueue(MarketInfo* record) override {
    DepthMarketData quote;
    record->GetDepthMarketData(&quote);
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_released[ReleaseKey(quote)] = Now();
    }
    Count();
    m_dm.RtnMarketToQueue(record);
  }
  void RtnMarketPriceToQueue(MarketInfo* record) override {
    Count();
    m_dm.RtnMarketPriceToQueue(record);
  }
  // The frame's clock, once a second.
  void SetServerTime(int32_t serverTime) {
    Count();
    m_dm.SetServerTimeToQueue(serverTime);
  }
  void RtnMonToQueue(const InvestorMoneyList& money) override { Count(); m_dm.RtnMonToQueue(money); }
  void SendRspQryMon(const InvestorMoneyField& money) override { Count(); m_dm.SendRspQryMon(money); }
  void RtnVirPosToQueue(std::unique_ptr<InvestorPositionMap> positions) override {
    Count();
    m_dm.RtnVirPosToQueue(std::move(positions));
  }
  void RtnRealPosToQueue(const InvestorPositionMap& positions) override {
    Count();
    m_dm.RtnRealPosToQueue(positions);
  }
  void RtnAmoToQueue(const AccountAmountField& amount) override { Count(); m_dm.RtnAmoToQueue(amount); }
  void RspQryposToQueue(const PositionQueryList& positions) override { Count(); m_dm.RspQryposToQueue(positions); }
  void RspQryRealPosToQueue(const PositionQueryList& positions) override {
    Count();
    m_dm.RspQryRealPosToQueue(positions);
  }
  void RspPoolFin(const PoolInfoField& pool) override { Count(); m_dm.RspPoolFin(pool); }
  void RspPoolToQueue(const PoolInfoField& pool) override { Count(); m_dm.RspPoolToQueue(pool); }
  void RspPlanToQueue(const RiskPlanField& plan, int requestId) override {
    Count();
    m_dm.RspPlanToQueue(plan, requestId);
  }
  void RspPlanFin(const RiskPlanField& plan, int requestId) override { Count(); m_dm.RspPlanFin(plan, requestId); }
  void RtnPlanUpdateToQueue(const RiskPlanUpdateField& update) override {
    Count();
    m_dm.RtnPlanUpdateToQueue(update);
  }
  void RtnNet2PlanUpdateToQueue(const QryNetValue2RiskPlanField& update) override {
    Count();
    m_dm.RtnNet2PlanUpdateToQueue(update);
  }
  void RspNet2PlanToQueue(const NetValue2RiskPlanField& band) override { Count(); m_dm.RspNet2PlanToQueue(band); }
  void RspNet2PlanFinToQueue(const NetValue2RiskPlanField& band) override {
    Count();
    m_dm.RspNet2PlanFinToQueue(band);
  }
  void RspSinglePosToQueue(const InvestorPositionField& position) override {
    Count();
    m_dm.RspSinglePosToQueue(position);
  }
  void RspSingleRealPosToQueue(const InvestorPositionField& position) override {
    Count();
    m_dm.RspSingleRealPosToQueue(position);
  }
  void RspQryPosFinToQueue() override { Count(); m_dm.RspQryPosFinToQueue(); }
  void RspQryRealPosFinToQueue() override { Count(); m_dm.RspQryRealPosFinToQueue(); }
  void DropAccountSelectedPosToQueue(const char* accountId) override {
    Count();
    m_dm.DropAccountSelectedPosToQueue(accountId);
  }

  uint64_t Queued() const { return m_queued.load(); }
  // When the quote was released; 0 when it was not, or was taken already.
  double TakeReleaseTime(const DepthMarketData& quote) {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_released.find(ReleaseKey(quote));
    if (found == m_released.end()) return 0;
    const double at = found->second;
    m_released.erase(found);
    return at;
  }
  // The release times of the quotes not taken yet; forgets them.
  std::vector<double> TakeWaitingReleases() {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<double> times;
    for (const auto& [key, at] : m_released) times.push_back(at);
    m_released.clear();
    return times;
  }

 private:
  void Count() { ++m_queued; }

  DataManager& m_dm;
  std::atomic<uint64_t> m_queued{0};
  std::mutex m_lock;
  std::unordered_map<std::string, double> m_released;
};

// The data manager's thread: each message taken and dispatched, the length
// of the session's part of the queue noted as it is taken, and the end of
// each released quote's handler against its release.
class EngineThread {
 public:
  EngineThread(DataManager& dm, StampedQueue& queue) : m_dm(dm), m_queue(queue), m_thread([this] { Run(); }) {}
  ~EngineThread() {
    m_stop = true;
    m_thread.join();
  }
  EngineThread(const EngineThread&) = delete;
  EngineThread& operator=(const EngineThread&) = delete;

  // Figures from now on: the largest queue and the releases from `from` on.
  void StartMeasuring(double from) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_from = from;
    m_largestQueue = 0;
    m_latencies.clear();
  }
  uint64_t Taken() const { return m_taken.load(); }
  uint64_t LargestQueue() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_largestQueue;
  }
  // Of the quotes released before `until`.
  std::vector<double> Latencies(double until) {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<double> latencies;
    for (const auto& [released, latency] : m_latencies)
      if (released < until) latencies.push_back(latency);
    return latencies;
  }

 private:
  void Run() {
    while (!m_stop) {
      std::unique_ptr<AdmMsg> message = m_dm.WaitQueued(10);
      if (!message) continue;
      if (message->Type != AdmMsgType::EvaluateAccounts) {
        const uint64_t waiting = m_queue.Queued() - m_taken.load();
        ++m_taken;
        std::lock_guard<std::mutex> hold(m_lock);
        m_largestQueue = std::max(m_largestQueue, waiting);
      }
      m_dm.Dispatch(*message);
      if (message->Type != AdmMsgType::RtnMarket) continue;
      const MarketInfo* quote = message->Payload.Get<MarketInfo>();
      if (quote == nullptr) continue;
      const double released = m_queue.TakeReleaseTime(quote->m_DepthMarketData);
      const double handled = Now();
      std::lock_guard<std::mutex> hold(m_lock);
      if (released >= m_from) m_latencies.emplace_back(released, handled - released);
    }
  }

  DataManager& m_dm;
  StampedQueue& m_queue;
  std::atomic<bool> m_stop{false};
  std::atomic<uint64_t> m_taken{0};
  std::mutex m_lock;
  double m_from = 1e300;  // no figures before StartMeasuring
  uint64_t m_largestQueue = 0;
  std::vector<std::pair<double, double>> m_latencies;  // release time, seconds to the handler's end
  std::thread m_thread;
};

// The frame's clock: from 10:00:00, a second each wall-clock second, into the
// application's shared data and to the data manager (type 60); the stream's
// quotes carry the same time of day.
class ServerClock {
 public:
  ServerClock(PublicData& shared, StampedQueue& queue) : m_shared(shared), m_queue(queue) {
    Tick();
    m_thread = std::thread([this] { Run(); });
  }
  ~ServerClock() {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_stop = true;
    }
    m_stopped.notify_all();
    m_thread.join();
  }
  ServerClock(const ServerClock&) = delete;
  ServerClock& operator=(const ServerClock&) = delete;
  // "hh:mm:ss" of the current second, for the stream's quotes (any thread).
  void Text(char (&text)[16]) const { m_shared.GetServerTimeText(text); }

 private:
  void Tick() {
    const int second = m_second.load();
    const time_t serverTime = PublicData::ParseTimeOfDay("10:00:00") + second;
    m_shared.StoreServerTime(serverTime);
    m_queue.SetServerTime(static_cast<int32_t>(serverTime));
  }
  void Run() {
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
      next += std::chrono::seconds(1);
      if (m_stopped.wait_until(hold, next, [this] { return m_stop; })) return;
      ++m_second;
      Tick();
    }
  }
  PublicData& m_shared;
  StampedQueue& m_queue;
  std::atomic<int> m_second{0};
  std::mutex m_lock;
  std::condition_variable m_stopped;
  bool m_stop = false;
  std::thread m_thread;
};

BenchDesk& TheDesk() {
  static BenchDesk* desk = [] {
    auto* made = new BenchDesk(5000, kQuotedInstruments);
    made->QuoteEveryInstrument();
    return made;
  }();
  return *desk;
}

// What a message still queued at the end leaves: a full-pass slice runs, so
// the pass ends; the session's messages go unhandled.
void DiscardQueued(DataManager& dm) {
  while (std::unique_ptr<AdmMsg> message = dm.TakeQueued())
    if (message->Type == AdmMsgType::EvaluateAccounts) dm.Dispatch(*message);
}

void QuoteStream(benchmark::State& state) {
  World();
  BenchDesk& desk = TheDesk();
  const int marketDelay = static_cast<int>(state.range(0));
  const bool referenceWalk = state.range(1) != 0;
  DataManager& dm = desk.dm;
  if (referenceWalk) {
    dm.SetQuotePlanWalk([&desk](const char* instrumentId, const char* productId, const char* timeText) {
      reference::CheckAccountPlans(desk.dm, desk.accountIds, instrumentId, productId, timeText);
    });
  }
  const uint64_t passesBefore = dm.GetFullPassCount();
  StampedQueue queue(dm);
  for (auto _ : state) {
    std::vector<std::string> ids;
    for (int i = 0; i < kQuotedInstruments; ++i) ids.push_back(InstrumentId(i));
    QuoteFeed feed(ids, marketDelay, &queue);
    if (!feed.ready) {
      state.SkipWithError("the feed did not log in and subscribe");
      break;
    }
    EngineThread engine(dm, queue);
    ServerClock clock(desk.shared, queue);
    const auto makeQuote = [&clock](size_t k, int32_t sequence, MdDepthMarketDataField& quote) {
      quote.Quote.Volume = sequence;
      quote.Quote.PreClosePrice = 3000;
      quote.Quote.LastPrice = 3000 + static_cast<double>((sequence + static_cast<int32_t>(k)) % 40) - 20;
      quote.Quote.UpperLimitPrice = 3300;
      quote.Quote.LowerLimitPrice = 2700;
      char time[16];
      clock.Text(time);
      CopyText(quote.Quote.UpdateTime, time);
    };
    feed.front.StartStream(ids, kQuotesPerSecond, 0, makeQuote);
    std::this_thread::sleep_for(std::chrono::seconds(kWarmUpSeconds));
    const double begin = Now();
    engine.StartMeasuring(begin);
    const uint64_t queuedBefore = queue.Queued();
    const uint64_t madeBefore = feed.front.StreamMade();
    for (int second = kQueueSampleSeconds; second <= kWindowSeconds; second += kQueueSampleSeconds) {
      std::this_thread::sleep_until(std::chrono::steady_clock::now() +
                                    std::chrono::duration<double>(begin + second - Now()));
      char name[32];
      std::snprintf(name, sizeof name, "queue_at_%02ds", second);
      state.counters[name] = static_cast<double>(queue.Queued() - engine.Taken());
    }
    const double end = Now();
    feed.front.StopStream();
    state.counters["queue_end"] = static_cast<double>(queue.Queued() - engine.Taken());
    state.counters["queue_max"] = static_cast<double>(engine.LargestQueue());
    std::vector<double> latencies = engine.Latencies(end);
    const size_t handled = latencies.size();
    for (double released : queue.TakeWaitingReleases())
      if (released >= begin && released < end) latencies.push_back(end - released);
    const double seconds = end - begin;
    state.counters["release_to_handled_p50_ms"] = Percentile(latencies, 0.5) * 1e3;
    state.counters["release_to_handled_p99_ms"] = Percentile(latencies, 0.99) * 1e3;
    state.counters["releases_per_s"] = static_cast<double>(latencies.size()) / seconds;
    state.counters["unhandled_at_end"] = static_cast<double>(latencies.size() - handled);
    state.counters["quotes_per_s"] = static_cast<double>(feed.front.StreamMade() - madeBefore) / seconds;
    state.counters["messages_per_s"] = static_cast<double>(queue.Queued() - queuedBefore) / seconds;
  }
  // The feed, the clock and the engine's thread have stopped: nothing queues any more.
  DiscardQueued(dm);
  state.counters["full_passes"] = static_cast<double>(dm.GetFullPassCount() - passesBefore);
  dm.SetQuotePlanWalk(nullptr);
}
void BM_QuoteStream(benchmark::State& state) { QuoteStream(state); }
BENCHMARK(BM_QuoteStream)
    ->ArgNames({"delay", "reference"})
    ->Args({50, 0})
    ->Args({50, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
