#pragma once
// A risk-monitor wrapper with a test window in every slot and as the
// check-order window, a running cache centre, the configuration object and
// the recording data manager; the push batch can be run by the test.
#include <memory>

#include "ApplicationObjects.h"
#include "CTradeCacheCenter.h"
#include "ConfigObject.h"
#include "MonitorApi.h"
#include "PublicData.h"
#include "RecordingDataManagerQueue.h"
#include "SessionObjects.h"
#include "SessionTestSupport.h"
#include "WndMessageIds.h"

namespace sessiontest {

class BatchingMonitorApi : public MonitorApi {
 public:
  using MonitorApi::MonitorApi;
  using MonitorApi::PushBatch;
};

class WiredMonitorApiTest : public SessionFolderTest {
 protected:
  void SetUp() override {
    SessionFolderTest::SetUp();
    SetApplicationObjects(nullptr, &m_publicData, nullptr);
    m_config = std::make_unique<ConfigObject>(nullptr, nullptr);
    SetAppConfigObject(m_config.get());
    m_center = std::make_unique<CTradeCacheCenter>();
    m_center->Start(m_log.get());
    SetAppCacheCenter(m_center.get());
    SetAppDataManagerQueue(&m_dataManager);
    m_api = std::make_unique<BatchingMonitorApi>(m_log.get(), "127.0.0.1", 1);
    m_api->SetTickSource([this] { return m_tick; });
    for (int slot = 0; slot < MonitorWndSlotCount; ++slot) m_api->RegisterWnd(m_windows[slot].Handle(), slot);
    m_api->SetCheckOrderWnd(m_checkWindow.Handle());
  }
  void TearDown() override {
    m_api.reset();
    SetAppDataManagerQueue(nullptr);
    SetAppCacheCenter(nullptr);
    m_center.reset();
    SetAppConfigObject(nullptr);
    SetApplicationObjects(nullptr, nullptr, nullptr);
    SessionFolderTest::TearDown();
  }
  // Pumps until the window holds count messages of that number.
  bool Arrived(TestWindow& window, uint32_t message, size_t count = 1) {
    return PumpUntil([&] { return window.Count(message) >= count; });
  }
  // Delivers everything posted so far: the centre posts one message at a
  // time in order, so once a marker queued behind them arrives, they have.
  bool Settle() {
    const size_t seen = m_marker.Count(UM_ViewReady);
    m_center->PostToQueue(m_marker.Handle(), UM_ViewReady, 0, 0);
    return PumpUntil([&] { return m_marker.Count(UM_ViewReady) > seen; });
  }

  PublicData m_publicData;
  std::unique_ptr<ConfigObject> m_config;
  std::unique_ptr<CTradeCacheCenter> m_center;
  RecordingDataManagerQueue m_dataManager;
  TestWindow m_windows[MonitorWndSlotCount];
  TestWindow m_checkWindow;
  TestWindow m_marker;
  uint32_t m_tick = 1000;
  std::unique_ptr<BatchingMonitorApi> m_api;
};

}  // namespace sessiontest
