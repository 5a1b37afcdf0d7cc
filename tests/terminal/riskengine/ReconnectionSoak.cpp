// The reconnection soak: the scripted risk server drops the link again and
// again while quotes and pushes flow, at varied points (between answers,
// inside a positions answer, while a band or a plan query waits, with pushes
// still in the wrapper's batch), and each new login is taken as the main frame
// takes it. After every re-login the engine must come back to what the first
// login loaded: the same positions and money, plans with the same rules, the
// same bands, the same open loss alerts, and no request asked twice.
//
// KELVO_SOAK_SECONDS sets how long the drops go on (60 by default).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ProfitRatioRiskCheck.h"
#include "ProfitRatioRiskItem.h"
#include "PublicData.h"
#include "RiskPlan.h"
#include "RiskServerSessionTest.h"
#include "VirtualAccountManager.h"
#include "VirtualNetValue2RiskPlan.h"
#include "VirtualRiskPlanManager.h"
#include "WndMessageIds.h"

namespace {

using riskserversession::OperationPosition;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kQryMoney = 0x40001;
constexpr uint32_t kQryPosition = 0x40002;
constexpr uint32_t kLogin = 0x40009;
constexpr uint32_t kQryBands = 0x4001B;
constexpr uint32_t kQryPlan = 0x4001E;

// Three operation accounts: A long rb and short m, B short rb, C long m. A
// has plans 7 and 9 by day and 11 by night, B plan 7 and a warning line, C
// plan 13; plans 7 and 9 name pools 3 and 5.
constexpr char kBook[] =
    "user risk01 secret\n"
    "money AccountID=A PreBalance=300000 Balance=300000 CurrMargin=51000\n"
    "money AccountID=B PreBalance=200000 Balance=200000 CurrMargin=14400\n"
    "money AccountID=C PreBalance=100000 Balance=100000 CurrMargin=6000\n"
    "position InvestorID=A ProductID=rb InstrumentID=rb2405 HedgeFlag=1 Direction=0 Volume=10 Margin=36000 "
    "priceByVol=3610 price=3610\n"
    "position InvestorID=A ProductID=m InstrumentID=m2405 HedgeFlag=1 Direction=1 Volume=5 Margin=15000 "
    "priceByVol=3300 price=3300\n"
    "position InvestorID=B ProductID=rb InstrumentID=rb2405 HedgeFlag=1 Direction=1 Volume=4 Margin=14400 "
    "priceByVol=3600 price=3600\n"
    "position InvestorID=C ProductID=m InstrumentID=m2405 HedgeFlag=1 Direction=0 Volume=2 Margin=6000 "
    "priceByVol=3300 price=3300\n"
    "band InvestorID=A AccountType=0 IsToAll=2 Low=0 High=1 RiskPlanId=7 DayType=0 Dis=1\n"
    "band InvestorID=A AccountType=0 IsToAll=2 Low=1 High=2 RiskPlanId=9 DayType=0 Dis=1\n"
    "band InvestorID=A AccountType=0 IsToAll=2 Low=0 High=2 RiskPlanId=11 DayType=1 Dis=1\n"
    "band InvestorID=B AccountType=0 IsToAll=2 Low=0 High=1 RiskPlanId=7 DayType=0 Dis=2.5\n"
    "band InvestorID=B AccountType=0 IsToAll=2 Low=0.3 High=0.3 RiskPlanId=-2 DayType=0 Dis=2.5\n"
    "band InvestorID=C AccountType=0 IsToAll=2 Low=0 High=2 RiskPlanId=13 DayType=0 Dis=1\n"
    "plan RiskPlanId=7 RiskPlanName=p7 RiskRuleType=1 RiskObjID=1 InstrumentID=3 RiskObjType=3 ValTyp=1 "
    "WarningAmount=50 ForceCloseAmount=80\n"
    "plan RiskPlanId=7 RiskPlanName=p7 RiskRuleType=1 RiskObjID=2 InstrumentID=5 RiskObjType=3 ValTyp=1\n"
    "plan RiskPlanId=9 RiskPlanName=p9 RiskRuleType=1 RiskObjID=1 InstrumentID=rb2405 RiskObjType=1 ValTyp=1\n"
    "plan RiskPlanId=9 RiskPlanName=p9 RiskRuleType=1 RiskObjID=2 InstrumentID=3 RiskObjType=3 ValTyp=1\n"
    "plan RiskPlanId=11 RiskPlanName=p11 RiskRuleType=1 RiskObjID=1 InstrumentID=rb2405 RiskObjType=1 ValTyp=1\n"
    "plan RiskPlanId=13 RiskPlanName=p13 RiskRuleType=1 RiskObjID=1 InstrumentID=m2405 RiskObjType=1 ValTyp=1\n"
    "plan RiskPlanId=13 RiskPlanName=p13 RiskRuleType=2 RiskObjID=2 InstrumentID=m2405 RiskObjType=1 ValTyp=1\n"
    "pool PoolId=3 PoolName=steel Instrument=rb IsProduct=1\n"
    "pool PoolId=5 PoolName=meal Instrument=m IsProduct=1\n";
const char* const kAccounts[] = {"A", "B", "C"};
const int32_t kPlanIds[] = {-2, 7, 9, 11, 13};
// Percent of an account's equity a position may lose before its alert.
constexpr double kLossThreshold = 5;
// The fresh start's prices: A's rb loses 7% of its equity, nothing else is over.
constexpr double kRbPrice = 3400;
constexpr double kMPrice = 3300;
constexpr int kTradingDay = 20261221;

int SoakSeconds() {
  const char* text = std::getenv("KELVO_SOAK_SECONDS");
  const int seconds = text != nullptr ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : 60;
}

int32_t IdAtStart(const riskpeer::Frame& request) {
  int32_t id = 0;
  std::memcpy(&id, request.body.data(), std::min(request.body.size(), sizeof id));
  return id;
}

// What the engine holds that a reconnection must leave as a fresh start has it.
struct EngineState {
  // account -> (instrument, direction, volume, margin, open price)
  std::map<std::string, std::vector<std::tuple<std::string, char, int, double, double>>> positions;
  std::map<std::string, double> balances;
  // plan id -> rule counts by type (empty when the plan is missing)
  std::map<int32_t, std::vector<size_t>> plans;
  // (list, account) -> band plan ids in order
  std::map<std::pair<int, std::string>, std::vector<int32_t>> bands;
  // (account, instrument, direction), in the order they started
  std::vector<std::tuple<std::string, std::string, char>> alerts;

  bool SameBookAs(const EngineState& other) const {
    return positions == other.positions && balances == other.balances && plans == other.plans &&
           bands == other.bands;
  }
  bool operator==(const EngineState& other) const = default;
};

std::string Describe(const EngineState& state) {
  std::string text;
  char line[256];
  for (const auto& [account, held] : state.positions) {
    for (const auto& [instrument, direction, volume, margin, price] : held) {
      std::snprintf(line, sizeof line, "position %s %s %c %d margin %.0f open %.2f\n", account.c_str(),
                    instrument.c_str(), direction, volume, margin, price);
      text += line;
    }
  }
  for (const auto& [account, balance] : state.balances) {
    std::snprintf(line, sizeof line, "money %s %.0f\n", account.c_str(), balance);
    text += line;
  }
  for (const auto& [planId, counts] : state.plans) {
    std::snprintf(line, sizeof line, "plan %d:", planId);
    text += line;
    for (size_t type = 0; type < counts.size(); ++type)
      if (counts[type] != 0) text += " type " + std::to_string(type + 1) + " x" + std::to_string(counts[type]);
    text += counts.empty() ? " missing\n" : "\n";
  }
  for (const auto& [key, plans] : state.bands) {
    text += "bands " + std::to_string(key.first) + " " + key.second + ":";
    for (int32_t planId : plans) text += " " + std::to_string(planId);
    text += "\n";
  }
  for (const auto& [account, instrument, direction] : state.alerts)
    text += "alert " + account + " " + instrument + " " + direction + "\n";
  return text;
}

// The requests of one login, by message id and body.
using Requests = std::map<uint32_t, std::vector<std::string>>;

class ReconnectionSoakTest : public RiskServerSessionTest {
 protected:
  void SetUp() override {
    RiskServerSessionTest::SetUp();
    StartSession(kBook);
    if (HasFatalFailure()) return;
    // The soak runs long: heartbeats would fill the server's record.
    m_session.Server().SetKeepHeartbeats(false);
    m_dm->SetVirPlanWndToQueue(m_planView.Handle());
  }
  MonitorApi& Api() { return *m_session.Api(); }
  riskpeer::ScriptedRiskServer& Server() { return m_session.Server(); }

  EngineState State() const {
    EngineState state;
    for (const char* id : kAccounts) {
      VirtualAccount* account = m_dm->GetVirAccounts()->GetVirtualAccount(id);
      if (account == nullptr) continue;
      auto& held = state.positions[id];
      for (const auto& position : account->positions)
        held.emplace_back(position->InstrumentID, position->Direction, position->Volume, position->Margin,
                          position->OpenPrice);
      std::sort(held.begin(), held.end());
      state.balances[id] = account->totalDeposit;
    }
    for (int32_t planId : kPlanIds) {
      auto& counts = state.plans[planId];
      const RiskPlan* plan = m_dm->GetPlanStore()->GetRiskPlan(planId);
      if (plan == nullptr) continue;
      for (int type = 1; type <= RiskPlan::kRuleTypeCount; ++type) counts.push_back(plan->GetRuleList(type)->size());
    }
    for (PlanDayType list : {PlanDayType::Day, PlanDayType::Night}) {
      for (const auto& record : m_dm->GetPlanStore()->GetList(list)) {
        auto& plans = state.bands[{static_cast<int>(list), record->AccountID}];
        for (const NetValueBand& band : record->Bands) plans.push_back(band.RiskPlanId);
      }
    }
    for (const auto& alert : m_dm->GetProfitRatioCheck()->GetAlerts())
      state.alerts.emplace_back(alert->AccountID.c_str(), alert->InstrumentID.c_str(), alert->Direction);
    return state;
  }

  // The queries the main frame sends for the accounts at a login; returns
  // how many it queued.
  size_t QueueAccountQueries() {
    QryInvestorField all{};
    Api().ReqQryInvestor(&all, Api().GetRequestID());
    QryInvestorField money{};
    Api().ReqQryInvestorMoney(&money, Api().GetRequestID());
    QryInvestorInstrumentField cancels{};
    Api().ReqQryCancelTimes(&cancels, Api().GetRequestID());
    QryInvestorInstrumentField fundPositions{};
    CopyText(fundPositions.BrokerID, "1111");
    Api().ReqQryInvestorPosition(&fundPositions, Api().GetRequestID());
    QryInvestorInstrumentField operationPositions{};
    Api().ReqQryInvestorPosition(&operationPositions, Api().GetRequestID());
    QryInvestorField user{};
    CopyText(user.InvestorID, "risk01");
    Api().ReqQryCheckOrder(&user, Api().GetRequestID());
    Api().ReqQryCheckConditionOrder(&user, Api().GetRequestID());
    return 7;
  }

  // The login's server time, a second later each time (the main frame's clock).
  long NextServerTime() { return static_cast<long>(PublicData::ParseTimeOfDay("10:00:00")) + m_clockTicks++; }

  // What the main frame does with a new login: server time and trading day,
  // the engine's re-login, the account queries, then its next clock tick,
  // which says once run that the engine has taken the re-login.
  size_t TakeReLogin() {
    m_dm->ReqCuurrTm(NextServerTime());
    m_dm->ReqSetTradingDay(kTradingDay);
    m_dm->RspLoginToQueu();
    QueueAccountQueries();
    const size_t queued = Api().GetQueuedRequestCount();
    const long tick = NextServerTime();
    m_dm->ReqCuurrTm(tick);
    EXPECT_TRUE(RunUntil([&] { return m_dm->GetSharedData()->ServerTime == tick; }));
    return queued;
  }

  // Quotes at the fresh start's prices; done once the alerts are the fresh start's.
  bool QuoteFreshPrices(const EngineState& fresh) {
    m_dm->RtnMarketToQueue(Quote("rb2405", kRbPrice).get());
    m_dm->RtnMarketToQueue(Quote("m2405", kMPrice).get());
    return RunUntil([&] { return State() == fresh; });
  }

  size_t Posted(uint32_t id) const {
    size_t n = 0;
    for (const WndMessage& message : m_planView.received) n += message.message == id ? 1 : 0;
    return n;
  }

  // The requests the server received after its loginIndex-th login frame
  // (from 0) up to the next one, heartbeats and logins left out.
  Requests RequestsOfLogin(size_t loginIndex) {
    Requests requests;
    size_t logins = 0;
    for (const riskpeer::Frame& frame : Server().Received()) {
      if (frame.header.messageId == kLogin) {
        ++logins;
        continue;
      }
      if (logins == loginIndex + 1) requests[frame.header.messageId].push_back(frame.body);
    }
    return requests;
  }
  size_t Logins() { return Server().Count(kLogin); }

  RecordingWindow m_planView;
  long m_clockTicks = 0;
};

// How a cycle drops the link.
enum class Drop { BetweenAnswers, InsideAnswer, BandQueryWaiting, PlanQueryWaiting, PushesInBatch, Count };

const char* NameOf(Drop drop) {
  switch (drop) {
    case Drop::BetweenAnswers: return "between answers";
    case Drop::InsideAnswer: return "inside a positions answer";
    case Drop::BandQueryWaiting: return "while a band query waits";
    case Drop::PlanQueryWaiting: return "while a plan query waits";
    default: return "with pushes in the batch";
  }
}

TEST_F(ReconnectionSoakTest, DropsWhileQuotesAndPushesFlowLeaveTheEngineAsAFreshStartHasIt) {
  // The start-up: the operation accounts, the loss threshold, the server
  // time, then the account queries of the first login.
  for (const char* id : kAccounts) AddOperationAccount(id);
  m_dm->SetGlobalProfitRatioToQueue(kLossThreshold);
  m_dm->ReqCuurrTm(NextServerTime());
  m_dm->ReqSetTradingDay(kTradingDay);
  const size_t firstQueue = Api().GetQueuedRequestCount() + QueueAccountQueries();
  ASSERT_TRUE(RunUntil([&] {
    EngineState state = State();
    return !m_dm->IsInitialPlanLoad() && m_dm->GetPlanStore()->GetRequestedPools().empty() &&
           state.positions["A"].size() == 2 && state.positions["B"].size() == 1 && state.positions["C"].size() == 1 &&
           state.balances["C"] == 100000 && !state.plans[13].empty() && Api().GetQueuedRequestCount() == 0;
  }));
  m_dm->RtnMarketToQueue(Quote("rb2405", kRbPrice).get());
  m_dm->RtnMarketToQueue(Quote("m2405", kMPrice).get());
  ASSERT_TRUE(RunUntil([&] { return State().alerts.size() == 1; }));
  const EngineState fresh = State();
  ASSERT_EQ(fresh.alerts, (std::vector<std::tuple<std::string, std::string, char>>{{"A", "rb2405", '0'}}))
      << Describe(fresh);
  // B's warning line names no plan of rules; the others are loaded.
  for (int32_t planId : kPlanIds) ASSERT_EQ(fresh.plans.at(planId).empty(), planId < 0) << "plan " << planId;
  ASSERT_EQ(fresh.bands.size(), 4u) << Describe(fresh);
  ASSERT_EQ(Logins(), 1u);
  const Requests firstRequests = RequestsOfLogin(0);

  const int seconds = SoakSeconds();
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  const int maxCycles = seconds * 4;  // a bound, never reached at a cycle's pace
  std::vector<long> settleMs;
  std::map<Drop, int> drops;
  size_t lastQueue = 0;
  size_t maxQueue = 0;
  int cycle = 0;
  for (; cycle < maxCycles && (cycle < 5 || Clock::now() < end); ++cycle) {
    const Drop drop = static_cast<Drop>(cycle % static_cast<int>(Drop::Count));
    SCOPED_TRACE(std::string("cycle ") + std::to_string(cycle) + ", drop " + NameOf(drop));

    // Quotes move the prices: A's rb recovers, C's m loses, then back.
    const double rb = cycle % 2 == 0 ? 3610 : 3350;
    m_dm->RtnMarketToQueue(Quote("rb2405", rb).get());
    m_dm->RtnMarketToQueue(Quote("m2405", 3000).get());
    ASSERT_TRUE(RunUntil([&] {
      const EngineState state = State();
      return std::count(state.alerts.begin(), state.alerts.end(), std::make_tuple(std::string("C"), std::string("m2405"), '0')) == 1;
    })) << Describe(State());

    // Pushes: A's rb grows to 12 lots, A's money changes.
    ASSERT_TRUE(m_session.PushPosition(OperationPosition("A", "rb", "rb2405", '0', 12, 43200, 3620, 3610)));
    InvestorMoneyField money{};
    CopyText(money.AccountID, "A");
    money.PreBalance = 300000;
    money.Balance = 305000 + cycle;
    money.CurrMargin = 58200;
    ASSERT_TRUE(m_session.PushMoney(money));
    if (drop != Drop::PushesInBatch) {
      ASSERT_TRUE(RunUntil([&] {
        VirtualAccount* account = m_dm->GetVirAccounts()->GetVirtualAccount("A");
        const PositionInfo* held = account->FindPosition("rb2405", '0');
        return held != nullptr && held->Volume == 12 && account->totalDeposit == 305000 + cycle;
      })) << Describe(State());
    }

    const size_t connects = m_session.ConnectionsSeen();
    const size_t logins = Logins();
    switch (drop) {
      case Drop::BetweenAnswers: {
        // A plan and a band change answered in full, then the drop.
        const size_t plans = Posted(UM_VirRiskPlanUpdated);
        const size_t bands = Posted(UM_VirNet2PlanUpdated);
        ASSERT_TRUE(Server().PushRiskPlanUpdate(7, "p7"));
        ASSERT_TRUE(Server().PushNetValue2RiskPlanUpdate("B"));
        ASSERT_TRUE(RunUntil([&] {
          return Posted(UM_VirRiskPlanUpdated) > plans && Posted(UM_VirNet2PlanUpdated) > bands &&
                 State().plans == fresh.plans && State().bands == fresh.bands;
        })) << Describe(State());
        Server().CloseClients();
        break;
      }
      case Drop::InsideAnswer: {
        // A query of every account's positions whose answer stops after two
        // rows, and the server hangs up.
        Server().HangUpAfter(kQryPosition, 2);
        QryInvestorInstrumentField everyAccount{};
        ASSERT_EQ(Api().ReqQryInvestorPosition(&everyAccount, Api().GetRequestID()), 0);
        break;
      }
      case Drop::BandQueryWaiting: {
        Server().HoldAnswers(kQryBands, [](const riskpeer::Frame& request) { return request.body.rfind("A", 0) == 0; });
        ASSERT_TRUE(Server().PushNetValue2RiskPlanUpdate("A"));
        ASSERT_TRUE(RunUntil([&] { return Server().HeldCount() == 1; }));
        Server().CloseClients();
        break;
      }
      case Drop::PlanQueryWaiting: {
        Server().HoldAnswers(kQryPlan, [](const riskpeer::Frame& request) { return IdAtStart(request) == 9; });
        ASSERT_TRUE(Server().PushRiskPlanUpdate(9, "p9"));
        ASSERT_TRUE(RunUntil([&] { return Server().HeldCount() == 1; }));
        Server().CloseClients();
        break;
      }
      default:
        // The pushes may still wait in the wrapper's batch.
        Server().CloseClients();
        break;
    }
    ++drops[drop];
    const auto dropped = Clock::now();

    // The held answers went with the connection; the holds end before the
    // new login so that the queries asked again are answered.
    ASSERT_TRUE(RunUntil([&] { return m_session.ConnectionsSeen() > connects; }));
    Server().ReleaseHeld();
    ASSERT_TRUE(m_session.LogInAfterDrop(*m_dm, connects));
    ASSERT_EQ(Logins(), logins + 1);
    const size_t queued = TakeReLogin();
    maxQueue = std::max(maxQueue, queued);
    lastQueue = queued;
    ASSERT_LE(queued, firstQueue) << "requests from before the drop stayed queued beside the new ones";

    // Settled: the book the first login loaded, and the queue drained.
    const bool settled = RunUntil([&] {
      return State().SameBookAs(fresh) && Api().GetQueuedRequestCount() == 0 && !m_dm->IsInitialPlanLoad() &&
             m_dm->GetPlanStore()->GetRequestedPools().empty();
    });
    ASSERT_TRUE(settled) << "after the drop " << NameOf(drop) << ":\n"
                         << Describe(State()) << "the fresh start:\n"
                         << Describe(fresh);
    settleMs.push_back(
        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - dropped).count()));
    // The alerts ended with the login; the fresh prices raise A's alone again, once.
    ASSERT_TRUE(QuoteFreshPrices(fresh)) << Describe(State());
  }

  // The last login asked for nothing twice and for no more than the first.
  const EngineState last = State();
  EXPECT_EQ(last, fresh) << Describe(last);
  const Requests lastRequests = RequestsOfLogin(Logins() - 1);
  for (const auto& [messageId, bodies] : lastRequests) {
    const std::set<std::string> distinct(bodies.begin(), bodies.end());
    EXPECT_EQ(distinct.size(), bodies.size()) << "a request of 0x" << std::hex << messageId << " went out twice";
    const auto first = firstRequests.find(messageId);
    EXPECT_LE(bodies.size(), first == firstRequests.end() ? 0 : first->second.size()) << std::hex << messageId;
  }
  for (uint32_t messageId : {kQryMoney, kQryPosition})
    EXPECT_EQ(lastRequests.count(messageId), 1u) << "the last login asked again for 0x" << std::hex << messageId;
  EXPECT_EQ(Api().GetQueuedRequestCount(), 0u);
  EXPECT_LE(lastQueue, firstQueue);

  std::sort(settleMs.begin(), settleMs.end());
  std::string byDrop;
  for (const auto& [kind, count] : drops) {
    byDrop += NameOf(kind);
    byDrop += " " + std::to_string(count) + "; ";
  }
  std::printf("soak: %d s, %d cycles, %d drops (%s), logins %zu; settle ms min %ld median %ld max %ld; "
              "queue after the first login %zu, after the re-logins max %zu, last %zu, at the end %lu\n",
              seconds, cycle, cycle, byDrop.c_str(), Logins(), settleMs.front(), settleMs[settleMs.size() / 2],
              settleMs.back(), firstQueue, maxQueue, lastQueue, Api().GetQueuedRequestCount());
}

}  // namespace
