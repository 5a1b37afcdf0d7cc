/*
 * Holds the process-wide data manager pointer in an atomic, whose release store lets acquiring
 * readers see the object's earlier writes.
 */
#include "AppDataManager.h"

#include <atomic>

static std::atomic<DataManager*> g_dataManager{nullptr};

void SetAppDataManager(DataManager* dataManager) { g_dataManager.store(dataManager, std::memory_order_release); }

void ClearAppDataManager(DataManager* dataManager) {
  DataManager* expected = dataManager;
  g_dataManager.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

DataManager* GetAppDataManager() { return g_dataManager.load(std::memory_order_acquire); }
