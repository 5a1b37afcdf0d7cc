/*
 * Gives risk-engine tests one account, V01, whose evaluations run against a real store and shared
 * data that the test can alter between calls. SetUp fills the instrument store, publishes it, and
 * then builds the plan store, the account, its risk state and one day band, in that order because
 * the later parts take pointers to the earlier ones. Tests feed the parts through AddBand,
 * AddRule, AddPosition and SetTime, run a check on the risk state, and read the outcome back with
 * ValueOf. The risk state holds pointers to the store and the shared data, so a change to either
 * can show at the next evaluation.
 */
#pragma once
// An operation account's risk state over real parts: an instrument store of
// a few instruments on each exchange, a real account with positions from
// server records, the operation-account plan store fed with plan and band
// records, the data manager's copy of the shared data, and a recording
// stand-in of the data manager's services.
#include <cstring>
#include <memory>
#include <vector>

#include "ApplicationObjects.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KVMonitorTradingRecords.h"
#include "PositionInfo.h"
#include "RiskEngineTestSupport.h"
#include "RiskPlan.h"
#include "RiskRuleClasses.h"
#include "VirtualAccount.h"
#include "VirtualAccountRisk.h"
#include "VirtualAccountRiskServices.h"
#include "VirtualRiskPlanManager.h"

class RecordingRiskServices : public VirtualAccountRiskServices {
 public:
  bool IsInitialPlanLoad() const override {
    // Counting in a const query is why the counter is mutable.
    ++pendingAsked;
    return plansPending;
  }
  WndHandle GetVirPlanWnd() const override { return planWnd; }

  bool plansPending = false;
  WndHandle planWnd = 0;
  mutable int pendingAsked = 0;
};

class VirtualAccountRiskTest : public RiskEngineFolderTest {
 protected:
  void SetUp() override {
    RiskEngineFolderTest::SetUp();
    for (InstrumentInfo* instrument : {
             MakeFutures("cu2401", "cu", "SHFE"), MakeFutures("cu2402", "cu", "SHFE"),
             MakeFutures("rb2405", "rb", "SHFE"), MakeFutures("m2405", "m", "DCE"),
             MakeFutures("SR405", "SR", "CZCE"), MakeFutures("IF2406", "IF", "CFFEX"),
             MakeFutures("T2406", "T", "CFFEX"), MakeFutures("sc2406", "sc", "INE"),
             MakeOption("cu2401C70000", "cu_o", "SHFE", "cu2401", '1', 70000),
             MakeOption("cu2401P70000", "cu_o", "SHFE", "cu2401", '2', 70000),
         }) {
      m_instruments.AddInstrument(instrument);
    }
    // Runs after the loop, when the options and the cu2401 future they name are both in the store.
    m_instruments.LinkOptionUnderlyings();
    SetApplicationObjects(&m_instruments, &m_publicData, nullptr);
    m_shared.TradingDay = 20240605;
    SetTime("10:00:00");
    m_store.Init(m_log.get(), &m_shared);
    m_account = std::make_unique<VirtualAccount>(&m_instruments, m_log.get());
    m_account->accountId = "V01";
    m_risk = MakeRisk("V01", m_account.get());
    // The band from 0 to 10 holds the starting net value of 1.0, so plan 5 is the one in force for
    // V01. The plan itself appears in the store with its first AddRule.
    AddBand("V01", 0, 10, 5, 1.0);
  }

  std::unique_ptr<VirtualAccountRisk> MakeRisk(const char* accountId, VirtualAccount* account) {
    auto risk = std::make_unique<VirtualAccountRisk>();
    risk->Init(m_log.get(), m_store.GetPoolManager(), &m_shared, &m_instruments, &m_services);
    // The first two windows share their start, so 14:55:00 lies in both and 15:20:00 in neither.
    risk->SetSessionTimes("14:50:00-15:00:00", "14:50:00-15:15:00", "00:50:00-02:30:00");
    risk->AccountID = accountId;
    // The account is borrowed and must outlive the returned object. Null is allowed and gives a
    // risk state that records nothing.
    risk->Account = account;
    risk->Shares = 100;
    risk->NetValue = 1.0;
    risk->TotalNetValue = 1000000;
    risk->DynamicEquity = 1000000;
    risk->PreNetValue = 1000000;
    return risk;
  }

  // The data manager's server time.
  void SetTime(const char* hhmmss) { m_shared.ServerTime = PublicData::ParseTimeOfDay(hhmmss); }

  void AddBand(const char* accountId, double low, double high, int planId, double dis,
               PlanDayType list = PlanDayType::Day) {
    // The list is given twice, as a field of the row and as the argument that picks the list, and
    // the two must agree.
    m_store.AddRiskPlanApplyInfo(BandRow('0', accountId, 0, 2, low, high, planId, static_cast<int>(list), dis),
                                 list);
  }

  // A position of the account from a server record, with its market value.
  PositionInfo& AddPosition(const char* instrumentId, char direction, int volume, double margin,
                            double marketValue = 0, VirtualAccount* account = nullptr) {
    InvestorPositionField r{};
    // The record says V01 even when the position goes to another account; the account argument
    // alone decides who holds it.
    CopyText(r.InvestorID, "V01");
    CopyText(r.InstrumentID, instrumentId);
    r.Direction = direction;
    r.HedgeFlag = '1';
    r.Volume = volume;
    r.Margin = margin;
    std::unique_ptr<PositionInfo> p = PositionInfo::FromInvestorPosition(r);
    p->MarketValue = marketValue;
    // Released because the account takes a raw pointer; the reference returned below is to that
    // same object.
    PositionInfo* raw = p.release();
    (account != nullptr ? account : m_account.get())->AddPosition(raw);
    return *raw;
  }

  // A rule added to plan 5 through the store, as the server sends it.
  RiskRule& AddRule(int type, int objType, const char* code, double warning, double force, int valueType = 1,
                    int ratioBase = 0, const char* classes = "1", int dirType = 3, int planId = 5) {
    // The counter rises before use, so the first rule gets object id 101. Distinct ids keep rules
    // of one type apart in ValueOf.
    RiskPlanField r = PlanRecord(planId, "方案", type, static_cast<int>(++m_nextObjId), code, objType, warning, force);
    r.ValTyp = valueType;
    r.ValCtr = ratioBase;
    r.DirTyp = dirType;
    CopyText(r.ClassArray, classes);
    m_store.AddRiskPlan(r);
    // Relies on the store appending a new rule at the end of the list for its type.
    return *m_store.GetRiskPlan(planId)->GetRuleList(type)->back();
  }

  const VirtualRuleValue* ValueOf(const RiskRule& rule, const VirtualAccountRisk& risk) const {
    for (const auto& v : risk.GetRuleValues()) {
      // The plan id is not compared, so if a rule's type and object id were recorded under two
      // plans, the earlier entry is returned. Null means that no evaluation recorded the rule.
      if (v->ruleType == rule.m_RiskRuleType && v->objectId == rule.m_RiskObjID) return v.get();
    }
    return nullptr;
  }
  const VirtualRuleValue* ValueOf(const RiskRule& rule) const { return ValueOf(rule, *m_risk); }

  // Members are destroyed in reverse order, so the risk state goes before the account, services,
  // store, shared data and instruments it points to. Keep m_risk declared after them.
  InstrumentManager m_instruments{nullptr, nullptr, nullptr};
  PublicData m_shared;  // the data manager's copy
  VirtualRiskPlanManager m_store;
  RecordingRiskServices m_services;
  std::unique_ptr<VirtualAccount> m_account;
  std::unique_ptr<VirtualAccountRisk> m_risk;
  int m_nextObjId = 100;
};
