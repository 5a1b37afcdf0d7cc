#pragma once
// What the main frame asks of the data manager. Until the data manager lands
// the program gives NullFrameDataManager; tests record.
#include <ctime>

#include "WndHandle.h"

class FrameDataManager {
 public:
  virtual ~FrameDataManager() = default;
  // The three trading-time texts (GBK), then the thread is started.
  virtual void SetNames(const char* shfx, const char* cffe, const char* night) = 0;
  virtual void Start() = 0;
  virtual void SetServerTimeToQueue(time_t serverTime) = 0;

  // --- The re-login and the position check ---
  // Types 26, 27 and 25: the server time, the trading day, the new login.
  virtual void ReqCuurrTm(time_t serverTime) = 0;
  virtual void ReqSetTradingDay(int tradingDay) = 0;
  virtual void RspLoginToQueu() = 0;
  // A snapshot of every operation account, posted back to wnd as
  // UM_AllAccountSnapshot.
  virtual void ReqAllAccountToQueue(WndHandle wnd, const char* text) = 0;
};

class NullFrameDataManager : public FrameDataManager {
 public:
  void SetNames(const char*, const char*, const char*) override {}
  void Start() override {}
  void SetServerTimeToQueue(time_t) override {}
  void ReqCuurrTm(time_t) override {}
  void ReqSetTradingDay(int) override {}
  void RspLoginToQueu() override {}
  void ReqAllAccountToQueue(WndHandle, const char*) override {}
};
