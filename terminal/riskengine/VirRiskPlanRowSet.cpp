/*
 * Builds the rows that show a plan's rules, grouped per account, along with independent copies of
 * rule values. Each adding method finds or creates the account's list through one helper, with a
 * null account id filed under the empty string. Rows are held as raw pointers so that a receiver
 * can take them over: the list deletes them in its destructor unless it was marked released first.
 * The value copies stay with the set either way.
 */
#include "VirRiskPlanRowSet.h"

#include <cstdlib>

#include "CommonHelpers.h"
#include "PoolManager.h"
#include "RiskPlan.h"
#include "RiskRuleClasses.h"

namespace {

// The order in which the plan view lists a plan's rule types; 33 and 34 are
// not shown for operation accounts.
constexpr int32_t kRowOrderOfTypes[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                        17, 18, 19, 25, 20, 21, 22, 23, 24, 26, 27, 30, 31, 32, 28, 29};

// Only a rule object that starts with a digit is read as a pool id, so "12" looks up pool 12 while
// a product code such as "cu" is left alone. When no pool is found the row keeps its default name.
void FillPoolName(RiskPlanItem& row, const RiskRule& rule, const PoolManager* pools) {
  if (pools == nullptr || rule.m_RiskObj[0] < '0' || rule.m_RiskObj[0] > '9') return;
  if (const PoolInfo* pool = pools->GetPool(static_cast<int>(std::strtol(rule.m_RiskObj, nullptr, 10)))) {
    row.m_PoolName = pool->PoolName;
  }
}

}  // namespace

VirRiskPlanRowList::~VirRiskPlanRowList() {
  // Once released, the row pointers belong to the receiver, and deleting them here would free them
  // twice.
  if (Released) return;
  for (RiskPlanItem* row : Rows) delete row;
}

VirRiskPlanRowSet::~VirRiskPlanRowSet() {
  RowLists.clear();
  Values.clear();
}

void VirRiskPlanRowSet::ReleaseRows() {
  // The flag covers only rows whose list exists now; a list created later starts unreleased and
  // deletes its own rows.
  for (auto& [account, rows] : RowLists) rows->Released = 1;
}

VirRiskPlanRowList& VirRiskPlanRowSet::RowListOf(const std::string& accountId) {
  std::unique_ptr<VirRiskPlanRowList>& entry = RowLists[accountId];
  if (!entry) entry = std::make_unique<VirRiskPlanRowList>();
  return *entry;
}

void VirRiskPlanRowSet::AddLineRow(const char* accountId, int32_t planId, const char* text) {
  auto row = std::make_unique<RiskPlanItem>();
  CopyText(row->m_GroupName, accountId != nullptr ? accountId : "");
  row->m_RiskPlanId = planId;
  CopyText(row->m_RiskPlanName, text != nullptr ? text : "");
  AddRow(accountId, std::move(row));
}

void VirRiskPlanRowSet::AddRow(const char* accountId, std::unique_ptr<RiskPlanItem> row) {
  if (!row) return;
  VirRiskPlanRowList& list = RowListOf(accountId != nullptr ? accountId : "");
  // The pointer is stored before ownership is given up, so if the vector fails to grow, the row is
  // still freed by its unique_ptr.
  list.Rows.push_back(row.get());
  row.release();
}

void VirRiskPlanRowSet::AddRuleValues(const std::vector<std::unique_ptr<VirtualRuleValue>>& values) {
  for (const auto& value : values) {
    // Null entries are skipped, and copying lets the source values change or go away while the set
    // is in use.
    if (value) Values.push_back(std::make_unique<VirtualRuleValue>(*value));
  }
}

void VirRiskPlanRowSet::AddPlanRows(const RiskPlan& plan, const char* accountId, int32_t planId,
                                    const char* planName, const PoolManager* pools, double disRate) {
  const std::string key = accountId != nullptr ? accountId : "";
  VirRiskPlanRowList* entry = &RowListOf(key);
  // Recorded before the rules are walked, so a plan without rules still leaves its id in the list.
  entry->PlanId = planId;
  for (int32_t type : kRowOrderOfTypes) {
    for (const auto& rule : *plan.GetRuleList(type)) {
      auto row = std::make_unique<RiskPlanItem>();
      CopyText(row->m_GroupName, key.c_str());
      row->m_RiskPlanId = planId;
      CopyText(row->m_RiskPlanName, planName);
      row->m_RiskRuleType = rule->m_RiskRuleType;
      row->m_RiskObjID = rule->m_RiskObjID;
      row->m_WarningAmount = rule->m_WarningAmount;
      row->m_ForceCloseAmount = rule->m_ForceCloseAmount;
      row->m_WarningAmountMinus = rule->m_WarningAmountMinus;
      row->m_ForceCloseAmountMinus = rule->m_ForceCloseAmountMinus;
      // Value and level are those the rule holds at this moment; later evaluations don't reach the
      // row.
      row->m_CurrentValue = rule->m_Value;
      row->m_RiskLevel = rule->m_Level;
      row->m_ValueType = rule->m_ValueType;
      row->m_RiskObjType = rule->m_RiskObjType;
      CopyText(row->m_Instrument, rule->m_RiskObj);
      row->m_MotherType = rule->m_ValueControl;
      row->m_DiscountRate = disRate;
      CopyText(row->m_ClassArray, rule->m_ClassArray);
      row->m_ModelType = rule->m_ModelType;
      row->m_GreeksTag = rule->m_GreeksTag;
      // The summed margin type keeps its own copies of class array, model type and greeks tag,
      // which replace the ones filled in above, and it alone supplies a position side. The type is
      // compared first so that other rules skip the cast.
      if (const auto* margin = type == static_cast<int32_t>(RiskRuleType::SumPositionMargin)
                                   ? dynamic_cast<const SumPositionMarginRule*>(rule.get())
                                   : nullptr) {
        CopyText(row->m_ClassArray, margin->m_ClassArrayCopy);
        row->m_ModelType = margin->m_ModelTypeCopy;
        row->m_GreeksTag = margin->m_GreeksTagCopy;
        row->m_PositionSide = margin->m_DirType;
      }
      FillPoolName(*row, *rule, pools);
      entry->Rows.push_back(row.get());
      row.release();
    }
  }
}
