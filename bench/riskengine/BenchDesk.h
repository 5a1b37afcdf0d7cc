#pragma once
// The risk engine's benchmark book: operation and fund accounts with 20
// positions each over 1,000 instruments on five exchanges (every tenth an
// option on the futures instrument before it), every operation account with
// shares, a day and a night record of the 24-rule plan on real scopes (the
// quoted instrument, its product, its pool) and a price-limit record of the
// quoted product. At 5,000 accounts the quoted instrument is held by 100
// operation and 100 fund accounts. The instrument store may hold more
// instruments than the positions use, as a desk quotes more than it holds.
//
// The application objects are the desk's from its making, or MakeCurrent, until it goes.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AdmMsg.h"
#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "DataManager.h"
#include "Drain.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "MarketInfo.h"
#include "PositionInfo.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "TwentyFourRulePlan.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "VirtualAccountRisk.h"
#include "VirtualRiskPlanManager.h"
#include "WndMessage.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistry.h"
#include "WndSystem.h"

namespace riskbench {

inline constexpr int kPositionsPerAccount = 20;
// Positions are held over the first 1,000 instruments of the store.
inline constexpr int kHeldInstruments = 1000;
inline constexpr int kProducts = 100;
inline constexpr int kGroupSize = 50;
inline constexpr int kQuotedInstrument = 8;
inline constexpr const char* kExchanges[] = {"SHFE", "DCE", "CZCE", "CFFEX", "INE"};
inline constexpr const char* kOutsideWindows = "10:00:00";
inline constexpr const char* kInsideWindows = "14:55:00";

inline std::string Id(const char* prefix, int i) {
  char id[16];
  std::snprintf(id, sizeof id, "%s%05d", prefix, i);
  return id;
}
inline std::string InstrumentId(int i) { return Id("i", i); }
inline bool IsOptionIndex(int i) { return i % 10 == 9; }

struct BenchDesk {
  // instrumentCount: the size of the instrument store, at least kHeldInstruments.
  explicit BenchDesk(int accounts, int instrumentCount = kHeldInstruments) : accountCount(accounts) {
    wnd = WndSystem::Registry().Register(&drain);
    shared.ServerTime = PublicData::ParseTimeOfDay("10:00:00");
    for (int i = 0; i < instrumentCount; ++i) {
      auto* instrument = new InstrumentInfo;
      CopyText(instrument->InstrumentID, InstrumentId(i).c_str());
      CopyText(instrument->ProductID, Id("p", i % kProducts).c_str());
      CopyText(instrument->ExchangeID, kExchanges[(i % kProducts) % 5]);
      instrument->PriceTick = 1;
      instrument->VolumeMultiple = 10;
      instrument->InstrumentType = IsOptionIndex(i) ? '2' : '1';
      if (IsOptionIndex(i)) CopyText(instrument->UnderlyingInstrID, InstrumentId(i - 1).c_str());
      instrument->SetMarketPrices(3000, 3000, 3000, 3000, 3300, 2700);
      instruments.AddInstrument(instrument);
    }
    instruments.LinkOptionUnderlyings();
    MakeCurrent();
    dm.SetNames("14:50:00-15:00:00", "14:50:00-15:15:00", "00:50:00-02:30:00");
    dm.Init(nullptr, nullptr, &shared, &instruments);
    const std::string quotedId = InstrumentId(kQuotedInstrument);
    const std::string quotedProduct = Id("p", kQuotedInstrument % kProducts);
    for (const RiskPlanField& rule : TwentyFourRulePlan(1, quotedId, quotedProduct))
      dm.GetPlanStore()->AddRiskPlan(rule);
    PoolInfoField pool{};
    pool.PoolId = 1;
    CopyText(pool.PoolName, "pool");
    CopyText(pool.Instrument, quotedProduct.c_str());
    pool.IsProduct = 1;
    dm.GetPlanStore()->GetPoolManager()->AddPool(pool);
    for (int a = 0; a < accounts; ++a) {
      const std::string id = Id("v", a);
      auto account = std::make_unique<VirtualAccount>(&instruments, nullptr);
      account->accountId = id.c_str();
      account->DanimicProfit = 1000000;
      account->shares = 1000000;
      for (int k = 0; k < kPositionsPerAccount; ++k) account->AddPosition(MakePosition(id, a, k).release());
      dm.VirAccToQueue(std::move(account));
      NetValue2RiskPlanField band{};
      CopyText(band.InvestorID, id.c_str());
      band.AccountType = '0';
      band.NetValueArea[0] = 0;
      band.NetValueArea[1] = 100;
      band.IsToAll = 2;
      band.RiskPlanId = 1;
      band.Dis = 1;
      for (PlanDayType list : {PlanDayType::Day, PlanDayType::Night}) {
        band.DayType = static_cast<int>(list);
        dm.GetPlanStore()->AddRiskPlanApplyInfo(band, list);
      }
      ProductLimitForbidField limit{};
      CopyText(limit.AccountID, id.c_str());
      CopyText(limit.ProductID, quotedProduct.c_str());
      limit.Direction = a % 2 ? '1' : '0';
      limit.ForceHighLimit = limit.ForceLowLimit = 2;
      limit.WarnHighLimit = limit.WarnLowLimit = 5;
      dm.ProductLimitToQueue(limit);

      RealAccount fund(&instruments);
      fund.accountId = Id("f", a).c_str();
      AccountGroupField link{};
      CopyText(link.GroupName, Id("g", a / kGroupSize).c_str());
      fund.AddGroupLink(link);
      dm.RealAccToQueue(fund);
    }
    RunQueued();
    for (const auto& [id, account] : dm.GetVirAccounts()->GetAccounts())
      for (const auto& position : account->positions) dm.AddPositionIndex(position.get());
    int a = 0;
    for (const auto& [id, account] : dm.GetRealAccounts()->GetAccounts()) {
      for (int k = 0; k < kPositionsPerAccount; ++k) {
        std::unique_ptr<PositionInfo> position = MakePosition(id, a, k);
        PositionInfo* held = position.get();
        if (account->AddPosition(position.release())) dm.AddPositionIndex(held);
      }
      ++a;
    }
    for (int i = 0; i < accounts; ++i) {
      VirtualAccountRisk* risk = dm.FindRisk(Id("v", i).c_str());
      risk->Shares = 1000000;
      risk->NetValue = 1;
      risk->TotalNetValue = risk->DynamicEquity = risk->PreNetValue = 1000000;
      accountIds.push_back(Id("v", i));
    }
    dm.SetAccInfoWndToQueue(wnd);
    dm.SetVirAccWndToQueue(wnd);
    dm.SetRiskWndToQueue(wnd);
    dm.SetProductLimitWndToQueue(wnd);
    RunQueued();
    // The quoted instrument is futures with options on it.
    CopyText(quote.m_DepthMarketData.InstrumentID, quotedId.c_str());
    CopyText(quote.m_DepthMarketData.UpdateTime, kOutsideWindows);
  }
  ~BenchDesk() {
    SetApplicationObjects(nullptr, nullptr, nullptr);
    WndSystem::Registry().Unregister(wnd);
  }
  BenchDesk(const BenchDesk&) = delete;
  BenchDesk& operator=(const BenchDesk&) = delete;

  // The application's instrument store and shared data become this desk's:
  // the quote handler reads the server time from them.
  void MakeCurrent() { SetApplicationObjects(&instruments, &shared, nullptr); }

  std::unique_ptr<PositionInfo> MakePosition(const std::string& accountId, int a, int k) {
    const int i = (a * 7 + k * 50) % kHeldInstruments;
    auto position = std::make_unique<PositionInfo>();
    CopyText(position->AccountID, accountId.c_str());
    CopyText(position->InstrumentID, InstrumentId(i).c_str());
    position->Direction = k % 2 ? '1' : '0';
    position->SpecVolume = position->Volume = 2;
    position->PositionPrice = position->OpenPrice = 3000;
    position->Margin = 1000.0 * (1 + (i + k) % 7);
    position->MarketValue = 3000.0 * position->Volume * 10;
    position->Instrument = instruments.FindInstrument(position->InstrumentID);
    CopyText(position->ProductID, position->Instrument->ProductID);
    return position;
  }

  // Every instrument of the store quoted once at its set price, as after a
  // session's first seconds, and what the quotes asked for run.
  void QuoteEveryInstrument() {
    MarketInfo first;
    CopyText(first.m_DepthMarketData.UpdateTime, quote.m_DepthMarketData.UpdateTime);
    first.m_DepthMarketData.LastPrice = 3000;
    for (int i = 0; i < instruments.GetCount(); ++i) {
      CopyText(first.m_DepthMarketData.InstrumentID, instruments.GetAt(i)->InstrumentID);
      dm.RtnMarketToQueue(&first);
    }
    RunQueued();
  }

  void RunQueued() {
    while (std::unique_ptr<AdmMsg> message = dm.TakeQueued()) dm.Dispatch(*message);
    WndSystem::Queue().Pump();
  }

  // The server time of the application and of the data manager's copy.
  void SetTime(const char* time) {
    shared.ServerTime = PublicData::ParseTimeOfDay(time);
    dm.GetSharedData()->ServerTime = shared.ServerTime;
    CopyText(quote.m_DepthMarketData.UpdateTime, time);
  }

  // A new price each call, so every position is recomputed.
  MarketInfo& NextQuote() {
    price = price >= 3100 ? 3000 : price + 1;
    quote.m_DepthMarketData.LastPrice = price;
    return quote;
  }

  int accountCount;
  Drain drain;
  WndHandle wnd = 0;
  PublicData shared;
  InstrumentManager instruments{nullptr, nullptr, nullptr};
  DataManager dm;
  MarketInfo quote;
  double price = 3000;
  std::vector<std::string> accountIds;  // ascending, as the engine's map
};

}  // namespace riskbench
