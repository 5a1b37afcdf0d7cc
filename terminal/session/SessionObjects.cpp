#include "SessionObjects.h"

#include <atomic>

static std::atomic<bool> g_allWindowsReady{false};
static std::atomic<ConfigObject*> g_config{nullptr};

void SetAllWindowsReady() { g_allWindowsReady.store(true, std::memory_order_release); }

bool IsAllWindowsReady() { return g_allWindowsReady.load(std::memory_order_acquire); }

void SetAppConfigObject(ConfigObject* config) { g_config.store(config, std::memory_order_release); }

ConfigObject* GetAppConfigObject() { return g_config.load(std::memory_order_acquire); }
