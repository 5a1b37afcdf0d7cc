// The risk-monitor client under a stream of pushes from the scripted server
// over loopback: position pushes end to end, with the library's log at its
// level 5 and without a log, and compressed money pushes; inflation of the
// same data by the library's inflater and by plain zlib.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "InvestorMoneyUnZip.h"
#include "KVMoniterClient.h"
#include "KVMonitorClientLibrary.h"
#include "Kelvo_Base.h"
#include "OsFiles.h"
#include "ScriptedRiskServer.h"

namespace {

// Has to be a multiple of kBatch, as the send loop counts whole batches: 1,000,000 / 10,000 gives
// 100 sends. With a remainder it would send more than it waits for, and the surplus could be
// counted in the next iteration.
constexpr int kPositions = 1000000;
constexpr int kBatch = 10000;
// Sent in groups of 100, so this must be a multiple of 100. With 100 records in each push, one
// iteration waits for 1,000,000 records.
constexpr int kZipPushes = 10000;
constexpr int kMoneyPerPush = 100;

// The callbacks run while the benchmark thread sends or sleeps, so the counts are atomic. Relaxed
// increments suffice because no other data is handed over through them; none is lost, and the
// waiting thread needs nothing but the total.
class Counter : public CKVMonitorClientSpi {
 public:
  void OnFrontConnected() override { connected.store(true); }
  void OnRtnInvestorPosition(InvestorPositionField*) override { positions.fetch_add(1, std::memory_order_relaxed); }
  void OnRtnInvestorMoney(InvestorMoneyField*) override { money.fetch_add(1, std::memory_order_relaxed); }
  std::atomic<bool> connected{false};
  std::atomic<long> positions{0};
  std::atomic<long> money{0};
};

// Order matters at both ends: the program folder exists and is set before kvbase_init runs, and
// kvbase_fini runs before the folder is deleted.
struct Setup {
  Setup() {
    folder = (std::filesystem::temp_directory_path() / "kvmonitor_bench").string();
    std::filesystem::create_directories(folder);
    OsLayer::SetProgramFolder(folder.c_str());
    kvbase_init();
  }
  ~Setup() {
    kvbase_fini();
    std::filesystem::remove_all(folder);
  }
  std::string folder;
};

// The function-local static is built on the first call and destroyed at program exit, so
// benchmarks that run one after another share one initialisation.
Setup& Once() {
  static Setup setup;
  return setup;
}

// The seed shifts both account numbers and balances, so bodies made with different seeds differ.
// For k = 99 and seed = 63 the account is 80162 and the balance 1001399.5. Fields not set here
// stay zero.
std::string MoneyRecords(int count, int seed) {
  std::string records;
  for (int k = 0; k < count; ++k) {
    InvestorMoneyField money{};
    std::snprintf(money.BrokerID, sizeof money.BrokerID, "9999");
    std::snprintf(money.AccountID, sizeof money.AccountID, "%d", 80000 + (k + seed) % 5000);
    money.Balance = 1000000.0 + k * 13.5 + seed;
    money.Available = money.Balance * 0.7;
    money.CurrMargin = money.Balance * 0.3;
    records += riskpeer::Bytes(money);
  }
  return records;
}

// Polls, because the callbacks signal nothing but the count. The steady clock keeps the limit of
// 120 seconds independent of changes to the system time; false means the target was not reached by
// then.
bool WaitUntil(const std::atomic<long>& value, long target) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (value.load() < target) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Startup comes before the client is created and cleanup after its release, and both depend on
// withLog. The counter is declared before the client and outlives it, since the client calls back
// into it.
void StreamPositions(benchmark::State& state, bool withLog) {
  Once();
  if (withLog) KVMonitorClientStartup();
  riskpeer::ScriptedRiskServer server;
  server.Start();
  Counter counter;
  KVMoniterClient* client = new KVMoniterClient();
  client->RegisterSpi(&counter);
  client->Connect("127.0.0.1", server.Port());
  while (!counter.connected.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The client's connect callback and the server's own record of the connection are separate
  // events, so both are awaited before anything is sent.
  server.WaitForConnections(1, 5000);

  InvestorPositionField position{};
  std::snprintf(position.InvestorID, sizeof position.InvestorID, "80001");
  std::snprintf(position.BrokerID, sizeof position.BrokerID, "9999");
  std::snprintf(position.InstrumentID, sizeof position.InstrumentID, "rb2405");
  position.Direction = '0';
  position.HedgeFlag = '1';
  position.Volume = 10;
  const std::string one = riskpeer::Encode(0x40040003, riskpeer::Bytes(position));
  std::string batch;
  // The packets are encoded and joined before timing starts, so the loop pays for sending and
  // receiving but not for encoding.
  for (int k = 0; k < kBatch; ++k) batch += one;

  for (auto _ : state) {
    // Resetting is sound because the previous iteration waited for its full count, so none of its
    // pushes are still on the way. After a timeout, SkipWithError ends the loop instead.
    counter.positions.store(0);
    for (int sent = 0; sent < kPositions; sent += kBatch) server.SendRaw(batch);
    if (!WaitUntil(counter.positions, kPositions)) state.SkipWithError("pushes did not all arrive");
  }
  state.SetItemsProcessed(state.iterations() * kPositions);
  state.SetBytesProcessed(state.iterations() * kPositions * static_cast<int64_t>(one.size()));
  client->Release();
  if (withLog) KVMonitorClientCleanup();
}

void BM_PositionPushesWithLog(benchmark::State& state) { StreamPositions(state, true); }
void BM_PositionPushesWithoutLog(benchmark::State& state) { StreamPositions(state, false); }
// Wall-clock time is used because the benchmark thread mostly sleeps while the pushes are handled;
// its CPU time would make the rate look far too high.
BENCHMARK(BM_PositionPushesWithLog)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PositionPushesWithoutLog)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

std::vector<std::string> ZipBodies() {
  std::vector<std::string> bodies;
  for (int k = 0; k < 64; ++k) bodies.push_back(riskpeer::Deflate(MoneyRecords(kMoneyPerPush, k)));
  return bodies;
}

void BM_CompressedMoneyPushes(benchmark::State& state) {
  Once();
  KVMonitorClientStartup();
  riskpeer::ScriptedRiskServer server;
  server.Start();
  Counter counter;
  KVMoniterClient* client = new KVMoniterClient();
  client->RegisterSpi(&counter);
  client->Connect("127.0.0.1", server.Port());
  while (!counter.connected.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server.WaitForConnections(1, 5000);
  const std::vector<std::string> bodies = ZipBodies();
  std::string batch;
  // There are 64 bodies for 100 packets, so bodies 0 to 35 appear twice in a batch and 36 to 63
  // once.
  for (int k = 0; k < 100; ++k) batch += riskpeer::Encode(0x40040012, bodies[k % bodies.size()]);

  for (auto _ : state) {
    counter.money.store(0);
    for (int sent = 0; sent < kZipPushes; sent += 100) server.SendRaw(batch);
    if (!WaitUntil(counter.money, static_cast<long>(kZipPushes) * kMoneyPerPush)) {
      state.SkipWithError("records did not all arrive");
    }
  }
  // Items are pushes; the separate counter gives records, which is 100 times as many.
  state.SetItemsProcessed(state.iterations() * kZipPushes);
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kZipPushes * kMoneyPerPush,
                                                   benchmark::Counter::kIsRate);
  client->Release();
  KVMonitorClientCleanup();
}
BENCHMARK(BM_CompressedMoneyPushes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Inflation alone, over the same bodies: the library's record-by-record
// inflater, and one plain inflate call into a buffer.
void BM_InflateLibrary(benchmark::State& state) {
  const std::vector<std::string> bodies = ZipBodies();
  InvestorMoneyUnZip unzip;
  long records = 0;
  size_t k = 0;
  for (auto _ : state) {
    const std::string& body = bodies[k++ % bodies.size()];
    // The callback runs once per 448-byte record and does no more than count, so the time is that
    // of inflating and splitting the data.
    unzip.Inflate(body.data(), static_cast<uint32_t>(body.size()), 448, [&records](char*) { ++records; });
  }
  benchmark::DoNotOptimize(records);
  // Counts inflated bytes, 100 * 448 = 44,800 per body. The plain zlib benchmark uses the same
  // figure, which makes the two rates comparable.
  state.SetBytesProcessed(state.iterations() * kMoneyPerPush * 448);
}
BENCHMARK(BM_InflateLibrary);

void BM_InflatePlainZlib(benchmark::State& state) {
  const std::vector<std::string> bodies = ZipBodies();
  // Allocated once outside the loop. It has to hold a whole inflated body of 44,800 bytes, because
  // inflate is called a single time for each.
  std::vector<char> out(InvestorMoneyUnZip::OutputSize);
  size_t k = 0;
  for (auto _ : state) {
    const std::string& body = bodies[k++ % bodies.size()];
    // Zero initialisation matters: null allocator fields make zlib use its default allocation
    // functions.
    z_stream stream{};
    // Negative window bits select raw deflate data without a zlib header or checksum, with a
    // window of 32 KB. Setting up and ending the stream is part of every iteration, so that cost
    // is measured too.
    inflateInit2(&stream, -15);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kMoneyPerPush * 448);
}
BENCHMARK(BM_InflatePlainZlib);

}  // namespace
