#pragma once
// What a product group asks of the main frame: one small interface per view,
// each null while the frame has no such view. The main frame implements it from
// its registered views; user-interface thread only.
#include <cstdint>

#include "WndHandle.h"

class GroupRiskPlanManager;
class ProductGroupPools;
class RiskPlan;
class RiskPlanItem;

// The product-group view: its plan store, its pools and its posting operations.
class GroupViewHost {
 public:
  virtual ~GroupViewHost() = default;
  virtual GroupRiskPlanManager* GetPlanStore() const = 0;
  virtual ProductGroupPools* GetPools() const = 0;
  // True until the first download of plans and net-value bindings has finished.
  virtual bool IsLoadingPlans() const = 0;
  // Posts one line row (UM_AddRiskPlanItem) to the plan view's window.
  virtual void PostSpecialLineRiskPlan(const char* groupName, int32_t lineId, const char* lineText,
                                       WndHandle planView) = 0;
  // Posts one row per rule of the plan (UM_AddRiskPlanItem) to the plan view's window.
  virtual void PostAllRiskPlanRule(const RiskPlan& plan, const char* groupName, int32_t planId, const char* planName,
                                   WndHandle planView) = 0;
};

// The risk-plan view: its window (0 for none) and its listed rows.
class RiskPlanViewHost {
 public:
  virtual ~RiskPlanViewHost() = default;
  virtual WndHandle GetWindow() const = 0;
  // The listed row with the same group name, plan id, rule type, object id and object text; null when none.
  virtual RiskPlanItem* FindItem(const RiskPlanItem& item) const = 0;
  // The row of the second list with these four values; null when none.
  virtual RiskPlanItem* FindItemTwo(const char* groupName, int32_t planId, int32_t ruleType, int32_t objId) const = 0;
  virtual void AddNetValueProduct(const char* name) {}
};

// The accounts-at-risk view.
class RiskAccountViewHost {
 public:
  virtual ~RiskAccountViewHost() = default;
  // Level 1 clears the product's raised kind, any other level raises it.
  virtual void SetProductRuleRisk(const char* productName, int kind, int level) = 0;
};

class GroupFrame {
 public:
  virtual ~GroupFrame() = default;
  virtual GroupViewHost* GetGroupView() const = 0;
  virtual RiskPlanViewHost* GetRiskPlanView() const = 0;
  virtual RiskAccountViewHost* GetRiskAccountView() const = 0;
};
