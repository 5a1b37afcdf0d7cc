#pragma once
// The rows of operation-account plans that the data manager hands to the
// operation-account plan view in one posted message: per account the rows of
// the plan in force, and copies of rule values. The receiving view owns the
// set; when it takes the rows over into its grid it calls ReleaseRows before
// deleting the set, so the rows outlive it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RiskPlanItem.h"
#include "VirtualRuleValue.h"

class PoolManager;
class RiskPlan;

class VirRiskPlanRowList {
 public:
  VirRiskPlanRowList() = default;
  // Deletes the rows unless they were released.
  ~VirRiskPlanRowList();
  VirRiskPlanRowList(const VirRiskPlanRowList&) = delete;
  VirRiskPlanRowList& operator=(const VirRiskPlanRowList&) = delete;

  int32_t PlanId = 0;               // 0 until a plan's rows are added
  std::vector<RiskPlanItem*> Rows;  // owned until released
  uint8_t Released = 0;
};

class VirRiskPlanRowSet {
 public:
  VirRiskPlanRowSet() = default;
  // Deletes every row list, then every value copy.
  ~VirRiskPlanRowSet();
  VirRiskPlanRowSet(const VirRiskPlanRowSet&) = delete;
  VirRiskPlanRowSet& operator=(const VirRiskPlanRowSet&) = delete;

  // Marks the rows of every list as taken over by the receiver.
  void ReleaseRows();
  // Appends a line row of the plan form (the account id, the line's plan id
  // and its text, at most 63 characters each) to the account's row list.
  void AddLineRow(const char* accountId, int32_t planId, const char* text);
  // Appends the row to the account's row list; the set owns it from here.
  void AddRow(const char* accountId, std::unique_ptr<RiskPlanItem> row);
  // Appends a copy of every value of the list to Values.
  void AddRuleValues(const std::vector<std::unique_ptr<VirtualRuleValue>>& values);
  // Appends one row per rule of the plan to the account's row list (created
  // when absent) and records the plan id in it. disRate is the divisor of the
  // account's record in force, which the evaluation applies; pools (may be
  // null) give the names of pool-scoped rules.
  void AddPlanRows(const RiskPlan& plan, const char* accountId, int32_t planId, const char* planName,
                   const PoolManager* pools, double disRate);

  std::map<std::string, std::unique_ptr<VirRiskPlanRowList>> RowLists;  // by operation-account id
  std::vector<std::unique_ptr<VirtualRuleValue>> Values;

 private:
  VirRiskPlanRowList& RowListOf(const std::string& accountId);
};
