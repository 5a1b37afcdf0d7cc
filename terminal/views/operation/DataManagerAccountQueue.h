/*
 * Adapts one data manager to two queue interfaces, so that their users need not know DataManager.
 * The pointer given at construction is the only state, and both interfaces work through it.
 */
#pragma once
// The operation-account view's queue over the data manager, and the
// force-close dialog's.
#include "CloseOrderQueue.h"
#include "VirtualAccountQueue.h"

// A declaration is enough for the pointer member; the method bodies, which need the full type, are
// in the source file.
class DataManager;

// One object can be handed out as either interface.
class DataManagerAccountQueue : public VirtualAccountQueue, public CloseOrderQueue {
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
  void ReqClearSpecPosToQueue(WndHandle wnd, const char* accountId) override;
  void ReqClearHedgePosToQueue(WndHandle wnd, const char* accountId) override;
  void CloseOrderToQueue(const ClosePositionField& record, int mode, WndHandle replyWnd) override;

 private:
  DataManager* m_pManager;
};
