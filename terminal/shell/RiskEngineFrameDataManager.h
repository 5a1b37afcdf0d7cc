#pragma once
// The main frame's data manager: the risk engine's, made by the application
// before the login. Start gives it its stores over the application's objects
// and starts its thread.
#include "FrameDataManager.h"

class DataManager;
class InstrumentManager;
class Kelvo_Log;
class MonitorApi;
class PublicData;

class RiskEngineFrameDataManager : public FrameDataManager {
 public:
  // All borrowed.
  RiskEngineFrameDataManager(DataManager& dataManager, MonitorApi* monitor, Kelvo_Log* log,
                             const PublicData* publicData, InstrumentManager* instruments)
      : m_dm(dataManager), m_monitor(monitor), m_log(log), m_publicData(publicData), m_instruments(instruments) {}

  void SetNames(const char* shfx, const char* cffe, const char* night) override;
  void Start() override;
  void SetServerTimeToQueue(time_t serverTime) override;
  void ReqCuurrTm(time_t serverTime) override;
  void ReqSetTradingDay(int tradingDay) override;
  void RspLoginToQueu() override;
  void ReqAllAccountToQueue(WndHandle wnd, const char* text) override;

 private:
  DataManager& m_dm;
  MonitorApi* m_monitor;
  Kelvo_Log* m_log;
  const PublicData* m_publicData;
  InstrumentManager* m_instruments;
};
