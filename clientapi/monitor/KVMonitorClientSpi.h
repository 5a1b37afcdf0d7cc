/*
 * Delivers what the risk server sends to the caller's code, one virtual call per record. The
 * OnFront pair reports the connection, OnRsp callbacks carry the answer to a request together with
 * its request id, OnRtn callbacks are pushes without an id, and the two OnReq callbacks are
 * questions the server puts to the client. Requests return 0 even when nothing was sent, so
 * success or failure shows up here and not in a return value.
 */
#pragma once
// The callbacks of the risk-monitor client library. The caller derives from
// this class, overrides what it needs and registers the object with
// CKVMonitorClientApi::RegisterSpi. The order of the virtual functions is the
// binary interface between the library and its caller: never reorder them.
//
// Records are borrowed: they live during the call only; keep a copy. Every
// callback runs on the socket engine's thread that serves the connection,
// except OnFrontDisconnected with reason 0x2002, which comes from the timer
// thread. A callback that blocks holds up the next message of the connection.
#include "KVMonitorRecords.h"

#if defined(KVMONITOR_BUILDING_LIBRARY)
// Keeps the marked classes and functions visible in the shared library even when it is built with
// hidden symbols by default. A program that merely includes the header gets an empty macro.
#define KVMONITOR_API __attribute__((visibility("default")))
#else
#define KVMONITOR_API
#endif

// Reasons given to OnFrontDisconnected besides a failed attempt's error code.
namespace KVMonitorDisconnect {
// Shares one int with the error codes of failed attempts, so compare a reason with these two
// constants (8193 and 8194 in decimal) before reading it as an error code.
inline constexpr int ConnectionLost = 0x2001;     // lost, closed, or a protocol fault
// Arrives on the timer thread while the other callbacks run on the socket engine's thread, so
// state that OnFrontDisconnected shares with them needs a lock.
inline constexpr int HeartbeatTimeout = 0x2002;  // three replies missed: next front
}  // namespace KVMonitorDisconnect

// All bodies are empty, so a derived class compiles with whatever subset it overrides. A wrong
// parameter list also compiles and then is never called; mark overrides with override. The
// trailing numbers are virtual table positions, 0 to 79, so a new callback belongs after the last
// one. The destructor is not virtual and takes no position.
class KVMONITOR_API CKVMonitorClientSpi {
 public:
  // Reports the connection alone, not a login: ReqUserLogin is a separate request, answered in
  // OnRspUserLogin. Front switching can bring this call more than once for one object.
  virtual void OnFrontConnected() {}                                                                        // 0
  // A failed attempt is reported here too, so this can come without an OnFrontConnected before it.
  // Clean-up in an override must cope with a connection that never existed.
  virtual void OnFrontDisconnected(int /*reason*/) {}                                                        // 1
  virtual void OnRtnInvestorMoney(InvestorMoneyField* /*money*/) {}                                          // 2
  // Check EntryType before storing: with 1 (FrozenVolumeOnly) take over FrozenVolume and leave the
  // rest of the stored position as it was.
  virtual void OnRtnInvestorPosition(InvestorPositionField* /*position*/) {}                                 // 3
  virtual void OnRtnCancelTimes(CancelTimesField* /*times*/) {}                                              // 4
  virtual void OnRtnMarketRisk(MarketRiskField* /*risk*/) {}                                                 // 5
  // A single answer, hence no last flag. Rights are characters, where '0' means allowed, but the
  // position synchronisation mode is a plain byte: compare it with 2, not with '2', which is 50.
  // After a successful login the library itself submits the system information records.
  virtual void OnRspUserLogin(RspUserLoginField* /*login*/, RspInfoField* /*info*/, int /*requestId*/) {}    // 6
  virtual void OnRspUserLogout(QryUserField* /*user*/, RspInfoField* /*info*/, int /*requestId*/) {}         // 7
  // Pattern of the query answers: one call per record, with the last flag set on the final one, so
  // three records come as false, false, true. Collect by request id and treat the set as complete
  // when the flag is true.
  virtual void OnRspQryInvestorMoney(InvestorMoneyField*, RspInfoField*, int /*requestId*/, bool /*isLast*/) {}
  virtual void OnRspQryInvestorPosition(InvestorPositionField*, RspInfoField*, int, bool) {}                // 9
  virtual void OnRspQryCancelTimes(CancelTimesField*, RspInfoField*, int, bool) {}                          // 10
  virtual void OnRspQryInstrument(InstrumentField*, RspInfoField*, int, bool) {}                            // 11
  virtual void OnRspQryPositionLimit(PositionLimitField*, RspInfoField*, int, bool) {}                      // 12
  virtual void OnRspQryCancelLimit(CancelLimitField*, RspInfoField*, int, bool) {}                          // 13
  virtual void OnRspQryInvestor(InvestorField*, RspInfoField*, int, bool) {}                                // 14
  virtual void OnRspQryRealBrokerInfo(RealBrokerInfoField*, RspInfoField*, int, bool) {}                    // 15
  virtual void OnRspQryMonitorAccounts(MonitorAccountField*, RspInfoField*, int, bool) {}                   // 16
  virtual void OnRspQryAccountGlobleConfig(AccountGlobleConfigField*, RspInfoField*, int, bool) {}          // 17
  virtual void OnRspOffsetOrder(ClosePositionField*, RspInfoField*, int, bool) {}                           // 18
  virtual void OnRspQryOrder(OrderField*, RspInfoField*, int, bool) {}                                      // 19
  // Same record type as the query answer OnRspQryOrder, but pushed, so one update routine can take
  // both.
  virtual void OnRtnOrder(OrderField*) {}                                                                   // 20
  virtual void OnRtnTrade(TradeField*) {}                                                                   // 21
  // Look at the notice kind first: '0' and '1' report an account's connection state, while 'A',
  // 'B' and 'C' are messages.
  virtual void OnRtnRiskNotice(RiskNoticeField*) {}                                                         // 22
  // ReqOrderInsert sends the first 560 bytes of the record, so do not count on later fields having
  // reached the server.
  virtual void OnRspOrderInsert(InputOrderField*, RspInfoField*, int, bool) {}                              // 23
  virtual void OnRspOrderAction(InputOrderActionField*, RspInfoField*, int, bool) {}                        // 24
  virtual void OnRspQryInvestorPositionDetail(InvestorPositionDetailField*, RspInfoField*, int, bool) {}    // 25
  virtual void OnRspQryMonitorMsg(RiskNoticeField*, RspInfoField*, int, bool) {}                            // 26
  virtual void OnRspQryTrade(TradeField*, RspInfoField*, int, bool) {}                                      // 27
  virtual void OnRspQryAccountGroup(AccountGroupField*, RspInfoField*, int, bool) {}                        // 28
  virtual void OnRspQryAccountStatus(AccountStatusField*, RspInfoField*, int, bool) {}                      // 29
  virtual void OnRtnAccountStatus(AccountStatusField*) {}                                                   // 30
  virtual void OnRspUpdAccountStatus(AccountStatusField*, RspInfoField*, int) {}                            // 31
  virtual void OnRspQryAccountAmount(AccountAmountField*, RspInfoField*, int, bool) {}                      // 32
  virtual void OnRtnAccountGroupMoney(AccountGroupMoneyField*) {}                                           // 33
  // A separate callback from OnRtnOrder despite the same record type; overriding one does not
  // catch the other.
  virtual void OnRtnAllOrder(OrderField*) {}                                                                // 34
  virtual void OnRtnAllTrade(TradeField*) {}                                                                // 35
  // Here the server asks and the client answers, by passing a CheckOrderField to RspCheckOrder.
  // That call takes no request id, and the record is gone after return, so copy it if the verdict
  // is reached later or on another thread.
  virtual void OnReqCheckOrder(CheckOrderField*) {}                                                         // 36
  virtual void OnRspQryCheckOrder(CheckOrderField*, RspInfoField*, int, bool) {}                            // 37
  virtual void OnRspQryRiskValue(RiskValueField*, RspInfoField*, int, bool) {}                              // 38
  virtual void OnRspQryNetValue2RiskPlan(NetValue2RiskPlanField*, RspInfoField*, int, bool) {}              // 39
  virtual void OnRspQryAllRiskPlan(RiskPlanSummaryField*, RspInfoField*, int, bool) {}                      // 40
  virtual void OnRspQryCurrentRiskPlan(RiskPlanSummaryField*, RspInfoField*, int, bool) {}                  // 41
  // Delivers the query record, not the plan itself; it has the type ReqQryNetValue2RiskPlan takes
  // to fetch the plan.
  virtual void OnRtnNetValue2RiskPlanUpdate(QryNetValue2RiskPlanField*) {}                                  // 42
  // RiskPlanUpdateField is likewise the argument type of ReqQryRiskPlan, and of ReqQryPoolInfo for
  // the pool callback below.
  virtual void OnRtnRiskPlanUpdate(RiskPlanUpdateField*) {}                                                 // 43
  virtual void OnRtnPoolInfoUpdate(RiskPlanUpdateField*) {}                                                 // 44
  virtual void OnRspQryRiskPlan(RiskPlanField*, RspInfoField*, int, bool) {}                                // 45
  virtual void OnRspQryPoolInfo(PoolInfoField*, RspInfoField*, int, bool) {}                                // 46
  virtual void OnRspTradingAccountPasswordUpdate(TradingAccountPasswordUpdateField*, RspInfoField*, int, bool) {}
  virtual void OnRtnInstrumentStatus(InstrumentStatusField*) {}                                             // 48
  virtual void OnRspQryUnTradeOrder(OrderField*, RspInfoField*, int, bool) {}                               // 49
  virtual void OnRtnOptionRiskValue(RiskValueField*) {}                                                     // 50
  virtual void OnRspOptvaluationmodel(OptValuationModel*, RspInfoField*, int, bool) {}                      // 51
  virtual void OnRspQryExecOrder(ExecOrderField*, RspInfoField*, int, bool) {}                              // 52
  virtual void OnRspQryProductLimitForbid(ProductLimitForbidField*, RspInfoField*, int, bool) {}            // 53
  virtual void OnRtnProductLimitForbid(ProductLimitForbidField*) {}                                         // 54
  virtual void OnRspQryInvestorPositionStock(InvestorPositionStockField*, RspInfoField*, int, bool) {}      // 55
  virtual void OnRspQryRateInfo(RateInfoField*, RspInfoField*, int, bool) {}                                // 56
  virtual void OnRspQryHkMiniPirice(HkMiniPiriceField*, RspInfoField*, int, bool) {}                        // 57
  virtual void OnRspQryGroupAssetUnit(GroupAssetUnitField*, RspInfoField*, int, bool) {}                    // 58
  virtual void OnRspQryMultInstrument(MultInstrumentField*, RspInfoField*, int, bool) {}                    // 59
  // Unlike OnReqCheckOrder, the verdict goes back in another type: fill a
  // CheckConditionOrderRspField for RspCheckConditionOrder.
  virtual void OnReqCheckConditionOrder(CheckConditionOrderField*) {}                                       // 60
  virtual void OnRspQryCheckConditionOrder(CheckConditionOrderField*, RspInfoField*, int, bool) {}          // 61
  virtual void OnRspQryStockPoolInfo(PoolInfoField*, RspInfoField*, int, bool) {}                           // 62
  virtual void OnRtnStockPoolInfoUpdate(RiskPlanUpdateField*) {}                                            // 63
  // Answers the subscription itself, once and without a last flag; the limits follow as pushes in
  // OnRtnInvestorPosLimit. The trade limit pair below works the same way.
  virtual void OnRspSubInvestorPosLimit(QryInvestorField*, RspInfoField*, int) {}                           // 64
  virtual void OnRtnInvestorPosLimit(InvestorPosLimitField*) {}                                             // 65
  virtual void OnRspSubInvestorTradeLimit(QryInvestorField*, RspInfoField*, int) {}                         // 66
  virtual void OnRtnInvestorTradeLimit(InvestorTradeLimitField*) {}                                         // 67
  virtual void OnRtnEvent(EventField*) {}                                                                   // 68
  virtual void OnRspTryRiskMargin(TryRiskMarginField*, RspInfoField*, int, bool) {}                         // 69
  // Shares its record type with OnRspQryInvestorPosition, so the callback is what tells the two
  // results apart.
  virtual void OnRspTryRiskPosition(InvestorPositionField*, RspInfoField*, int, bool) {}                    // 70
  virtual void OnRtnInvestorOrderFee(InvestorOrderFeeField*) {}                                             // 71
  virtual void OnRspQrySelfTrade(SelfTradeField*, RspInfoField*, int, bool) {}                              // 72
  virtual void OnRspQryServerInfo(ServerInfoField*, RspInfoField*, int, bool) {}                            // 73
  // The Ex callbacks reuse the record types of their plain counterparts but answer the Ex
  // requests, so a caller that switches to ReqQryOrderEx must override this one as well.
  virtual void OnRspQryOrderEx(OrderField*, RspInfoField*, int, bool) {}                                    // 74
  virtual void OnRspQryUnTradeOrderEx(OrderField*, RspInfoField*, int, bool) {}                             // 75
  virtual void OnRspQryExecOrderEx(ExecOrderField*, RspInfoField*, int, bool) {}                            // 76
  virtual void OnRspQryTradeEx(TradeField*, RspInfoField*, int, bool) {}                                    // 77
  virtual void OnRspQryInvestorPositionDetailEx(InvestorPositionDetailField*, RspInfoField*, int, bool) {}  // 78
  // Has neither an information record nor a last flag, so an error or a continuation can be told
  // from the text alone. Copy the characters, not the pointer, to keep them.
  virtual void OnRspRequest(const char* /*text*/, int /*requestId*/) {}                                     // 79

 protected:
  // Not deleted through this interface: the caller owns its object.
  ~CKVMonitorClientSpi() = default;
};
