// The quote-driven checks at 5,000 operation accounts with 20 positions each
// over 1,000 instruments (about 100 positions per instrument), 200 product
// thresholds and a product-limit record for every account and product held;
// the posts go into a registered window that is drained. Each check's time
// per quote stands beside a walk over every account and position for the
// same quote. Then a selection of all 100,000 positions and a 100-row page.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CommonHelpers.h"
#include "Drain.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "MarketInfo.h"
#include "PositionFilter.h"
#include "PositionInfo.h"
#include "PositionList.h"
#include "PositionSelection.h"
#include "PositionSummary.h"
#include "ProductLimitRiskCheck.h"
#include "ProfitRatioRiskCheck.h"
#include "RealAccountManager.h"
#include "RiskCheckServices.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistry.h"
#include "WndSystem.h"

namespace {

constexpr int kAccounts = 5000;
constexpr int kPositionsPerAccount = 20;
constexpr int kInstruments = 1000;
constexpr int kProducts = 200;

using riskbench::Drain;

// Stands in for the services the checks call. Every window getter returns the same handle, so all
// posts reach the one drain, and a close request returns 0 without sending anything.
class Services : public RiskCheckServices {
 public:
  WndHandle GetAccInfoWnd() const override { return wnd; }
  WndHandle GetRiskWnd() const override { return wnd; }
  WndHandle GetProductLimitWnd() const override { return wnd; }
  WndHandle GetTotalPosWnd() const override { return wnd; }
  WndHandle GetVirPosWnd() const override { return wnd; }
  WndHandle GetRealPosWnd() const override { return wnd; }
  // Visits only the positions filed under the instrument, 100 for each one in this desk; an
  // unknown id visits none. The visitor gets a mutable reference to the account's own position
  // object, not a copy.
  void ForEachPositionOf(const char* instrumentId, const std::function<void(PositionInfo&)>& visit) override {
    const auto found = index.find(instrumentId);
    if (found == index.end()) return;
    for (PositionInfo* position : found->second) visit(*position);
  }
  MarketInfo* GetLatestQuote(const char*) override { return nullptr; }
  int GetRequestID() override { return 1; }
  int ReqClosePosition(ClosePositionField*, int) override { return 0; }
  bool IsLoggedIn() const override { return true; }
  void PostPositionRemoved(const PositionInfo&, intptr_t) override {}
  WndHandle wnd = 0;
  // Holds plain pointers to positions that are also added to their accounts. The transparent
  // comparison lets a lookup by C string run without building a std::string.
  std::map<std::string, std::vector<PositionInfo*>, std::less<>> index;
};

std::string InstrumentId(int i) {
  char id[16];
  std::snprintf(id, sizeof id, "i%04d", i);
  return id;
}
// Takes an instrument index, not a product index. Five consecutive instruments share a product:
// 120 to 124 all give "p024".
std::string ProductId(int i) {
  char id[16];
  std::snprintf(id, sizeof id, "p%03d", i / (kInstruments / kProducts));
  return id;
}

// The whole setting for the benchmarks. Instruments are added first because each position looks up
// its instrument as it is made.
struct Desk {
  Desk() {
    wnd = WndSystem::Registry().Register(&drain);
    services.wnd = wnd;
    for (int i = 0; i < kInstruments; ++i) {
      auto* instrument = new InstrumentInfo;
      CopyText(instrument->InstrumentID, InstrumentId(i).c_str());
      CopyText(instrument->ProductID, ProductId(i).c_str());
      CopyText(instrument->ExchangeID, "SHFE");
      instrument->PriceTick = 1;
      instrument->VolumeMultiple = 10;
      instruments.AddInstrument(instrument);
    }
    char id[16];
    for (int a = 0; a < kAccounts; ++a) {
      std::snprintf(id, sizeof id, "v%05d", a);
      auto* account = new VirtualAccount(&instruments, nullptr);
      account->accountId = id;
      account->DanimicProfit = 1000000;
      for (int k = 0; k < kPositionsPerAccount; ++k) {
        // Steps of 50 over 20 positions give each account 20 different instruments, and products
        // ten apart. Account 1 holds i0007, i0057 and so on to i0957, in products p001, p011 up to
        // p191. An instrument is reached by one account in 50, hence exactly 100 positions each.
        const int i = (a * 7 + k * 50) % kInstruments;
        auto* position = new PositionInfo;
        CopyText(position->AccountID, id);
        CopyText(position->InstrumentID, InstrumentId(i).c_str());
        CopyText(position->ProductID, ProductId(i).c_str());
        position->Direction = k % 2 ? '1' : '0';
        position->Volume = 1;
        position->FloatProfit = -100;
        position->Instrument = instruments.FindInstrument(position->InstrumentID);
        account->AddPosition(position);
        services.index[position->InstrumentID].push_back(position);
        // One record per position is also one per account and product, since no account holds a
        // product twice: 100,000 records. The assignment below zeroes each field that is not set
        // afterwards.
        auto record = std::make_unique<ProductLimitForbidField>();
        *record = ProductLimitForbidField{};
        CopyText(record->AccountID, id);
        CopyText(record->ProductID, position->ProductID);
        record->ForceLowLimit = 5;
        record->WarnLowLimit = 10;
        record->ForceHighLimit = 5;
        record->WarnHighLimit = 10;
        limits.OnProductLimit(std::move(record));
      }
      virtualAccounts.AddVirtualAccount(account);
    }
    // Splits a double's 64 bits into the two 32-bit halves the threshold handlers take. 5.0 is
    // 0x4014000000000000, so low is 0 and high is 0x40140000. The bits are copied, not converted;
    // a numeric cast would lose the value's encoding.
    auto halves = [](double value, int32_t& low, int32_t& high) {
      uint64_t bits;
      std::memcpy(&bits, &value, sizeof bits);
      low = static_cast<int32_t>(bits & 0xffffffffu);
      high = static_cast<int32_t>(bits >> 32);
    };
    int32_t low, high;
    halves(5.0, low, high);
    ratios.OnSetGlobalProfitRatio(low, high);
    for (int p = 0; p < kProducts; ++p) {
      halves(3.0 + p % 5, low, high);
      // The product number is multiplied by five because ProductId expects an instrument index.
      // Thresholds cycle from 3.0 to 7.0; p024, the quoted product, gets 3.0 + 24 % 5 = 7.0.
      ratios.OnSetProductProfitRatio(ProductId(p * (kInstruments / kProducts)).c_str(), low, high);
    }
    // Instrument 123 is held by 100 accounts, half of the positions in each direction. Its last
    // price lies 200 below the upper limit and 300 above the lower.
    CopyText(quote.m_DepthMarketData.InstrumentID, InstrumentId(123).c_str());
    DepthMarketData& depth = quote.m_DepthMarketData;
    depth.LastPrice = 3300;
    depth.PreSettlementPrice = 3200;
    depth.UpperLimitPrice = 3500;
    depth.LowerLimitPrice = 3000;
  }
  // The destructor body runs before the members are destroyed, so the drain still exists when its
  // window is unregistered.
  ~Desk() { WndSystem::Registry().Unregister(wnd); }

  Drain drain;
  WndHandle wnd = 0;
  Services services;
  InstrumentManager instruments{nullptr, nullptr, nullptr};
  VirtualAccountManager virtualAccounts{nullptr};
  RealAccountManager realAccounts{&instruments};
  PositionList list;
  PositionSummary summary;
  // Members are built in declaration order, so the checks and the selection must stay below the
  // managers, list, summary and services they are given.
  ProfitRatioRiskCheck ratios{virtualAccounts, services, nullptr};
  ProductLimitRiskCheck limits{virtualAccounts, services, nullptr};
  PositionSelection selection{virtualAccounts, realAccounts, list, summary, &instruments, services};
  MarketInfo quote;
};

// Built on the first call, ahead of that benchmark's timed loop, and never deleted, so the
// pointers in the index stay valid. All benchmarks share it, including whatever earlier ones
// changed.
Desk& TheDesk() {
  static Desk* desk = new Desk;
  return *desk;
}

void BM_CheckProfitRatioRisk(benchmark::State& state) {
  Desk& desk = TheDesk();
  // The dereference relies on the quoted id being one of the instruments added by the desk.
  const InstrumentInfo& instrument = *desk.instruments.FindInstrument(desk.quote.m_DepthMarketData.InstrumentID);
  for (auto _ : state) {
    desk.ratios.CheckProfitRatioRisk(desk.quote, instrument);
    // Delivering the posts is part of the measured time. Without it, messages would pile up from
    // one iteration to the next.
    WndSystem::Queue().Pump();
  }
}
BENCHMARK(BM_CheckProfitRatioRisk)->Unit(benchmark::kMicrosecond);

void BM_CheckProductLimit(benchmark::State& state) {
  Desk& desk = TheDesk();
  const InstrumentInfo& instrument = *desk.instruments.FindInstrument(desk.quote.m_DepthMarketData.InstrumentID);
  for (auto _ : state) {
    desk.limits.CheckProductLimit(desk.quote, instrument);
    WndSystem::Queue().Pump();
  }
}
BENCHMARK(BM_CheckProductLimit)->Unit(benchmark::kMicrosecond);

// The baseline: every account and position visited for the one quote.
void BM_WalkEveryPosition(benchmark::State& state) {
  Desk& desk = TheDesk();
  const char* quoted = desk.quote.m_DepthMarketData.InstrumentID;
  for (auto _ : state) {
    // Visits 100,000 positions to count the 100 that the index reaches directly.
    int matched = 0;
    for (const auto& [id, account] : desk.virtualAccounts.GetAccounts())
      for (int k = 0; k < account->GetPositionCount(); ++k)
        if (std::strcmp(account->GetPositionAt(k)->InstrumentID, quoted) == 0) ++matched;
    benchmark::DoNotOptimize(matched);
  }
}
BENCHMARK(BM_WalkEveryPosition)->Unit(benchmark::kMicrosecond);

void BM_SelectAllPositions(benchmark::State& state) {
  Desk& desk = TheDesk();
  for (auto _ : state) {
    // OnReqSelectPos takes ownership of the filter, so each iteration needs a new one, and making
    // it is timed too.
    auto filter = std::make_unique<PositionFilter>();
    filter->accountKind = 2;
    filter->account = "全部";
    desk.selection.OnReqSelectPos(std::move(filter));
    WndSystem::Queue().Pump();
  }
  state.counters["positions"] = desk.list.GetCount();
}
BENCHMARK(BM_SelectAllPositions)->Unit(benchmark::kMillisecond);

void BM_PageOf100Rows(benchmark::State& state) {
  Desk& desk = TheDesk();
  auto filter = std::make_unique<PositionFilter>();
  filter->accountKind = 2;
  // Selecting once before the loop gives the pages rows to read while leaving the selection itself
  // out of the figure.
  desk.selection.OnReqSelectPos(std::move(filter));
  int32_t first = 0;
  for (auto _ : state) {
    // Both ends are inclusive, so first + 99 makes 100 rows.
    desk.selection.OnReqPosSelRows(first, first + 99);
    WndSystem::Queue().Pump();
    // Starts move through 0, 5000 and so on to 85000, then return to 0. The last page ends at row
    // 85099, well within 100,000 positions.
    first = (first + 5000) % 90000;
  }
}
BENCHMARK(BM_PageOf100Rows)->Unit(benchmark::kMicrosecond);

}  // namespace
