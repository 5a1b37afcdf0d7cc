#include "KVClientLog.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "Kelvo_KernelDebug.h"
#include "Kelvo_Log.h"

namespace {

std::atomic<Kelvo_Log*> g_log{nullptr};
// Writers hold it shared while they use the log; the clean-up holds it alone
// to delete the log, so no line is being written into a log that goes.
std::shared_mutex g_logUse;

void KernelDebugToLog(int level, const char* format, va_list args) {
  std::shared_lock<std::shared_mutex> use(g_logUse);
  Kelvo_Log* log = g_log.load(std::memory_order_acquire);
  if (log != nullptr) log->print(level, format, args);
}

}  // namespace

namespace KVClientLog {

Kelvo_Log* Get() { return g_log.load(std::memory_order_acquire); }

void Trace(int level, const char* format, ...) {
  std::shared_lock<std::shared_mutex> use(g_logUse);
  Kelvo_Log* log = g_log.load(std::memory_order_acquire);
  if (log == nullptr) return;
  va_list args;
  va_start(args, format);
  log->print(level, format, args);
  va_end(args);
}

void Create() {
  if (g_log.load() != nullptr) return;
  Kelvo_Log* log = new Kelvo_Log(1);
  log->SetSizeLimit(SizeLimit);
  log->Init("KVClientLog", Level);
  g_log.store(log, std::memory_order_release);
  SetKelvo_KernelDebugLogFunction(&KernelDebugToLog);
}

void Destroy() {
  ResetKelvo_KernelDebugLogFunction();
  Kelvo_Log* log = nullptr;
  {
    std::unique_lock<std::shared_mutex> alone(g_logUse);
    log = g_log.exchange(nullptr);
  }
  delete log;
}

}  // namespace KVClientLog
