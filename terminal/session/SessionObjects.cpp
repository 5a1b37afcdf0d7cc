#include "SessionObjects.h"

#include <atomic>

static std::atomic<bool> g_allWindowsReady{false};

void SetAllWindowsReady() { g_allWindowsReady.store(true, std::memory_order_release); }

bool IsAllWindowsReady() { return g_allWindowsReady.load(std::memory_order_acquire); }
