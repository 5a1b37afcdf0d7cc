/*
 * Passes each call on to the data manager under the same name and with the same arguments. Nothing
 * is queued, locked or checked at this level, so ordering and threading are whatever DataManager
 * provides. The manager pointer must not be null, since each method goes straight through it.
 */
#include "DataManagerAccountQueue.h"

#include "DataManager.h"
#include "VirtualAccount.h"

void DataManagerAccountQueue::SetVirAccWndToQueue(WndHandle wnd) { m_pManager->SetVirAccWndToQueue(wnd); }
// A unique_ptr cannot be copied, so the move is required; ownership passes on to the manager's
// parameter.
void DataManagerAccountQueue::VirAccToQueue(std::unique_ptr<VirtualAccount> account) {
  m_pManager->VirAccToQueue(std::move(account));
}
void DataManagerAccountQueue::SetGlConfigToQueue(int volumePercent, int marginPercent) {
  m_pManager->SetGlConfigToQueue(volumePercent, marginPercent);
}
void DataManagerAccountQueue::SetRiskConfigToQueue(int volumePercent, int marginPercent) {
  m_pManager->SetRiskConfigToQueue(volumePercent, marginPercent);
}
// The id is handed on as a bare pointer, without a copy made here, so the caller must keep the
// text valid during the call.
void DataManagerAccountQueue::ReqStopProfitCloseToQueue(WndHandle wnd, const char* accountId) {
  m_pManager->ReqStopProfitCloseToQueue(wnd, accountId);
}
void DataManagerAccountQueue::ReqVirAccRatiosToQueue(WndHandle wnd) { m_pManager->ReqVirAccRatiosToQueue(wnd); }
void DataManagerAccountQueue::ReqVirAccDataToQueue(WndHandle wnd) { m_pManager->ReqVirAccDataToQueue(wnd); }
void DataManagerAccountQueue::ReqClearSpecPosToQueue(WndHandle wnd, const char* accountId) {
  m_pManager->ReqClearSpecPosToQueue(wnd, accountId);
}
void DataManagerAccountQueue::ReqClearHedgePosToQueue(WndHandle wnd, const char* accountId) {
  m_pManager->ReqClearHedgePosToQueue(wnd, accountId);
}
void DataManagerAccountQueue::CloseOrderToQueue(const ClosePositionField& record, int mode, WndHandle replyWnd) {
  m_pManager->CloseOrderToQueue(record, mode, replyWnd);
}
