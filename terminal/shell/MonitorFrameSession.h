#pragma once
// The main frame's session over the risk-monitor wrapper and the market-data
// manager (both borrowed, either may be null).
#include "FrameSession.h"

class Md;
class MonitorApi;

class MonitorFrameSession : public FrameSession {
 public:
  MonitorFrameSession(MonitorApi* monitorApi, Md* md) : m_pMonitorApi(monitorApi), m_pMd(md) {}

  void RegisterWnd(WndHandle wnd, int slot) override;
  int GetServerInfo() override;
  void SetAllWindowsReady() override;
  void PostRealRiskNotice() override;
  void StartPushTimer() override;
  void ReqQryDeliveryVolConfig() override;
  void SetClosing() override;

 private:
  MonitorApi* m_pMonitorApi;
  Md* m_pMd;
};
