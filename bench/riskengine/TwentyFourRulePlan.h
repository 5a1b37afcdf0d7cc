#pragma once
// The plan both plan benchmarks evaluate: 24 rules of the types an operation
// account's plan is evaluated for (1, 2, 5, 8, 11, 14, 16, 19, 21 and 25) on
// "all", an exchange, a product, an instrument, pool 1 and the whole account,
// amounts and percentages of each ratio base.
#include <string>
#include <vector>

#include "CommonHelpers.h"
#include "KVMonitorRiskRecords.h"

inline std::vector<RiskPlanField> TwentyFourRulePlan(int planId, const std::string& instrument,
                                                     const std::string& product) {
  std::vector<RiskPlanField> rules;
  auto add = [&](int type, int objType, const std::string& code, int valueType = 1, int ratioBase = 0) {
    RiskPlanField r{};
    r.RiskPlanId = planId;
    CopyText(r.RiskPlanName, "plan");
    r.RiskRuleType = type;
    r.RiskObjID = static_cast<int>(rules.size()) + 1;
    CopyText(r.InstrumentID, code.c_str());
    r.RiskObjType = objType;
    r.WarningAmount = 1e6;
    r.ForceCloseAmount = 2e6;
    r.ValTyp = valueType;
    r.ValCtr = ratioBase;
    r.DirTyp = 3;
    CopyText(r.ClassArray, "12");
    rules.push_back(r);
  };
  add(1, 1, "all");
  add(1, 1, "SHFE");
  add(1, 2, product);
  add(1, 1, instrument);
  add(1, 3, "1");
  add(2, 1, "all", 2, 1);
  add(2, 1, "DCE");
  add(5, 1, "all");
  add(5, 2, product, 2, 2);
  add(8, 1, "all");
  add(8, 1, "CZCE", 2, 11);
  add(11, 2, "all");
  add(11, 2, "SHFE", 2, 1);
  add(11, 2, product);
  add(16, 2, "all");
  add(16, 2, product, 2, 2);
  add(16, 4, "acc");
  add(21, 2, "all", 2, 1);
  add(21, 4, "acc");
  add(21, 3, "1");
  add(14, 2, "all");
  add(14, 4, "acc", 2, 4);
  add(19, 4, "acc", 2, 1);
  add(25, 4, "acc");
  return rules;
}
