#pragma once
// The risk-monitor client library: one connection to the risk server, its
// heartbeat and front switching, one request operation per server request.
// Obtain the object from CreateKVMonitorClientApi, register the callbacks,
// Connect once, send requests, Release. The order of the virtual functions is
// the binary interface between the library and its caller: never reorder them.
//
// Every request copies the caller's record into a new message before it
// returns and returns 0, whether or not the message could be sent. Requests
// may be called from any thread; Connect and Release are not called
// concurrently with other operations.
#include "KVMonitorClientSpi.h"
#include "KVMonitorSystemInfoRecords.h"

class KVMONITOR_API CKVMonitorClientApi {
 public:
  // A new unconnected object without callbacks; null when out of memory.
  static CKVMonitorClientApi* CreateKVMonitorClientApi();

  CKVMonitorClientApi();
  CKVMonitorClientApi(const CKVMonitorClientApi& other);
  CKVMonitorClientApi& operator=(const CKVMonitorClientApi& other);

  // Closes the connection and deletes the object.
  virtual void Release() = 0;                                                     // 0
  // Adds host:port to the front list and connects to it.
  virtual void Connect(const char* host, int port) = 0;                           // 1
  virtual void RegisterSpi(CKVMonitorClientSpi* spi) = 0;                         // 2
  // Writes the adapter's hardware address into the record.
  virtual int ReqUserLogin(ReqUserLoginField* login, int requestId) = 0;          // 3
  virtual int ReqUserLogout(QryUserField* user, int requestId) = 0;               // 4
  virtual int ReqQryInvestorMoney(QryInvestorField* query, int requestId) = 0;    // 5
  virtual int ReqQryInvestorPosition(QryInvestorInstrumentField* query, int requestId) = 0;
  virtual int ReqQryCancelTimes(QryInvestorInstrumentField* query, int requestId) = 0;
  virtual int ReqQryCancelLimit(QryInvestorInstrumentField* query, int requestId) = 0;
  virtual int ReqQryPositionLimit(QryInvestorInstrumentField* query, int requestId) = 0;
  virtual int ReqQryInstrument(QryInstrumentField* query, int requestId) = 0;     // 10
  virtual int ReqQryInvestor(QryInvestorField* query, int requestId) = 0;
  virtual int ReqQryRealBrokerInfo(QryInvestorField* query, int requestId) = 0;
  virtual int ReqSendMonitorMsg(RiskNoticeField* notice) = 0;
  virtual int ReqOffsetOrder(ClosePositionField* order, int requestId) = 0;
  virtual int ReqQryMonitorAccounts(QryUserField* user, int requestId) = 0;       // 15
  virtual int ReqQryAccountGlobleConfig(QryInvestorField* query, int requestId) = 0;
  virtual int ReqQryOrder(QryOrderField* query, int requestId) = 0;
  // Sends the first 560 bytes of the record.
  virtual int ReqOrderInsert(InputOrderField* order, int requestId) = 0;
  virtual int ReqOrderAction(InputOrderActionField* action, int requestId) = 0;
  virtual int ReqQryInvestorPositionDetail(QryInvestorPositionDetailField* query, int requestId) = 0;  // 20
  virtual int ReqQryMonitorMsg(QryUserField* user, int requestId) = 0;
  virtual int ReqQryTrade(QryTradeField* query, int requestId) = 0;
  virtual int ReqQryAccountGroup(QryUserField* user, int requestId) = 0;
  virtual int ReqQryAccountStatus(QryUserField* user, int requestId) = 0;
  virtual int ReqUpdAccountStatus(AccountStatusField* status, int requestId) = 0;  // 25
  virtual int ReqQryAccountAmount(QryUserField* user, int requestId) = 0;
  virtual int ReqSubPushInfo(SubPushInfoField* subscription, int requestId) = 0;
  // The verdict on the server's check request.
  virtual int RspCheckOrder(CheckOrderField* verdict) = 0;
  virtual int ReqQryCheckOrder(QryInvestorField* query, int requestId) = 0;
  virtual int ReqQryRiskValue(QryRiskValueField* query, int requestId) = 0;       // 30
  virtual int ReqQryNetValue2RiskPlan(QryNetValue2RiskPlanField* query, int requestId) = 0;
  virtual int ReqQryAllRiskPlan(QryNetValue2RiskPlanField* query, int requestId) = 0;
  virtual int ReqQryCurrentRiskPlan(QryNetValue2RiskPlanField* query, int requestId) = 0;
  virtual int ReqQryRiskPlan(RiskPlanUpdateField* query, int requestId) = 0;
  virtual int ReqQryPoolInfo(RiskPlanUpdateField* query, int requestId) = 0;      // 35
  virtual int ReqTradingAccountPasswordUpdate(TradingAccountPasswordUpdateField* update, int requestId) = 0;
  virtual int ReqQryUnTradeOrder(QryOrderField* query, int requestId) = 0;
  virtual int ReqQryOptvaluationmodel(QryOptvaluationmodelField* query, int requestId) = 0;
  virtual int ReqQryExecOrder(QryExecOrderField* query, int requestId) = 0;
  virtual int ReqQryProductLimitForbid(QryUserField* user, int requestId) = 0;    // 40
  virtual int ReqQryInvestorPositionStock(QryInvestorPositionStockField* query, int requestId) = 0;
  virtual int ReqQryRateInfo(QryRateInfoField* query, int requestId) = 0;
  virtual int ReqQryHkMiniPirice(QryHkMiniPiriceField* query, int requestId) = 0;
  virtual int ReqQryGroupAssetUnit(QryGroupAssetUnitField* query, int requestId) = 0;
  virtual int ReqQryMultInstrument(QryMultInstrumentField* query, int requestId) = 0;  // 45
  virtual int RspCheckConditionOrder(CheckConditionOrderRspField* verdict) = 0;
  virtual int ReqQryCheckConditionOrder(QryInvestorField* query, int requestId) = 0;
  // Called by the library itself after a successful login.
  virtual int SubmitCTPUserSystemInfo(CTPUserSystemInfoField* record) = 0;
  virtual int SubmitCFFEXUserSystemInfo(CFFEXUserSystemInfoField* record) = 0;
  virtual int SubmitHSUserSystemInfo(HSUserSystemInfoField* record) = 0;          // 50
  virtual int SubmitKingStarUserSystemInfo(KingStarUserSystemInfoField* record) = 0;
  virtual int ReqQryStockPoolInfo(RiskPlanUpdateField* query, int requestId) = 0;
  virtual int ReqSubInvestorPosLimit(QryInvestorField* query, int requestId) = 0;
  virtual int ReqSubInvestorTradeLimit(QryInvestorField* query, int requestId) = 0;
  virtual int ReqTryRiskReset(TryRiskAccountField* account, int requestId) = 0;   // 55
  virtual int ReqTryRiskAccounts(TryRiskAccountField* account, int requestId) = 0;
  virtual int ReqTryRiskMarginRate(TryRiskMarginRateField* rate, int requestId) = 0;
  virtual int ReqTryRiskPrice(TryRiskPriceField* price, int requestId) = 0;
  virtual int ReqBeginTryRisk(TryRiskAccountField* account, int requestId) = 0;
  virtual int ReqSubOrderFee(QryInvestorField* query, int requestId) = 0;         // 60
  virtual int ReqQrySelfTrade(QryUserField* user, int requestId) = 0;
  virtual int ReqQryServerInfo(QryUserField* user, int requestId) = 0;
  virtual int ReqQryOrderEx(QryOrderField* query, int requestId) = 0;
  virtual int ReqQryUnTradeOrderEx(QryOrderField* query, int requestId) = 0;
  virtual int ReqQryExecOrderEx(QryExecOrderField* query, int requestId) = 0;     // 65
  virtual int ReqQryTradeEx(QryTradeField* query, int requestId) = 0;
  virtual int ReqQryInvestorPositionDetailEx(QryInvestorPositionDetailField* query, int requestId) = 0;
  // A NUL-terminated text (JSON); the body is the text with its NUL.
  virtual int ReqRequest(const char* text, int requestId) = 0;
  virtual ~CKVMonitorClientApi();                                                 // 69
};
