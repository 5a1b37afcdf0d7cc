/*
 * Keeps the log pointer in an atomic, so that setting and reading it on different threads is not a
 * data race.
 */
#include "WndMessageLog.h"

#include <atomic>
#include <cstdarg>

#include "Kelvo_Log.h"

namespace {
std::atomic<Kelvo_Log*> g_log{nullptr};
}

void SetWndMessageLog(Kelvo_Log* log) { g_log.store(log, std::memory_order_release); }

Kelvo_Log* GetWndMessageLog() { return g_log.load(std::memory_order_acquire); }

void WndMessageLogLine(int level, const char* format, ...) {
  // Read once, so the pointer tested is the pointer used.
  Kelvo_Log* log = GetWndMessageLog();
  if (log == nullptr) return;
  va_list args;
  va_start(args, format);
  log->print(level, format, args);
  va_end(args);
}
