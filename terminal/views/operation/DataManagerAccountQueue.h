#pragma once
// The operation-account view's queue over the data manager.
#include "VirtualAccountQueue.h"

class DataManager;

class DataManagerAccountQueue : public VirtualAccountQueue {
 public:
  // Borrowed; must outlive this object.
  explicit DataManagerAccountQueue(DataManager* manager) : m_pManager(manager) {}
  void SetVirAccWndToQueue(WndHandle wnd) override;
  void VirAccToQueue(std::unique_ptr<VirtualAccount> account) override;
  void SetGlConfigToQueue(int volumePercent, int marginPercent) override;
  void SetRiskConfigToQueue(int volumePercent, int marginPercent) override;
  void ReqStopProfitCloseToQueue(WndHandle wnd, const char* accountId) override;
  void ReqVirAccRatiosToQueue(WndHandle wnd) override;
  void ReqVirAccDataToQueue(WndHandle wnd) override;

 private:
  DataManager* m_pManager;
};
