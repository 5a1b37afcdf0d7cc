/*
 * Hands the main frame's calls on to whichever object serves them and holds no state of its own
 * beyond two pointers. The calls arrive through the FrameSession interface, and the source file
 * decides what each returns when its target is absent.
 */
#pragma once
// The main frame's session over the risk-monitor wrapper and the market-data
// manager (both borrowed, either may be null).
#include "FrameSession.h"

class Md;
class MonitorApi;

class MonitorFrameSession : public FrameSession {
 public:
  // Neither pointer is deleted or replaced here, so both objects must stay alive as long as the
  // session is used.
  MonitorFrameSession(MonitorApi* monitorApi, Md* md) : m_pMonitorApi(monitorApi), m_pMd(md) {}

  void RegisterWnd(WndHandle wnd, int slot) override;
  int GetServerInfo() override;
  void SetAllWindowsReady() override;
  void PostRealRiskNotice() override;
  void StartPushTimer() override;
  void ReqQryDeliveryVolConfig() override;
  void SetClosing() override;
  // Goes to the application's trade cache, as NewDayToQueue does, and so works without either
  // pointer.
  void SetNeedSend(uint32_t message) override;
  int GetRequestID() override;
  bool IsLoggedIn() override;
  bool TakeUnansweredConnection() override;
  int ReqUserLogin(ReqUserLoginField& login, int requestId) override;
  int ReqQryInvestor(QryInvestorField& query, int requestId) override;
  int ReqQryInvestorMoney(QryInvestorField& query, int requestId) override;
  int ReqQryCancelTimes(QryInvestorInstrumentField& query, int requestId) override;
  int ReqQryInvestorPosition(QryInvestorInstrumentField& query, int requestId) override;
  int ReqQryRealBrokerInfo(QryInvestorField& query, int requestId) override;
  int ReqQryCheckOrder(QryInvestorField& query, int requestId) override;
  int ReqQryCheckConditionOrder(QryInvestorField& query, int requestId) override;
  void NewDayToQueue() override;

 private:
  MonitorApi* m_pMonitorApi;
  Md* m_pMd;
};
