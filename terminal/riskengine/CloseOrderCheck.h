#pragma once
// A force-close request of an operation account's position, checked against
// the data manager's copy of the account before it goes to the risk server:
// refusals go back to the asking dialog as text (1228 with a heap
// Kelvo_String), an accepted request gets the close-today or close-yesterday
// flag where the exchange tells them apart and is sent whole. Data manager
// thread.
#include <memory>

#include "KVMonitorTradingRecords.h"
#include "WndHandle.h"

class PositionInfo;
class RiskCheckServices;
class VirtualAccountManager;

class CloseOrderCheck {
 public:
  // The frozen-volume check is on in mode 1 (system setting 20 is 1).
  static constexpr int kCheckFrozen = 1;

  // Both borrowed.
  CloseOrderCheck(VirtualAccountManager& accounts, RiskCheckServices& services);
  CloseOrderCheck(const CloseOrderCheck&) = delete;
  CloseOrderCheck& operator=(const CloseOrderCheck&) = delete;

  // Type 58.
  void OnCloseOrder(std::unique_ptr<ClosePositionField> order, int mode, WndHandle replyWnd);

  // The offset flag a close of position goes out with.
  static char OffsetFor(const ClosePositionField& order, const PositionInfo& position);

 private:
  void Refuse(WndHandle replyWnd, const char* text);

  VirtualAccountManager& m_accounts;
  RiskCheckServices& m_services;
};
