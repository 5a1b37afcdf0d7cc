/*
 * Creates the log and the unzip cache on start-up and destroys them on clean-up. One lock and one
 * flag make a repeated call do nothing, and clean-up allows a new start.
 */
#include "KVMonitorClientLibrary.h"

#include <mutex>

#include "InsUnZipCache.h"
#include "KVClientLog.h"

namespace {
std::mutex g_startLock;
bool g_started = false;
}  // namespace

void KVMonitorClientStartup() {
  std::lock_guard<std::mutex> guard(g_startLock);
  if (g_started) return;
  // The log comes first because the version line below is traced into it.
  KVClientLog::Create();
  InsUnZipCache::Create();
  KVClientLog::Trace(1, "Current version: user monitor api 4.1.2.9 x32");
  g_started = true;
}

void KVMonitorClientCleanup() {
  std::lock_guard<std::mutex> guard(g_startLock);
  if (!g_started) return;
  KVClientLog::Destroy();
  InsUnZipCache::Destroy();
  g_started = false;
}
