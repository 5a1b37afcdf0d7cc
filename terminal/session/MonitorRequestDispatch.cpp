/*
 * Maps each queued request kind to what is needed to send it: a record size, a log line and a
 * function that makes the client call. A caller passes a kind to FindMonitorRequestDispatch, gets
 * back a pointer to one constant table row, and can then call through that row with the api
 * object, raw payload bytes and a request id. The lookup is a plain array index, so it is right
 * only while a row's position equals the numeric value of its kind, which is checked at compile
 * time.
 */
#include "MonitorRequestDispatch.h"

// The client operation and the dispatch line of each queued kind, in kind order.
namespace {

// Each pairing of record type and client method becomes its own ordinary function, so methods
// taking different record types all fit the one function pointer type stored in the table. The
// method is a template argument, so pairing it with a record type it does not accept fails to
// compile.
template <class Record, int (CKVMonitorClientApi::*Operation)(Record*, int)>
int CallWith(CKVMonitorClientApi& api, unsigned char* payload, int requestId) {
  // The cast checks nothing at run time: payload must already point to a complete, suitably
  // aligned Record. The pointer is not const and no copy is made, so the client method works
  // directly on the caller's buffer. Its result is returned unchanged.
  return (api.*Operation)(reinterpret_cast<Record*>(payload), requestId);
}

// The valuation-model query always goes out as an all-zero record.
int CallOptvaluationmodel(CKVMonitorClientApi& api, unsigned char*, int requestId) {
  // The payload parameter is unnamed because it is ignored; it stays only to match the signature
  // the table needs. The empty braces do the zeroing, and without them plain fields would hold
  // leftover stack bytes. The record is local, so it is gone once this function returns.
  QryOptvaluationmodelField zero{};
  return api.ReqQryOptvaluationmodel(&zero, requestId);
}

// In a row, sizeof and CallWith name the record type separately and the compiler does not compare
// them, so change both together. Several kinds share a record type, as RiskPlan and PoolInfo do
// with RiskPlanUpdateField. The table is constexpr so that KindsInOrder can read it during
// compilation.
constexpr MonitorRequestDispatch kDispatch[MonitorRequestKindCount] = {
    {MonitorRequestKind::Instrument, sizeof(QryInstrumentField), "<App> [0x%08x] Call API ReqQryInstrument", &CallWith<QryInstrumentField, &CKVMonitorClientApi::ReqQryInstrument>},
    {MonitorRequestKind::Investor, sizeof(QryInvestorField), "<App>[0x%08x] Call API ReqQryInvestor", &CallWith<QryInvestorField, &CKVMonitorClientApi::ReqQryInvestor>},
    {MonitorRequestKind::InvestorPosition, sizeof(QryInvestorInstrumentField), "<App>[0x%08x] Call API ReqQryInvestorPosition", &CallWith<QryInvestorInstrumentField, &CKVMonitorClientApi::ReqQryInvestorPosition>},
    {MonitorRequestKind::InvestorMoney, sizeof(QryInvestorField), "<App>[0x%08x] Call API ReqQryInvestorMoney", &CallWith<QryInvestorField, &CKVMonitorClientApi::ReqQryInvestorMoney>},
    {MonitorRequestKind::AccountGlobleConfig, sizeof(QryInvestorField), "<App>[0x%08x] Call API ReqQryAccountGlobleConfig", &CallWith<QryInvestorField, &CKVMonitorClientApi::ReqQryAccountGlobleConfig>},
    {MonitorRequestKind::PositionLimit, sizeof(QryInvestorInstrumentField), "<App>[0x%08x] Call API ReqQryPositionLimit", &CallWith<QryInvestorInstrumentField, &CKVMonitorClientApi::ReqQryPositionLimit>},
    {MonitorRequestKind::CancelLimit, sizeof(QryInvestorInstrumentField), "<App>[0x%08x] Call API ReqQryCancelLimit", &CallWith<QryInvestorInstrumentField, &CKVMonitorClientApi::ReqQryCancelLimit>},
    {MonitorRequestKind::MonitorAccounts, sizeof(QryUserField), "<App>[0x%08x] Call API ReqQryMonitorAccounts", &CallWith<QryUserField, &CKVMonitorClientApi::ReqQryMonitorAccounts>},
    {MonitorRequestKind::CancelTimes, sizeof(QryInvestorInstrumentField), "<App>[0x%08x] Call API ReqQryCancelTimes", &CallWith<QryInvestorInstrumentField, &CKVMonitorClientApi::ReqQryCancelTimes>},
    {MonitorRequestKind::Order, sizeof(QryOrderField), "<App>[0x%08x] Call API ReqQryOrder", &CallWith<QryOrderField, &CKVMonitorClientApi::ReqQryOrder>},
    {MonitorRequestKind::InvestorPositionDetail, sizeof(QryInvestorPositionDetailField), "<App>[0x%08x] Call API ReqQryInvestorPositionDetail", &CallWith<QryInvestorPositionDetailField, &CKVMonitorClientApi::ReqQryInvestorPositionDetail>},
    {MonitorRequestKind::MonitorMsg, sizeof(QryUserField), "<App>[0x%08x] Call API ReqQryMonitorMsg", &CallWith<QryUserField, &CKVMonitorClientApi::ReqQryMonitorMsg>},
    {MonitorRequestKind::Trade, sizeof(QryTradeField), "<App>[0x%08x] Call API ReqQryTrade", &CallWith<QryTradeField, &CKVMonitorClientApi::ReqQryTrade>},
    {MonitorRequestKind::AccountGroup, sizeof(QryUserField), "<App>[0x%08x] Call API ReqQryAccountGroup", &CallWith<QryUserField, &CKVMonitorClientApi::ReqQryAccountGroup>},
    {MonitorRequestKind::AccountStatus, sizeof(QryUserField), "<App>[0x%08x] Call API ReqQryAccountStatus", &CallWith<QryUserField, &CKVMonitorClientApi::ReqQryAccountStatus>},
    {MonitorRequestKind::AccountAmount, sizeof(QryUserField), "<App>[0x%08x] Call API ReqQryAccountAmount", &CallWith<QryUserField, &CKVMonitorClientApi::ReqQryAccountAmount>},
    {MonitorRequestKind::CheckOrder, sizeof(QryInvestorField), "<App>[0x%08x] Call API ReqQryCheckOrder", &CallWith<QryInvestorField, &CKVMonitorClientApi::ReqQryCheckOrder>},
    {MonitorRequestKind::RiskValue, sizeof(QryRiskValueField), "<App>[0x%08x] Call API ReqQryRiskValue", &CallWith<QryRiskValueField, &CKVMonitorClientApi::ReqQryRiskValue>},
    {MonitorRequestKind::NetValue2RiskPlan, sizeof(QryNetValue2RiskPlanField), "<App>[0x%08x] Call API ReqQryNetValue2RiskPlan", &CallWith<QryNetValue2RiskPlanField, &CKVMonitorClientApi::ReqQryNetValue2RiskPlan>},
    {MonitorRequestKind::AllRiskPlan, sizeof(QryNetValue2RiskPlanField), "<App>[0x%08x] Call API ReqQryAllRiskPlan", &CallWith<QryNetValue2RiskPlanField, &CKVMonitorClientApi::ReqQryAllRiskPlan>},
    {MonitorRequestKind::RiskPlan, sizeof(RiskPlanUpdateField), "<App>[0x%08x] Call API ReqQryRiskPlan", &CallWith<RiskPlanUpdateField, &CKVMonitorClientApi::ReqQryRiskPlan>},
    {MonitorRequestKind::CurrentRiskPlan, sizeof(QryNetValue2RiskPlanField), "<App>[0x%08x] Call API ReqQryCurrentRiskPlan", &CallWith<QryNetValue2RiskPlanField, &CKVMonitorClientApi::ReqQryCurrentRiskPlan>},
    {MonitorRequestKind::SubPushInfo, sizeof(SubPushInfoField), "<App>[0x%08x] Call API ReqSubPushInfo", &CallWith<SubPushInfoField, &CKVMonitorClientApi::ReqSubPushInfo>},
    {MonitorRequestKind::PoolInfo, sizeof(RiskPlanUpdateField), "<App>[0x%08x] Call API ReqQryPoolInfo", &CallWith<RiskPlanUpdateField, &CKVMonitorClientApi::ReqQryPoolInfo>},
    {MonitorRequestKind::UnTradeOrder, sizeof(QryOrderField), "<App>[0x%08x] Call API ReqQryUnTradeOrder", &CallWith<QryOrderField, &CKVMonitorClientApi::ReqQryUnTradeOrder>},
    {MonitorRequestKind::RealBrokerInfo, sizeof(QryInvestorField), "<App>[0x%08x] Call API ReqQryRealBrokerInfo", &CallWith<QryInvestorField, &CKVMonitorClientApi::ReqQryRealBrokerInfo>},
    {MonitorRequestKind::ExecOrder, sizeof(QryExecOrderField), "<App>[0x%08x] Call API OnReqQryExecOrder", &CallWith<QryExecOrderField, &CKVMonitorClientApi::ReqQryExecOrder>},
    {MonitorRequestKind::Optvaluationmodel, sizeof(QryOptvaluationmodelField), "<App>[0x%08x] Call API QryOptvaluationmodel", &CallOptvaluationmodel},
    {MonitorRequestKind::ProductLimitForbid, sizeof(QryUserField), "<App>[0x%08x] Call API ReqQryProductLimitForbid", &CallWith<QryUserField, &CKVMonitorClientApi::ReqQryProductLimitForbid>},
    {MonitorRequestKind::CheckConditionOrder, sizeof(QryInvestorField), "<App>[0x%08x] Call API ReqQryCheckCinditionOrder", &CallWith<QryInvestorField, &CKVMonitorClientApi::ReqQryCheckConditionOrder>},
    {MonitorRequestKind::SelfTrade, sizeof(QryUserField), "<App> [0x%08x]Call API ReqQrySelfTrade", &CallWith<QryUserField, &CKVMonitorClientApi::ReqQrySelfTrade>},
};
static_assert(sizeof(kDispatch) / sizeof(kDispatch[0]) == MonitorRequestKindCount);

// Compares every row's kind with its index and stops at the first mismatch. Order sits at index 9
// after CancelTimes at 8; with those two rows swapped, index 8 would hold kind 9 and the result
// would be false.
constexpr bool KindsInOrder() {
  for (int32_t kind = 0; kind < MonitorRequestKindCount; ++kind)
    if (static_cast<int32_t>(kDispatch[kind].kind) != kind) return false;
  return true;
}
// A new kind therefore needs its row at the matching position, or the build stops here instead of
// a lookup returning another kind's row.
static_assert(KindsInOrder(), "one row per kind, in kind order");

}  // namespace

// Callers must test the result for null before using the row.
const MonitorRequestDispatch* FindMonitorRequestDispatch(MonitorRequestKind kind) {
  const int32_t index = static_cast<int32_t>(kind);
  // An enum variable can hold a number that matches no named kind, for instance after a cast from
  // an integer. The index is signed, so negative values are caught as well. With 31 rows, 30 gives
  // the SelfTrade row, while 31 and -1 give null.
  if (index < 0 || index >= MonitorRequestKindCount) return nullptr;
  // The row has static storage, so the pointer stays valid for the whole run and must not be
  // freed.
  return &kDispatch[index];
}
