#include "MonitorFrameSession.h"

#include "Md.h"
#include "MonitorApi.h"
#include "SessionObjects.h"

void MonitorFrameSession::RegisterWnd(WndHandle wnd, int slot) {
  if (m_pMonitorApi != nullptr) m_pMonitorApi->RegisterWnd(wnd, slot);
}

int MonitorFrameSession::GetServerInfo() { return m_pMonitorApi != nullptr ? m_pMonitorApi->GetServerInfo() : -1; }

void MonitorFrameSession::SetAllWindowsReady() { ::SetAllWindowsReady(); }

void MonitorFrameSession::PostRealRiskNotice() {
  if (m_pMonitorApi != nullptr) m_pMonitorApi->PostRealRiskNotice();
}

void MonitorFrameSession::StartPushTimer() {
  if (m_pMonitorApi != nullptr) m_pMonitorApi->StartPushTimer();
}

void MonitorFrameSession::ReqQryDeliveryVolConfig() {
  if (m_pMonitorApi != nullptr) m_pMonitorApi->ReqQryDeliveryVolConfig();
}

void MonitorFrameSession::SetClosing() {
  // The wrapper has no closing flag of its own: views stop being posted to
  // when they unregister; the market-data manager drops quotes from now on.
  if (m_pMd != nullptr) m_pMd->SetClosing();
}
