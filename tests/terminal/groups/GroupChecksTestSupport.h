#pragma once
// What the rule-check tests of product groups share: a group bound to plan 7
// for its unit net value and plan 8 for -1.0 (day and night lists), plans
// from the server's records, a risk-plan view that lists every line, quotes,
// and the posted lines read back from the queue.
#include <cstring>
#include <string>
#include <vector>

#include "DepthMarketData.h"
#include "GroupTestSupport.h"
#include "GroupRuleSteps.h"
#include "WndMessageLog.h"

class GroupChecksTest : public GroupTest {
 protected:
  void SetUp() override {
    GroupTest::SetUp();
    m_frame.planView.lists = true;
    m_group.m_nGroupId = 31;
    m_group.m_dShares = 1000;
    m_group.m_dUnitNetValue = 1.0;
    Futures("rb2410", "rb", "SHFE");
    Futures("rb2501", "rb", "SHFE");
    Futures("IF2409", "IF", "CFFEX");
    Futures("T2409", "T", "CFFEX");
    Futures("m2409", "m", "DCE");
    Bind(31, 1.0);
    SetWndMessageLog(m_log.get());
  }
  void TearDown() override {
    SetWndMessageLog(nullptr);
    GroupTest::TearDown();
  }

  // The group's bands in both session lists: [0, 2) plan A, then any net value plan B.
  void Bind(int groupId, double dis, int planA = 7, int planB = 8) {
    for (PlanDayType list : {PlanDayType::Day, PlanDayType::Night}) {
      m_frame.store.DeleteApplyInfo(groupId, '2', list);
      m_frame.store.AddRiskPlanApplyInfo(BandRow('2', "", groupId, 2, 0.0, 2.0, planA, 0, dis), list);
      m_frame.store.AddRiskPlanApplyInfo(BandRow('2', "", groupId, 2, -1.0, 0.0, planB, 0, dis), list);
    }
  }

  // A rule from a server record, appended to the plan; valTyp of an adverse
  // type is its action level code (1 warning, 2 force close).
  RiskRule& AddRule(int planId, int type, const char* code, int objType, double warning, double forceClose,
                    int valTyp = 1, int valCtr = 0, int objId = 0) {
    RiskPlanField r = PlanRecord(planId, ("plan" + std::to_string(planId)).c_str(), type,
                                 objId != 0 ? objId : ++m_objIds, code, objType, warning, forceClose);
    r.ValTyp = valTyp;
    r.ValCtr = valCtr;
    m_frame.store.AddRiskPlan(r);
    return *m_frame.store.GetRiskPlan(planId)->GetRuleList(type)->back();
  }
  RiskPlan& Plan(int planId) { return *m_frame.store.GetRiskPlan(planId); }

  static DepthMarketData Quote(const char* id, double pre, double upper, double lower, double last) {
    DepthMarketData q{};
    CopyText(q.InstrumentID, id);
    q.PreSettlementPrice = pre;
    q.UpperLimitPrice = upper;
    q.LowerLimitPrice = lower;
    q.LastPrice = last;
    return q;
  }

  // The lines posted since the last call, in order.
  std::vector<PlanViewWindow::Row> Posted() {
    WndSystem::Queue().Pump();
    std::vector<PlanViewWindow::Row> rows = std::move(m_frame.planView.rows);
    m_frame.planView.rows.clear();
    return rows;
  }
  std::vector<std::string> Marks() {
    std::vector<std::string> marks = std::move(m_frame.marks);
    m_frame.marks.clear();
    return marks;
  }

  int m_objIds = 0;
};
