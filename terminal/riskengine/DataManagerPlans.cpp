// The net-value band query of an operation account.
#include <cstring>

#include "DataManager.h"
#include "MonitorApi.h"
#include "VirtualAccountRisk.h"

void DataManager::QueryAccountNet2Plan(VirtualAccountRisk& risk) {
  if (risk.BandsRequested) return;
  QryNetValue2RiskPlanField query;
  std::memset(&query, 0, sizeof query);
  std::strncpy(query.InvestorID, risk.AccountID.c_str(), sizeof query.InvestorID - 1);
  query.AccountType = '0';
  if (Monitor != nullptr) Monitor->ReqQryNetValue2RiskPlan(&query, Monitor->GetRequestID());
  risk.BandsRequested = 1;
  Trace(4, "<Debug>QryNetValue2RiskPlanField [%s]", risk.AccountID.c_str());
}
