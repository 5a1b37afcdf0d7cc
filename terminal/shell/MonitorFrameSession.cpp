/*
 * Forwards the session's calls to the monitor wrapper, the market-data manager, the application's
 * trade cache or a global function, and turns an absent target into a no-op or a fixed answer.
 * Callers can therefore use one session whether or not those objects exist. Nothing is remembered
 * between calls: the two pointers are tested anew each time.
 */
#include "MonitorFrameSession.h"

#include "CTradeCacheCenter.h"
#include "Md.h"
#include "MonitorApi.h"
#include "SessionObjects.h"

void MonitorFrameSession::RegisterWnd(WndHandle wnd, int slot) {
  if (m_pMonitorApi != nullptr) m_pMonitorApi->RegisterWnd(wnd, slot);
}

int MonitorFrameSession::GetServerInfo() { return m_pMonitorApi != nullptr ? m_pMonitorApi->GetServerInfo() : -1; }

// The leading :: picks the global function; without it the method would call itself without end.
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
  // The market-data manager drops quotes from now on.
  if (m_pMonitorApi != nullptr) m_pMonitorApi->SetClosing();
  if (m_pMd != nullptr) m_pMd->SetClosing();
}

void MonitorFrameSession::SetNeedSend(uint32_t message) {
  // The cache is looked up at each call, so one created after this session is still reached.
  if (CTradeCacheCenter* cache = GetAppCacheCenter()) cache->SetNeedSend(message);
}

void MonitorFrameSession::NewDayToQueue() {
  if (CTradeCacheCenter* cache = GetAppCacheCenter()) cache->NewDayToQueue();
}

int MonitorFrameSession::GetRequestID() { return m_pMonitorApi != nullptr ? m_pMonitorApi->GetRequestID() : 0; }

bool MonitorFrameSession::IsLoggedIn() { return m_pMonitorApi != nullptr && m_pMonitorApi->IsLoggedIn(); }

bool MonitorFrameSession::TakeUnansweredConnection() {
  return m_pMonitorApi != nullptr && m_pMonitorApi->TakeUnansweredConnection();
}

// Each use defines one method: it passes the caller's query on by address, so the wrapper receives
// the caller's own object, and returns the wrapper's result, or -1 when there is no wrapper. The
// expansion ends in a brace, so the uses take no semicolon.
#define KELVO_FORWARD_REQUEST(name, type)                                      \
  int MonitorFrameSession::name(type& query, int requestId) {                  \
    return m_pMonitorApi != nullptr ? m_pMonitorApi->name(&query, requestId) : -1; \
  }
KELVO_FORWARD_REQUEST(ReqUserLogin, ReqUserLoginField)
KELVO_FORWARD_REQUEST(ReqQryInvestor, QryInvestorField)
KELVO_FORWARD_REQUEST(ReqQryInvestorMoney, QryInvestorField)
KELVO_FORWARD_REQUEST(ReqQryCancelTimes, QryInvestorInstrumentField)
KELVO_FORWARD_REQUEST(ReqQryInvestorPosition, QryInvestorInstrumentField)
KELVO_FORWARD_REQUEST(ReqQryRealBrokerInfo, QryInvestorField)
KELVO_FORWARD_REQUEST(ReqQryCheckOrder, QryInvestorField)
KELVO_FORWARD_REQUEST(ReqQryCheckConditionOrder, QryInvestorField)
#undef KELVO_FORWARD_REQUEST
