/*
 * Passes each account-detail request on unchanged to the DataManager given at construction, so a
 * view needs to know only the AccountInfoQueue interface. Each call goes straight through
 * m_pManager, which therefore has to be a real manager.
 */
#include "DataManagerAccountInfoQueue.h"

#include "DataManager.h"

void DataManagerAccountInfoQueue::SetAccInfoWndToQueue(WndHandle wnd) { m_pManager->SetAccInfoWndToQueue(wnd); }
void DataManagerAccountInfoQueue::ChangeAccInfo(int kind, const char* id) { m_pManager->ChangeAccInfo(kind, id); }
void DataManagerAccountInfoQueue::SetGlobalProfitRatioToQueue(double threshold) {
  m_pManager->SetGlobalProfitRatioToQueue(threshold);
}
void DataManagerAccountInfoQueue::SetProductProfitRatioToQueue(const char* productId, double threshold) {
  m_pManager->SetProductProfitRatioToQueue(productId, threshold);
}
void DataManagerAccountInfoQueue::ReqAllAccountToQueue(WndHandle wnd, const char* text) {
  m_pManager->ReqAllAccountToQueue(wnd, text);
}
