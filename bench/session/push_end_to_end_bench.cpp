// Pushes end to end at 5,000 accounts: the scripted risk server sends money
// (plain, and compressed 100 records a push) and 20 positions per account
// over loopback; the real client library decodes them and the wrapper keeps
// them in its stores. The baseline is the client library alone, into
// callbacks that only count. Each run ends when a generic answer sent after
// the pushes arrives: the library delivers in order, so by then every push
// was handed over. (How long a batch holds the lock, and how many 500 ms
// batches the last record waits, are in push_stores_bench.)
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "ApplicationObjects.h"
#include "CTradeCacheCenter.h"
#include "ConfigObject.h"
#include "KVMoniterClient.h"
#include "Kelvo_Log.h"
#include "MonitorApi.h"
#include "PublicData.h"
#include "ScriptedRiskServer.h"
#include "SessionObjects.h"

namespace {

constexpr int kAccounts = 5000;
// 5,000 accounts times 20 gives 100,000 positions, the same number of records as the money runs,
// so the times can be compared directly.
constexpr int kPositionsPerAccount = 20;
// Has to stay a multiple of 100, because CompressedMoney always fills whole batches: 250 would
// send 300 records while the rate counted 250.
constexpr int kMoneyPushes = 100000;
constexpr uint32_t MsgRtnInvestorMoney = 0x40040002;
constexpr uint32_t MsgRtnInvestorPosition = 0x40040003;
constexpr uint32_t MsgRtnInvestorMoneyZip = 0x40040012;
constexpr uint32_t MsgRequest = 0x40049;

// Account names repeat every kAccounts records while the balance keeps rising: i = 5003 gives
// acc00003 with balance 5003. Each account therefore gets 20 pushes in a run, each with a
// different balance.
InvestorMoneyField MoneyOf(int i) {
  InvestorMoneyField money{};
  std::snprintf(money.BrokerID, sizeof money.BrokerID, "b1");
  std::snprintf(money.AccountID, sizeof money.AccountID, "acc%05d", i % kAccounts);
  money.PreBalance = 1.0;
  money.Balance = i;
  return money;
}

std::string PlainMoney() {
  std::string bytes;
  for (int i = 0; i < kMoneyPushes; ++i) bytes += riskpeer::Encode(MsgRtnInvestorMoney, riskpeer::Bytes(MoneyOf(i)));
  return bytes;
}

std::string CompressedMoney() {
  std::string bytes;
  // The 100 records are joined first and deflated as one block, so a run carries 1,000 messages
  // instead of 100,000 for the same records.
  for (int i = 0; i < kMoneyPushes; i += 100) {
    std::string records;
    for (int k = i; k < i + 100; ++k) records += riskpeer::Bytes(MoneyOf(k));
    bytes += riskpeer::Encode(MsgRtnInvestorMoneyZip, riskpeer::Deflate(records));
  }
  return bytes;
}

std::string Positions() {
  std::string bytes;
  for (int a = 0; a < kAccounts; ++a)
    for (int p = 0; p < kPositionsPerAccount; ++p) {
      InvestorPositionField position{};
      std::snprintf(position.BrokerID, sizeof position.BrokerID, "b1");
      std::snprintf(position.InvestorID, sizeof position.InvestorID, "acc%05d", a);
      // Two neighbouring values of p share an instrument and differ in direction: p = 0 and 1 give
      // ins00 with '0' and '1', p = 19 gives ins09 with '1'. So the 20 positions of an account are
      // ten instruments on two sides, with no duplicate inside a run.
      std::snprintf(position.InstrumentID, sizeof position.InstrumentID, "ins%02d", p / 2);
      position.Direction = p % 2 ? '1' : '0';
      position.HedgeFlag = '1';
      position.Volume = 1;
      bytes += riskpeer::Encode(MsgRtnInvestorPosition, riskpeer::Bytes(position));
    }
  return bytes;
}

// The terminating zero is added by hand, since a std::string made from a literal does not count it
// in its length and it would not be sent.
std::string Marker() { return riskpeer::Encode(MsgRequest, std::string(R"({"fun":31})") + '\0'); }

// The end of a run: the marker's generic answer.
class Finish {
 public:
  // Counting instead of setting a flag means an answer that arrives before Wait is called is not
  // lost.
  void Signal() {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_count;
    m_changed.notify_all();
  }
  // count is the total since construction, not the number still to come: the third run waits for
  // 3. Returns false if the total is not reached within 120 seconds.
  bool Wait(int count) {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, std::chrono::seconds(120), [&] { return m_count >= count; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_count = 0;
};

class CountingSpi : public CKVMonitorClientSpi {
 public:
  void OnRtnInvestorMoney(InvestorMoneyField*) override { ++records; }
  void OnRtnInvestorPosition(InvestorPositionField*) override { ++records; }
  // The content is not looked at, so any generic answer ends a run, not just the marker's.
  void OnRspRequest(const char*, int) override { finish.Signal(); }
  std::atomic<int64_t> records{0};
  Finish finish;
};

// Only the generic answer is replaced, and the base version is not called for it; the money and
// position pushes still go through MonitorApi's own handling, which is what gets timed.
class TimedMonitorApi : public MonitorApi {
 public:
  using MonitorApi::MonitorApi;
  void OnRspRequest(const char*, int) override { finish.Signal(); }
  Finish finish;
};

// Shared by both kinds of run, so the client works with the same timers alone and under the
// wrapper. Fields not set here keep their defaults.
MonitorTimings Timings() {
  MonitorTimings timings;
  timings.idleMs = 5000;
  timings.replyMs = 5000;
  timings.retryMs = 100;
  return timings;
}

// The application objects a wrapper needs, in a temporary folder.
struct Wiring {
  // The process id in the name keeps two benchmark processes from sharing, or removing, each
  // other's folder.
  Wiring() : folder(std::filesystem::temp_directory_path() / ("kelvo-push-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder);
    log.Init("bench", 1);
    log.SetMainDir((folder / "log_files").c_str());
    SetApplicationObjects(nullptr, &publicData, nullptr);
    SetAppConfigObject(&config);
    // The centre is started before it is published to the application, and the destructor
    // withdraws it before stopping it, so the application pointer does not refer to a stopped
    // centre.
    center.Start(&log);
    SetAppCacheCenter(&center);
    SetAllWindowsReady();
  }
  ~Wiring() {
    SetAppCacheCenter(nullptr);
    center.Stop();
    SetAppConfigObject(nullptr);
    SetApplicationObjects(nullptr, nullptr, nullptr);
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
  Kelvo_Log log;
  PublicData publicData;
  ConfigObject config{nullptr, nullptr};
  CTradeCacheCenter center;
};

void RunLibraryAlone(benchmark::State& state, const std::string& pushes, int64_t records) {
  riskpeer::ScriptedRiskServer server;
  if (!server.Start()) return state.SkipWithError("no server");
  CountingSpi spi;
  auto* client = new KVMoniterClient(Timings());
  // Registered before Connect, so callbacks have a receiver from the first message on.
  client->RegisterSpi(&spi);
  client->Connect("127.0.0.1", server.Port());
  if (!server.WaitForConnections(1, 5000)) return state.SkipWithError("no connection");
  int runs = 0;
  for (auto _ : state) {
    // The marker is joined to the pushes and sent in one call, so it follows the last of them on
    // the same connection. Joining copies the pushes inside the timed loop, a cost that both kinds
    // of run carry alike.
    server.SendRaw(pushes + Marker());
    if (!spi.finish.Wait(++runs)) return state.SkipWithError("the marker never came");
  }
  // records counts records, not messages, so the plain and compressed money runs report comparable
  // rates.
  state.SetItemsProcessed(state.iterations() * records);
  client->Release();
}

void RunWrapper(benchmark::State& state, const std::string& pushes, int64_t records) {
  // Made by the first wrapper benchmark and never deleted, so the later ones use the same
  // application objects and the pointers to them stay set until the process ends.
  static Wiring* wiring = new Wiring;
  riskpeer::ScriptedRiskServer server;
  if (!server.Start()) return state.SkipWithError("no server");
  auto api = std::make_unique<TimedMonitorApi>(&wiring->log, "127.0.0.1", server.Port());
  // Set before Connect, so the wrapper's connection is made with the same client class and timings
  // as the library-alone run.
  api->SetClientFactory([] { return new KVMoniterClient(Timings()); });
  api->Connect();
  if (!server.WaitForConnections(1, 5000)) return state.SkipWithError("no connection");
  int runs = 0;
  for (auto _ : state) {
    server.SendRaw(pushes + Marker());
    if (!api->finish.Wait(++runs)) return state.SkipWithError("the marker never came");
  }
  state.SetItemsProcessed(state.iterations() * records);
  // Ends the wrapper while the server is still there. On the early returns the order is the same,
  // as api is declared after server and so destroyed first.
  api.reset();
}

// The pushes are built as an argument, before the timed loop starts, so encoding them is not part
// of the result; the same holds for the benchmarks below.
void BM_LibraryAloneMoneyPlain(benchmark::State& state) { RunLibraryAlone(state, PlainMoney(), kMoneyPushes); }
void BM_WrapperMoneyPlain(benchmark::State& state) { RunWrapper(state, PlainMoney(), kMoneyPushes); }
void BM_LibraryAloneMoneyCompressed(benchmark::State& state) {
  RunLibraryAlone(state, CompressedMoney(), kMoneyPushes);
}
void BM_WrapperMoneyCompressed(benchmark::State& state) { RunWrapper(state, CompressedMoney(), kMoneyPushes); }
void BM_LibraryAlonePositions(benchmark::State& state) {
  RunLibraryAlone(state, Positions(), kAccounts * kPositionsPerAccount);
}
void BM_WrapperPositions(benchmark::State& state) {
  RunWrapper(state, Positions(), kAccounts * kPositionsPerAccount);
}

// Real time is needed because the benchmark's thread sleeps in Wait while other threads receive
// and decode; its own CPU time would miss that work.
BENCHMARK(BM_LibraryAloneMoneyPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WrapperMoneyPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibraryAloneMoneyCompressed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WrapperMoneyCompressed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibraryAlonePositions)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WrapperPositions)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
