#pragma once
// What the main frame asks of the session with the risk server. The program
// gives MonitorFrameSession over the risk-monitor wrapper; tests record.
#include "WndHandle.h"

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
};
