#pragma once
// What the main frame asks of the session with the risk server. The program
// gives MonitorFrameSession over the risk-monitor wrapper; tests record.
#include <cstdint>

#include "WndHandle.h"

struct QryInvestorField;
struct QryInvestorInstrumentField;
struct ReqUserLoginField;

class FrameSession {
 public:
  virtual ~FrameSession() = default;
  virtual void RegisterWnd(WndHandle wnd, int slot) = 0;
  // -1 until the server has answered the server-information query.
  virtual int GetServerInfo() = 0;
  // The process's all-views-ready flag: from now on pushes reach the windows.
  virtual void SetAllWindowsReady() = 0;
  virtual void PostRealRiskNotice() = 0;
  virtual void StartPushTimer() = 0;
  virtual void ReqQryDeliveryVolConfig() = 0;
  // The wrapper's and the market-data manager's closing flags.
  virtual void SetClosing() = 0;

  // --- Messages, the connection and the re-query after a re-login ---
  // Acknowledges a message the cache centre handed to the frame.
  virtual void SetNeedSend(uint32_t message) = 0;
  virtual int GetRequestID() = 0;
  virtual bool IsLoggedIn() = 0;
  // A connection no window heard of, taken once (see MonitorApi).
  virtual bool TakeUnansweredConnection() = 0;
  virtual int ReqUserLogin(ReqUserLoginField& login, int requestId) = 0;
  virtual int ReqQryInvestor(QryInvestorField& query, int requestId) = 0;
  virtual int ReqQryInvestorMoney(QryInvestorField& query, int requestId) = 0;
  virtual int ReqQryCancelTimes(QryInvestorInstrumentField& query, int requestId) = 0;
  virtual int ReqQryInvestorPosition(QryInvestorInstrumentField& query, int requestId) = 0;
  virtual int ReqQryRealBrokerInfo(QryInvestorField& query, int requestId) = 0;
  virtual int ReqQryCheckOrder(QryInvestorField& query, int requestId) = 0;
  virtual int ReqQryCheckConditionOrder(QryInvestorField& query, int requestId) = 0;
  // The cache centre starts a new day of records.
  virtual void NewDayToQueue() = 0;
};
