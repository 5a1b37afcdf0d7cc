/*
 * Passes the frame's calls on to the borrowed DataManager, converting the times to the integer
 * types it takes.
 */
#include "RiskEngineFrameDataManager.h"

#include "DataManager.h"

void RiskEngineFrameDataManager::SetNames(const char* shfx, const char* cffe, const char* night) {
  m_dm.SetNames(shfx, cffe, night);
}

void RiskEngineFrameDataManager::Start() {
  // The stores go in before Start, so they are set when the manager begins to run.
  m_dm.Init(m_monitor, m_log, m_publicData, m_instruments);
  m_dm.Start();
}

void RiskEngineFrameDataManager::SetServerTimeToQueue(time_t serverTime) {
  // The cast keeps 32 bits: seconds up to 2147483647.
  m_dm.SetServerTimeToQueue(static_cast<int32_t>(serverTime));
}

void RiskEngineFrameDataManager::ReqCuurrTm(time_t serverTime) { m_dm.ReqCuurrTm(static_cast<long>(serverTime)); }

void RiskEngineFrameDataManager::ReqSetTradingDay(int tradingDay) { m_dm.ReqSetTradingDay(tradingDay); }

void RiskEngineFrameDataManager::RspLoginToQueu() { m_dm.RspLoginToQueu(); }

void RiskEngineFrameDataManager::ReqAllAccountToQueue(WndHandle wnd, const char* text) {
  m_dm.ReqAllAccountToQueue(wnd, text);
}
