/*
 * Writes the shared trace line for a received plan record; the FieldText temporaries live until
 * the Trace call ends, which keeps their c_str() pointers valid.
 */
#include "PlanStoreSteps.h"

#include "KVMonitorRiskRecords.h"

void LogAddRiskPlan(Kelvo_Log* log, const char* storeTag, const RiskPlanField& record) {
  if (log == nullptr) return;
  log->Trace(3, "<App>[AddRiskPlan]%sId[%d] Name[%s][%s] RiskRuleType[%d:%d:%d] [Warn:%f,%f] [Force:%f,%f] []",
             storeTag, record.RiskPlanId, FieldText(record.RiskPlanName).c_str(),
             FieldText(record.InstrumentID).c_str(), record.RiskRuleType, record.ValTyp, record.ValCtr,
             record.WarningAmountMinus, record.WarningAmount, record.ForceCloseAmountMinus, record.ForceCloseAmount);
}
