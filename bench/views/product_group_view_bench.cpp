// The product-group pane over 5,000 fund accounts with 20 positions each on
// 1,000 instruments, in 500 product groups of 10, each group with shares, a
// day band in force and plans of its own (about 50 rules and the adverse
// plan); list 16 as shipped, in an offscreen 1200 x 800 widget over the
// config.dat the build makes, at 14:55:00 (inside the close windows).
//
// Timed, each against its same-run baseline:
// - one released quote through OnReciveMarket with a check pass per group,
//   against the walk without passes, as a share of the 50 ms market delay;
// - one group money push of 500 records (1117) with the recomputes of each
//   record's group, with and without the passes, as a share of 500 ms;
// - 5,000 member money changes (1115, one per account) against re-summing
//   and rewriting each group once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "BenchFrame.h"
#include "BenchInstallation.h"
#include "CRealGroupView.h"
#include "CRealGroupViewWidget.h"
#include "CommonHelpers.h"
#include "DepthMarketData.h"
#include "FundPositionInstruments.h"
#include "GroupFrame.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "InvestorMoneyList.h"
#include "KVMonitorAccountRecords.h"
#include "KVMonitorRiskRecords.h"
#include "KVMonitorTradingRecords.h"
#include "PositionInfo.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RealGroup.h"
#include "RiskPlanItem.h"
#include "SystemConfigManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace {

// kGroups below divides exactly, so group g holds accounts 10g to 10g+9 and the last, group 499,
// ends at account 4999. A size that did not divide kAccounts would leave the last accounts linked
// to a group number beyond kGroups, which the setup loops never reach.
constexpr int kAccounts = 5000;
constexpr int kPositionsEach = 20;
constexpr int kInstruments = 1000;
constexpr int kGroupSize = 10;
constexpr int kGroups = kAccounts / kGroupSize;

std::string InstrumentId(int i) {
  char id[16];
  std::snprintf(id, sizeof id, "in%04d", i);
  return id;
}
// The name ties several stores together: the account links, the byGroup map, FindGroup and the
// GroupKey of a push use it, so all must take it from here. Names run from G000 to G499, while the
// numeric id beside them is g + 1, so G000 has id 1.
std::string GroupName(int g) {
  char name[16];
  std::snprintf(name, sizeof name, "G%03d", g);
  return name;
}

// The frame's group services and the fund view's instruments: the plan view
// lists every line and counts what reaches its window.
class GroupServices : public GroupFrame, public RiskPlanViewHost, public RiskAccountViewHost,
                      public FundPositionInstruments, public WndReceiver {
 public:
  GroupViewHost* GetGroupView() const override { return view; }
  RiskPlanViewHost* GetRiskPlanView() const override { return const_cast<GroupServices*>(this); }
  RiskAccountViewHost* GetRiskAccountView() const override { return const_cast<GroupServices*>(this); }
  WndHandle GetWindow() const override { return registration.GetHandle(); }
  // Every lookup yields the same item, so the pane finds a line listed whatever it asks for. The
  // item is mutable because these const methods hand out a writable pointer.
  RiskPlanItem* FindItem(const RiskPlanItem&) const override { return &listed; }
  RiskPlanItem* FindItemTwo(const char*, int32_t, int32_t, int32_t) const override { return &listed; }
  void SetProductRuleRisk(const char*, int, int) override { ++marks; }
  void OnWndMessage(WndMessage& message) override {
    message.record.Reset();
    ++posted;
  }
  void GetAllPositionInstruments(std::vector<std::string>& out) const override {
    out.insert(out.end(), all.begin(), all.end());
  }
  // Appends to out without clearing it. It uses find, as a const method cannot use operator[], and
  // an unknown group name adds nothing.
  void GetGroupPositionInstruments(const char* groupName, std::vector<std::string>& out) const override {
    const auto found = byGroup.find(groupName);
    if (found != byGroup.end()) out.insert(out.end(), found->second.begin(), found->second.end());
  }

  GroupViewHost* view = nullptr;
  mutable RiskPlanItem listed;
  long posted = 0;
  long marks = 0;
  std::vector<std::string> all;
  std::map<std::string, std::vector<std::string>> byGroup;
  // Declared last, so it is constructed after the members that OnWndMessage touches and destroyed
  // before them.
  WndRegistration registration{this};
};

class Frame : public BenchFrame {
 public:
  GroupFrame* GetGroupFrame() const override { return const_cast<GroupServices*>(&services); }
  FundPositionInstruments* GetFundPositionInstruments() const override {
    return const_cast<GroupServices*>(&services);
  }
  GroupServices services;
};

// Members are declared in order of dependence: the view holds raw pointers to the frame, the
// managers and publicData, so these come before it, and the widget comes after it. The db and log
// come from the base and outlive every member.
struct World : BenchInstallation {
  World() : BenchInstallation("group") {
    instruments = std::make_unique<InstrumentManager>(db.get(), &log, nullptr);
    for (int i = 0; i < kInstruments; ++i) instruments->AddInstrument(NewBenchFutures(InstrumentId(i)));
    publicData.TradingDay = 20240605;
    publicData.ServerTime = PublicData::ParseTimeOfDay("14:55:00");
    SetApplicationObjects(instruments.get(), &publicData, nullptr);
    accounts = std::make_unique<RealAccountManager>(instruments.get(), db.get());
    char id[16];
    for (int i = 0; i < kAccounts; ++i) {
      std::snprintf(id, sizeof id, "f%05d", i);
      auto* account = new RealAccount(instruments.get());
      account->accountId = id;
      account->brokerId = "0001";
      account->dinamicProfit = 1.0e7;
      account->margin = 1.0e6;
      AccountGroupField link{};
      CopyText(link.InvestorID, id);
      CopyText(link.BrokerID, "0001");
      // Ids start at 1: accounts 0 to 9 get 1 and account 4999 gets 500. The same g + 1 is set on
      // the group, its bands and the pushed records, and these must stay in step.
      link.GroupID = i / kGroupSize + 1;
      CopyText(link.GroupName, GroupName(i / kGroupSize).c_str());
      account->AddGroupLink(link);
      accounts->AddRealAccount(account);
      std::vector<std::string>& held = frame.services.byGroup[GroupName(i / kGroupSize)];
      for (int k = 0; k < kPositionsEach; ++k) {
        InvestorPositionField record;
        // Clears the fields that are not set below, since the record is declared without an
        // initialiser.
        std::memset(&record, 0, sizeof record);
        CopyText(record.InvestorID, id);
        CopyText(record.BrokerID, "0001");
        // Twenty steps of 50 go once round the 1,000 instruments, so an account never holds one
        // twice: account 0 has in0000, in0050 and so on to in0950. Account 50 has the same set, so
        // each instrument is held by 100 accounts. These lie in 100 different groups, which is how
        // many groups one quote concerns.
        const std::string instrument = InstrumentId((i + k * 50) % kInstruments);
        CopyText(record.InstrumentID, instrument.c_str());
        record.HedgeFlag = '1';
        record.Direction = (i + k) % 2 == 0 ? '0' : '1';
        record.Volume = 1 + k;
        record.Margin = 1000;
        record.price = 3000 + k;
        record.priceByVol = 3000 + k;
        // release() gives up ownership, so the account receives a raw pointer.
        accounts->FindRealAccount(id)->AddPosition(PositionInfo::FromInvestorPosition(record).release());
        // Keeps the group's list free of repeats. With the present constants ten neighbouring
        // accounts share no instrument, so each list grows to 200 entries; a larger group or
        // another step could bring repeats.
        bool known = false;
        for (const std::string& h : held) known = known || h == instrument;
        if (!known) held.push_back(instrument);
      }
      all.push_back(accounts->FindRealAccount(id));
    }
    for (int i = 0; i < kInstruments; ++i) frame.services.all.push_back(InstrumentId(i));
    system = std::make_unique<SystemConfigManager>();
    system->Load(db.get(), &log);

    RealGroupViewContext context;
    context.frame = &frame;
    context.accounts = accounts.get();
    context.db = db.get();
    context.systemConfig = system.get();
    context.publicData = &publicData;
    context.log = &log;
    context.instruments = instruments.get();
    view = std::make_unique<CRealGroupView>(context);
    // Set before OnInitialUpdate, so that GetGroupView already answers with the view if the pane
    // asks its frame during that call.
    frame.services.view = view.get();
    view->OnInitialUpdate();
    for (int g = 0; g < kGroups; ++g) {
      // The result is used unchecked, so the groups must exist by now: the accounts with their
      // links go in first, then OnInitialUpdate runs.
      RealGroup* group = view->FindGroup(GroupName(g).c_str());
      group->m_nGroupId = g + 1;
      group->m_dShares = 1.0e6;
      group->m_dUnitNetValue = 1.0;
      group->m_dTotalNetValue = 1.0e8;
      // Plan ids run from 1000 to 1499 and from 2000 to 2499. The two ranges stay apart as long as
      // there are no more than 1,000 groups.
      AddPlans(1000 + g, 2000 + g);
      NetValue2RiskPlanField band{};
      band.AccountType = '2';
      band.GroupObjID = g + 1;
      band.IsToAll = 2;
      band.Dis = 1.0;
      // The unit net value of 1.0 set above lies within this band of 0 to 2 and outside the second
      // one of -1 to 0. The second call reuses the record and changes just the range and the plan.
      band.NetValueArea[0] = 0;
      band.NetValueArea[1] = 2;
      band.RiskPlanId = 1000 + g;
      view->GetPlanStore()->AddRiskPlanApplyInfo(band, PlanDayType::Day);
      band.NetValueArea[0] = -1;
      band.NetValueArea[1] = 0;
      band.RiskPlanId = 2000 + g;
      view->GetPlanStore()->AddRiskPlanApplyInfo(band, PlanDayType::Day);
    }
    widget = std::make_unique<CRealGroupViewWidget>(view.get());
    widget->resize(1200, 800);
    widget->show();
    QApplication::processEvents();
  }
  // The widget goes before the view it points to, and the view before the accounts. Clearing the
  // queue in between drops undelivered messages while the accounts still exist. The global
  // pointers are reset last, before publicData and the instruments are destroyed as members.
  ~World() {
    widget.reset();
    view.reset();
    WndSystem::Queue().Clear();
    accounts.reset();
    SetApplicationObjects(nullptr, nullptr, nullptr);
  }

  // Gives planA 35 lines (15 + 9 + 8 + 3) and planB 6. objId runs on across both plans, from 1 to
  // 41, so no two lines of a group share an id; it starts again for the next group. The view must
  // exist, as the lines go into its plan store.
  void AddPlans(int planA, int planB) {
    int objId = 0;
    auto add = [&](int plan, int type, const char* code, int objType, double warning, int valTyp = 1) {
      RiskPlanField r{};
      r.RiskPlanId = plan;
      CopyText(r.RiskPlanName, plan == planA ? "planA" : "planB");
      r.RiskRuleType = type;
      r.RiskObjID = ++objId;
      CopyText(r.InstrumentID, code);
      r.RiskObjType = objType;
      r.WarningAmount = warning;
      r.ValTyp = valTyp;
      r.ValCtr = 1;
      r.DirTyp = 3;
      CopyText(r.ClassArray, "1");
      view->GetPlanStore()->AddRiskPlan(r);
    };
    for (int type : {3, 4, 5, 7, 8}) {
      add(planA, type, "all", 1, 1.0e9);
      add(planA, type, "SHFE", 1, 1.0e9);
      add(planA, type, InstrumentId(0).c_str(), 1, 1.0e9);
    }
    for (int type : {10, 11, 15, 16, 20, 21, 22, 24, 29}) add(planA, type, "", 4, 1.0e12);
    for (int type : {1, 2, 6, 9}) {
      add(planA, type, "all", 1, 1.0e9);
      add(planA, type, "pp", 2, 1.0e9);
    }
    for (int type : {14, 19, 33}) add(planA, type, "all", 4, 1.0e12);
    for (int type : {30, 31, 32}) {
      add(planB, type, "all", 1, 0.3, 1);
      add(planB, type, "SHFE", 1, 0.3, 2);
    }
  }

  // Each call moves the price, so a quote never repeats the one before it. The counter goes from
  // 3001 to 3901, giving last prices from 2900.1 to 2990.1, well inside the limits of 2700 and
  // 3300. The wrap comes after LastPrice is computed, so 3901 is still used and the next call
  // starts again at 2900.1.
  DepthMarketData Quote(int instrument) {
    price += 1;
    DepthMarketData quote{};
    CopyText(quote.InstrumentID, InstrumentId(instrument).c_str());
    CopyText(quote.UpdateTime, "14:55:00");
    quote.PreSettlementPrice = 3000;
    quote.UpperLimitPrice = 3300;
    quote.LowerLimitPrice = 2700;
    quote.LastPrice = 2900 + (price - 3000) / 10;
    if (price > 3900) price = 3000;
    return quote;
  }
  void GroupPush() {
    // Makes totalnet differ from the seeded 1.0e8 and from every earlier push, so that a push
    // always brings a change. The other figures stay the same.
    shift += 1;
    auto list = std::make_unique<InvestorMoneyList>();
    for (int g = 0; g < kGroups; ++g) {
      AccountGroupMoneyField r{};
      r.GroupID = g + 1;
      CopyText(r.GroupKey, GroupName(g).c_str());
      r.totalnet = 1.0e8 + shift;
      r.Net = 1.0;
      r.shares = 1.0e6;
      r.totalVa = 5.0e7;
      r.Netting = 1.0e7;
      r.R1 = 1.0e6;
      r.R2 = 2.0e6;
      r.R6 = 3.0e5;
      r.Max = 1.1e8;
      r.TotalAsset = 9.0e7;
      list->UpsertGroupMoney(r);
    }
    WndMessage m;
    m.wnd = view->GetWnd();
    m.message = UM_RtnGroupMoney;
    m.record = WndPayload(std::move(list));
    // The handler is called directly instead of through the queue. Pump then delivers what it
    // posted, and processEvents lets Qt repaint, so a timed push covers all of this as well as
    // building the 500 records.
    view->OnWndMessage(m);
    WndSystem::Queue().Pump();
    QApplication::processEvents();
  }

  PublicData publicData;
  std::unique_ptr<InstrumentManager> instruments;
  std::unique_ptr<RealAccountManager> accounts;
  std::unique_ptr<SystemConfigManager> system;
  std::vector<RealAccount*> all;
  Frame frame;
  std::unique_ptr<CRealGroupView> view;
  std::unique_ptr<CRealGroupViewWidget> widget;
  double shift = 0;
  double price = 3000;
};

// Shared by all benchmarks, which dereference it unchecked, so it must be filled before the first
// one runs. State such as price, shift and the profits carries over from one benchmark to the
// next.
std::unique_ptr<World> g_world;

template <class Timed>
void Run(benchmark::State& state, Timed timed, double periodSeconds) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    timed();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double each = total / static_cast<double>(state.iterations());
  state.counters["ms"] = each * 1000;
  if (periodSeconds > 0) state.counters["share_pct"] = each / periodSeconds * 100;
}

void Quote(benchmark::State& state, bool passes) {
  World& w = *g_world;
  w.view->SetCheckPasses(passes);
  int instrument = 0;
  Run(
      state,
      [&] {
        // Pumping inside the timed step counts the messages a quote causes and keeps them from
        // piling up for the next one. Qt's event loop is not run here, so painting deferred to it
        // is not timed.
        w.view->OnReciveMarket(w.Quote(instrument++ % kInstruments));
        WndSystem::Queue().Pump();
      },
      0.05);
  // Switches the passes back on, because the next benchmark uses the same view.
  w.view->SetCheckPasses(true);
}
void BM_Quote_WithCheckPasses(benchmark::State& state) { Quote(state, true); }
void BM_Quote_WithoutPasses(benchmark::State& state) { Quote(state, false); }

void Push(benchmark::State& state, bool passes) {
  World& w = *g_world;
  w.view->SetCheckPasses(passes);
  Run(state, [&] { w.GroupPush(); }, 0.5);
  w.view->SetCheckPasses(true);
}
void BM_GroupPush500_WithCheckPasses(benchmark::State& state) { Push(state, true); }
void BM_GroupPush500_WithoutPasses(benchmark::State& state) { Push(state, false); }

void BM_MemberMoney_EveryAccount(benchmark::State& state) {
  World& w = *g_world;
  Run(
      state,
      [&] {
        // Each account is reported as soon as it changes, so a group of ten is notified ten times,
        // 5,000 calls in all. Painting is left to the single processEvents at the end.
        for (RealAccount* account : w.all) {
          account->dinamicProfit += 1;
          w.view->OnRealAccountMoneyChanged(account);
        }
        QApplication::processEvents();
      },
      0);
}

void BM_Baseline_ResumEachGroupOnce(benchmark::State& state) {
  World& w = *g_world;
  Run(
      state,
      [&] {
        // Makes the same 5,000 changes as the member benchmark, but all of them before any
        // summing, so 500 group updates suffice.
        for (RealAccount* account : w.all) account->dinamicProfit += 1;
        for (const auto& entry : w.view->GetGroups()) {
          // The sums must be renewed before the cells are written, or the cells would show the old
          // totals.
          entry.second->UpdateFunds(false);
          w.view->UpdateGroupMoneyCells(entry.second.get());
        }
        QApplication::processEvents();
      },
      0);
}

// The fixed count also fixes which instruments are quoted: in0000 to in0009. All ten are held by
// the same 100 groups, G000, G005, G010 and so on, so the iterations have like work.
BENCHMARK(BM_Quote_WithCheckPasses)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Quote_WithoutPasses)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GroupPush500_WithCheckPasses)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GroupPush500_WithoutPasses)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MemberMoney_EveryAccount)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Baseline_ResumEachGroupOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunPaneBenchmarks(argc, argv, g_world); }
