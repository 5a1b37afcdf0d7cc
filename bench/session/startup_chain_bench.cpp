// The start-up query chain against the scripted risk server on loopback with
// 20,000 instruments and 5,000 accounts (half fund, half operation accounts;
// rows in every step): the time of each step and its rows per second through
// the wrapper, the cache centre and the query dialog's handlers, beside the
// client library's own receipt of the same eight answers (callbacks counted)
// in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CLoginDlg.h"
#include "CQryInfoDlg.h"
#include "CTradeCacheCenter.h"
#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "ConfigObject.h"
#include "DemoBook.h"
#include "InstrumentManager.h"
#include "KVMoniterClient.h"
#include "KVMonitorClientLibrary.h"
#include "KelvoDBLoader.h"
#include "KelvoPrompt.h"
#include "Kelvo_Base.h"
#include "Kelvo_Log.h"
#include "LoginSharedFields.h"
#include "MonitorApi.h"
#include "OsFiles.h"
#include "PublicData.h"
#include "RealAccountManager.h"
#include "ScriptedRiskServer.h"
#include "ServerEntry.h"
#include "SessionObjects.h"
#include "VirtualAccountManager.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"
#include "WndTimers.h"

namespace {

// These two counts are also the numerators of the rows-per-second figures in ReportSteps, so Rows
// has to generate exactly this many records for each step.
constexpr int kInstruments = 20000;
constexpr int kAccounts = 5000;
// The step number is the shared index of the whole benchmark. Entry k here, entry k of kStepNames,
// Rows(k), RecordSize(k) and case k in BM_ClientLibraryReceipt must describe the same query, in
// the order in which the query dialog runs its steps, because the dialog's times are assigned to
// steps by position alone. If kStepCount grows without a new entry here, the array still compiles
// and ends in a zero.
constexpr uint32_t kQueries[CQryInfoDlg::kStepCount] = {0x40006, 0x40007, 0x40013, 0x40014,
                                                        0x40016, 0x40005, 0x40004, 0x4000C};
const char* const kStepNames[CQryInfoDlg::kStepCount] = {"instruments", "accounts",   "groups",       "statuses",
                                                         "amounts",     "pos_limits", "cancel_limits", "global_config"};

// Account k: fund accounts 80000.. with broker 9999, operation accounts 90000..
void Account(int k, char* id, size_t idSize, char* broker, size_t brokerSize) {
  // Even k gives a fund account and odd k an operation account: 0 becomes 800000 with broker 9999,
  // 1 becomes 900001 with an empty broker. With k below 5,000 the two id ranges cannot meet, so
  // each id is unique and is the same in every step's rows.
  const bool fund = k % 2 == 0;
  std::snprintf(id, idSize, "%d", (fund ? 800000 : 900000) + k);
  std::snprintf(broker, brokerSize, "%s", fund ? "9999" : "");
}

// Builds the complete answer to one query as raw record bytes. Step 0 returns early with the
// instruments; the other steps share the account loop, where the switch picks the record type and
// the default case stands for step 7. Each record starts zeroed, so fields not set here go out as
// zeros.
std::vector<std::string> Rows(int step) {
  std::vector<std::string> rows;
  if (step == 0) {
    for (int k = 0; k < kInstruments; ++k) {
      InstrumentField instrument{};
      std::snprintf(instrument.InstrumentID, sizeof instrument.InstrumentID, "i%05d", k);
      std::snprintf(instrument.ExchangeID, sizeof instrument.ExchangeID, "SHFE");
      // The remainder spreads the instruments over 200 products of 100 each: k = 203 is instrument
      // i00203 of product p3.
      std::snprintf(instrument.ProductID, sizeof instrument.ProductID, "p%d", k % 200);
      instrument.ProductClass = '1';
      instrument.VolumeMultiple = 10;
      instrument.PriceTick = 0.5;
      std::snprintf(instrument.ExpireDate, sizeof instrument.ExpireDate, "20301231");
      rows.push_back(riskpeer::Bytes(instrument));
    }
    return rows;
  }
  for (int k = 0; k < kAccounts; ++k) {
    char id[16];
    char broker[12];
    Account(k, id, sizeof id, broker, sizeof broker);
    switch (step) {
      case 1: {
        InvestorField row{};
        CopyText(row.InvestorID, id);
        CopyText(row.BrokerID, broker);
        CopyText(row.InvestorName, id);
        rows.push_back(riskpeer::Bytes(row));
        break;
      }
      case 2: {
        AccountGroupField row{};
        CopyText(row.InvestorID, id);
        CopyText(row.BrokerID, broker);
        // Fifty groups of 100 accounts. Since 50 is even, k % 50 keeps the parity of k, so a group
        // holds either fund or operation accounts and never both: accounts 1, 51 and 101 all fall
        // into group 1.
        row.GroupID = k % 50;
        std::snprintf(row.GroupName, sizeof row.GroupName, "g%d", k % 50);
        rows.push_back(riskpeer::Bytes(row));
        break;
      }
      case 3: {
        AccountStatusField row{};
        CopyText(row.InvestorID, id);
        CopyText(row.BrokerID, broker);
        row.Status = '0';
        rows.push_back(riskpeer::Bytes(row));
        break;
      }
      case 4: {
        AccountAmountField row{};
        CopyText(row.AccountID, id);
        CopyText(row.BrokerID, broker);
        row.shar = 1000 + k;
        rows.push_back(riskpeer::Bytes(row));
        break;
      }
      case 5: {
        PositionLimitField row{};
        CopyText(row.AccountID, id);
        CopyText(row.BrokerID, broker);
        // The products are named as in step 0, p0 to p199, so each limit refers to a product that
        // the instrument rows contain. Each product gets the limits of 25 accounts.
        std::snprintf(row.Product, sizeof row.Product, "p%d", k % 200);
        row.MaxPositionVolume = 100;
        rows.push_back(riskpeer::Bytes(row));
        break;
      }
      case 6: {
        CancelLimitField row{};
        CopyText(row.AccountID, id);
        CopyText(row.BrokerID, broker);
        row.Volume = 400;
        rows.push_back(riskpeer::Bytes(row));
        break;
      }
      default: {
        AccountGlobleConfigField row{};
        CopyText(row.Account, id);
        CopyText(row.BrokerID, broker);
        row.positionVolume = 200;
        rows.push_back(riskpeer::Bytes(row));
        break;
      }
    }
  }
  return rows;
}

// Gives the server the size of one record of a step's answer. The order must follow the record
// types that Rows builds, and step must be below the eight entries, as the index is not checked.
uint32_t RecordSize(int step) {
  const uint32_t sizes[] = {sizeof(InstrumentField),       sizeof(InvestorField),      sizeof(AccountGroupField),
                            sizeof(AccountStatusField),    sizeof(AccountAmountField), sizeof(PositionLimitField),
                            sizeof(CancelLimitField),      sizeof(AccountGlobleConfigField)};
  return sizes[step];
}

// The process: libraries started, a folder of its own with config.dat, the
// server with the book's login and the generated answers, and a pump that
// wakes on every post.
struct World {
  World() {
    char pattern[] = "/tmp/kelvo_chain_bench_XXXXXX";
    folder = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    OsLayer::SetProgramFolder(folder.c_str());
    kvbase_init();
    KVMonitorClientStartup();
    // Installed before the server and the cache centre start, so that none of their posts goes
    // uncounted. The count changes under the lock, which keeps a post from slipping in between
    // PumpUntil's test of the count and its going to sleep.
    WndSystem::Queue().SetWakeUp([this] {
      {
        std::lock_guard<std::mutex> hold(lock);
        ++posts;
      }
      changed.notify_all();
    });
    // The benchmark works on its own copy, because the chain benchmark deletes the Instrument rows
    // before each run and the shipped database must keep them.
    std::filesystem::copy_file(SHIPPED_CONFIG_DATABASE, folder + "/config.dat");
    // A static local whose construction finishes before World's does, so it is destroyed after
    // World. The loader thus still exists when ~World resets the db made from it.
    static KelvoDBLoader loader;
    if (!loader.IsLoaded()) loader.Load(KELVODB_BENCH_LIBRARY_FOLDER "/libkelvodb.so");
    db = std::make_unique<ConfigDB>(loader.Create());
    bool created = false;
    db->Open((folder + "/config.dat").c_str(), created);
    log = std::make_unique<Kelvo_Log>();
    log->Init("bench", 1);
    log->SetMainDir((folder + "/log_files").c_str());
    riskpeer::DemoBook book;
    book.Parse("user bench bench\n", nullptr);
    book.Serve(server);
    // All eight answers are generated and registered before the server starts, so building the
    // rows costs nothing inside a measured step.
    for (int step = 0; step < CQryInfoDlg::kStepCount; ++step) {
      rows[step] = Rows(step);
      server.AnswerRecords(kQueries[step], rows[step], RecordSize(step));
    }
    server.Start();
    center.Start(log.get());
    SetAppCacheCenter(&center);
  }
  ~World() {
    SetAppCacheCenter(nullptr);
    center.Stop();  // before the base library goes
    server.Stop();
    // The wake-up captures this World and uses its lock and condition variable, so it has to be
    // removed before those members are destroyed.
    WndSystem::Queue().SetWakeUp(nullptr);
    db.reset();
    KVMonitorClientCleanup();
    kvbase_fini();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  // Runs posted messages on the calling thread until done() holds, testing it after each pump. It
  // returns nothing to tell success from running out of time, so the caller must look at the
  // result itself. The 300 seconds cover the whole call, not each wait.
  void PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    for (;;) {
      uint64_t seen = 0;
      {
        std::lock_guard<std::mutex> hold(lock);
        // The count is read before the pump, so a post arriving later is not lost. If 7 is read
        // here and another post comes while done() runs, the count is 8, the wait's condition
        // already holds and the loop pumps again at once.
        seen = posts;
      }
      // Pumped without holding the lock: a handler that posts a message runs the wake-up, which
      // takes this same non-recursive mutex.
      WndSystem::Queue().Pump();
      if (done()) return;
      std::unique_lock<std::mutex> hold(lock);
      if (!changed.wait_until(hold, deadline, [&] { return posts != seen; })) return;
    }
  }

  std::string folder;
  std::unique_ptr<ConfigDB> db;
  std::unique_ptr<Kelvo_Log> log;
  riskpeer::ScriptedRiskServer server;
  CTradeCacheCenter center;
  std::vector<std::string> rows[CQryInfoDlg::kStepCount];
  std::mutex lock;
  std::condition_variable changed;
  // Guarded by lock. Only the fact that it changed matters to PumpUntil, not its value.
  uint64_t posts = 0;
};

// Built on first use and shared by both benchmarks, so they run against the same server and the
// same rows. Each calls it ahead of its loop, which keeps the set-up out of the timing.
World& TheWorld() {
  static World world;
  return world;
}

using Clock = std::chrono::steady_clock;

// Takes each step's seconds summed over all iterations and reports the mean, so iterations must
// not be zero. An account step that took 0.15 s over 3 iterations shows as 50 ms and 100,000
// rows/s.
void ReportSteps(benchmark::State& state, const double seconds[], int iterations) {
  for (int step = 0; step < CQryInfoDlg::kStepCount; ++step) {
    const double mean = seconds[step] / iterations;
    const double rows = step == 0 ? kInstruments : kAccounts;
    state.counters[std::string(kStepNames[step]) + "_ms"] = mean * 1000;
    state.counters[std::string(kStepNames[step]) + "_rows/s"] = rows / mean;
  }
}

// The terminal's path: login dialog, then the query dialog's whole chain,
// each step timed from its status text to the next one's (the last to the end).
void BM_StartupChainThroughTheCacheCentre(benchmark::State& state) {
  World& world = TheWorld();
  double seconds[CQryInfoDlg::kStepCount] = {};
  int iterations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The configuration, managers and API are made anew in each iteration, so they carry nothing
    // over from the previous run; the database, log, server and cache centre in World are reused.
    ConfigObject config(world.db.get(), nullptr);
    auto entry = std::make_unique<ServerEntry>();
    entry->m_strName = "bench";
    entry->m_strAddress = "127.0.0.1";
    entry->m_nPort = world.server.Port();
    config.m_Servers.push_back(std::move(entry));
    config.m_strCfgFile = (world.folder + "/Config.cfg").c_str();
    PublicData publicData;
    LoginSharedFields fields;
    ScriptedPrompt prompt;
    ManualWndTimers timers;
    InstrumentManager instruments(world.db.get(), world.log.get(), &publicData);
    VirtualAccountManager virtualAccounts(world.log.get(), world.db.get());
    RealAccountManager realAccounts(&instruments, world.db.get());
    MonitorApi api(world.log.get(), "127.0.0.1", 1);
    api.SetClientFactory([] { return static_cast<CKVMonitorClientApi*>(new KVMoniterClient()); });
    CLoginDlg::Services loginServices;
    loginServices.monitorApi = &api;
    loginServices.configDB = world.db.get();
    loginServices.log = world.log.get();
    loginServices.config = &config;
    loginServices.publicData = &publicData;
    loginServices.cacheCenter = &world.center;
    {
      CLoginDlg login(loginServices, fields, prompt, timers);
      login.OnInitDialog();
      login.m_strUserID = "bench";
      login.m_strPassword = "bench";
      // Matches the m_strName of the server entry added above, while the user and password match
      // the line given to the DemoBook in World.
      login.m_strServerText = "bench";
      login.OnBnClickedLogin();
      world.PumpUntil([&] { return login.GetResult() != 0; });
      fields.m_strUserID = "bench";
      fields.m_strPassword = "bench";
    }
    // A stale catalogue: step 0 runs every time.
    world.db->Execute("delete from Instrument");
    CQryInfoDlg::Services services;
    services.monitorApi = &api;
    services.instruments = &instruments;
    services.virtualAccounts = &virtualAccounts;
    services.realAccounts = &realAccounts;
    services.publicData = &publicData;
    services.log = world.log.get();
    services.cacheCenter = &world.center;
    CQryInfoDlg dialog(services, fields);
    std::vector<Clock::time_point> starts;
    std::string status;
    // Stamps the moment at which the status text becomes a different one. Change notices that
    // leave the text as it was are ignored, otherwise they would add entries and shift every later
    // step.
    dialog.SetChangeHandler([&] {
      if (dialog.GetStatus() == status) return;
      status = dialog.GetStatus();
      starts.push_back(Clock::now());
    });
    state.ResumeTiming();
    dialog.OnInitDialog();
    world.PumpUntil([&] { return dialog.GetResult() != 0; });
    const Clock::time_point end = Clock::now();
    state.PauseTiming();
    starts.push_back(end);
    // Eight step starts plus the end make nine stamps. Any other number means the stamps no longer
    // line up with the steps, so the run is rejected, as is a chain that ended with another
    // result. SkipWithError does not leave the loop by itself, hence the break; the rejected run
    // is not added to the means.
    if (dialog.GetResult() != CQryInfoDlg::kIdOk || starts.size() != CQryInfoDlg::kStepCount + 1) {
      state.SkipWithError("the chain did not complete");
      break;
    }
    // Step k lasts from stamp k to stamp k + 1, so step 7 runs from the last status text to the
    // end. These figures come from their own clock and leave out both the work before the first
    // status text and the teardown of this iteration's objects.
    for (int step = 0; step < CQryInfoDlg::kStepCount; ++step)
      seconds[step] += std::chrono::duration<double>(starts[step + 1] - starts[step]).count();
    ++iterations;
    api.Release();
    state.ResumeTiming();
  }
  if (iterations > 0) ReportSteps(state, seconds, iterations);
}
// Wall time is what counts here, since the main thread spends part of the chain asleep in
// PumpUntil, and its CPU time would leave that out.
BENCHMARK(BM_StartupChainThroughTheCacheCentre)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same eight answers received by the client library alone: each query
// is sent when the previous answer's last callback came.
class Receiver : public CKVMonitorClientSpi {
 public:
  void OnFrontConnected() override { Bump(connected); }
  void OnRspUserLogin(RspUserLoginField*, RspInfoField*, int) override { Bump(logins); }
  void OnRspQryInstrument(InstrumentField*, RspInfoField*, int, bool last) override { Row(last); }
  void OnRspQryInvestor(InvestorField*, RspInfoField*, int, bool last) override { Row(last); }
  void OnRspQryAccountGroup(AccountGroupField*, RspInfoField*, int, bool last) override { Row(last); }
  void OnRspQryAccountStatus(AccountStatusField*, RspInfoField*, int, bool last) override { Row(last); }
  void OnRspQryAccountAmount(AccountAmountField*, RspInfoField*, int, bool last) override { Row(last); }
  void OnRspQryPositionLimit(PositionLimitField*, RspInfoField*, int, bool last) override { Row(last); }
  void OnRspQryCancelLimit(CancelLimitField*, RspInfoField*, int, bool last) override { Row(last); }
  void OnRspQryAccountGlobleConfig(AccountGlobleConfigField*, RspInfoField*, int, bool last) override { Row(last); }

  // The target is a running total, because the counters are never set back within a Receiver: the
  // answer to step 2 is complete when ends reaches 3.
  void Wait(const std::atomic<int>& counter, int target) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait_for(hold, std::chrono::seconds(300), [&] { return counter.load() >= target; });
  }
  std::atomic<int> connected{0};
  std::atomic<int> logins{0};
  std::atomic<int> ends{0};
  std::atomic<long> callbacks{0};

 private:
  // Every callback is counted, but only the last one of an answer wakes the waiter, so the rows in
  // between cost no lock. The relaxed count can still be read after Wait on ends: the mutex taken
  // in Bump and in Wait makes the additions that came before it visible.
  void Row(bool last) {
    callbacks.fetch_add(1, std::memory_order_relaxed);
    if (last) Bump(ends);
  }
  void Bump(std::atomic<int>& counter) {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      // Raised under the lock although the counter is atomic: without it, a notify could fall
      // between Wait's test and its sleep and be missed.
      counter.fetch_add(1);
    }
    m_changed.notify_all();
  }
  std::mutex m_lock;
  std::condition_variable m_changed;
};

void BM_ClientLibraryReceipt(benchmark::State& state) {
  World& world = TheWorld();
  double seconds[CQryInfoDlg::kStepCount] = {};
  int iterations = 0;
  long callbacks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Receiver receiver;
    CKVMonitorClientApi* client = new KVMoniterClient();
    client->RegisterSpi(&receiver);
    client->Connect("127.0.0.1", world.server.Port());
    receiver.Wait(receiver.connected, 1);
    ReqUserLoginField login{};
    std::strcpy(login.UserID, "bench");
    std::strcpy(login.Password, "bench");
    client->ReqUserLogin(&login, 1);
    receiver.Wait(receiver.logins, 1);
    // Removes the instrument cache file while the timer is paused, so a list left by an earlier
    // run is not there when step 0 asks for the instruments. A missing file is no error, as the
    // result is ignored.
    std::remove((world.folder + "/kv_tmp/ins_cache.dat").c_str());
    state.ResumeTiming();
    QryUserField user{};
    std::strcpy(user.UserID, "bench");
    QryInvestorField investors{};
    QryInvestorInstrumentField everything{};
    InstrumentField instruments{};
    for (int step = 0; step < CQryInfoDlg::kStepCount; ++step) {
      const Clock::time_point start = Clock::now();
      // Ids 10 to 17 stay clear of the login's id 1. The Receiver does not look at them and tells
      // answers apart by order alone, so only one query may be outstanding at a time.
      const int id = 10 + step;
      switch (step) {
        case 0: client->ReqQryInstrument(reinterpret_cast<QryInstrumentField*>(&instruments), id); break;
        case 1: client->ReqQryInvestor(&investors, id); break;
        case 2: client->ReqQryAccountGroup(&user, id); break;
        case 3: client->ReqQryAccountStatus(&user, id); break;
        case 4: client->ReqQryAccountAmount(&user, id); break;
        case 5: client->ReqQryPositionLimit(&everything, id); break;
        case 6: client->ReqQryCancelLimit(&everything, id); break;
        default: client->ReqQryAccountGlobleConfig(&investors, id); break;
      }
      // Blocks until this step's last callback, so the time below runs from sending the query to
      // the end of its answer, and the next query goes out only then.
      receiver.Wait(receiver.ends, step + 1);
      seconds[step] += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.PauseTiming();
    callbacks += receiver.callbacks.load();
    ++iterations;
    // Released before the iteration ends, because the client was given a pointer to receiver,
    // which is destroyed with this scope.
    client->Release();
    state.ResumeTiming();
  }
  if (iterations > 0) {
    ReportSteps(state, seconds, iterations);
    // The mean per iteration, to be compared with the rows served: one callback per row would make
    // 20,000 + 7 * 5,000 = 55,000.
    state.counters["callbacks"] = static_cast<double>(callbacks) / iterations;
  }
}
BENCHMARK(BM_ClientLibraryReceipt)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
