#include "SessionObjects.h"

#include <atomic>
#include <mutex>

static std::atomic<bool> g_allWindowsReady{false};
static std::atomic<ConfigObject*> g_config{nullptr};
static std::atomic<MonitorApi*> g_monitorApi{nullptr};
static std::atomic<CTradeCacheCenter*> g_cacheCenter{nullptr};

static std::shared_mutex g_dataManagerQueueLock;
// Written under the exclusive lock, read under the shared one; read once more
// before locking, so that callers stop taking the lock as soon as a clear has
// begun and the clear is never kept waiting by a stream of new calls.
static std::atomic<DataManagerQueue*> g_dataManagerQueue{nullptr};

void SetAllWindowsReady() { g_allWindowsReady.store(true, std::memory_order_release); }

bool IsAllWindowsReady() { return g_allWindowsReady.load(std::memory_order_acquire); }

void SetAppConfigObject(ConfigObject* config) { g_config.store(config, std::memory_order_release); }

ConfigObject* GetAppConfigObject() { return g_config.load(std::memory_order_acquire); }
void SetAppMonitorApi(MonitorApi* monitorApi) { g_monitorApi = monitorApi; }

MonitorApi* GetAppMonitorApi() { return g_monitorApi; }

void SetAppCacheCenter(CTradeCacheCenter* cacheCenter) { g_cacheCenter = cacheCenter; }

CTradeCacheCenter* GetAppCacheCenter() { return g_cacheCenter; }

void SetAppDataManagerQueue(DataManagerQueue* queue) {
  if (queue == nullptr) g_dataManagerQueue.store(nullptr, std::memory_order_release);
  std::unique_lock<std::shared_mutex> exclusive(g_dataManagerQueueLock);
  g_dataManagerQueue.store(queue, std::memory_order_release);
}

DataManagerQueueHandle GetAppDataManagerQueue() {
  if (g_dataManagerQueue.load(std::memory_order_acquire) == nullptr) return DataManagerQueueHandle(nullptr, {});
  std::shared_lock<std::shared_mutex> hold(g_dataManagerQueueLock);
  DataManagerQueue* queue = g_dataManagerQueue.load(std::memory_order_acquire);
  if (queue == nullptr) hold.unlock();
  return DataManagerQueueHandle(queue, std::move(hold));
}
