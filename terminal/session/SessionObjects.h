#pragma once
// The session objects that dialogs, views and the risk engine reach without
// holding a pointer of their own. Each is set once by the application at
// start-up and cleared at shutdown.
#include <shared_mutex>

class ConfigObject;
class CTradeCacheCenter;
class DataManagerQueue;
class MonitorApi;

// Set once by the main frame when every view has reported ready; never cleared.
void SetAllWindowsReady();
bool IsAllWindowsReady();

// The configuration object, set right after it has been loaded and cleared
// before it is deleted (not owned here). Null until set.
void SetAppConfigObject(ConfigObject* config);
ConfigObject* GetAppConfigObject();
// The risk-monitor wrapper and the cache centre of the process (not owned).
// Null until set.
void SetAppMonitorApi(MonitorApi* monitorApi);
MonitorApi* GetAppMonitorApi();
void SetAppCacheCenter(CTradeCacheCenter* cacheCenter);
CTradeCacheCenter* GetAppCacheCenter();

// The data manager's queue while a call made through it is in progress: the
// handle keeps the queue from being cleared until it goes. Test it before
// use; null when no queue is set. Do not keep one beyond the call.
class DataManagerQueueHandle {
 public:
  DataManagerQueueHandle(DataManagerQueue* queue, std::shared_lock<std::shared_mutex> hold)
      : m_pQueue(queue), m_hold(std::move(hold)) {}
  explicit operator bool() const { return m_pQueue != nullptr; }
  DataManagerQueue* operator->() const { return m_pQueue; }

 private:
  DataManagerQueue* m_pQueue;
  std::shared_lock<std::shared_mutex> m_hold;
};

// Set by the data manager when it is made; cleared (null) by it before it is
// destroyed. Clearing waits until every call made through a handle has
// returned, so none reaches a queue that is going. Not from inside such a call.
void SetAppDataManagerQueue(DataManagerQueue* queue);
DataManagerQueueHandle GetAppDataManagerQueue();
