// The operation-account store's plans: building rules into plans, their
// divisor from the band records, its pool registry and collecting their pools.
#include "VirtualRiskPlanManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "RiskEngineTestSupport.h"

namespace {

// Each test feeds plan records and band rows to one store and reads back its plans, lists and
// divisors. Init takes the address of m_ownData, so a test that changes TradingDay or ServerTime
// there steers the next look-up without a new Init. The base fixture's m_publicData is a separate
// object, which tests change to show that the store ignores it.
class VirtualRiskPlanManagerTest : public RiskEngineFolderTest {
 protected:
  void SetUp() override {
    RiskEngineFolderTest::SetUp();
    m_ownData.TradingDay = 20240605;
    m_ownData.ServerTime = PublicData::ParseTimeOfDay("10:00:00");
    m_store.Init(m_log.get(), &m_ownData);
  }

  // Adds one more rule of type 1 to the plan and reads the last in the list, so the value belongs
  // to a rule built under the present records, day and time. Calls for one plan pile up rules
  // there.
  double NewRuleDisRate(int planId) {
    m_store.AddRiskPlan(PlanRecord(planId, "p", 1, 1, "cu2401", 1, 10, 20));
    return m_store.GetRiskPlan(planId)->GetRuleList(1)->back()->m_DisRate;
  }

  PublicData m_ownData;  // the data manager's copy
  // Declared after m_ownData, so it is destroyed first and its pointer to that data never dangles.
  VirtualRiskPlanManager m_store;
};

TEST_F(VirtualRiskPlanManagerTest, RulesOfTypes33And34MakeAnEmptyPlan) {
  m_store.AddRiskPlan(PlanRecord(5, "方案一", 33, 1, "all", 4, 1, 2));
  m_store.AddRiskPlan(PlanRecord(5, "方案一", 34, 2, "all", 4, 1, 2));
  m_store.AddRiskPlan(PlanRecord(6, "方案二", 0, 2, "all", 4, 1, 2));
  // Types 33, 34 and 0 still create the plan under its id, but no list receives a rule.
  for (int planId : {5, 6}) {
    ASSERT_NE(m_store.GetRiskPlan(planId), nullptr);
    for (int type = 1; type <= RiskPlan::kRuleTypeCount; ++type) {
      EXPECT_TRUE(m_store.GetRiskPlan(planId)->GetRuleList(type)->empty()) << planId << "/" << type;
    }
  }
  // Type 32 does have a list. The two identical records give two rules, since duplicates aren't
  // merged, and the plan keeps the name of its first record.
  m_store.AddRiskPlan(PlanRecord(5, "改名", 32, 3, "cu2401", 1, 1, 2));
  m_store.AddRiskPlan(PlanRecord(5, "改名", 32, 3, "cu2401", 1, 1, 2));
  EXPECT_EQ(m_store.GetRiskPlan(5)->GetRuleList(32)->size(), 2u);
  EXPECT_TRUE(m_store.GetRiskPlan(5)->m_RiskPlanName == "方案一");
}

TEST_F(VirtualRiskPlanManagerTest, TheLogLinesOfAddingRulesAndBands) {
  RiskPlanField record = PlanRecord(5, "方案一", 14, 1, "all", 4, 100, 200);
  record.ValTyp = 1;
  record.ValCtr = 2;
  m_store.AddRiskPlan(record);
  EXPECT_EQ(LogCount("<App>[AddRiskPlan] <app> Id[5] Name[方案一][all] RiskRuleType[14:1:2] "
                     "[Warn:0.000000,100.000000] [Force:0.000000,200.000000] []\n"),
            1);
  // ObjType is logged as a number, so the character '0' appears as 48.
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 2, 0.5, 1.25, 11, 0), PlanDayType::Day);
  // Same account, type and IsToAll as the row before, so it adds a band to that record instead of
  // a new record. The negative plan id is accepted and logged as it stands.
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 2, 0.9, 0.9, -3, 0), PlanDayType::Day);
  EXPECT_EQ(LogCount("<App>[AddRiskPlanApplyInfo] <app> ObjType[48] Accountid[V01] IsToAll[2] "
                     "[0.500000-1.250000]RiskPlanList[11]\n"),
            1);
  EXPECT_EQ(LogCount("<App>[AddRiskPlanApplyInfo] <app> ObjType[48] Accountid[V01] IsToAll[2] "
                     "[0.900000-0.900000]RiskPlanList[-3]\n"),
            1);
  ASSERT_EQ(m_store.GetList(PlanDayType::Day).size(), 1u);
  EXPECT_EQ(m_store.GetList(PlanDayType::Day).front()->Bands.size(), 2u);
}

TEST_F(VirtualRiskPlanManagerTest, RecordsByAccountTypeAndIsToAllInListOrder) {
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 2, 0, 1, 11, 0), PlanDayType::Day);
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V02", 0, 2, 0, 1, 21, 0), PlanDayType::Day);
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 1, 0, 1, 12, 0), PlanDayType::Day);
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 2, 1, 2, 13, 0), PlanDayType::Day);
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 2, 0, 1, 14, 1), PlanDayType::Night);
  // A reference to the store's own list, so the record added further down shows up in it too. The
  // four day rows make three records, because the fourth joins the first: both are V01 with
  // IsToAll 2.
  const auto& day = m_store.GetList(PlanDayType::Day);
  ASSERT_EQ(day.size(), 3u);
  EXPECT_STREQ(day[0]->AccountID, "V01");
  EXPECT_EQ(day[0]->Bands.size(), 2u);
  EXPECT_STREQ(day[1]->AccountID, "V02");
  EXPECT_EQ(day[2]->IsToAll, 1);
  EXPECT_EQ(m_store.GetList(PlanDayType::Night).size(), 1u);
  EXPECT_TRUE(m_store.GetList(PlanDayType::Dated).empty());
  // 1.5 lies in the band from 1 to 2 that the fourth row added, hence plan 13.
  EXPECT_EQ(m_store.GetAccountApplyInfo("V01", "10:00:00")->GetPlanIdByNetValue(1.5), 13);

  // A long id is kept cut to 15 characters, and its later rows find that record.
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V0123456789ABCDEFG", 0, 2, 0, 1, 31, 0), PlanDayType::Day);
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V0123456789ABCDEFG", 0, 2, 1, 2, 32, 0), PlanDayType::Day);
  // Both rows carry the same 18-character id. Comparing the full id with the stored 15 characters
  // would miss, and the second row would make a fifth record.
  ASSERT_EQ(day.size(), 4u);
  EXPECT_STREQ(day[3]->AccountID, "V0123456789ABCD");
  EXPECT_EQ(day[3]->Bands.size(), 2u);
}

TEST_F(VirtualRiskPlanManagerTest, DividersFromTheDatedRecordOfThePlan) {
  // A dated record counts only for the plan of its first band, whichever account it belongs to.
  NetValue2RiskPlanField row = BandRow('0', "V09", 0, 2, 0, 1, 5, 2, 3.0, "20240601", "20240605");
  m_store.AddRiskPlanApplyInfo(row, PlanDayType::Dated);
  // The same row with a new area and plan becomes the second band of V09's record, which leaves
  // plan 6 without a dated divisor.
  row.NetValueArea[0] = 1;
  row.NetValueArea[1] = 2;
  row.RiskPlanId = 6;
  m_store.AddRiskPlanApplyInfo(row, PlanDayType::Dated);
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V08", 0, 2, 0, 1, 7, 2, 6.0, "20240501", "20240604"),
                               PlanDayType::Dated);
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V07", 0, 1, 0, 1, 8, 2, 7.0, "20240601", "20240630"),
                               PlanDayType::Dated);
  // The trading day 20240605 is the record's last day, and the end date still counts.
  EXPECT_EQ(NewRuleDisRate(5), 3.0);
  EXPECT_EQ(NewRuleDisRate(6), 1.0);
  EXPECT_EQ(NewRuleDisRate(7), 1.0);  // ended before the trading day
  EXPECT_EQ(NewRuleDisRate(8), 1.0);  // IsToAll 1
  // Plan 6 then takes the day record's divisor.
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 2, 0, 1, 6, 0, 2.5), PlanDayType::Day);
  EXPECT_EQ(NewRuleDisRate(6), 2.5);
  // The store reads its own copy of the shared data, not the application's.
  m_publicData.TradingDay = 20240501;
  EXPECT_EQ(NewRuleDisRate(5), 3.0);
  // One day past the end of the dated record, and plan 5 has no day record to fall back on, so the
  // divisor returns to 1.
  m_ownData.TradingDay = 20240606;
  EXPECT_EQ(NewRuleDisRate(5), 1.0);
}

TEST_F(VirtualRiskPlanManagerTest, DividersFromTheSessionLists) {
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 2, 0, 1, 5, 0, 2.0), PlanDayType::Day);
  // Two day records name plan 5, and the later one's 4.0 is the divisor expected below. V03's 8.0
  // belongs to plan 6 and must not leak in.
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V02", 0, 2, 0, 1, 5, 0, 4.0), PlanDayType::Day);
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V03", 0, 2, 0, 1, 6, 0, 8.0), PlanDayType::Day);
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 2, 0, 1, 5, 1, 5.0), PlanDayType::Night);
  struct Case {
    const char* serverTime;
    double disRate;
  };
  // 19:00:00 still belongs to the day session and one second later to neither, which gives 1. The
  // night list runs across midnight: 02:59:59 still takes 5.0.
  const Case cases[] = {{"08:00:00", 4.0}, {"19:00:00", 4.0}, {"19:00:01", 1.0}, {"20:30:00", 1.0},
                        {"21:00:00", 5.0}, {"02:59:59", 5.0}, {"03:00:01", 1.0}};
  for (const Case& c : cases) {
    m_ownData.ServerTime = PublicData::ParseTimeOfDay(c.serverTime);
    EXPECT_EQ(NewRuleDisRate(5), c.disRate) << c.serverTime;
  }
  // The application's server time does not count.
  m_ownData.ServerTime = PublicData::ParseTimeOfDay("10:00:00");
  // Read by mistake, 22:00:00 would select the night list and give 5.0.
  SetServerTime("22:00:00");
  EXPECT_EQ(NewRuleDisRate(5), 4.0);
  EXPECT_EQ(NewRuleDisRate(9), 1.0);
}

// A memo answers for its account only while the lists, the trading day and
// the time text are what it was taken with: each change below must reach the
// next look-up, which always equals the look-up without a memo.
TEST_F(VirtualRiskPlanManagerTest, AMemorisedLookUpSeesEveryChangeBetweenQuotes) {
  // One memo serves all the steps, so a stale answer from one step would surface in the next.
  ApplyInfoMemo memo;
  // Looks up with and without the memo, requires the same record from both, and returns its plan
  // for net value 0.5, or 0 when no record applies.
  auto planInForce = [&](const char* account, const char* time) {
    const VirtualNetValue2RiskPlan* memorised = m_store.GetAccountApplyInfo(account, time, memo);
    EXPECT_EQ(memorised, m_store.GetAccountApplyInfo(account, time)) << account << " " << time;
    return memorised != nullptr ? memorised->GetPlanIdByNetValue(0.5) : 0;
  };
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 2, 0, 1, 11, 0), PlanDayType::Day);
  m_store.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 2, 0, 1, 14, 1), PlanDayType::Night);
  struct Step {
    const char* change;
    std::function<void()> make;
    const char* account;
    const char* time;
    int planId;
  };
  // The order matters, as each change stays in force for later steps. V02 goes from no record to
  // night plan 21, to dated plan 31, back to 21 when the day moves on, then to none.
  const Step steps[] = {
      {"first", [] {}, "V01", "10:00:00", 11},
      {"again", [] {}, "V01", "10:00:00", 11},
      {"night", [] {}, "V01", "22:00:00", 14},
      {"another account", [] {}, "V02", "22:00:00", 0},
      {"its record comes", [&] { m_store.AddRiskPlanApplyInfo(BandRow('0', "V02", 0, 2, 0, 1, 21, 1), PlanDayType::Night); },
       "V02", "22:00:00", 21},
      {"dated for today",
       [&] {
         // Start and end are the same day, so the record outranks the night one on 20240605 only.
         m_store.AddRiskPlanApplyInfo(BandRow('0', "V02", 0, 2, 0, 1, 31, 2, 1.0, "20240605", "20240605"),
                                      PlanDayType::Dated);
       },
       "V02", "22:00:00", 31},
      {"the next trading day", [&] { m_ownData.TradingDay = 20240606; }, "V02", "22:00:00", 21},
      {"record removed", [&] { m_store.RemoveApplyInfo("V02", '0', PlanDayType::Night); }, "V02", "22:00:00", 0},
      {"between the sessions", [] {}, "V01", "20:00:00", 0},
  };
  for (const Step& step : steps) {
    step.make();
    EXPECT_EQ(planInForce(step.account, step.time), step.planId) << step.change;
  }
  // An unreadable time is looked up, and logged, every time.
  EXPECT_EQ(planInForce("V01", "10:00"), 0);
  EXPECT_EQ(planInForce("V01", "10:00"), 0);
  // Two calls, each looking up once with the memo and once without, make four lines. A remembered
  // failure would log fewer.
  EXPECT_EQ(LogCount("<Error> time is wrong. [10:00]"), 4);
}

TEST_F(VirtualRiskPlanManagerTest, PoolIdsAndThePoolRegistry) {
  // The codes are pool ids as text. Only those of types 3 and 19 are collected; the other four
  // types must add nothing to the set.
  const struct {
    int type;
    const char* code;
  } rules[] = {{3, "12"}, {19, "13"}, {25, "20"}, {26, "21"}, {28, "22"}, {31, "23"}};
  for (const auto& rule : rules) m_store.AddRiskPlan(PlanRecord(5, "a", rule.type, 1, rule.code, 3, 1, 2));
  std::set<int32_t> ids;
  m_store.CollectPlanObjectIds(5, ids);
  EXPECT_EQ(ids, (std::set<int32_t>{12, 13}));

  // The registry comes with Init and logs to the store's log.
  VirtualRiskPlanManager fresh;
  EXPECT_EQ(fresh.GetPoolManager(), nullptr);
  ASSERT_NE(m_store.GetPoolManager(), nullptr);
  // No pool 77 was added, yet deleting it must leave one log line with its id.
  m_store.GetPoolManager()->DeletePool(77);
  EXPECT_EQ(LogCount("[nPoolId:77]"), 1);
  // The getter returns a reference, so the id pushed here is still there on the next call.
  m_store.GetRequestedPools().push_back(12);
  EXPECT_EQ(m_store.GetRequestedPools(), std::vector<int32_t>{12});
}

}  // namespace
