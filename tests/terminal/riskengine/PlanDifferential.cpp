// The operation accounts' plan values through the engine against the plan
// walk kept as the reference (ReferencePlanWalk.h), over random books.
//
// Two data managers take the same steps of a seeded random book: accounts
// with and without shares, positions on every exchange and in pools, options,
// plans with rules of all 34 types on every scope kind, money pushes and
// answers, share amounts, position pushes, answers and removals, plan, band
// and pool changes, a re-login, quotes inside and outside the closing
// windows, seconds across a window edge and midnight, and a new trading day.
// After each step the reference engine runs the reference walk once for
// every instrument quoted so far (what the next quotes of those instruments
// would record); the real engine runs only its own messages, and the
// evaluations and full passes they call for. Then every account's rule values
// (by key: value, level, value control), its SubordinatedCapital and plan in
// force, every query sent, and the step's posted window messages and log
// lines (but the closing-window debug line) must be the same; after a step
// that a full pass ended also the rules' own m_Value and m_Level. Messages and lines are compared as sorted
// lists per step (per window for messages): the engine visits a quoted
// instrument's positions in the order of their addresses.
//
// KELVO_DIFF_STEPS sets the number of steps over all seeds; each seed's
// first failure prints the seed, the step and what it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "DataManagerTestSupport.h"
#include "InvestorMoneyList.h"
#include "InvestorPositionMap.h"
#include "KVMonitorQueryRecords.h"
#include "MarketInfo.h"
#include "PositionValueUpdate.h"
#include "ProductLimitRisk.h"
#include "ProductLimitRiskItem.h"
#include "ProfitRatioRiskItem.h"
#include "ReferencePlanWalk.h"
#include "RiskPlan.h"
#include "RiskPlanItem.h"
#include "RiskRule.h"
#include "VirtualAccountRisk.h"
#include "VirtualRiskPlanManager.h"

#ifndef KELVO_DIFF_DEFAULT_STEPS
// Steps over all seeds together: 100000 over 8 seeds gives 12500 for each.
#define KELVO_DIFF_DEFAULT_STEPS 100000
#endif

namespace {

constexpr int kSeeds = 8;
// Plan ids also lead the object ids of their rules (id times 1000), so they must stay distinct and
// positive.
constexpr int kPlanIds[] = {1, 2, 3};
constexpr int kPoolIds[] = {1, 2, 3};
// A pool the book's server does not hold. Some pool rules name it, so that the answer for an
// unknown pool is covered too.
constexpr int kUnknownPool = 9;

// A null underlying marks a future; side is read only for options. The price is the centre around
// which quotes and position prices are drawn, and it also sets the opening prices.
struct InstrumentRow {
  const char* id;
  const char* product;
  const char* exchange;
  int multiple;
  double price;
  const char* underlying;  // options only
  char side;
};

// Covers the six exchanges that kScopeCodes names. Both options lie on cu2401, so quotes of that
// future also concern option positions. The test expects all of these rows to have been quoted by
// the end of a seed.
constexpr InstrumentRow kUniverse[] = {
    {"cu2401", "cu", "SHFE", 5, 70000, nullptr, 0},
    {"cu2402", "cu", "SHFE", 5, 70200, nullptr, 0},
    {"rb2405", "rb", "SHFE", 10, 3600, nullptr, 0},
    {"cu2401C70000", "cu_o", "SHFE", 5, 1500, "cu2401", '1'},
    {"cu2401P70000", "cu_o", "SHFE", 5, 1400, "cu2401", '2'},
    {"m2405", "m", "DCE", 10, 3100, nullptr, 0},
    {"m2409", "m", "DCE", 10, 3200, nullptr, 0},
    {"SR405", "SR", "CZCE", 10, 6300, nullptr, 0},
    {"SR409", "SR", "CZCE", 10, 6400, nullptr, 0},
    {"IF2406", "IF", "CFFEX", 300, 3500, nullptr, 0},
    {"T2406", "T", "CFFEX", 10000, 102, nullptr, 0},
    {"sc2406", "sc", "INE", 1000, 560, nullptr, 0},
    {"sc2407", "sc", "INE", 1000, 570, nullptr, 0},
    {"si2406", "si", "GFEX", 5, 12000, nullptr, 0},
};
constexpr int kUniverseSize = static_cast<int>(sizeof kUniverse / sizeof kUniverse[0]);
const char* const kAccounts[] = {"V01", "V02", "V03", "V04", "V05", "V06", "V07", "V08"};
constexpr int kAccountCount = 8;
// Scope codes that name no single instrument or product: all in both spellings, and the exchanges.
const char* const kScopeCodes[] = {"all", "ALL", "SHFE", "DCE", "CZCE", "CFFEX", "INE", "GFEX"};

// Window edges the clock jumps to just before, so that ticks cross them.
const char* const kEdges[] = {"14:49:58", "14:59:58", "15:04:58", "15:14:58", "00:49:58",
                              "02:29:58", "23:59:57", "10:00:00", "21:00:00", "14:52:00"};

// Expects 0 to 86399, the range SetClock keeps: 3661 gives 01:01:01.
std::string TimeText(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

// The inverse of TimeText: 14:49:58 gives 50400 + 2940 + 58 = 53398. Parts that cannot be parsed
// stay 0.
int SecondsOf(const char* text) {
  int h = 0, m = 0, s = 0;
  std::sscanf(text, "%d:%d:%d", &h, &m, &s);
  return h * 3600 + m * 60 + s;
}

// The lines a log has written since the last call, across its files, less
// their time and thread prefix.
class LogTail {
 public:
  explicit LogTail(std::string folder) : m_folder(std::move(folder)) {}
  // Texts that differ between engines for the same thing, and what they read as.
  std::vector<std::pair<std::string, std::string>> replacements;

  // Keeps a byte offset per file, so a call returns only what was added since the one before. A
  // folder that does not exist yet gives no lines. The files are read in path order, which makes
  // the result independent of the order the directory is listed in.
  std::vector<std::string> TakeLines() {
    std::vector<std::string> lines;
    if (!std::filesystem::exists(m_folder)) return lines;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
      std::ifstream in(path, std::ios::binary);
      // A file seen for the first time gets offset 0 and is read from its start.
      std::streamoff& offset = m_offsets[path.string()];
      in.seekg(offset);
      std::string chunk((std::istreambuf_iterator<char>(in)), {});
      // Only whole lines are taken. With a chunk of "a", a newline and "bc", the offset moves by 2
      // and "bc" is left for the next call, when its line end may have been written.
      const size_t end = chunk.rfind('\n');
      if (end == std::string::npos) continue;
      offset += static_cast<std::streamoff>(end + 1);
      std::istringstream text(chunk.substr(0, end + 1));
      for (std::string line; std::getline(text, line);) {
        // The prefix ends at the first "] "; a line without one is kept whole.
        const size_t prefix = line.find("] ");
        std::string body = prefix == std::string::npos ? line : line.substr(prefix + 2);
        // The number of these lines depends on how many walks an engine makes, and the reference
        // makes more, so they cannot be compared.
        if (body.find("<Debug> UpdateOvernightValue,Time:") != std::string::npos) continue;
        // A risk state's address differs between the engines.
        const size_t address = body.find("[0x");
        if (address != std::string::npos && body.size() >= address + 13) body.replace(address, 13, "[address]");
        // The search goes on behind the inserted name, so the loop ends even if a name should
        // contain the text it replaces.
        for (const auto& [text, name] : replacements) {
          for (size_t at = body.find(text); at != std::string::npos; at = body.find(text, at + name.size()))
            body.replace(at, text.size(), name);
        }
        lines.push_back(std::move(body));
      }
    }
    return lines;
  }

 private:
  std::string m_folder;
  std::map<std::string, std::streamoff> m_offsets;
};

// The kind decides which field names the object: Book::Answer looks up 'B' by account, and 'P' and
// 'O' by id. The requestId is sent back with a plan's answers but is not compared between the
// engines.
struct SentQuery {
  char kind;
  int32_t id;
  std::string account;
  int requestId;
};

// One data manager with its own instruments, log and windows.
struct Engine {
  // Both engines are built from the same table and share one PublicData, so they differ only in
  // their folder, log, instruments, windows and, later, the walk set on the reference. The lambda
  // below captures this, so an Engine must stay where it was built.
  Engine(const std::string& folder, PublicData& publicData) : tail(folder) {
    log = std::make_unique<Kelvo_Log>();
    log->Init("riskengine", 4);
    log->SetMainDir(folder.c_str());
    instruments = std::make_unique<InstrumentManager>(nullptr, log.get(), &publicData);
    for (const InstrumentRow& row : kUniverse) {
      InstrumentInfo* instrument = row.underlying != nullptr
                                       ? MakeOption(row.id, row.product, row.exchange, row.underlying, row.side, 70000)
                                       : MakeFutures(row.id, row.product, row.exchange, 1, row.multiple);
      instrument->VolumeMultiple = row.multiple;
      // The last two prices lie 10% above and below the row's price, the same span that quotes are
      // drawn from.
      instrument->SetMarketPrices(row.price, row.price, row.price, row.price, row.price * 1.1, row.price * 0.9);
      instruments->AddInstrument(instrument);
    }
    // Done after the loop, when all the underlyings are in the store, so the order of the table's
    // rows does not matter.
    instruments->LinkOptionUnderlyings();
    dm = std::make_unique<DataManager>();
    // kEdges has times two seconds before the bounds of these windows, such as 14:49:58 for
    // 14:50:00. When changing a window, change the matching edges too, or the clock will seldom
    // cross the new bound.
    dm->SetNames("14:50:00-15:00:00", "14:50:00-15:15:00", "00:50:00-02:30:00");
    dm->Init(nullptr, log.get(), &publicData, instruments.get());
    // Each query is kept twice because the two lists are emptied at different times: pending when
    // the book answers it, perhaps many steps later, and sent at the end of the step's comparison.
    dm->SetQueryObserver([this](char kind, int32_t id, const char* account, int requestId) {
      SentQuery query{kind, id, account != nullptr ? account : "", requestId};
      pending.push_back(query);
      sent.push_back(query);
    });
    const std::vector<RecordingWindow*> windows = Windows();
    for (size_t w = 0; w < windows.size(); ++w) {
      char handle[32];
      // Window handles differ between the engines. The low 32 bits as eight hex digits are what is
      // looked for in a log line, and they become window0, window1 and so on, which read the same
      // for both.
      std::snprintf(handle, sizeof handle, "0x%08x", static_cast<unsigned>(windows[w]->Handle() & 0xffffffffu));
      tail.replacements.emplace_back(handle, "window" + std::to_string(w));
    }
  }
  // The data manager goes first, while the instruments and the log it was given as plain pointers
  // are still there, and also the windows and query lists. Left to the member order, the windows
  // and lists would be destroyed before it.
  ~Engine() {
    dm.reset();
    instruments.reset();
    log.reset();
  }

  // Unlike the fixture helper of the same name in the shared header, this does not pump: posted
  // messages wait until RunAndCompare has run both engines.
  void RunQueued() {
    while (std::unique_ptr<AdmMsg> message = dm->TakeQueued()) dm->Dispatch(*message);
  }

  // The position in this list is the window number seen in failures and in the replaced log texts,
  // and it pairs the windows of the two engines.
  std::vector<RecordingWindow*> Windows() {
    return {&planWnd, &accInfoWnd, &virAccWnd, &totalWnd, &virPosWnd, &realPosWnd, &riskWnd, &marketWnd, &limitWnd};
  }

  std::unique_ptr<Kelvo_Log> log;
  std::unique_ptr<InstrumentManager> instruments;
  std::unique_ptr<DataManager> dm;
  RecordingWindow planWnd, accInfoWnd, virAccWnd, totalWnd, virPosWnd, realPosWnd, riskWnd, marketWnd, limitWnd;
  std::deque<SentQuery> pending;  // not yet answered by the book's server
  std::vector<SentQuery> sent;    // since the last comparison
  LogTail tail;
};

const char* ProductOf(const std::string& instrumentId) {
  for (const InstrumentRow& row : kUniverse)
    if (instrumentId == row.id) return row.product;
  return "";
}

// The server side of the book: what the two engines are told, and how it
// answers their band, plan and pool queries.
class Book {
 public:
  // One generator makes all the random choices, so a seed repeats a run only while the same draws
  // are made in the same order. An added or removed draw gives different books from there on, and
  // so may a standard library with other distributions.
  explicit Book(uint32_t seed) : m_random(seed) {
    for (int planId : kPlanIds) m_plans[planId] = MakePlan(planId);
    for (int i = 0; i < kAccountCount; ++i) m_bands[kAccounts[i]] = MakeBands(kAccounts[i], i);
    m_pools[1] = {MakePool(1, "cu", 1), MakePool(1, "m2405", 0)};
    m_pools[2] = {MakePool(2, "IF", 1), MakePool(2, "T", 1)};
    m_pools[3] = {MakePool(3, "cu_o", 4), MakePool(3, "SR405", 0)};
  }

  // Both ends are included, so an index needs size - 1 as its upper end.
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
  double Real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }
  bool Chance(double p) { return Real(0, 1) < p; }
  template <class T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Uniform(0, static_cast<int>(N) - 1)];
  }

  // Rules of every type 1 to 34, on every scope kind, amounts and percentages.
  std::vector<RiskPlanField> MakePlan(int planId) {
    std::vector<RiskPlanField> rules;
    for (int type = 1; type <= 34; ++type) {
      const int count = Uniform(1, 3);
      // The object id packs plan, type and number: rule 1 of type 7 in plan 2 is 2071. Types end
      // at 34 and numbers stay below 10, so ids of different types or plans cannot meet.
      for (int n = 0; n < count; ++n) rules.push_back(MakeRule(planId, type, planId * 1000 + type * 10 + n));
    }
    return rules;
  }

  // A pushed change of the plan: new limits and bases for some rules, a new
  // scope for a few, a rule more or less; the object ids stay, so the values
  // an account keeps do not grow without bound.
  void ChangePlan(int planId) {
    // Works on the stored rules directly. The engines learn of it only when they are told of the
    // update and ask for the plan again.
    std::vector<RiskPlanField>& rules = m_plans[planId];
    for (RiskPlanField& rule : rules) {
      if (Chance(0.05)) {
        // The type and object id are kept while scope, sides and limits are drawn anew.
        rule = MakeRule(planId, rule.RiskRuleType, rule.RiskObjID);
      } else if (Chance(0.3)) {
        SetLimits(rule);
      }
    }
    // Rules are removed only while there are more than 40, so repeated changes cannot empty a
    // plan.
    if (Chance(0.3) && rules.size() > 40) rules.erase(rules.begin() + Uniform(0, static_cast<int>(rules.size()) - 1));
    if (Chance(0.3)) {
      const int type = Uniform(1, 34);
      // Numbers 3 to 5 lie above the 0 to 2 of the first build, so an added rule cannot take an
      // original rule's id. It may repeat the id of a rule added by an earlier change.
      rules.push_back(MakeRule(planId, type, planId * 1000 + type * 10 + Uniform(3, 5)));
    }
  }

  // Fills the limits of a new rule and replaces those of an existing one. The force-close limit is
  // never closer to zero than the warning limit, on the plus side as well as on the minus side.
  void SetLimits(RiskPlanField& r) {
    r.ValTyp = Chance(0.45) ? 2 : 1;
    // 1 and 2 are listed twice and so come up in a quarter of the draws each, the others in an
    // eighth.
    static constexpr int kBases[] = {0, 1, 2, 4, 10, 11, 1, 2};
    r.ValCtr = Pick(kBases);
    if (r.ValTyp == 2) {
      // With ValTyp 2 the limits are fractions from 0.001 up, otherwise amounts of money.
      r.WarningAmount = Real(0.001, 0.5);
      r.ForceCloseAmount = r.WarningAmount * Real(1, 3);
    } else {
      // The exponent is drawn, not the amount, so limits spread evenly over the powers of ten from
      // 10 to about 3.2 million. Small and large values then both have limits near them.
      r.WarningAmount = std::pow(10.0, Real(1, 6.5));
      r.ForceCloseAmount = r.WarningAmount * Real(1, 3);
    }
    // Cleared first because the rule may still hold the minus limits of an earlier draw; 0 stays
    // in the 70% of cases that get none.
    r.WarningAmountMinus = 0;
    r.ForceCloseAmountMinus = 0;
    if (Chance(0.3)) {
      // The factor of the warning is negative, and the force-close limit multiplies it by 1 to 3,
      // so it lies at or below it: a warning of 100 may give -50 and then -150.
      r.WarningAmountMinus = -r.WarningAmount * Real(0.5, 2);
      r.ForceCloseAmountMinus = r.WarningAmountMinus * Real(1, 3);
    }
  }

  // The scope kind decides what the code in InstrumentID names: an instrument for 1, a product for
  // 2, a pool number as text for 3, and acc or all for 4. Kind and code must be chosen together,
  // as the same text means something else under another kind.
  RiskPlanField MakeRule(int planId, int type, int objectId) {
    RiskPlanField r{};
    r.RiskPlanId = planId;
    CopyText(r.RiskPlanName, "plan");
    r.RiskRuleType = type;
    r.RiskObjID = objectId;
    r.RiskObjType = Uniform(1, 4);
    std::string code;
    switch (r.RiskObjType) {
      case 1: {
        const int pick = Uniform(0, 3);
        // Half of the draws (2 and 3) name a single instrument; the rest take a wide scope, with
        // all favoured over the exchanges.
        code = pick == 0 ? Pick(kScopeCodes) : pick == 1 ? "all" : kUniverse[Uniform(0, kUniverseSize - 1)].id;
        break;
      }
      case 2: {
        const int pick = Uniform(0, 3);
        code = pick == 0 ? Pick(kScopeCodes) : pick == 1 ? "all" : kUniverse[Uniform(0, kUniverseSize - 1)].product;
        break;
      }
      case 3:
        // About one pool rule in seven names the pool the server does not have.
        code = std::to_string(Chance(0.15) ? kUnknownPool : Pick(kPoolIds));
        break;
      default:
        code = Chance(0.5) ? "acc" : "all";
        break;
    }
    CopyText(r.InstrumentID, code.c_str());
    // 3 is listed twice, so it comes up in two of five draws.
    static constexpr int kSides[] = {0, 1, 2, 3, 3};
    r.DirTyp = Pick(kSides);
    static constexpr const char* kClasses[] = {"1", "2", "12", "12"};
    CopyText(r.ClassArray, Pick(kClasses));
    SetLimits(r);
    r.ModelType = Uniform(1, 2);
    return r;
  }

  // Day and night records over net-value bands; some accounts with a dated
  // record of the next trading days, one with none at all.
  std::vector<NetValue2RiskPlanField> MakeBands(const char* account, int index) {
    std::vector<NetValue2RiskPlanField> rows;
    // The last account, V08, has no bands at all, and stays so after a band change because its
    // index is passed in again.
    if (index == kAccountCount - 1) return rows;
    // The draws include a divisor of 0 as well as ones below and above 1.
    static constexpr double kDis[] = {1.0, 1.0, 0.5, 2.0, 0.0};
    // The two ranges do not overlap, so split1 is always below split2 and the bands follow one
    // another without a gap.
    const double split1 = Real(0.6, 1.2);
    const double split2 = Real(1.3, 2.0);
    rows.push_back(BandRow('0', account, 0, 2, 0, split1, Pick(kPlanIds), 0, Pick(kDis)));
    rows.push_back(BandRow('0', account, 0, 2, split1, split2, Pick(kPlanIds), 0, Pick(kDis)));
    // Left out in three of ten cases, so that a net value above split2 finds no day band.
    if (Chance(0.7)) rows.push_back(BandRow('0', account, 0, 2, split2, 10, Pick(kPlanIds), 0, Pick(kDis)));
    // The single night band runs to 10, so the same net value may select another plan by night
    // than by day.
    rows.push_back(BandRow('0', account, 0, 2, 0, 10, Pick(kPlanIds), 1, Pick(kDis)));
    if (Chance(0.4)) rows.push_back(BandRow('0', account, 0, 2, 0, 10, Pick(kPlanIds), 2, Pick(kDis), "20240606", "20240607"));
    return rows;
  }

  // Only the one-member form is built here; a pool is a list of such rows with the same PoolId.
  // The kind goes into IsProduct: 0 is used with instrument ids, 1 with products and 4 with the
  // option product cu_o.
  static PoolInfoField MakePool(int poolId, const char* member, int kind) {
    PoolInfoField pool{};
    pool.PoolId = poolId;
    CopyText(pool.PoolName, "pool");
    CopyText(pool.Instrument, member);
    pool.IsProduct = kind;
    return pool;
  }

  // Answers the first count pending queries of the engine, as the server would.
  void Answer(Engine& engine, size_t count) {
    // Draws nothing at random and does not change the stored bands, plans or pools, so calling it
    // once for each engine gives both the same answers. Queries that an answer itself sets off
    // join the end of pending and may be answered by the same call if the count allows.
    for (size_t n = 0; n < count && !engine.pending.empty(); ++n) {
      // Copied and removed before the answer is run, because running it can add to the same deque.
      const SentQuery query = engine.pending.front();
      engine.pending.pop_front();
      switch (query.kind) {
        case 'B': {
          // An account without rows gets only the closing message, which carries the account id
          // and no usable band.
          for (const NetValue2RiskPlanField& row : m_bands[query.account]) engine.dm->RspNet2PlanToQueue(row);
          engine.dm->RspNet2PlanFinToQueue(BandRow('0', query.account.c_str(), 0, 2, 0, 0, 0, 0));
          break;
        }
        case 'P': {
          // The end message is sent for a plan the book does not know too, so that a request never
          // stays open.
          const auto plan = m_plans.find(query.id);
          if (plan != m_plans.end())
            for (const RiskPlanField& rule : plan->second) engine.dm->RspPlanToQueue(rule, query.requestId);
          RiskPlanField end{};
          end.RiskPlanId = query.id;
          engine.dm->RspPlanFin(end, query.requestId);
          break;
        }
        case 'O': {
          const auto pool = m_pools.find(query.id);
          if (pool == m_pools.end()) {
            // An unknown pool is answered by a closing row with an empty member.
            engine.dm->RspPoolFin(MakePool(query.id, "", 0));
            break;
          }
          // The last row travels in the closing message and not before it: for the first pool, cu
          // is sent as a row and m2405 closes the answer. The call to back() relies on a stored
          // pool having at least one row, which holds because pools only grow.
          for (size_t i = 0; i + 1 < pool->second.size(); ++i) engine.dm->RspPoolToQueue(pool->second[i]);
          engine.dm->RspPoolFin(pool->second.back());
          break;
        }
        default:
          break;
      }
      // Run after each query, so that the next answer meets an engine that has already taken in
      // this one.
      engine.RunQueued();
    }
  }

  std::map<int, std::vector<RiskPlanField>> m_plans;
  std::map<std::string, std::vector<NetValue2RiskPlanField>> m_bands;
  std::map<int, std::vector<PoolInfoField>> m_pools;
  // Positions the server holds: account, then instrument and direction.
  std::map<std::string, std::map<std::pair<std::string, char>, InvestorPositionField>> m_positions;

 private:
  std::mt19937 m_random;
};

class PlanDifferentialTest : public RiskEngineFolderTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    RiskEngineFolderTest::SetUp();
    SetWndMessageLog(nullptr);
    WndSystem::Queue().Clear();
  }
  void TearDown() override {
    // The engines go first, as they still use the shared public data and may have messages waiting
    // in the window queue that is cleared next.
    m_a.reset();
    m_b.reset();
    WndSystem::Queue().Clear();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    RiskEngineFolderTest::TearDown();
  }

  static int TotalSteps() {
    const char* text = std::getenv("KELVO_DIFF_STEPS");
    // Text that is not a number reads as 0, and 0 or less falls back to the default, so a mistyped
    // variable gives a full run and not an empty one.
    const int steps = text != nullptr ? std::atoi(text) : KELVO_DIFF_DEFAULT_STEPS;
    return steps > 0 ? steps : KELVO_DIFF_DEFAULT_STEPS;
  }

  template <class Action>
  void Both(Action action) {
    // The action runs twice, so it must not draw from the book or change it; otherwise the engines
    // would be told different things. The steps make their draws first and only pass the results
    // in.
    action(*m_a);
    action(*m_b);
  }

  void SetClock(int seconds) {
    // Wraps both ways, so that ticks pass midnight: 86401 becomes 1 and -1 becomes 86399.
    m_seconds = ((seconds % 86400) + 86400) % 86400;
    // Both engines read this one PublicData, so the shared time changes for both at once, before
    // the message about it is handled.
    m_publicData.ServerTime = PublicData::ParseTimeOfDay(TimeText(m_seconds).c_str());
  }

  // Setup and steps.

  void Start(uint32_t seed) {
    // Only queues messages: nothing is handled until RunAndCompare is first called. The clock and
    // trading day are set before the engines are built.
    m_book = std::make_unique<Book>(seed);
    SetClock(SecondsOf("09:30:00"));
    m_publicData.TradingDay = 20240605;
    m_a = std::make_unique<Engine>(At("a/log_files"), m_publicData);
    m_b = std::make_unique<Engine>(At("b/log_files"), m_publicData);
    // The reference engine walks every account on every quote, as the engine did.
    m_b->dm->SetQuotePlanWalk([this](const char* instrumentId, const char* productId, const char* timeText) {
      // Called from the reference engine's quote handling, with the quote's own time text. It
      // reads m_accountIds at that moment, not when it is set.
      reference::CheckAccountPlans(*m_b->dm, m_accountIds, instrumentId, productId, timeText);
    });
    // There is one set of application objects for the process. The first engine's instrument store
    // is given, and the second engine's is filled from the same table.
    SetApplicationObjects(m_a->instruments.get(), &m_publicData, nullptr);
    Both([&](Engine& e) {
      e.dm->SetVirPlanWndToQueue(e.planWnd.Handle());
      e.dm->SetAccInfoWndToQueue(e.accInfoWnd.Handle());
      e.dm->SetVirAccWndToQueue(e.virAccWnd.Handle());
      e.dm->SetTotalWndToQueue(e.totalWnd.Handle());
      e.dm->SetVirPosWndToQueue(e.virPosWnd.Handle());
      e.dm->SetRealPosWndToQueue(e.realPosWnd.Handle());
      e.dm->SetRiskWndToQueue(e.riskWnd.Handle());
      e.dm->SetMkWndToQueue(e.marketWnd.Handle());
      e.dm->SetProductLimitWndToQueue(e.limitWnd.Handle());
      e.dm->ChangeAccInfo(0, "V03");
      e.dm->SetGlobalProfitRatioToQueue(0.02);
      e.dm->SetServerTimeToQueue(static_cast<int32_t>(m_publicData.ServerTime));
      for (int i = 0; i < kAccountCount; ++i) {
        auto account = std::make_unique<VirtualAccount>(e.instruments.get(), e.log.get());
        account->accountId = kAccounts[i];
        e.dm->VirAccToQueue(std::move(account));
      }
      for (int i = 0; i < 4; ++i) {
        // Four accounts get a limit each: V01 on cu and V02 on m for direction 0, V03 on cu and
        // V04 on m for direction 1.
        ProductLimitForbidField limit{};
        CopyText(limit.AccountID, kAccounts[i]);
        CopyText(limit.ProductID, i % 2 == 0 ? "cu" : "m");
        limit.Direction = i < 2 ? '0' : '1';
        limit.ForceHighLimit = 3;
        limit.ForceLowLimit = 3;
        limit.WarnHighLimit = 10;
        limit.WarnLowLimit = 10;
        e.dm->ProductLimitToQueue(limit);
      }
    });
    // Must be filled before the first queued message runs, because the reference walk reads it
    // from inside the quote handler.
    m_accountIds.assign(std::begin(kAccounts), std::end(kAccounts));
    std::sort(m_accountIds.begin(), m_accountIds.end());
    m_quoted.clear();
    m_step = 0;
    // The opening book: every account's positions, shares for all but two
    // accounts, money answers that ask for the bands.
    for (int i = 0; i < kAccountCount; ++i)
      for (int n = m_book->Uniform(0, 6); n > 0; --n) SetBookPosition(kAccounts[i], NewPositionRecord(kAccounts[i]));
    AnswerAllPositions();
    for (int i = 0; i < kAccountCount; ++i) {
      AccountAmountField amount{};
      CopyText(amount.AccountID, kAccounts[i]);
      // V07 and V08 begin with no shares, the other six with a million.
      amount.shar = i >= 6 ? 0 : 1000000;
      Both([&](Engine& e) { e.dm->RtnAmoToQueue(amount); });
      // Drawn once outside Both, so that the two engines get the same figures.
      const InvestorMoneyField money = MoneyOf(kAccounts[i]);
      Both([&](Engine& e) { e.dm->SendRspQryMon(money); });
    }
  }

  // A full record (EntryType 0) with a volume of at least 1, so it never means a removal. Today's
  // part is drawn up to the volume and cannot exceed it.
  InvestorPositionField NewPositionRecord(const char* account) {
    const InstrumentRow& row = kUniverse[m_book->Uniform(0, kUniverseSize - 1)];
    InvestorPositionField r{};
    CopyText(r.InvestorID, account);
    CopyText(r.InstrumentID, row.id);
    CopyText(r.ProductID, row.product);
    r.HedgeFlag = '1';
    r.Direction = m_book->Chance(0.5) ? '0' : '1';
    r.Volume = m_book->Uniform(1, 40);
    r.todayvol = m_book->Uniform(0, r.Volume);
    // 5% to 15% of the contract value: one lot of cu2401 is 70000 * 5 = 350000, which gives a
    // margin of 17500 to 52500.
    r.Margin = row.price * row.multiple * r.Volume * m_book->Real(0.05, 0.15);
    r.priceByVol = row.price * m_book->Real(0.95, 1.05);
    r.price = row.price * m_book->Real(0.95, 1.05);
    r.FrozenVolume = m_book->Uniform(0, 2);
    return r;
  }

  // Keeps the server's side in step with what is pushed, so that a later full answer agrees with
  // the pushes before it. A full record replaces what is held under its instrument and direction,
  // or removes it at volume 0. Any other entry type only changes the frozen volume, and is ignored
  // when nothing is held.
  void SetBookPosition(const std::string& account, const InvestorPositionField& record) {
    auto& held = m_book->m_positions[account];
    const auto key = std::make_pair(std::string(record.InstrumentID), record.Direction);
    if (record.EntryType == 0 && record.Volume == 0) {
      held.erase(key);
    } else if (record.EntryType == 0) {
      held[key] = record;
    } else if (held.count(key) != 0) {
      held[key].FrozenVolume = record.FrozenVolume;
    }
  }

  void AnswerAllPositions() {
    // One list over all accounts. An account that holds nothing has no record in it and is covered
    // only by the closing message.
    PositionQueryList all;
    for (const auto& [account, held] : m_book->m_positions)
      for (const auto& [key, record] : held) all.push_back(record);
    Both([&](Engine& e) {
      e.dm->RspQryposToQueue(all);
      e.dm->RspQryPosFinToQueue();
    });
  }

  InvestorMoneyField MoneyOf(const char* account) {
    InvestorMoneyField money{};
    CopyText(money.AccountID, account);
    money.PreBalance = m_book->Real(0.5e6, 2e6);
    money.CurrMargin = m_book->Real(0, 4e5);
    money.PositionProfit = m_book->Real(-5e4, 5e4);
    money.CloseProfit = m_book->Real(-2e4, 2e4);
    money.Commission = m_book->Real(0, 500);
    // The balance adds up from the other figures, without the commission, so the record is
    // consistent in itself.
    money.Balance = money.PreBalance + money.PositionProfit + money.CloseProfit;
    // One record in twenty has no market value, to cover values that are worked out from a zero
    // base.
    money.MarketValue = m_book->Chance(0.05) ? 0 : m_book->Real(0.3e6, 2.6e6);
    money.Credit = m_book->Chance(0.5) ? m_book->Real(0, 3e5) : 0;
    money.Deposit = m_book->Chance(0.2) ? m_book->Real(0, 1e5) : 0;
    return money;
  }

  const char* AnyAccount() { return kAccounts[m_book->Uniform(0, kAccountCount - 1)]; }

  // One random step; returns what it was.
  std::string Step() {
    // Out of 1000: the thresholds below must rise, and each branch gets the span since the one
    // before. Quotes take 33% of the steps and clock messages 15%; the rare steps, such as a
    // re-login or a pool change, take 0.5% each.
    const int roll = m_book->Uniform(0, 999);
    // A clock or a quote step ends with a full pass or the quote's checks
    // alone; the rules of the summed types that no account evaluated in it
    // keep what both engines are given here.
    m_markedRules = roll < 480;
    if (m_markedRules) {
      // Done before the step's messages are queued, and for both engines, so that they start the
      // step from equal figures.
      MarkSummedRules(*m_a);
      MarkSummedRules(*m_b);
    }
    std::ostringstream what;
    if (roll < 330) {
      const InstrumentRow& row = kUniverse[m_book->Uniform(0, kUniverseSize - 1)];
      MarketInfo quote;
      DepthMarketData& depth = quote.m_DepthMarketData;
      CopyText(depth.InstrumentID, row.id);
      // One quote in fifty has a price of 0; the others stay within 10% of the row's price.
      depth.LastPrice = m_book->Chance(0.02) ? 0 : row.price * m_book->Real(0.9, 1.1);
      depth.OpenInterest = m_book->Uniform(1000, 90000);
      // The quote's time is usually the server's; one in twenty-five carries 17:30:00 instead, a
      // time outside the windows and independent of the clock.
      const std::string time = m_book->Chance(0.04) ? "17:30:00" : TimeText(m_seconds);
      CopyText(depth.UpdateTime, time.c_str());
      Both([&](Engine& e) { e.dm->RtnMarketToQueue(&quote); });
      // From here on the reference walks this instrument after each step, this one included.
      if (std::find(m_quoted.begin(), m_quoted.end(), row.id) == m_quoted.end()) m_quoted.push_back(row.id);
      what << "quote " << row.id << " " << depth.LastPrice << " at " << time;
    } else if (roll < 480) {
      // A clock message: usually the next second, sometimes a jump just before an edge.
      if (m_book->Chance(0.08)) {
        SetClock(SecondsOf(m_book->Pick(kEdges)));
      } else {
        SetClock(m_seconds + m_book->Uniform(1, 3));
      }
      Both([&](Engine& e) { e.dm->SetServerTimeToQueue(static_cast<int32_t>(m_publicData.ServerTime)); });
      what << "clock " << TimeText(m_seconds);
    } else if (roll < 580) {
      InvestorMoneyList list;
      what << "money push";
      for (int n = m_book->Uniform(1, 3); n > 0; --n) {
        const char* account = AnyAccount();
        // The same account can be drawn more than once for one push.
        list.UpsertMoney(MoneyOf(account));
        what << " " << account;
      }
      Both([&](Engine& e) { e.dm->RtnMonToQueue(list); });
    } else if (roll < 620) {
      const char* account = AnyAccount();
      const InvestorMoneyField money = MoneyOf(account);
      Both([&](Engine& e) { e.dm->SendRspQryMon(money); });
      what << "money answer " << account;
    } else if (roll < 660) {
      AccountAmountField amount{};
      const char* account = AnyAccount();
      CopyText(amount.AccountID, account);
      // From 500,000 to 1,500,000 shares in steps of 100,000, or none in 15% of the steps.
      amount.shar = m_book->Chance(0.15) ? 0 : m_book->Uniform(5, 15) * 100000;
      Both([&](Engine& e) { e.dm->RtnAmoToQueue(amount); });
      what << "shares " << account << " " << amount.shar;
    } else if (roll < 800) {
      auto map = std::make_unique<InvestorPositionMap>();
      what << "position push";
      for (int n = m_book->Uniform(1, 3); n > 0; --n) {
        const char* account = AnyAccount();
        auto& held = m_book->m_positions[account];
        InvestorPositionField record;
        // Six in ten records change a position the account holds, if it has one; the rest are new
        // records, which may still hit an instrument and direction already held.
        if (!held.empty() && m_book->Chance(0.6)) {
          auto at = held.begin();
          std::advance(at, m_book->Uniform(0, static_cast<int>(held.size()) - 1));
          // A copy, so that SetBookPosition below can erase or replace the held entry without
          // touching the record being sent.
          record = at->second;
          // Of ten values, 0 to 2 close the position, 3 changes only the frozen volume and 4 to 9
          // give it a new volume and margin.
          const int change = m_book->Uniform(0, 9);
          if (change < 3) {
            record.Volume = 0;  // closed
          } else if (change < 4) {
            record.EntryType = 1;
            record.FrozenVolume = m_book->Uniform(0, 3);
          } else {
            record.Volume = m_book->Uniform(1, 40);
            record.Margin *= m_book->Real(0.5, 1.5);
          }
        } else {
          record = NewPositionRecord(account);
        }
        SetBookPosition(account, record);
        map->Add(record);
        what << " " << account << "/" << record.InstrumentID << "/" << record.Direction << "/" << record.Volume
             << (record.EntryType == 1 ? "f" : "");
      }
      Both([&](Engine& e) {
        // The producer takes ownership of the map it is given, so each engine gets its own copy,
        // filled in the same order.
        auto copy = std::make_unique<InvestorPositionMap>();
        for (const auto& [account, byInstrument] : map->Accounts())
          for (const auto& [instrument, records] : byInstrument)
            for (const InvestorPositionField& record : records) copy->Add(record);
        e.dm->RtnVirPosToQueue(std::move(copy));
      });
    } else if (roll < 820) {
      AnswerAllPositions();
      what << "position answer";
    } else if (roll < 850) {
      const char* account = AnyAccount();
      InvestorPositionField record = NewPositionRecord(account);
      auto& held = m_book->m_positions[account];
      const auto key = std::make_pair(std::string(record.InstrumentID), record.Direction);
      // For a position already held, the frozen volume stays as the book has it; the other figures
      // come from the new record.
      if (held.count(key) != 0) record.FrozenVolume = held[key].FrozenVolume;
      SetBookPosition(account, record);
      Both([&](Engine& e) { e.dm->RspSinglePosToQueue(record); });
      what << "single position " << account << "/" << record.InstrumentID << "/" << record.Volume;
    } else if (roll < 860) {
      const int planId = m_book->Pick(kPlanIds);
      // The book changes before the engines are told, so the plan query they send in return is
      // answered with the new rules.
      m_book->ChangePlan(planId);
      RiskPlanUpdateField update{};
      update.ID = planId;
      Both([&](Engine& e) { e.dm->RtnPlanUpdateToQueue(update); });
      what << "plan change " << planId;
    } else if (roll < 870) {
      const int index = m_book->Uniform(0, kAccountCount - 1);
      // The stored bands are replaced first; the update names only the account, and the engines
      // get the rows when they ask for them.
      m_book->m_bands[kAccounts[index]] = m_book->MakeBands(kAccounts[index], index);
      QryNetValue2RiskPlanField update{};
      CopyText(update.InvestorID, kAccounts[index]);
      update.AccountType = 1;
      Both([&](Engine& e) { e.dm->RtnNet2PlanUpdateToQueue(update); });
      what << "band change " << kAccounts[index];
    } else if (roll < 875) {
      const int poolId = m_book->Pick(kPoolIds);
      const InstrumentRow& row = kUniverse[m_book->Uniform(0, kUniverseSize - 1)];
      const bool product = m_book->Chance(0.5);
      PoolInfoField pool = Book::MakePool(poolId, product ? row.product : row.id, product ? 1 : 0);
      // Also stored in the book, so that a later pool query returns the added member. The same
      // member can be added twice.
      m_book->m_pools[poolId].push_back(pool);
      Both([&](Engine& e) {
        e.dm->RspPoolToQueue(pool);
        e.dm->RspPoolFin(pool);
      });
      what << "pool change " << poolId << " + " << pool.Instrument;
    } else if (roll < 960) {
      const size_t count = static_cast<size_t>(m_book->Uniform(1, 4));
      // Up to four queries per step, so several can stay open while other steps run. The answers
      // are handled here, before RunAndCompare, while both logs are still at the level 3 that the
      // last comparison left them at.
      Both([&](Engine& e) { m_book->Answer(e, count); });
      what << "server answers " << count;
    } else if (roll < 965) {
      // A new login: the engine drops positions and asks again what it lacks;
      // the server sends the positions again.
      Both([&](Engine& e) { e.dm->RspLoginToQueu(); });
      // Queued behind the login message, so the positions arrive after the engine has dropped its
      // own.
      AnswerAllPositions();
      what << "re-login";
    } else if (roll < 985) {
      Both([&](Engine& e) { e.dm->ReqCuurrTm(static_cast<long>(m_publicData.ServerTime)); });
      what << "current time";
    } else if (roll < 990) {
      // Days 5 to 8 in turn: the dated records cover the 6th and the 7th.
      m_publicData.TradingDay = m_publicData.TradingDay >= 20240608 ? 20240605 : m_publicData.TradingDay + 1;
      const int day = m_publicData.TradingDay;
      Both([&](Engine& e) { e.dm->ReqSetTradingDay(day); });
      what << "trading day " << day;
    } else {
      const char* account = AnyAccount();
      Both([&](Engine& e) { e.dm->ChangeAccInfo(0, account); });
      what << "shown account " << account;
    }
    return what.str();
  }

  // Running a step through both engines, then comparing.

  // False, with the failure added, when the engines differ.
  bool RunAndCompare(const std::string& what) {
    // Runs the queued step through the engine under test, then through the reference with its
    // extra walks, and only then delivers and compares. The engines are treated alike in log level
    // and order of work; a change to one half needs the same change in the other.
    char timeText[16] = "";
    m_publicData.GetServerTimeText(timeText);
    // The walks after the step write only the closing-window debug line below
    // level 4, once per account and instrument: they log at level 3, so
    // that the folders stay small over 100,000 steps.
    m_a->log->changeLevel(4);
    m_a->RunQueued();
    m_a->log->changeLevel(3);
    // The rules' own figures are the last evaluated account's: the same as
    // the reference's when a full pass ended the step.
    const uint64_t passes = m_a->dm->GetFullPassCount();
    // The rules' own figures are compared only when a pass has been completed since the last
    // check, none is still under way, and the step was a quote or a clock message, for which the
    // summed rules were set equal beforehand.
    const bool passEnded = passes != m_passesSeen && !m_a->dm->IsFullPassRunning() && m_markedRules;
    m_passesSeen = passes;

    m_b->log->changeLevel(4);
    m_b->RunQueued();
    m_b->log->changeLevel(3);
    for (const std::string& id : m_quoted)
      reference::CheckAccountPlans(*m_b->dm, m_accountIds, id.c_str(), ProductOf(id), timeText);
    // Both engines post into one window queue. Pumping once after both have run hands the messages
    // to each engine's own windows.
    WndSystem::Queue().Pump();

    // The comparisons stop at the first difference, and those left out do not empty their
    // messages, queries or lines. That is fine only because the caller ends the seed after a
    // failure.
    std::string difference = CompareRuleValues();
    if (difference.empty() && passEnded) difference = CompareRules();
    if (difference.empty()) difference = CompareMessages();
    if (difference.empty()) difference = CompareQueries();
    if (difference.empty()) difference = CompareLogs();
    if (difference.empty()) return true;
    ADD_FAILURE() << "seed " << m_seed << ", step " << m_step << " (" << what << ", server time "
                  << TimeText(m_seconds) << ", trading day " << m_publicData.TradingDay << "):\n"
                  << difference << "\nrerun: --gtest_filter=*PlanDifferential*/" << GetParam()
                  << " with KELVO_DIFF_STEPS=" << TotalSteps();
    return false;
  }

  // Sets the rules of types 11, 16 and 21 to -1 in a loaded plan. A rule that no account evaluates
  // in the step then shows -1 in both engines, not a figure left over from whichever account came
  // last in each.
  static void MarkSummedRules(Engine& engine) {
    for (int planId : kPlanIds) {
      RiskPlan* plan = engine.dm->GetPlanStore()->GetRiskPlan(planId);
      if (plan == nullptr) continue;
      for (int type : {11, 16, 21}) {
        if (const RiskRuleList* rules = plan->GetRuleList(type)) {
          for (const auto& rule : *rules) {
            rule->m_Value = -1;
            rule->m_Level = -1;
          }
        }
      }
    }
  }

  using RuleKey = std::tuple<int32_t, int32_t, int32_t, std::string>;
  using RuleFigures = std::tuple<double, int32_t, int32_t>;

  static std::map<RuleKey, RuleFigures> ValuesOf(const VirtualAccountRisk& risk) {
    // Sorting by key makes the comparison independent of the order the values are kept in. If two
    // values shared a key, the later one would count.
    std::map<RuleKey, RuleFigures> values;
    for (const auto& v : risk.GetRuleValues())
      values[{v->planId, v->ruleType, v->objectId, v->code.c_str()}] = {v->value, v->level, v->ruleFlag};
    return values;
  }

  std::string CompareRuleValues() const {
    // With 17 digits, two different doubles never print alike, so a failure shows even a
    // difference in the last bit.
    std::ostringstream out;
    out.precision(17);
    for (const std::string& id : m_accountIds) {
      const VirtualAccountRisk* a = m_a->dm->FindRiskState(id.c_str());
      const VirtualAccountRisk* b = m_b->dm->FindRiskState(id.c_str());
      if ((a == nullptr) != (b == nullptr)) return "risk state of " + id + " only in one engine";
      if (a == nullptr) continue;
      // Compared exactly, with no tolerance: the two engines must do the same arithmetic on the
      // same input.
      if (a->SubordinatedCapital != b->SubordinatedCapital) {
        out << id << " SubordinatedCapital " << a->SubordinatedCapital << " (reference " << b->SubordinatedCapital
            << ")";
        return out.str();
      }
      if (a->CurPlanId != b->CurPlanId || a->PrevPlanId != b->PrevPlanId) {
        out << id << " plan " << a->CurPlanId << "/" << a->PrevPlanId << " (reference " << b->CurPlanId << "/"
            << b->PrevPlanId << ")";
        return out.str();
      }
      const auto valuesA = ValuesOf(*a);
      const auto valuesB = ValuesOf(*b);
      if (valuesA == valuesB) continue;
      // Going through the reference first finds values that are missing or different; the second
      // loop below then only has to look for extra ones.
      for (const auto& [key, figures] : valuesB) {
        const auto found = valuesA.find(key);
        out << id << " plan " << std::get<0>(key) << " type " << std::get<1>(key) << " object " << std::get<2>(key)
            << " [" << std::get<3>(key) << "]: ";
        if (found == valuesA.end()) {
          out << "missing, reference " << std::get<0>(figures) << " level " << std::get<1>(figures);
          return out.str();
        }
        if (found->second != figures) {
          out << "value " << std::get<0>(found->second) << " level " << std::get<1>(found->second) << " control "
              << std::get<2>(found->second) << "; reference " << std::get<0>(figures) << " level "
              << std::get<1>(figures) << " control " << std::get<2>(figures);
          return out.str();
        }
        // This value agreed, so the text prepared for it is dropped before the next one is
        // written.
        out.str("");
      }
      for (const auto& [key, figures] : valuesA) {
        if (valuesB.count(key) != 0) continue;
        out << id << " plan " << std::get<0>(key) << " type " << std::get<1>(key) << " object " << std::get<2>(key)
            << " [" << std::get<3>(key) << "]: value " << std::get<0>(figures) << ", not in the reference";
        return out.str();
      }
    }
    return "";
  }

  // Compares the figures kept in the rules themselves. Rules are paired by their position in the
  // list, so both plans must hold them in the same order; they do when the rows arrived in the
  // same order.
  std::string CompareRules() const {
    std::ostringstream out;
    out.precision(17);
    for (int planId : kPlanIds) {
      RiskPlan* a = m_a->dm->GetPlanStore()->GetRiskPlan(planId);
      RiskPlan* b = m_b->dm->GetPlanStore()->GetRiskPlan(planId);
      if ((a == nullptr) != (b == nullptr)) return "plan " + std::to_string(planId) + " only in one engine";
      if (a == nullptr) continue;
      for (int type = 1; type <= 34; ++type) {
        const RiskRuleList* rulesA = a->GetRuleList(type);
        const RiskRuleList* rulesB = b->GetRuleList(type);
        if (rulesA == nullptr || rulesB == nullptr) continue;
        if (rulesA->size() != rulesB->size()) return "plan " + std::to_string(planId) + " rule count differs";
        for (size_t i = 0; i < rulesA->size(); ++i) {
          const RiskRule& ra = *(*rulesA)[i];
          const RiskRule& rb = *(*rulesB)[i];
          if (ra.m_Value != rb.m_Value || ra.m_Level != rb.m_Level) {
            out << "plan " << planId << " type " << type << " object " << ra.m_RiskObjID << " [" << ra.m_RiskObj
                << "]: m_Value " << ra.m_Value << " m_Level " << ra.m_Level << "; reference " << rb.m_Value << " "
                << rb.m_Level;
            return out.str();
          }
        }
      }
    }
    return "";
  }

  // Turns a message into a line of text, so that messages can be sorted and compared. The doubles
  // are written with 17 digits, so unequal values give unequal lines.
  static std::string Digest(const WndMessage& m) {
    std::ostringstream out;
    out.precision(17);
    out << m.message << " l" << m.lParam;
    if (!m.record.HasRecord()) {
      // Only a message without a record has its wParam compared; for the others the fields of the
      // record count.
      out << " w" << m.wParam;
    } else if (const PositionValueUpdate* u = m.record.Get<PositionValueUpdate>()) {
      out << " " << u->AccountID.c_str() << " " << u->InstrumentID.c_str() << " " << u->Direction << " "
          << u->PositionProfit << " " << u->FloatProfit << " " << u->MarketValue << " " << u->HedgeMarketValue << " "
          << u->UnderlyingValue << " " << u->HedgeUnderlyingValue;
    } else if (const RiskPlanItem* item = m.record.Get<RiskPlanItem>()) {
      out << " item " << item->m_GroupName << " " << item->m_RiskPlanId;
    } else if (const ProfitRatioRiskItem* item = m.record.Get<ProfitRatioRiskItem>()) {
      out << " ratio " << item->AccountID.c_str() << " " << item->InstrumentID.c_str() << " " << item->Direction << " "
          << item->Threshold << " " << item->Ratio;
    } else if (const ProductLimitRisk* risk = m.record.Get<ProductLimitRisk>()) {
      out << " limit " << risk->AccountID.c_str() << " " << risk->InstrumentID.c_str() << " " << risk->Count << " "
          << risk->Direction;
      // The row may be absent; then only the fields before it are written.
      if (risk->RiskRow) out << " " << risk->RiskRow->LastPrice << " " << risk->RiskRow->Level;
    } else {
      // Other record types are only noted as present. To have the fields of a further type
      // compared, add a branch for it above.
      out << " record";
    }
    return out.str();
  }

  // Per window, the messages of the step as a sorted list: the engine visits
  // the positions of a quoted instrument in the order of their addresses, so
  // two engines post the same messages in orders of their own.
  std::string CompareMessages() {
    std::vector<RecordingWindow*> windowsA = m_a->Windows();
    std::vector<RecordingWindow*> windowsB = m_b->Windows();
    std::string difference;
    for (size_t w = 0; w < windowsA.size() && difference.empty(); ++w) {
      std::vector<std::string> a;
      std::vector<std::string> b;
      for (const WndMessage& m : windowsA[w]->received) a.push_back(Digest(m));
      for (const WndMessage& m : windowsB[w]->received) b.push_back(Digest(m));
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      // Goes on to the longer list, with none standing in for what is lacking, so an extra or
      // missing message is reported as well.
      for (size_t i = 0; i < std::max(a.size(), b.size()) && difference.empty(); ++i) {
        const std::string da = i < a.size() ? a[i] : "none";
        const std::string db = i < b.size() ? b[i] : "none";
        if (da != db) difference = "window " + std::to_string(w) + " message " + std::to_string(i) + ": " + da +
                                   "; reference " + db;
      }
    }
    // Emptied for all windows even when a difference was found, so that the next step starts with
    // nothing received.
    for (size_t w = 0; w < windowsA.size(); ++w) {
      windowsA[w]->received.clear();
      windowsB[w]->received.clear();
    }
    return difference;
  }

  std::string CompareQueries() {
    std::string difference;
    // Unlike messages and log lines, queries are compared in the order they were sent.
    if (m_a->sent.size() != m_b->sent.size()) {
      difference = "queries sent: " + std::to_string(m_a->sent.size()) + "; reference " +
                   std::to_string(m_b->sent.size());
    } else {
      for (size_t i = 0; i < m_a->sent.size() && difference.empty(); ++i) {
        const SentQuery& a = m_a->sent[i];
        const SentQuery& b = m_b->sent[i];
        if (a.kind != b.kind || a.id != b.id || a.account != b.account)
          difference = std::string("query ") + a.kind + " " + std::to_string(a.id) + " " + a.account + "; reference " +
                       b.kind + " " + std::to_string(b.id) + " " + b.account;
      }
    }
    // Only the step's record is dropped; pending keeps the queries that the book still has to
    // answer.
    m_a->sent.clear();
    m_b->sent.clear();
    return difference;
  }

  // The step's lines sorted, for the reason the messages are.
  std::string CompareLogs() {
    std::vector<std::string> a = m_a->tail.TakeLines();
    std::vector<std::string> b = m_b->tail.TakeLines();
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      const std::string la = i < a.size() ? a[i] : "none";
      const std::string lb = i < b.size() ? b[i] : "none";
      if (la != lb) return "log line " + std::to_string(i) + ": " + la + "\n  reference: " + lb;
    }
    return "";
  }

  std::unique_ptr<Book> m_book;
  std::unique_ptr<Engine> m_a;  // the engine under test
  std::unique_ptr<Engine> m_b;  // the engine with the reference walk
  std::vector<std::string> m_accountIds;
  std::vector<std::string> m_quoted;  // in the order first quoted
  // The server time in seconds since midnight, kept within a day by SetClock.
  int m_seconds = 0;
  // The full-pass count at the end of the last comparison; a different count means that a pass has
  // completed since.
  uint64_t m_passesSeen = 0;
  // Whether this step set the summed rules to -1; without that the rules' own figures are not
  // compared.
  bool m_markedRules = false;
  uint32_t m_seed = 0;
  int m_step = 0;
};

TEST_P(PlanDifferentialTest, EngineRecordsWhatTheReferenceWalkRecords) {
  // The seeds lie 7919 apart: parameter 0 gives 20240605 and parameter 1 gives 20248524.
  m_seed = 20240605u + 7919u * static_cast<uint32_t>(GetParam());
  // At least one step, even when fewer steps than seeds are asked for.
  const int steps = std::max(1, TotalSteps() / kSeeds);
  Start(m_seed);
  // Step 0: runs what Start queued, which must already agree. Since a difference in one step would
  // carry into the next ones, the seed ends at its first failure.
  if (!RunAndCompare("opening book")) return;
  int quotes = 0;
  for (m_step = 1; m_step <= steps; ++m_step) {
    const std::string what = Step();
    // Counts by the first word of the text Step returns, so that word must stay quote for quote
    // steps and for no others.
    quotes += what.rfind("quote", 0) == 0;
    if (!RunAndCompare(what)) return;
  }
  // The book reached what it is meant to cover.
  EXPECT_GT(quotes, steps / 5);
  // Needs enough steps: 12500 give about 4100 quotes, or some 295 per instrument. A very small
  // KELVO_DIFF_STEPS can leave an instrument unquoted and fail here although the engines agree.
  EXPECT_EQ(m_quoted.size(), static_cast<size_t>(kUniverseSize));
  std::map<int32_t, int> valuesByType;
  std::set<int32_t> levels;
  for (const std::string& id : m_accountIds) {
    // Used without a null check, so every account must have a risk state by now, including the one
    // without bands.
    for (const auto& v : m_b->dm->FindRiskState(id.c_str())->GetRuleValues()) {
      ++valuesByType[v->ruleType];
      levels.insert(v->level);
    }
  }
  // A type that no account has a value for is inserted with 0 by the lookup and fails the check.
  for (int32_t type : {1, 2, 5, 8, 11, 14, 16, 19, 21, 25}) EXPECT_GT(valuesByType[type], 0) << "type " << type;
  EXPECT_GT(levels.count(2) + levels.count(3), 0u) << "no rule above normal";
}

// One test per seed, numbered 0 to 7; that number ends the filter printed with a failure, so one
// seed can be rerun alone.
INSTANTIATE_TEST_SUITE_P(Seeds, PlanDifferentialTest, ::testing::Range(0, kSeeds));

}  // namespace
