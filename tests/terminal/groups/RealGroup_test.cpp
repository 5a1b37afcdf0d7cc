// The product group: close windows, money sums, net-value lines, the choice
// of the risk plan and the building of groups from the accounts' links.
#include <gtest/gtest.h>

#include "GroupTestSupport.h"
#include "KVMonitorAccountRecords.h"
#include "RealAccountManager.h"

namespace {

// These tests set up a group by hand or from accounts, call one step of it and check the fields,
// rows and marks it leaves. UpdateFunds rebuilds the money sums from the members and, when its
// flag is true, compares the unit net value with the lines of the day record. UpdatePlanByNetValue
// takes the plan from the same record and posts fresh rows when the plan changes. Rows travel
// through the window queue, so it has to be pumped before they can be read.
TEST(RealGroupCloseWindows, TimeTextsAreReadWithTheirDefaultsAndMissingParts) {
  struct Case {
    const char* text;
    int start;
    int end;
  };
  // Times are stored as the number HHMMSS, so 02:30:00 is 23000, and a window over midnight has a
  // start above its end. A single time fills both ends. When the seconds are missing the minutes
  // serve again: 14:50 becomes 145050.
  const Case cases[] = {
      {"21:00:00-02:30:00", 210000, 23000},
      {"15:00:00", 150000, 150000},
      {"14:50", 145050, 145050},
      {"14:50-15:00:00", 145050, 150000},
      {"-15:00:00", 150000, 150000},
      {"14:00:00-", 140000, 140000},
      {"-", 5000, 23000},  // both parts empty: the Night default
      {"", 5000, 23000},
  };
  for (const Case& c : cases) {
    RealGroup group;
    group.Init(nullptr, nullptr, "", "", c.text);
    EXPECT_EQ(group.m_nNightStart, c.start) << c.text;
    EXPECT_EQ(group.m_nNightEnd, c.end) << c.text;
  }
  RealGroup defaults;
  EXPECT_EQ(defaults.m_nCloseTime, 150500);
  // A null text is read like an empty one and gives the default window. The close time is 150500
  // before Init and stays so after it.
  defaults.Init(nullptr, nullptr, nullptr, "", "");
  EXPECT_EQ(defaults.m_nShfxStart, 145000);
  EXPECT_EQ(defaults.m_nShfxEnd, 150000);
  EXPECT_EQ(defaults.m_nCffeStart, 145000);
  EXPECT_EQ(defaults.m_nCffeEnd, 151500);
  EXPECT_EQ(defaults.m_nNightStart, 5000);
  EXPECT_EQ(defaults.m_nNightEnd, 23000);
  EXPECT_EQ(defaults.m_nCloseTime, 150500);
}

class RealGroupFunds : public GroupTest {
 protected:
  // The group's day record: a band [0, 2) of plan 7 and, from lines, the special lines.
  void BindBands(const std::vector<std::pair<int, double>>& lines, int planId = 7) {
    m_group.m_nGroupId = 31;
    m_frame.store.AddRiskPlanApplyInfo(BandRow('2', "", 31, 2, 0.0, 2.0, planId, 0), PlanDayType::Day);
    for (const auto& line : lines) {
      // A line is a band whose start and end are equal. As a band leaves out its end, [0.9, 0.9)
      // holds no net value, so a line cannot be picked as a plan.
      m_frame.store.AddRiskPlanApplyInfo(BandRow('2', "", 31, 2, line.second, line.second, line.first, 0),
                                         PlanDayType::Day);
    }
  }
  // Reading does not remove the rows, so a test that wants just the next ones clears planView.rows
  // first.
  std::vector<std::string> PumpRows() {
    WndSystem::Queue().Pump();
    return m_frame.planView.Texts();
  }
};

TEST_F(RealGroupFunds, SumsAreRebuiltFromTheMembersWithTheirDrawdown) {
  m_group.UpdateFunds(false);
  EXPECT_EQ(m_group.m_dDynamicEquity, 0);
  EXPECT_EQ(m_group.m_dDrawdown, 0);

  RealAccount& a = Member();
  a.dinamicProfit = 90;
  a.HistoryMaxP = 100;
  a.margin = 30;
  a.frozenMargin = 2;
  a.premium = 5;
  a.marketValueEquity = 80;
  RealAccount& b = Member();
  b.dinamicProfit = 10;
  b.HistoryMaxP = 0;  // adds nothing to the drawdown
  b.margin = 1;
  // The second call must change nothing: the sums start again from 0, so the equity is 90 + 10 =
  // 100 and not 200.
  m_group.UpdateFunds(false);
  m_group.UpdateFunds(false);
  EXPECT_DOUBLE_EQ(m_group.m_dDynamicEquity, 100);
  EXPECT_DOUBLE_EQ(m_group.m_dMargin, 31);
  EXPECT_DOUBLE_EQ(m_group.m_dFrozenMargin, 2);
  EXPECT_DOUBLE_EQ(m_group.m_dPremium, 5);
  EXPECT_DOUBLE_EQ(m_group.m_dMarketValueEquity, 80);
  // The first account gives (90 - 100) / 100 = -0.1. The second has a maximum of 0, which cannot
  // be a divisor.
  EXPECT_DOUBLE_EQ(m_group.m_dDrawdown, -0.1);
}

TEST_F(RealGroupFunds, LinesPostTheirStatusAndOneMarkForAllLines) {
  struct Case {
    const char* name;
    double unitNetValue;
    std::vector<std::pair<int, double>> lines;
    std::vector<int> statuses;
    const char* mark;
  };
  // A line is breached only below it: 0.9 at 0.9 is status 1, 0.8999 is 2. The sign counts, as
  // -1.2 breaches the line at 1.0 though its size is larger. With several lines each has its own
  // row and the single mark takes the worst status: 0.85 gives 2 and 1, and the mark is 2.
  const Case cases[] = {
      {"at the line", 0.9, {{-2, 0.9}}, {1}, "G1:44:1"},
      {"below", 0.8999, {{-2, 0.9}}, {2}, "G1:44:2"},
      {"negative", -1.2, {{-3, 1.0}}, {2}, "G1:44:2"},
      {"warning breached, force close not", 0.85, {{-2, 0.9}, {-3, 0.8}}, {2, 1}, "G1:44:2"},
      {"neither", 1.0, {{-2, 0.9}, {-3, 0.8}, {-4, 0.7}}, {1, 1, 1}, "G1:44:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lines of the case before would otherwise stay in the record and post rows too.
    m_frame.store.DeleteApplyInfo(31, '2', PlanDayType::Day);
    m_frame.marks.clear();
    m_frame.planView.rows.clear();
    BindBands(c.lines);
    m_group.m_dUnitNetValue = c.unitNetValue;
    m_group.UpdateFunds(true);
    PumpRows();
    ASSERT_EQ(m_frame.planView.rows.size(), c.statuses.size());
    for (size_t i = 0; i < c.statuses.size(); ++i) {
      const auto& row = m_frame.planView.rows[i];
      EXPECT_EQ(row.message, static_cast<uint32_t>(UM_UpdateRiskPlanItem));
      EXPECT_STREQ(row.item->m_GroupName, "G1");
      EXPECT_EQ(row.item->m_RiskPlanId, c.lines[i].first);
      EXPECT_EQ(row.item->m_RiskLevel, c.statuses[i]);
      EXPECT_DOUBLE_EQ(row.item->m_CurrentValue, c.unitNetValue);
    }
    EXPECT_EQ(m_frame.marks, std::vector<std::string>{c.mark});
  }
}

TEST_F(RealGroupFunds, NoLinesNoRecordOrNoPlanViewPostNothing) {
  m_group.m_dUnitNetValue = 0.5;
  m_group.UpdateFunds(true);  // no record
  BindBands({});
  m_group.UpdateFunds(true);  // a record without lines
  EXPECT_TRUE(PumpRows().empty());
  EXPECT_TRUE(m_frame.marks.empty());

  m_frame.store.DeleteApplyInfo(31, '2', PlanDayType::Day);
  BindBands({{-2, 0.9}});
  m_frame.hasPlanView = false;
  m_group.UpdateFunds(true);
  EXPECT_TRUE(PumpRows().empty());
  EXPECT_EQ(m_frame.marks, std::vector<std::string>{"G1:44:2"});  // the mark needs no plan view
  m_frame.marks.clear();
  // The line is still breached, but with the flag false the lines are not looked at.
  m_group.UpdateFunds(false);
  EXPECT_TRUE(m_frame.marks.empty());
}

class RealGroupPlanChoice : public RealGroupFunds {
 protected:
  void SetUp() override {
    RealGroupFunds::SetUp();
    // The two records share plan number and name and differ in their rule. Each rule gets its own
    // row, hence two equal "1139:7:plan7" texts below.
    m_frame.store.AddRiskPlan(PlanRecord(7, "plan7", 1, 1, "all", 1, 100, 200));
    m_frame.store.AddRiskPlan(PlanRecord(7, "plan7", 3, 2, "SR", 2, 100, 200));
    BindBands({{-2, 0.9}, {-3, 0.8}});
  }
};

TEST_F(RealGroupPlanChoice, AChangeLogsAndPostsDeleteLinesAndRulesInOrder) {
  // 1e-6 still counts as no net value although it lies in the band [0, 2); 1.1e-6 is enough to
  // find plan 7.
  m_group.m_dUnitNetValue = 1e-6;
  m_group.UpdatePlanByNetValue("10:00:00");
  EXPECT_EQ(m_group.m_nPlanId, 0);
  EXPECT_TRUE(PumpRows().empty());

  m_group.m_dUnitNetValue = 1.1e-6;
  m_group.UpdatePlanByNetValue("10:00:00");
  EXPECT_EQ(m_group.m_nPlanId, 7);
  // The delete row comes first because it takes away the group's rows; posted after the new ones,
  // it would remove those as well.
  const std::vector<std::string> expected = {"1141:0:", "1139:-2:预警线:[0.9000]", "1139:-3:强平线:[0.8000]",
                                             "1139:7:plan7", "1139:7:plan7"};
  EXPECT_EQ(PumpRows(), expected);
  EXPECT_EQ(LogCount("<App> [G1] PlanID is changing!!Old PlanID:[0] -> New PlanID:[7]"), 1);

  m_frame.planView.rows.clear();
  m_group.m_dUnitNetValue = 1.0;
  m_group.UpdatePlanByNetValue("10:00:00");  // the same plan
  EXPECT_TRUE(PumpRows().empty());
  EXPECT_EQ(LogCount("PlanID is changing"), 1);

  m_group.m_dUnitNetValue = 3.0;  // outside every band: the rows go, once
  m_group.UpdatePlanByNetValue("10:00:00");
  m_group.UpdatePlanByNetValue("10:00:00");
  EXPECT_EQ(m_group.m_nPlanId, 0);
  EXPECT_EQ(PumpRows(), std::vector<std::string>{"1141:0:"});
  EXPECT_STREQ(m_frame.planView.rows[0].item->m_GroupName, "G1");
}

TEST_F(RealGroupPlanChoice, NoChangeWhilePlansLoadWithoutAWindowOrOutsideTheSessions) {
  // Each stop must leave m_nPlanId unchanged. Were 7 stored while no rows could be posted, the
  // next call would see the same plan and post nothing, and the view would stay without them.
  m_group.m_dUnitNetValue = 1.0;
  m_frame.loading = true;
  m_group.UpdatePlanByNetValue("10:00:00");
  m_frame.loading = false;
  m_frame.planView.registered = false;
  m_group.UpdatePlanByNetValue("10:00:00");
  m_frame.planView.registered = true;
  m_group.UpdatePlanByNetValue("19:30:00");  // between the day and night sessions
  EXPECT_EQ(m_group.m_nPlanId, 0);
  EXPECT_TRUE(PumpRows().empty());
  m_group.UpdatePlanByNetValue("10:00:00");  // the next push makes the change
  EXPECT_EQ(m_group.m_nPlanId, 7);
}

TEST_F(GroupTest, GroupsAreBuiltFromTheAccountsLinksByName) {
  RealAccountManager store(&m_instruments);
  auto add = [&store](const char* id, std::vector<std::pair<const char*, int>> links) {
    auto* account = new RealAccount(nullptr);
    account->accountId = id;
    account->brokerId = "0001";
    for (const auto& link : links) {
      AccountGroupField g{};
      CopyText(g.GroupName, link.first);
      CopyText(g.Alias, (std::string(link.first) + "-nick").c_str());
      g.GroupID = link.second;
      account->AddGroupLink(g);
    }
    store.AddRealAccount(account);
  };
  // Accounts are taken in order. In 8001 the P2 link of id 0 finds no group and is dropped; 8002
  // then makes P2 with id 6, and 8003 joins both groups. The link with an empty name makes no
  // group in spite of its id 7.
  add("8001", {{"P1", 5}, {"P2", 0}});
  add("8002", {{"P2", 6}, {"", 7}});
  add("8003", {{"P1", 0}, {"P2", 9}});
  auto groups = BuildProductGroups(store, m_log.get(), &m_frame, "", "", "");
  ASSERT_EQ(groups.size(), 2u);
  const RealGroup& p1 = *groups.at("P1");
  const RealGroup& p2 = *groups.at("P2");
  EXPECT_STREQ(p1.m_strNickName.c_str(), "P1-nick");
  EXPECT_EQ(p1.m_nGroupId, 0);  // the group id comes from the binding, not the link
  ASSERT_EQ(p1.m_vecMembers.size(), 2u);  // 8003's link of id 0 joins an existing group
  EXPECT_STREQ(p1.m_vecMembers[1]->accountId.c_str(), "8003");
  ASSERT_EQ(p2.m_vecMembers.size(), 2u);  // 8001's link of id 0 met first made no group
  EXPECT_STREQ(p2.m_vecMembers[0]->accountId.c_str(), "8002");
  EXPECT_EQ(p2.m_pPoolManager, &m_frame.pools);
  // BuildProductGroups is not handed the instruments; the group gets the ones the account store
  // was built with.
  EXPECT_EQ(p2.m_pInstrumentManager, &m_instruments);
}

}  // namespace
