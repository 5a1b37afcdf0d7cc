#pragma once
// The account-detail view's queue over the data manager.
#include "AccountInfoQueue.h"

class DataManager;

class DataManagerAccountInfoQueue : public AccountInfoQueue {
 public:
  // Borrowed; must outlive this object.
  explicit DataManagerAccountInfoQueue(DataManager* manager) : m_pManager(manager) {}
  void SetAccInfoWndToQueue(WndHandle wnd) override;
  void ChangeAccInfo(int kind, const char* id) override;
  void SetGlobalProfitRatioToQueue(double threshold) override;
  void SetProductProfitRatioToQueue(const char* productId, double threshold) override;
  void ReqAllAccountToQueue(WndHandle wnd, const char* text) override;

 private:
  DataManager* m_pManager;
};
