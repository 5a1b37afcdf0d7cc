#pragma once
// What the fund-account tests share: an instrument store registered as the
// application's, the program log the accounts write to, stand-ins for the
// account-detail view and the product-group view's pools, and positions and
// quotes made by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccountDetailView.h"
#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "DepthMarketData.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KVMonitorRiskRecords.h"
#include "ModelTestSupport.h"
#include "PoolManager.h"
#include "PositionInfo.h"
#include "ProductGroupPools.h"
#include "RealAccount.h"

// The account-detail view: shows one fund account and records every refresh
// with the account, the position's key and its underlying value at that moment.
class RecordingDetailView : public AccountDetailView {
 public:
  RealAccount* GetShownRealAccount() const override { return shown; }
  void OnRealPositionChanged(PositionInfo* position) override {
    calls.push_back(std::string(position->AccountID) + "/" + position->InstrumentID + "+" + position->Direction + "=" +
                    std::to_string(position->UnderlyingValue));
  }
  RealAccount* shown = nullptr;
  std::vector<std::string> calls;
};

// The product-group view's pools.
class PoolsDouble : public ProductGroupPools {
 public:
  struct Member {
    const char* name;
    int kind;
  };
  PoolInfo* GetPool(int poolId) const override { return pools.GetPool(poolId); }
  PoolInfo* FindPoolByName(const char* name) const override { return pools.FindPoolByName(name); }
  // One pool of up to six members, as one server record brings it.
  void Add(int id, const char* name, const std::vector<Member>& members) {
    PoolInfoField r{};
    r.PoolId = id;
    CopyText(r.PoolName, name);
    for (size_t i = 0; i < members.size() && i < 6; ++i) {
      if (i == 0) {
        CopyText(r.Instrument, members[i].name);
        r.IsProduct = members[i].kind;
      } else {
        CopyText(r.Members[i - 1].Name, members[i].name);
        r.Members[i - 1].Kind = members[i].kind;
      }
    }
    pools.AddPool(r);
  }
  PoolManager pools;
};

// A position as the stores hold it, linked to the instrument when the store
// knows it (and then with its product id), else with the given product id.
inline PositionInfo* MakePosition(InstrumentManager& store, const char* accountId, const char* instrumentId,
                                  char direction, int volume, double margin, double hedgeMargin = 0,
                                  int hedgeVolume = 0, const char* productId = "") {
  auto* p = new PositionInfo;
  CopyText(p->AccountID, accountId);
  CopyText(p->BrokerID, "0001");
  CopyText(p->InstrumentID, instrumentId);
  CopyText(p->ProductID, productId);
  p->Direction = direction;
  p->SpecVolume = volume - hedgeVolume;
  p->HedgeVolume = hedgeVolume;
  p->Volume = volume;
  p->Margin = margin;
  p->HedgeMargin = hedgeMargin;
  if (InstrumentInfo* instrument = store.FindInstrument(instrumentId)) {
    p->Instrument = instrument;
    CopyText(p->ProductID, instrument->ProductID);
  }
  return p;
}

inline DepthMarketData Quote(const char* instrumentId, double lastPrice, double openInterest = 0) {
  DepthMarketData q{};
  CopyText(q.InstrumentID, instrumentId);
  q.LastPrice = lastPrice;
  q.OpenInterest = openInterest;
  return q;
}

// The instrument store is the application's; accounts log into the test's log.
class FundAccountTest : public ModelFolderTest {
 protected:
  void SetUp() override {
    ModelFolderTest::SetUp();
    SetTerminalLog(m_log.get());
    SetApplicationObjects(&m_instruments, nullptr, nullptr);
    SetAppProductGroupPools(&m_pools);
  }
  void TearDown() override {
    SetAppAccountDetailView(nullptr);
    SetAppProductGroupPools(nullptr);
    SetAppRealAccountManager(nullptr);
    SetApplicationObjects(nullptr, nullptr, nullptr);
    SetTerminalLog(nullptr);
    ModelFolderTest::TearDown();
  }

  PositionInfo* Position(const char* instrumentId, char direction, int volume, double margin, double hedgeMargin = 0,
                         int hedgeVolume = 0, const char* productId = "") {
    return MakePosition(m_instruments, "8001", instrumentId, direction, volume, margin, hedgeMargin, hedgeVolume,
                        productId);
  }

  InstrumentManager m_instruments{nullptr, nullptr, nullptr};
  PoolsDouble m_pools;
};
