/*
 * Gives a harness a ready callback object whose handlers do nothing but touch the memory they are
 * given, so a sanitizer reports a record shorter than its type or already freed. Three macros, one
 * for each parameter list, generate the record handlers, and these pass the pointer and the size
 * of its type to one private function. That function counts the call and reads the record, then
 * the error block. Two handlers are written by hand because they carry no record: the disconnect
 * and the plain answer text. The two public counters let a harness see that callbacks arrived.
 */
#pragma once
// Callbacks of the risk-monitor library that read every byte of every record
// and error block they are handed, and every answer text up to its NUL.
#include <cstring>

#include "FuzzSupport.h"
#include "KVMonitorClientSpi.h"

namespace fuzzsupport {

class ReadingMonitorSpi : public CKVMonitorClientSpi {
 public:
  // Virtual, so a harness can derive from this class, override single callbacks and still delete
  // through a pointer to it.
  virtual ~ReadingMonitorSpi() = default;

  // The comparison adds 1 for a nonzero reason and 0 otherwise: reasons 0, 5, 7 leave the counter
  // at 2.
  void OnFrontDisconnected(int reason) override { disconnects += reason != 0; }
  void OnRspRequest(const char* text, int) override {
    // The null test has to come before strlen, as the one inside ReadAll would be too late. The +
    // 1 takes in the terminator, so "ab" is read as 3 bytes. This handler leaves calls unchanged.
    if (text != nullptr) ReadAll(text, std::strlen(text) + 1);
  }

  int disconnects = 0;
  // Counts the handlers generated below, including calls whose record is null. It is not reset
  // here, so a harness that wants a count per input needs a new object or must set it to 0.
  int calls = 0;

// For callbacks that carry a record alone; the null passed as error block makes the second read in
// Read a no-op.
#define KELVO_FUZZ_PUSH(name, Type) \
  void name(Type* r) override { Read(r, sizeof(Type), nullptr); }
// For callbacks with a record, an error block and one int, which is ignored.
#define KELVO_FUZZ_SHORT(name, Type) \
  void name(Type* r, RspInfoField* i, int) override { Read(r, sizeof(Type), i); }
// As above with a further bool, also ignored, so each answer of a series is read alike, the last
// one included.
#define KELVO_FUZZ_ANSWER(name, Type) \
  void name(Type* r, RspInfoField* i, int, bool) override { Read(r, sizeof(Type), i); }
  // Type must be the exact parameter type of the base class's callback: it forms the signature
  // that override checks, and its sizeof sets how many bytes are read. A callback missing from
  // this list keeps the base class's behaviour and its record goes unread.
  KELVO_FUZZ_PUSH(OnRtnInvestorMoney, InvestorMoneyField)
  KELVO_FUZZ_PUSH(OnRtnInvestorPosition, InvestorPositionField)
  KELVO_FUZZ_PUSH(OnRtnCancelTimes, CancelTimesField)
  KELVO_FUZZ_PUSH(OnRtnMarketRisk, MarketRiskField)
  KELVO_FUZZ_SHORT(OnRspUserLogin, RspUserLoginField)
  KELVO_FUZZ_SHORT(OnRspUserLogout, QryUserField)
  KELVO_FUZZ_ANSWER(OnRspQryInvestorMoney, InvestorMoneyField)
  KELVO_FUZZ_ANSWER(OnRspQryInvestorPosition, InvestorPositionField)
  KELVO_FUZZ_ANSWER(OnRspQryCancelTimes, CancelTimesField)
  KELVO_FUZZ_ANSWER(OnRspQryInstrument, InstrumentField)
  KELVO_FUZZ_ANSWER(OnRspQryPositionLimit, PositionLimitField)
  KELVO_FUZZ_ANSWER(OnRspQryCancelLimit, CancelLimitField)
  KELVO_FUZZ_ANSWER(OnRspQryInvestor, InvestorField)
  KELVO_FUZZ_ANSWER(OnRspQryRealBrokerInfo, RealBrokerInfoField)
  KELVO_FUZZ_ANSWER(OnRspQryMonitorAccounts, MonitorAccountField)
  KELVO_FUZZ_ANSWER(OnRspQryAccountGlobleConfig, AccountGlobleConfigField)
  KELVO_FUZZ_ANSWER(OnRspOffsetOrder, ClosePositionField)
  KELVO_FUZZ_ANSWER(OnRspQryOrder, OrderField)
  KELVO_FUZZ_PUSH(OnRtnOrder, OrderField)
  KELVO_FUZZ_PUSH(OnRtnTrade, TradeField)
  KELVO_FUZZ_PUSH(OnRtnRiskNotice, RiskNoticeField)
  KELVO_FUZZ_ANSWER(OnRspOrderInsert, InputOrderField)
  KELVO_FUZZ_ANSWER(OnRspOrderAction, InputOrderActionField)
  KELVO_FUZZ_ANSWER(OnRspQryInvestorPositionDetail, InvestorPositionDetailField)
  KELVO_FUZZ_ANSWER(OnRspQryMonitorMsg, RiskNoticeField)
  KELVO_FUZZ_ANSWER(OnRspQryTrade, TradeField)
  KELVO_FUZZ_ANSWER(OnRspQryAccountGroup, AccountGroupField)
  KELVO_FUZZ_ANSWER(OnRspQryAccountStatus, AccountStatusField)
  KELVO_FUZZ_PUSH(OnRtnAccountStatus, AccountStatusField)
  KELVO_FUZZ_SHORT(OnRspUpdAccountStatus, AccountStatusField)
  KELVO_FUZZ_ANSWER(OnRspQryAccountAmount, AccountAmountField)
  KELVO_FUZZ_PUSH(OnRtnAccountGroupMoney, AccountGroupMoneyField)
  KELVO_FUZZ_PUSH(OnRtnAllOrder, OrderField)
  KELVO_FUZZ_PUSH(OnRtnAllTrade, TradeField)
  KELVO_FUZZ_PUSH(OnReqCheckOrder, CheckOrderField)
  KELVO_FUZZ_ANSWER(OnRspQryCheckOrder, CheckOrderField)
  KELVO_FUZZ_ANSWER(OnRspQryRiskValue, RiskValueField)
  KELVO_FUZZ_ANSWER(OnRspQryNetValue2RiskPlan, NetValue2RiskPlanField)
  KELVO_FUZZ_ANSWER(OnRspQryAllRiskPlan, RiskPlanSummaryField)
  KELVO_FUZZ_ANSWER(OnRspQryCurrentRiskPlan, RiskPlanSummaryField)
  KELVO_FUZZ_PUSH(OnRtnNetValue2RiskPlanUpdate, QryNetValue2RiskPlanField)
  KELVO_FUZZ_PUSH(OnRtnRiskPlanUpdate, RiskPlanUpdateField)
  KELVO_FUZZ_PUSH(OnRtnPoolInfoUpdate, RiskPlanUpdateField)
  KELVO_FUZZ_ANSWER(OnRspQryRiskPlan, RiskPlanField)
  KELVO_FUZZ_ANSWER(OnRspQryPoolInfo, PoolInfoField)
  KELVO_FUZZ_ANSWER(OnRspTradingAccountPasswordUpdate, TradingAccountPasswordUpdateField)
  KELVO_FUZZ_PUSH(OnRtnInstrumentStatus, InstrumentStatusField)
  KELVO_FUZZ_ANSWER(OnRspQryUnTradeOrder, OrderField)
  KELVO_FUZZ_PUSH(OnRtnOptionRiskValue, RiskValueField)
  KELVO_FUZZ_ANSWER(OnRspOptvaluationmodel, OptValuationModel)
  KELVO_FUZZ_ANSWER(OnRspQryExecOrder, ExecOrderField)
  KELVO_FUZZ_ANSWER(OnRspQryProductLimitForbid, ProductLimitForbidField)
  KELVO_FUZZ_PUSH(OnRtnProductLimitForbid, ProductLimitForbidField)
  KELVO_FUZZ_ANSWER(OnRspQryInvestorPositionStock, InvestorPositionStockField)
  KELVO_FUZZ_ANSWER(OnRspQryRateInfo, RateInfoField)
  KELVO_FUZZ_ANSWER(OnRspQryHkMiniPirice, HkMiniPiriceField)
  KELVO_FUZZ_ANSWER(OnRspQryGroupAssetUnit, GroupAssetUnitField)
  KELVO_FUZZ_ANSWER(OnRspQryMultInstrument, MultInstrumentField)
  KELVO_FUZZ_PUSH(OnReqCheckConditionOrder, CheckConditionOrderField)
  KELVO_FUZZ_ANSWER(OnRspQryCheckConditionOrder, CheckConditionOrderField)
  KELVO_FUZZ_ANSWER(OnRspQryStockPoolInfo, PoolInfoField)
  KELVO_FUZZ_PUSH(OnRtnStockPoolInfoUpdate, RiskPlanUpdateField)
  KELVO_FUZZ_SHORT(OnRspSubInvestorPosLimit, QryInvestorField)
  KELVO_FUZZ_PUSH(OnRtnInvestorPosLimit, InvestorPosLimitField)
  KELVO_FUZZ_SHORT(OnRspSubInvestorTradeLimit, QryInvestorField)
  KELVO_FUZZ_PUSH(OnRtnInvestorTradeLimit, InvestorTradeLimitField)
  KELVO_FUZZ_PUSH(OnRtnEvent, EventField)
  KELVO_FUZZ_ANSWER(OnRspTryRiskMargin, TryRiskMarginField)
  KELVO_FUZZ_ANSWER(OnRspTryRiskPosition, InvestorPositionField)
  KELVO_FUZZ_PUSH(OnRtnInvestorOrderFee, InvestorOrderFeeField)
  KELVO_FUZZ_ANSWER(OnRspQrySelfTrade, SelfTradeField)
  KELVO_FUZZ_ANSWER(OnRspQryServerInfo, ServerInfoField)
  KELVO_FUZZ_ANSWER(OnRspQryOrderEx, OrderField)
  KELVO_FUZZ_ANSWER(OnRspQryUnTradeOrderEx, OrderField)
  KELVO_FUZZ_ANSWER(OnRspQryExecOrderEx, ExecOrderField)
  KELVO_FUZZ_ANSWER(OnRspQryTradeEx, TradeField)
  KELVO_FUZZ_ANSWER(OnRspQryInvestorPositionDetailEx, InvestorPositionDetailField)
#undef KELVO_FUZZ_PUSH
#undef KELVO_FUZZ_SHORT
#undef KELVO_FUZZ_ANSWER

 private:
  // Either pointer may be null, since ReadAll returns at once for null. An answer with a null
  // record and an error block adds 1 to calls and reads sizeof(RspInfoField) bytes.
  void Read(const void* record, size_t size, const RspInfoField* info) {
    ++calls;
    ReadAll(record, size);
    ReadAll(info, sizeof(RspInfoField));
  }
};

}  // namespace fuzzsupport
