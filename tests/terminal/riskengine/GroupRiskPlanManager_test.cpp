// The group store's plans: building rules into plans, their divisor from the
// band records in force and collecting their pools.
#include "GroupRiskPlanManager.h"

#include <gtest/gtest.h>

#include <set>

#include "RiskEngineTestSupport.h"
#include "RiskRuleClasses.h"

namespace {

class GroupRiskPlanManagerTest : public RiskEngineFolderTest {
 protected:
  void SetUp() override {
    RiskEngineFolderTest::SetUp();
    m_store.SetLog(m_log.get());
  }

  // The divisor that a new rule of the plan takes now.
  double NewRuleDisRate(int planId) {
    m_store.AddRiskPlan(PlanRecord(planId, "p", 1, 1, "cu2401", 1, 10, 20));
    return m_store.GetRiskPlan(planId)->GetRuleList(1)->back()->m_DisRate;
  }

  GroupRiskPlanManager m_store;
};

TEST_F(GroupRiskPlanManagerTest, RulesGoIntoTheirPlanInTheOrderReceived) {
  RiskPlanField first = PlanRecord(5, "方案一", 1, 1, "cu2401", 1, 100, 200);
  m_store.AddRiskPlan(first);
  m_store.AddRiskPlan(PlanRecord(5, "改名", 1, 2, "rb2410", 1, 100, 200));
  m_store.AddRiskPlan(first);  // a repeated record is appended again
  m_store.AddRiskPlan(PlanRecord(5, "", 33, 3, "all", 4, 1, 2));
  m_store.AddRiskPlan(PlanRecord(5, "", 34, 4, "all", 4, 1, 2));
  RiskPlan* plan = m_store.GetRiskPlan(5);
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(plan->m_RiskPlanId, 5);
  EXPECT_TRUE(plan->m_RiskPlanName == "方案一");
  const RiskRuleList& volume = *plan->GetRuleList(1);
  ASSERT_EQ(volume.size(), 3u);
  EXPECT_EQ(volume[0]->m_RiskObjID, 1);
  EXPECT_EQ(volume[1]->m_RiskObjID, 2);
  EXPECT_EQ(volume[2]->m_RiskObjID, 1);
  ASSERT_EQ(plan->GetRuleList(33)->size(), 1u);
  EXPECT_NE(dynamic_cast<OptionPremiumRule*>(plan->GetRuleList(33)->front().get()), nullptr);
  EXPECT_EQ(plan->GetRuleList(34)->size(), 1u);
  for (uint8_t flag : plan->m_RepostFlags) EXPECT_EQ(flag, 0);

  // An unknown type makes the plan but no rule.
  m_store.AddRiskPlan(PlanRecord(6, "空", 35, 1, "all", 4, 1, 2));
  ASSERT_NE(m_store.GetRiskPlan(6), nullptr);
  for (int type = 1; type <= RiskPlan::kRuleTypeCount; ++type) EXPECT_TRUE(m_store.GetRiskPlan(6)->GetRuleList(type)->empty());
  EXPECT_EQ(m_store.GetRiskPlan(7), nullptr);
}

TEST_F(GroupRiskPlanManagerTest, TheLogLinesOfAddingRulesAndBands) {
  RiskPlanField record = PlanRecord(5, "方案一", 3, 1, "cu2401", 1, 100, 200);
  record.ValTyp = 2;
  record.ValCtr = 4;
  record.WarningAmountMinus = -50;
  record.ForceCloseAmountMinus = -80.5;
  m_store.AddRiskPlan(record);
  EXPECT_EQ(LogCount("<App>[AddRiskPlan]Id[5] Name[方案一][cu2401] RiskRuleType[3:2:4] "
                     "[Warn:-50.000000,100.000000] [Force:-80.500000,200.000000] []\n"),
            1);
  m_store.AddRiskPlanApplyInfo(BandRow('2', "组一", 15, 2, 0.5, 1.25, 11, 0), PlanDayType::Day);
  m_store.AddRiskPlanApplyInfo(BandRow('2', "组一", 15, 2, 1.1, 1.1, -2, 0), PlanDayType::Day);
  EXPECT_EQ(LogCount("<App>[AddRiskPlanApplyInfo] ObjType[50] ObjID[15] IsToAll[2] "
                     "[0.500000-1.250000]RiskPlanList[11]\n"),
            1);
  EXPECT_EQ(LogCount("<App>[AddRiskPlanApplyInfo] ObjType[50] ObjID[15] IsToAll[2] "
                     "[1.100000-1.100000]RiskPlanList[-2]\n"),
            1);
  ASSERT_EQ(m_store.GetList(PlanDayType::Day).size(), 1u);
  EXPECT_EQ(m_store.GetList(PlanDayType::Day).front()->Bands.size(), 2u);
}

TEST_F(GroupRiskPlanManagerTest, DividersFromTheDatedRecordInForce) {
  // The first dated record in force with a band of the plan gives the
  // divisor, whichever group it belongs to.
  m_store.AddRiskPlanApplyInfo(BandRow('2', "", 30, 2, 0, 1, 5, 2, 7.0, "20240501", "20240604"), PlanDayType::Dated);
  m_store.AddRiskPlanApplyInfo(BandRow('2', "", 31, 1, 0, 1, 5, 2, 8.0, "20240601", "20240630"), PlanDayType::Dated);
  m_store.AddRiskPlanApplyInfo(BandRow('2', "", 32, 2, 0, 1, 6, 2, 9.0, "20240601", "20240630"), PlanDayType::Dated);
  m_store.AddRiskPlanApplyInfo(BandRow('2', "", 33, 2, 1, 2, 5, 2, 3.0, "20240601", "20240605"), PlanDayType::Dated);
  m_store.AddRiskPlanApplyInfo(BandRow('2', "", 34, 2, 1, 2, 5, 2, 4.0, "20240601", "20240630"), PlanDayType::Dated);
  m_store.AddRiskPlanApplyInfo(BandRow('2', "", 15, 2, 0, 1, 5, 0, 2.0), PlanDayType::Day);
  EXPECT_EQ(NewRuleDisRate(5), 3.0);
  EXPECT_EQ(NewRuleDisRate(6), 9.0);
  // Without the application's shared data no record is in force.
  SetApplicationObjects(nullptr, nullptr, nullptr);
  EXPECT_EQ(NewRuleDisRate(5), 1.0);
}

TEST_F(GroupRiskPlanManagerTest, DividersFromTheSessionLists) {
  // Every record of the session's list with a band of the plan sets the
  // divisor, whatever its group, so the last one decides.
  m_store.AddRiskPlanApplyInfo(BandRow('2', "", 15, 2, 0, 1, 5, 0, 2.0), PlanDayType::Day);
  m_store.AddRiskPlanApplyInfo(BandRow('2', "", 16, 2, 0, 1, 5, 0, 4.0), PlanDayType::Day);
  m_store.AddRiskPlanApplyInfo(BandRow('2', "", 17, 2, 0, 1, 6, 0, 8.0), PlanDayType::Day);
  m_store.AddRiskPlanApplyInfo(BandRow('2', "", 15, 2, 0, 1, 5, 1, 5.0), PlanDayType::Night);
  struct Case {
    const char* serverTime;
    double disRate;
  };
  // The divisor's night starts at 21:00:00, though the lookup's starts at 20:00:00.
  const Case cases[] = {{"08:00:00", 4.0}, {"19:00:00", 4.0}, {"19:00:01", 1.0}, {"20:30:00", 1.0},
                        {"21:00:00", 5.0}, {"03:00:00", 5.0}, {"07:59:59", 1.0}};
  for (const Case& c : cases) {
    SetServerTime(c.serverTime);
    EXPECT_EQ(NewRuleDisRate(5), c.disRate) << c.serverTime;
  }
  SetServerTime("20:30:00");
  EXPECT_NE(m_store.GetTradeObjGroupRiskPlanByID(15, "20:30:00"), nullptr);
  SetServerTime("10:00:00");
  EXPECT_EQ(NewRuleDisRate(7), 1.0);
}

TEST_F(GroupRiskPlanManagerTest, PoolIdsOfAPlan) {
  // Pool rules of types 25, 26, 28 and 30 to 34 do not count.
  const struct {
    int type;
    const char* code;
    int objType;
  } rules[] = {{1, "12", 3}, {24, "13", 3}, {27, "14", 3}, {29, "15", 3}, {2, "99", 1},  {25, "20", 3},
               {26, "21", 3}, {28, "22", 3}, {30, "23", 3}, {32, "24", 3}, {33, "25", 3}, {34, "26", 3}};
  for (const auto& rule : rules) m_store.AddRiskPlan(PlanRecord(5, "a", rule.type, 1, rule.code, rule.objType, 1, 2));
  std::set<int32_t> ids = {7};
  m_store.CollectPlanObjectIds(5, ids);
  EXPECT_EQ(ids, (std::set<int32_t>{7, 12, 13, 14, 15}));
  m_store.CollectPlanObjectIds(99, ids);
  EXPECT_EQ(ids.size(), 5u);

  m_store.AddRiskPlan(PlanRecord(6, "b", 28, 1, "30", 3, 1, 2));
  std::set<int32_t> none;
  m_store.CollectPlanObjectIds(6, none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
