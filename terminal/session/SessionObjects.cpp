#include "SessionObjects.h"

#include <atomic>
#include <mutex>

static std::atomic<bool> g_allWindowsReady{false};
static std::atomic<MonitorApi*> g_monitorApi{nullptr};
static std::atomic<CTradeCacheCenter*> g_cacheCenter{nullptr};

static std::shared_mutex g_dataManagerQueueLock;
static DataManagerQueue* g_dataManagerQueue = nullptr;  // under g_dataManagerQueueLock
static std::atomic<ConfigObject*> g_config{nullptr};

void SetAllWindowsReady() { g_allWindowsReady.store(true, std::memory_order_release); }

bool IsAllWindowsReady() { return g_allWindowsReady.load(std::memory_order_acquire); }

void SetAppMonitorApi(MonitorApi* monitorApi) { g_monitorApi = monitorApi; }

MonitorApi* GetAppMonitorApi() { return g_monitorApi; }

void SetAppCacheCenter(CTradeCacheCenter* cacheCenter) { g_cacheCenter = cacheCenter; }

CTradeCacheCenter* GetAppCacheCenter() { return g_cacheCenter; }

void SetAppDataManagerQueue(DataManagerQueue* queue) {
  std::unique_lock<std::shared_mutex> exclusive(g_dataManagerQueueLock);
  g_dataManagerQueue = queue;
}

DataManagerQueueHandle GetAppDataManagerQueue() {
  std::shared_lock<std::shared_mutex> hold(g_dataManagerQueueLock);
  DataManagerQueue* queue = g_dataManagerQueue;
  if (queue == nullptr) hold.unlock();
  return DataManagerQueueHandle(queue, std::move(hold));
}
void SetAppConfigObject(ConfigObject* config) { g_config.store(config, std::memory_order_release); }

ConfigObject* GetAppConfigObject() { return g_config.load(std::memory_order_acquire); }
