#pragma once
// What the product-group tests share: the application's instrument store and
// shared data, the product-group view's plan store and pools behind a frame
// double whose plan view is a real registered window, fund accounts with
// positions from server records, and rules made by hand.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "GroupFrame.h"
#include "GroupRiskPlanManager.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KVMonitorRiskRecords.h"
#include "KVMonitorTradingRecords.h"
#include "PoolManager.h"
#include "PositionInfo.h"
#include "PostWndMessage.h"
#include "ProductGroupPools.h"
#include "RealAccount.h"
#include "RealGroup.h"
#include "RiskEngineTestSupport.h"
#include "RiskPlan.h"
#include "RiskPlanItem.h"
#include "RiskRuleClasses.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

// The product-group view's pools, over a real pool store fed with server records.
class GroupPools : public ProductGroupPools {
 public:
  PoolInfo* GetPool(int poolId) const override { return pools.GetPool(poolId); }
  PoolInfo* FindPoolByName(const char* name) const override { return pools.FindPoolByName(name); }
  // Up to six members (kind 0 instrument, 1 product), as one record brings them.
  void Add(int id, const std::vector<std::pair<const char*, int>>& members) {
    PoolInfoField r{};
    r.PoolId = id;
    CopyText(r.PoolName, ("pool" + std::to_string(id)).c_str());
    for (size_t i = 0; i < members.size() && i < 6; ++i) {
      if (i == 0) {
        CopyText(r.Instrument, members[i].first);
        r.IsProduct = members[i].second;
      } else {
        CopyText(r.Members[i - 1].Name, members[i].first);
        r.Members[i - 1].Kind = members[i].second;
      }
    }
    pools.AddPool(r);
  }
  PoolManager pools;
};

// The risk-plan view's window: collects every row posted to it, in order.
class PlanViewWindow : public WndReceiver, public RiskPlanViewHost {
 public:
  struct Row {
    uint32_t message;
    std::unique_ptr<RiskPlanItem> item;
  };
  void OnWndMessage(WndMessage& message) override {
    rows.push_back({message.message, message.record.Take<RiskPlanItem>()});
  }
  WndHandle GetWindow() const override { return registered ? registration.GetHandle() : 0; }
  // With lists set the view lists a line for every rule, in both grids, but
  // for the object texts in unlisted.
  RiskPlanItem* FindItem(const RiskPlanItem& item) const override {
    return lists && unlisted.count(item.m_Instrument) == 0 ? &listed : nullptr;
  }
  RiskPlanItem* FindItemTwo(const char*, int32_t, int32_t, int32_t) const override { return lists ? &listed : nullptr; }
  // "message:plan id:plan name" per row.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Row& row : rows) {
      out.push_back(std::to_string(row.message) + ":" + std::to_string(row.item ? row.item->m_RiskPlanId : 0) + ":" +
                    (row.item ? row.item->m_RiskPlanName : ""));
    }
    return out;
  }
  bool registered = true;
  bool lists = false;
  std::set<std::string> unlisted;
  mutable RiskPlanItem listed;
  std::vector<Row> rows;
  WndRegistration registration{this};
};

// The main frame as a group sees it: the group view lists its posts as the
// real view would post them, the accounts-at-risk view records its marks.
class FrameDouble : public GroupFrame, public GroupViewHost, public RiskAccountViewHost {
 public:
  GroupViewHost* GetGroupView() const override { return const_cast<FrameDouble*>(this); }
  RiskPlanViewHost* GetRiskPlanView() const override { return hasPlanView ? &planView : nullptr; }
  RiskAccountViewHost* GetRiskAccountView() const override {
    return hasRiskView ? const_cast<FrameDouble*>(this) : nullptr;
  }
  GroupRiskPlanManager* GetPlanStore() const override { return &store; }
  ProductGroupPools* GetPools() const override { return &pools; }
  bool IsLoadingPlans() const override { return loading; }
  void PostSpecialLineRiskPlan(const char* groupName, int32_t lineId, const char* lineText,
                               WndHandle wnd) override {
    auto item = std::make_unique<RiskPlanItem>();
    CopyText(item->m_GroupName, groupName);
    CopyText(item->m_RiskPlanName, lineText);
    item->m_RiskPlanId = lineId;
    PostWndMessage(wnd, UM_AddRiskPlanItem, item);
  }
  void PostAllRiskPlanRule(const RiskPlan& plan, const char* groupName, int32_t planId, const char* planName,
                           WndHandle wnd) override {
    for (int32_t type = 1; type <= 34; ++type) {
      for (const auto& rule : *plan.GetRuleList(type)) {
        auto item = std::make_unique<RiskPlanItem>();
        CopyText(item->m_GroupName, groupName);
        CopyText(item->m_RiskPlanName, planName);
        item->m_RiskPlanId = planId;
        item->m_RiskRuleType = rule->m_RiskRuleType;
        PostWndMessage(wnd, UM_AddRiskPlanItem, item);
      }
    }
  }
  void SetProductRuleRisk(const char* productName, int kind, int level) override {
    marks.push_back(std::string(productName) + ":" + std::to_string(kind) + ":" + std::to_string(level));
  }

  mutable GroupRiskPlanManager store;
  mutable GroupPools pools;
  mutable PlanViewWindow planView;
  bool loading = false;
  bool hasPlanView = true;
  bool hasRiskView = true;
  std::vector<std::string> marks;
};

class GroupTest : public RiskEngineFolderTest {
 protected:
  void SetUp() override {
    RiskEngineFolderTest::SetUp();
    SetTerminalLog(m_log.get());
    SetApplicationObjects(&m_instruments, &m_publicData, nullptr);
    SetAppProductGroupPools(&m_frame.pools);
    m_frame.store.SetLog(m_log.get());
    m_group.Init(m_log.get(), &m_frame, "", "", "");
    m_group.m_strGroupName = "G1";
  }
  void TearDown() override {
    WndSystem::Queue().Pump();
    SetAppProductGroupPools(nullptr);
    SetApplicationObjects(nullptr, nullptr, nullptr);
    SetTerminalLog(nullptr);
    RiskEngineFolderTest::TearDown();
  }

  void Futures(const char* id, const char* product, const char* exchange) {
    m_instruments.AddInstrument(MakeFutures(id, product, exchange));
  }
  RealAccount& Member(const char* accountId = nullptr) {
    m_accounts.push_back(std::make_unique<RealAccount>(&m_instruments));
    RealAccount& account = *m_accounts.back();
    account.accountId = accountId != nullptr ? accountId : ("A" + std::to_string(m_accounts.size())).c_str();
    m_group.m_vecMembers.push_back(&account);
    return account;
  }
  // A speculation position (or hedge with hedge true) from the server's record, with its market value.
  PositionInfo* Hold(RealAccount& account, const char* instrumentId, char direction, int volume, double margin,
                     double marketValue = 0, bool hedge = false) {
    InvestorPositionField r{};
    CopyText(r.InvestorID, account.accountId.c_str());
    CopyText(r.BrokerID, "0001");
    CopyText(r.InstrumentID, instrumentId);
    r.HedgeFlag = hedge ? '3' : '1';
    r.Direction = direction;
    r.Volume = volume;
    r.Margin = margin;
    std::unique_ptr<PositionInfo> position = PositionInfo::FromInvestorPosition(r);
    if (position->Instrument == nullptr) CopyText(position->ProductID, instrumentId);
    position->MarketValue = marketValue;
    PositionInfo* held = position.get();
    account.AddPosition(position.release());
    return held;
  }
  void Trade(RealAccount& account, const char* instrumentId, int volume, double price) {
    TradeField t{};
    CopyText(t.InstrumentID, instrumentId);
    CopyText(t.InvestorID, account.accountId.c_str());
    CopyText(t.BrokerID, "0001");
    CopyText(t.TradeID, std::to_string(++m_tradeCount).c_str());
    CopyText(t.OrderSysID, std::to_string(m_tradeCount).c_str());
    t.Volume = volume;
    t.Price = price;
    t.Direction = '0';
    account.AddSubTrade(t);
  }
  // A rule of a market-volume class (it carries the direction code).
  static std::unique_ptr<MarketVolumeRule> Rule(int objType, const char* object, int valueType = 1,
                                                int denominator = 0, int side = 3) {
    auto rule = std::make_unique<MarketVolumeRule>();
    rule->m_RiskObjType = objType;
    CopyText(rule->m_RiskObj, object);
    rule->m_ValueType = valueType;
    rule->m_ValueControl = denominator;
    rule->m_DirType = side;
    return rule;
  }

  InstrumentManager m_instruments{nullptr, nullptr, nullptr};
  FrameDouble m_frame;
  RealGroup m_group;
  std::vector<std::unique_ptr<RealAccount>> m_accounts;
  int m_tradeCount = 0;
};
