// What both plan stores do alike, side by side: the band record in force by
// trading day and time of day (the group store's lookup starts the night at
// 20:00:00, the operation-account store at 21:00:00), removing band records
// and deleting plans.
#include <gtest/gtest.h>

#include "GroupRiskPlanManager.h"
#include "RiskEngineTestSupport.h"
#include "VirtualRiskPlanManager.h"

namespace {

class RiskPlanStoresTest : public RiskEngineFolderTest {
 protected:
  void SetUp() override {
    RiskEngineFolderTest::SetUp();
    m_groups.SetLog(m_log.get());
    m_accounts.Init(m_log.get(), &m_accountData);
    m_accountData.TradingDay = m_publicData.TradingDay;
    m_groups.AddRiskPlanApplyInfo(BandRow('2', "组一", 15, 2, 0, 1, 11, 0), PlanDayType::Day);
    m_groups.AddRiskPlanApplyInfo(BandRow('2', "组一", 15, 2, 0, 1, 12, 1), PlanDayType::Night);
    m_accounts.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 2, 0, 1, 11, 0), PlanDayType::Day);
    m_accounts.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 2, 0, 1, 12, 1), PlanDayType::Night);
  }

  // The plan id of the record in force, 0 when none.
  int GroupPlan(int groupId, const char* time) const {
    const NetValue2RiskPlan* record = m_groups.GetTradeObjGroupRiskPlanByID(groupId, time);
    return record != nullptr ? record->RiskPlanId : 0;
  }
  int AccountPlan(const char* accountId, const char* time) const {
    const VirtualNetValue2RiskPlan* record = m_accounts.GetAccountApplyInfo(accountId, time);
    return record != nullptr ? record->RiskPlanId : 0;
  }

  GroupRiskPlanManager m_groups;
  VirtualRiskPlanManager m_accounts;
  PublicData m_accountData;  // the data manager's own copy
};

TEST_F(RiskPlanStoresTest, SessionsByTimeOfDay) {
  struct Case {
    const char* time;
    int groupPlan;
    int accountPlan;
  };
  const Case cases[] = {
      {"07:59:59", 0, 0},   {"08:00:00", 11, 11}, {"12:30:00", 11, 11}, {"19:00:00", 11, 11},
      {"19:00:01", 0, 0},   {"19:59:59", 0, 0},   {"20:00:00", 12, 0},  {"20:30:00", 12, 0},
      {"20:59:59", 12, 0},  {"21:00:00", 12, 12}, {"23:59:59", 12, 12}, {"00:00:00", 12, 12},
      {"02:59:59", 12, 12}, {"03:00:00", 12, 12}, {"03:00:01", 0, 0},   {"8:0:0", 11, 11},
      {"08:00:00 ", 11, 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GroupPlan(15, c.time), c.groupPlan) << c.time;
    EXPECT_EQ(AccountPlan("V01", c.time), c.accountPlan) << c.time;
  }
  // The parts are decimal numbers: "08" and "09" are not octal.
  EXPECT_EQ(GroupPlan(15, "09:08:09"), 11);
  EXPECT_EQ(AccountPlan("V01", "09:08:09"), 11);
  EXPECT_EQ(LogCount("<Error>"), 0);
}

TEST_F(RiskPlanStoresTest, ADatedRecordOfTheTradingDayWins) {
  // Ending on the trading day still counts; one that ended before, or a record
  // of the other kind or with IsToAll 1, does not.
  m_groups.AddRiskPlanApplyInfo(BandRow('2', "组一", 15, 2, 0, 1, 31, 2, 1.0, "20240501", "20240604"),
                                PlanDayType::Dated);
  m_groups.AddRiskPlanApplyInfo(BandRow('2', "组一", 15, 1, 0, 1, 32, 2, 1.0, "20240501", "20240630"),
                                PlanDayType::Dated);
  m_accounts.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 2, 0, 1, 31, 2, 1.0, "20240501", "20240604"),
                                  PlanDayType::Dated);
  m_accounts.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 1, 0, 1, 32, 2, 1.0, "20240501", "20240630"),
                                  PlanDayType::Dated);
  EXPECT_EQ(GroupPlan(15, "10:00:00"), 11);
  EXPECT_EQ(AccountPlan("V01", "10:00:00"), 11);

  // The server sends the dates again: the records in force are new ones.
  m_groups.DeleteApplyInfo(15, '2', PlanDayType::Dated);
  m_accounts.RemoveApplyInfo("V01", '0', PlanDayType::Dated);
  EXPECT_TRUE(m_groups.GetList(PlanDayType::Dated).empty());
  EXPECT_TRUE(m_accounts.GetList(PlanDayType::Dated).empty());
  m_groups.AddRiskPlanApplyInfo(BandRow('2', "组一", 15, 2, 0, 1, 33, 2, 1.0, "20240601", "20240605"),
                                PlanDayType::Dated);
  m_accounts.AddRiskPlanApplyInfo(BandRow('0', "V01", 0, 2, 0, 1, 33, 2, 1.0, "20240601", "20240605"),
                                  PlanDayType::Dated);
  for (const char* time : {"10:00:00", "20:30:00", "22:00:00", "19:30:00", "8:00"}) {
    EXPECT_EQ(GroupPlan(15, time), 33) << time;
    EXPECT_EQ(AccountPlan("V01", time), 33) << time;
  }
  // The group store reads the application's trading day, the operation store its own copy.
  m_publicData.TradingDay = 20240606;
  EXPECT_EQ(GroupPlan(15, "10:00:00"), 11);
  EXPECT_EQ(AccountPlan("V01", "10:00:00"), 33);
  m_accountData.TradingDay = 20240606;
  EXPECT_EQ(AccountPlan("V01", "10:00:00"), 11);
}

TEST_F(RiskPlanStoresTest, BadInputGivesNullAndOneErrorLine) {
  EXPECT_EQ(GroupPlan(-1, "10:00:00"), 0);
  EXPECT_EQ(LogCount("<Error> GetTradeObjGroupRiskPlanByID groupid = -1\n"), 1);
  // The group id is checked before any list: a dated record of group -1 is not found either.
  m_groups.AddRiskPlanApplyInfo(BandRow('2', "", -1, 2, 0, 1, 40, 2, 1.0, "20240601", "20240630"),
                                PlanDayType::Dated);
  EXPECT_EQ(GroupPlan(-1, "bad"), 0);
  EXPECT_EQ(LogCount("<Error> GetTradeObjGroupRiskPlanByID groupid = -1\n"), 2);
  EXPECT_EQ(LogCount("time is wrong"), 0);

  EXPECT_EQ(GroupPlan(15, "8:00"), 0);
  EXPECT_EQ(LogCount("<Error> time is wrong. [8:00]\n"), 1);
  EXPECT_EQ(AccountPlan("V01", "8:00"), 0);
  EXPECT_EQ(LogCount("<Error> time is wrong. [8:00]\n"), 2);
  EXPECT_EQ(AccountPlan("V01", "08:00:00:00"), 0);
  EXPECT_EQ(LogCount("<Error> time is wrong. [08:00:00:00]\n"), 1);
  EXPECT_EQ(AccountPlan("V01", nullptr), 0);
}

TEST_F(RiskPlanStoresTest, OnlyRecordsOfTheObjectsKindWithIsToAll2) {
  // A group record under the operation-account type, an account record under
  // the group type, and records with IsToAll 1 are never returned.
  m_groups.AddRiskPlanApplyInfo(BandRow('0', "", 16, 2, 0, 1, 41, 0), PlanDayType::Day);
  m_groups.AddRiskPlanApplyInfo(BandRow('2', "", 17, 1, 0, 1, 42, 0), PlanDayType::Day);
  m_accounts.AddRiskPlanApplyInfo(BandRow('2', "V02", 0, 2, 0, 1, 41, 0), PlanDayType::Day);
  m_accounts.AddRiskPlanApplyInfo(BandRow('0', "V03", 0, 1, 0, 1, 42, 0), PlanDayType::Day);
  EXPECT_EQ(GroupPlan(16, "10:00:00"), 0);
  EXPECT_EQ(GroupPlan(17, "10:00:00"), 0);
  EXPECT_EQ(AccountPlan("V02", "10:00:00"), 0);
  EXPECT_EQ(AccountPlan("V03", "10:00:00"), 0);
  // Account ids compare with case: v01 is another account.
  EXPECT_EQ(AccountPlan("v01", "10:00:00"), 0);
  m_accounts.AddRiskPlanApplyInfo(BandRow('0', "v01", 0, 2, 0, 1, 43, 0), PlanDayType::Day);
  EXPECT_EQ(AccountPlan("v01", "10:00:00"), 43);
  EXPECT_EQ(AccountPlan("V01", "10:00:00"), 11);
  EXPECT_EQ(m_accounts.GetList(PlanDayType::Day).size(), 4u);
}

// A pushed band change: the owner removes the object's records from every
// list and the server sends its bands again, here with a record of IsToAll 1
// ahead of the one with 2.
TEST_F(RiskPlanStoresTest, APushedBandChangeTakesEffect) {
  m_groups.AddRiskPlanApplyInfo(BandRow('2', "组二", 20, 1, 0, 1, 51, 0), PlanDayType::Day);
  m_groups.AddRiskPlanApplyInfo(BandRow('2', "组二", 20, 2, 0, 1, 51, 0), PlanDayType::Day);
  m_accounts.AddRiskPlanApplyInfo(BandRow('0', "V20", 0, 1, 0, 1, 51, 0), PlanDayType::Day);
  m_accounts.AddRiskPlanApplyInfo(BandRow('0', "V20", 0, 2, 0, 1, 51, 0), PlanDayType::Day);
  EXPECT_EQ(m_groups.GetTradeObjGroupRiskPlanByID(20, "10:00:00")->GetPlanIdByNetValue(0.5), 51);
  EXPECT_EQ(m_accounts.GetAccountApplyInfo("V20", "10:00:00")->GetPlanIdByNetValue(0.5), 51);

  for (PlanDayType list : {PlanDayType::Day, PlanDayType::Night, PlanDayType::Dated}) {
    m_groups.DeleteApplyInfo(20, '2', list);
    m_accounts.RemoveApplyInfo("V20", '0', list);
  }
  EXPECT_EQ(m_groups.GetTradeObjGroupRiskPlanByID(20, "10:00:00"), nullptr);
  EXPECT_EQ(m_accounts.GetAccountApplyInfo("V20", "10:00:00"), nullptr);
  m_groups.AddRiskPlanApplyInfo(BandRow('2', "组二", 20, 1, 0, 1, 52, 0), PlanDayType::Day);
  m_groups.AddRiskPlanApplyInfo(BandRow('2', "组二", 20, 2, 0, 1, 52, 0), PlanDayType::Day);
  m_accounts.AddRiskPlanApplyInfo(BandRow('0', "V20", 0, 1, 0, 1, 52, 0), PlanDayType::Day);
  m_accounts.AddRiskPlanApplyInfo(BandRow('0', "V20", 0, 2, 0, 1, 52, 0), PlanDayType::Day);
  EXPECT_EQ(m_groups.GetTradeObjGroupRiskPlanByID(20, "10:00:00")->GetPlanIdByNetValue(0.5), 52);
  EXPECT_EQ(m_accounts.GetAccountApplyInfo("V20", "10:00:00")->GetPlanIdByNetValue(0.5), 52);

  // Other objects' records, and the object's records of another type, stay.
  EXPECT_EQ(GroupPlan(15, "10:00:00"), 11);
  EXPECT_EQ(AccountPlan("V01", "10:00:00"), 11);
  m_accounts.AddRiskPlanApplyInfo(BandRow('2', "V01", 0, 2, 0, 1, 53, 0), PlanDayType::Day);
  m_accounts.RemoveApplyInfo("V01", '2', PlanDayType::Day);
  EXPECT_EQ(AccountPlan("V01", "10:00:00"), 11);
  m_accounts.RemoveApplyInfo("V01", '0', PlanDayType::Night);
  EXPECT_EQ(AccountPlan("V01", "10:00:00"), 11);
  EXPECT_EQ(AccountPlan("V01", "22:00:00"), 0);
  m_groups.DeleteApplyInfo(15, '0', PlanDayType::Day);
  EXPECT_EQ(GroupPlan(15, "10:00:00"), 11);
  // Removing what is not there changes nothing.
  m_accounts.RemoveApplyInfo("nobody", '0', PlanDayType::Day);
  m_accounts.RemoveApplyInfo(nullptr, '0', PlanDayType::Day);
  EXPECT_EQ(m_accounts.GetList(PlanDayType::Day).size(), 3u);
}

TEST_F(RiskPlanStoresTest, DeletingPlans) {
  m_groups.AddRiskPlan(PlanRecord(5, "a", 1, 1, "cu2401", 1, 10, 20));
  m_accounts.AddRiskPlan(PlanRecord(5, "a", 1, 1, "cu2401", 1, 10, 20));
  m_groups.DeleteRiskPlan(9);
  m_accounts.DeleteRiskPlan(9);
  // An unknown plan is logged and nothing else changes.
  EXPECT_EQ(LogCount("<Error> DeleteRiskPlan error[RiskPlanID:9]\n"), 2);
  ASSERT_NE(m_groups.GetRiskPlan(5), nullptr);
  ASSERT_NE(m_accounts.GetRiskPlan(5), nullptr);
  EXPECT_EQ(m_groups.GetRiskPlan(5)->GetRuleList(1)->size(), 1u);
  EXPECT_EQ(m_accounts.GetRiskPlan(5)->GetRuleList(1)->size(), 1u);
  m_groups.DeleteRiskPlan(5);
  m_accounts.DeleteRiskPlan(5);
  EXPECT_EQ(m_groups.GetRiskPlan(5), nullptr);
  EXPECT_EQ(m_accounts.GetRiskPlan(5), nullptr);
  EXPECT_EQ(LogCount("DeleteRiskPlan error"), 2);
  // Its rules come again into a new plan.
  m_groups.AddRiskPlan(PlanRecord(5, "b", 2, 1, "cu2401", 1, 10, 20));
  EXPECT_TRUE(m_groups.GetRiskPlan(5)->m_RiskPlanName == "b");
  EXPECT_TRUE(m_groups.GetRiskPlan(5)->GetRuleList(1)->empty());
}

}  // namespace
