#pragma once
// What the account-detail view queues to the risk engine: its window (29),
// the subject it shows (28), the per-trade floating-profit ratio thresholds
// (40 global, 41 per product) and the request for every operation account's
// positions (42). The data manager serves it (DataManagerAccountInfoQueue);
// tests record. The view calls it on the user-interface thread.
#include "WndHandle.h"

class AccountInfoQueue {
 public:
  // The subject kinds of ChangeAccInfo.
  static constexpr int kOperationAccount = 0;
  static constexpr int kFundAccount = 1;
  static constexpr int kProductGroup = 2;

  virtual ~AccountInfoQueue() = default;
  // The data manager posts the view's messages to wnd.
  virtual void SetAccInfoWndToQueue(WndHandle wnd) = 0;
  // id: the account id, or the group name of a product group.
  virtual void ChangeAccInfo(int kind, const char* id) = 0;
  // Thresholds in percent.
  virtual void SetGlobalProfitRatioToQueue(double threshold) = 0;
  virtual void SetProductProfitRatioToQueue(const char* productId, double threshold) = 0;
  // Answered with UM_AllAccountSnapshot (1206) to wnd, carrying text.
  virtual void ReqAllAccountToQueue(WndHandle wnd, const char* text) = 0;
};
