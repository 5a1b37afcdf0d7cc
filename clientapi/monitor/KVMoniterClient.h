#pragma once
// The implementation of the risk-monitor API: the front list, the registered
// callbacks and the connection handler, and every request operation.
#include <atomic>
#include <memory>
#include <cstdint>
#include <vector>

#include "KVMonitorClientApi.h"
#include "Kelvo_Lock.h"
#include "MacAddressMap.h"
#include "MonitorFront.h"
#include "TerminalInfo.h"
#include "MonitorTimings.h"
#include "ReconnectThread.h"

class Kelvo_String;
class TcpHandler;

class KVMoniterClient : public CKVMonitorClientApi {
 public:
  // collectorFolder: where the collector libraries are (the installation folder when null).
  explicit KVMoniterClient(const MonitorTimings& timings = MonitorTimings(), const char* collectorFolder = nullptr);
  ~KVMoniterClient() override;

  void Release() override;
  void Connect(const char* host, int port) override;
  void RegisterSpi(CKVMonitorClientSpi* spi) override;
  int ReqUserLogin(ReqUserLoginField* login, int requestId) override;
  int ReqUserLogout(QryUserField* user, int requestId) override;
  int ReqQryInvestorMoney(QryInvestorField* query, int requestId) override;
  int ReqQryInvestorPosition(QryInvestorInstrumentField* query, int requestId) override;
  int ReqQryCancelTimes(QryInvestorInstrumentField* query, int requestId) override;
  int ReqQryCancelLimit(QryInvestorInstrumentField* query, int requestId) override;
  int ReqQryPositionLimit(QryInvestorInstrumentField* query, int requestId) override;
  int ReqQryInstrument(QryInstrumentField* query, int requestId) override;
  int ReqQryInvestor(QryInvestorField* query, int requestId) override;
  int ReqQryRealBrokerInfo(QryInvestorField* query, int requestId) override;
  int ReqSendMonitorMsg(RiskNoticeField* notice) override;
  int ReqOffsetOrder(ClosePositionField* order, int requestId) override;
  int ReqQryMonitorAccounts(QryUserField* user, int requestId) override;
  int ReqQryAccountGlobleConfig(QryInvestorField* query, int requestId) override;
  int ReqQryOrder(QryOrderField* query, int requestId) override;
  int ReqOrderInsert(InputOrderField* order, int requestId) override;
  int ReqOrderAction(InputOrderActionField* action, int requestId) override;
  int ReqQryInvestorPositionDetail(QryInvestorPositionDetailField* query, int requestId) override;
  int ReqQryMonitorMsg(QryUserField* user, int requestId) override;
  int ReqQryTrade(QryTradeField* query, int requestId) override;
  int ReqQryAccountGroup(QryUserField* user, int requestId) override;
  int ReqQryAccountStatus(QryUserField* user, int requestId) override;
  int ReqUpdAccountStatus(AccountStatusField* status, int requestId) override;
  int ReqQryAccountAmount(QryUserField* user, int requestId) override;
  int ReqSubPushInfo(SubPushInfoField* subscription, int requestId) override;
  int RspCheckOrder(CheckOrderField* verdict) override;
  int ReqQryCheckOrder(QryInvestorField* query, int requestId) override;
  int ReqQryRiskValue(QryRiskValueField* query, int requestId) override;
  int ReqQryNetValue2RiskPlan(QryNetValue2RiskPlanField* query, int requestId) override;
  int ReqQryAllRiskPlan(QryNetValue2RiskPlanField* query, int requestId) override;
  int ReqQryCurrentRiskPlan(QryNetValue2RiskPlanField* query, int requestId) override;
  int ReqQryRiskPlan(RiskPlanUpdateField* query, int requestId) override;
  int ReqQryPoolInfo(RiskPlanUpdateField* query, int requestId) override;
  int ReqTradingAccountPasswordUpdate(TradingAccountPasswordUpdateField* update, int requestId) override;
  int ReqQryUnTradeOrder(QryOrderField* query, int requestId) override;
  int ReqQryOptvaluationmodel(QryOptvaluationmodelField* query, int requestId) override;
  int ReqQryExecOrder(QryExecOrderField* query, int requestId) override;
  int ReqQryProductLimitForbid(QryUserField* user, int requestId) override;
  int ReqQryInvestorPositionStock(QryInvestorPositionStockField* query, int requestId) override;
  int ReqQryRateInfo(QryRateInfoField* query, int requestId) override;
  int ReqQryHkMiniPirice(QryHkMiniPiriceField* query, int requestId) override;
  int ReqQryGroupAssetUnit(QryGroupAssetUnitField* query, int requestId) override;
  int ReqQryMultInstrument(QryMultInstrumentField* query, int requestId) override;
  int RspCheckConditionOrder(CheckConditionOrderRspField* verdict) override;
  int ReqQryCheckConditionOrder(QryInvestorField* query, int requestId) override;
  int SubmitCTPUserSystemInfo(CTPUserSystemInfoField* record) override;
  int SubmitCFFEXUserSystemInfo(CFFEXUserSystemInfoField* record) override;
  int SubmitHSUserSystemInfo(HSUserSystemInfoField* record) override;
  int SubmitKingStarUserSystemInfo(KingStarUserSystemInfoField* record) override;
  int ReqQryStockPoolInfo(RiskPlanUpdateField* query, int requestId) override;
  int ReqSubInvestorPosLimit(QryInvestorField* query, int requestId) override;
  int ReqSubInvestorTradeLimit(QryInvestorField* query, int requestId) override;
  int ReqTryRiskReset(TryRiskAccountField* account, int requestId) override;
  int ReqTryRiskAccounts(TryRiskAccountField* account, int requestId) override;
  int ReqTryRiskMarginRate(TryRiskMarginRateField* rate, int requestId) override;
  int ReqTryRiskPrice(TryRiskPriceField* price, int requestId) override;
  int ReqBeginTryRisk(TryRiskAccountField* account, int requestId) override;
  int ReqSubOrderFee(QryInvestorField* query, int requestId) override;
  int ReqQrySelfTrade(QryUserField* user, int requestId) override;
  int ReqQryServerInfo(QryUserField* user, int requestId) override;
  int ReqQryOrderEx(QryOrderField* query, int requestId) override;
  int ReqQryUnTradeOrderEx(QryOrderField* query, int requestId) override;
  int ReqQryExecOrderEx(QryExecOrderField* query, int requestId) override;
  int ReqQryTradeEx(QryTradeField* query, int requestId) override;
  int ReqQryInvestorPositionDetailEx(QryInvestorPositionDetailField* query, int requestId) override;
  int ReqRequest(const char* text, int requestId) override;

  // From the heartbeat's timers: after the last missed reply, the next front;
  // after a protocol fault, the same front again. Both run on the reconnect
  // thread, never on the timer thread.
  void RequestReConnect() { m_reconnects.Post(ReconnectThread::Kind::NextFront); }
  void RequestConnectSameFront() { m_reconnects.Post(ReconnectThread::Kind::SameFront); }
  // On the reconnect thread: the next front, reported as a heartbeat timeout.
  void ReConnect();
  // On the reconnect thread: the same front again.
  void ConnectSameFront();
  // The connection was lost or closed: a download it carried is given up.
  void OnConnectionLost();
  // After a successful login: the terminal information, in the server's order.
  void SubmitTerminalInfo(const RspUserLoginField& login);

  // For tests: the adapters used for the login's hardware address.
  void SetMacAddressMap(MacAddressMap macs) { m_macs = std::move(macs); }
  const TerminalInfo& Terminal() const { return *m_terminal; }

  CKVMonitorClientSpi* Spi() const { return m_spi.load(std::memory_order_acquire); }
  const MonitorTimings& Timings() const { return m_timings; }
  TcpHandler* Handler() const { return m_handler; }

  // A new packet: header (with the current tick) and body bytes.
  static Kelvo_String* BuildPacket(uint32_t version, uint32_t messageId, const void* body, uint32_t length,
                                   uint32_t requestId, uint8_t isLast);

 private:
  // Frames and sends one request; 0 always.
  int Send(uint32_t messageId, const void* body, uint32_t length, int requestId,
           uint32_t version = 0xFEBB, uint8_t isLast = 0);

  MonitorTimings m_timings;
  MacAddressMap m_macs;                     // read-only after construction
  std::unique_ptr<TerminalInfo> m_terminal;  // likewise
  std::atomic<CKVMonitorClientSpi*> m_spi;
  // Made by the first Connect on the caller's thread; read by the engine's
  // and the reconnect thread's callbacks through the owner; freed by Release
  // (or the destructor) once the reconnect thread has stopped.
  TcpHandler* m_handler;
  ReconnectThread m_reconnects;  // stopped before the handler goes
  Kelvo_Lock m_frontLock;  // the front list and its indexes
  std::vector<MonitorFront*> m_fronts;
  size_t m_nextFront;
  size_t m_currentFront;
};
