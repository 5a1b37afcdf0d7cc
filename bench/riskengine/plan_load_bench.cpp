// The initial plan load at 5,000 operation accounts, each with a day and a
// night record (a warning line in the day record), 50 plans of 20 rules (half
// of them naming one of 20 pools), 20 pools.
//
// Through the session: one money message of every account is queued to the
// running data manager; its band queries, then its plan and pool queries go
// through the wrapper's 100 ms dispatcher and the client library to the
// scripted risk server on loopback, whose answers come back through the
// wrapper into the data manager's queue. A run is timed from that money
// message to the plan view's last 1185 (one per account, from FinishAllPlan).
// The pace bounds it: one request per 100 ms, so about 507 s at 5,000.
//
// Baseline, in the same run: the same records as the server's answers,
// queued to a data manager without a session by the thread that runs it,
// each query answered as soon as it is sent: the data manager's own time.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "AdmMsg.h"
#include "ApplicationObjects.h"
#include "CTradeCacheCenter.h"
#include "CommonHelpers.h"
#include "DataManager.h"
#include "DemoBook.h"
#include "InstrumentManager.h"
#include "InvestorMoneyList.h"
#include "KVMoniterClient.h"
#include "Kelvo_Log.h"
#include "MonitorApi.h"
#include "MonitorTimings.h"
#include "PostWaker.h"
#include "PublicData.h"
#include "ScriptedRiskServer.h"
#include "SessionObjects.h"
#include "VirtualAccount.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistry.h"
#include "WndSystem.h"

namespace {

constexpr int kPlans = 50;
constexpr int kRulesPerPlan = 20;
constexpr int kPools = 20;
constexpr uint32_t kQryBands = 0x4001B;
constexpr uint32_t kQryPlan = 0x4001E;
constexpr uint32_t kQryPool = 0x4001F;

using Clock = std::chrono::steady_clock;

std::string AccountId(int a) {
  char id[16];
  std::snprintf(id, sizeof id, "v%05d", a);
  return id;
}

// The book the server serves; the baseline answers with its records.
std::string BookText(int accounts) {
  std::string text = "user bench bench\n";
  char line[1024];
  for (int a = 0; a < accounts; ++a) {
    const std::string account = AccountId(a);
    const char* id = account.c_str();
    std::snprintf(line, sizeof line,
                  "band InvestorID=%s AccountType=0 IsToAll=2 Low=0 High=1 RiskPlanId=%d DayType=0 Dis=1\n"
                  "band InvestorID=%s AccountType=0 IsToAll=2 Low=1 High=10 RiskPlanId=%d DayType=0 Dis=1\n"
                  "band InvestorID=%s AccountType=0 IsToAll=2 Low=0.8 High=0.8 RiskPlanId=-2 DayType=0 Dis=1\n"
                  "band InvestorID=%s AccountType=0 IsToAll=2 Low=0 High=10 RiskPlanId=%d DayType=1 Dis=1\n",
                  id, a % kPlans + 1, id, (a + 1) % kPlans + 1, id, id, (a + kPlans / 2) % kPlans + 1);
    text += line;
  }
  for (int p = 1; p <= kPlans; ++p) {
    for (int k = 0; k < kRulesPerPlan; ++k) {
      // Even rules name a pool, odd ones an instrument.
      if (k % 2 == 0)
        std::snprintf(line, sizeof line,
                      "plan RiskPlanId=%d RiskPlanName=p%d RiskRuleType=1 RiskObjID=%d InstrumentID=%d RiskObjType=3 "
                      "WarningAmount=100 ForceCloseAmount=200 ValTyp=1\n",
                      p, p, k + 1, (p * 3 + k / 2) % kPools + 1);
      else
        std::snprintf(line, sizeof line,
                      "plan RiskPlanId=%d RiskPlanName=p%d RiskRuleType=1 RiskObjID=%d InstrumentID=i%03d "
                      "RiskObjType=1 WarningAmount=100 ForceCloseAmount=200 ValTyp=1\n",
                      p, p, k + 1, (p + k) % 100);
      text += line;
    }
  }
  for (int pool = 1; pool <= kPools; ++pool) {
    std::snprintf(line, sizeof line, "pool PoolId=%d PoolName=pool%d Instrument=rb IsProduct=1 Ins1=hc Kind1=1\n", pool,
                  pool);
    text += line;
  }
  return text;
}

template <class T>
T RecordOf(const std::string& bytes) {
  T record{};
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
  return record;
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Counts the plan view's 1185s and wakes the waiting thread on every post.
class PlanView : public WndReceiver {
 public:
  PlanView() { handle = WndSystem::Registry().Register(this); }
  ~PlanView() override {
    WndSystem::Registry().Unregister(handle);
    WndSystem::Queue().Clear();
  }
  void OnWndMessage(WndMessage& message) override {
    if (message.message == UM_VirRiskPlanUpdated) ++planUpdates;
    if (center != nullptr) center->SetNeedSend(message.message);
    message.record.Reset();
  }
  // Pumps until done() holds; false after limit without it.
  template <class Done>
  bool PumpUntil(Done done, std::chrono::seconds limit) {
    return m_waker.PumpUntil(done, limit);
  }

  WndHandle handle = 0;
  int planUpdates = 0;
  // Acknowledged to the cache centre, as the program's windows do.
  CTradeCacheCenter* center = nullptr;

 private:
  PostWaker m_waker;
};

// What both runs share: a log in a folder of its own, the shared data at
// 10:00 (the day records in force), an instrument store, the book.
struct Desk {
  explicit Desk(int accountCount)
      : accounts(accountCount),
        folder(std::filesystem::temp_directory_path() / ("kelvo-plan-load-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder);
    log.Init("bench", 1);
    log.SetMainDir((folder / "log_files").c_str());
    publicData.TradingDay = 20261221;
    publicData.ServerTime = PublicData::ParseTimeOfDay("10:00:00");
    SetApplicationObjects(&instruments, &publicData, nullptr);
    std::string error;
    book.Parse(BookText(accounts), &error);
    for (const std::string& bytes : book.Records("band")) {
      const NetValue2RiskPlanField band = RecordOf<NetValue2RiskPlanField>(bytes);
      bands[band.InvestorID].push_back(band);
    }
    for (const std::string& bytes : book.Records("plan")) {
      const RiskPlanField rule = RecordOf<RiskPlanField>(bytes);
      rules[rule.RiskPlanId].push_back(rule);
    }
    for (const std::string& bytes : book.Records("pool")) pools.push_back(RecordOf<PoolInfoField>(bytes));
  }
  ~Desk() {
    SetApplicationObjects(nullptr, nullptr, nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // The accounts handed over, with shares, as the start-up chain leaves them.
  void AddAccounts(DataManager& dm) {
    for (int a = 0; a < accounts; ++a) {
      auto account = std::make_unique<VirtualAccount>(&instruments, &log);
      account->accountId = AccountId(a).c_str();
      account->shares = 1000000;
      dm.VirAccToQueue(std::move(account));
    }
  }
  InvestorMoneyList Money() const {
    InvestorMoneyList list;
    for (int a = 0; a < accounts; ++a) {
      InvestorMoneyField money{};
      CopyText(money.AccountID, AccountId(a).c_str());
      money.PreBalance = 1000000;
      money.Balance = 1000000;
      money.MarketValue = 500000;
      list.UpsertMoney(money);
    }
    return list;
  }

  const int accounts;
  std::filesystem::path folder;
  Kelvo_Log log;
  PublicData publicData;
  InstrumentManager instruments{nullptr, nullptr, nullptr};
  riskpeer::DemoBook book;
  std::map<std::string, std::vector<NetValue2RiskPlanField>> bands;
  std::map<int32_t, std::vector<RiskPlanField>> rules;
  std::vector<PoolInfoField> pools;
};

// Means over the runs; the peak is the whole process's so far.
void Report(benchmark::State& state, double seconds, size_t bands, size_t plans, size_t pools, int runs) {
  const double mean = seconds / runs;
  const double requests = static_cast<double>(bands + plans + pools) / runs;
  state.counters["load_s"] = mean;
  state.counters["band_queries"] = static_cast<double>(bands) / runs;
  state.counters["plan_queries"] = static_cast<double>(plans) / runs;
  state.counters["pool_queries"] = static_cast<double>(pools) / runs;
  state.counters["queries/s"] = requests / mean;
  state.counters["us/query"] = mean * 1e6 / requests;
  state.counters["peak_rss_MB"] = PeakRssMb();
}

struct Query {
  char kind;
  int32_t id;
  std::string accountId;
  int requestId;
};

void BM_PlanLoadQueuedDirectly(benchmark::State& state) {
  Desk desk(static_cast<int>(state.range(0)));
  size_t sent[3] = {};  // bands, plans, pools
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    PlanView view;
    DataManager dm;
    dm.Init(nullptr, &desk.log, &desk.publicData, &desk.instruments);
    std::deque<Query> queries;
    dm.SetQueryObserver([&](char kind, int32_t id, const char* accountId, int requestId) {
      queries.push_back({kind, id, accountId, requestId});
    });
    dm.SetVirPlanWndToQueue(view.handle);
    desk.AddAccounts(dm);
    while (std::unique_ptr<AdmMsg> message = dm.TakeQueued()) dm.Dispatch(*message);
    const InvestorMoneyList money = desk.Money();

    const Clock::time_point start = Clock::now();
    dm.RtnMonToQueue(money);
    while (view.planUpdates < desk.accounts) {
      while (std::unique_ptr<AdmMsg> message = dm.TakeQueued()) dm.Dispatch(*message);
      WndSystem::Queue().Pump();
      if (queries.empty()) break;
      // Each query gets what the server answers to it, as the wrapper queues it.
      while (!queries.empty()) {
        const Query query = std::move(queries.front());
        queries.pop_front();
        if (query.kind == 'B') {
          ++sent[0];
          for (const NetValue2RiskPlanField& band : desk.bands[query.accountId]) dm.RspNet2PlanToQueue(band);
          NetValue2RiskPlanField end{};
          CopyText(end.InvestorID, query.accountId.c_str());
          end.AccountType = '0';
          dm.RspNet2PlanFinToQueue(end);
        } else if (query.kind == 'P') {
          ++sent[1];
          for (const RiskPlanField& rule : desk.rules[query.id]) dm.RspPlanToQueue(rule, query.requestId);
          RiskPlanField end{};
          end.RiskPlanId = query.id;
          dm.RspPlanFin(end, query.requestId);
        } else {
          ++sent[2];
          for (const PoolInfoField& pool : desk.pools) {
            if (pool.PoolId != query.id) continue;
            dm.RspPoolToQueue(pool);
            dm.RspPoolFin(pool);
          }
        }
      }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (view.planUpdates != desk.accounts || dm.IsInitialPlanLoad()) {
      state.SkipWithError("the initial load did not complete");
      break;
    }
    state.SetIterationTime(seconds);
    total += seconds;
    ++runs;
  }
  if (runs > 0) Report(state, total, sent[0], sent[1], sent[2], runs);
}
BENCHMARK(BM_PlanLoadQueuedDirectly)->Arg(5000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Logs in as the login dialog does once the connection is announced.
class LoginWindow : public WndReceiver {
 public:
  explicit LoginWindow(CTradeCacheCenter& center) : m_center(center) {
    handle = WndSystem::Registry().Register(this);
  }
  ~LoginWindow() override { WndSystem::Registry().Unregister(handle); }
  void OnWndMessage(WndMessage& message) override {
    m_center.SetNeedSend(message.message);
    if (message.message == UM_FrontConnected) ++connected;
    if (message.message == UM_RspUserLoginSuccess) ++loggedIn;
    message.record.Reset();
  }
  WndHandle handle = 0;
  int connected = 0;
  int loggedIn = 0;

 private:
  CTradeCacheCenter& m_center;
};

void BM_PlanLoadThroughTheSession(benchmark::State& state) {
  Desk desk(static_cast<int>(state.range(0)));
  riskpeer::ScriptedRiskServer server;
  desk.book.Serve(server);
  if (!server.Start()) return state.SkipWithError("no server");
  CTradeCacheCenter center;
  center.Start(&desk.log);
  SetAppCacheCenter(&center);
  SetAllWindowsReady();
  for (auto _ : state) {
    server.ClearReceived();
    PlanView view;
    view.center = &center;
    LoginWindow login(center);
    auto api = std::make_unique<MonitorApi>(&desk.log, "127.0.0.1", server.Port());
    api->SetClientFactory([] {
      MonitorTimings timings;
      timings.idleMs = 5000;
      timings.replyMs = 5000;
      timings.retryMs = 100;
      return new KVMoniterClient(timings);
    });
    auto dm = std::make_unique<DataManager>();
    dm->Init(api.get(), &desk.log, &desk.publicData, &desk.instruments);
    dm->SetVirPlanWndToQueue(view.handle);
    desk.AddAccounts(*dm);
    while (std::unique_ptr<AdmMsg> message = dm->TakeQueued()) dm->Dispatch(*message);
    const InvestorMoneyList money = desk.Money();
    api->RegisterWnd(login.handle, SlotLoginDlg);
    api->Connect();
    if (!view.PumpUntil([&] { return login.connected > 0; }, std::chrono::seconds(30)))
      return state.SkipWithError("no connection");
    ReqUserLoginField request{};
    std::strcpy(request.UserID, "bench");
    std::strcpy(request.Password, "bench");
    api->ReqUserLogin(&request, api->GetRequestID());
    if (!view.PumpUntil([&] { return login.loggedIn > 0 && api->IsLoggedIn(); }, std::chrono::seconds(30)))
      return state.SkipWithError("no login");
    dm->Start();

    const Clock::time_point start = Clock::now();
    dm->RtnMonToQueue(money);
    // The pace alone needs 100 ms a query; the limit leaves it twice that.
    const auto limit = std::chrono::seconds(desk.accounts / 5 + 120);
    const bool loaded = view.PumpUntil([&] { return view.planUpdates >= desk.accounts; }, limit);
    const Clock::time_point end = Clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    // What went out before the load ended: the pool queries wait behind the
    // plan queries, so they come after it.
    const size_t bands = server.Count(kQryBands);
    const size_t plans = server.Count(kQryPlan);
    const size_t pools = server.Count(kQryPool);
    dm.reset();
    api.reset();
    if (!loaded || view.planUpdates != desk.accounts) {
      state.SkipWithError("the initial load did not complete");
      break;
    }
    state.SetIterationTime(seconds);
    Report(state, seconds, bands, plans, pools, 1);
    // The time beyond one dispatcher tick for each request sent before the end.
    const double paceSeconds = static_cast<double>(bands + plans + pools) * MonitorApi::DispatchIntervalMs / 1000.0;
    state.counters["pace_s"] = paceSeconds;
    state.counters["over_pace_ms"] = (seconds - paceSeconds) * 1000;
  }
  SetAppCacheCenter(nullptr);
  center.Stop();
  server.Stop();
}
// A small run for a quick look, then the 5,000 accounts (about 8.5 minutes).
BENCHMARK(BM_PlanLoadThroughTheSession)
    ->Arg(100)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
