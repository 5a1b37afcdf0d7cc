/*
 * Passes diagnostic messages to whichever print or log function the owning program has installed.
 * Each dispatch fetches the shared holder, creating it if necessary, loads the matching hook
 * atomically and calls it. A stored hook is never null, so dispatch needs no check, and no lock is
 * held while a hook runs.
 */
#include "Kelvo_KernelDebug.h"

#include <atomic>

namespace {

void DropMessage(int, const char*, va_list) {}

std::atomic<KernelDebugHooks*> g_holder{nullptr};

}  // namespace

// Installing a hook is one pointer store; a message dispatched at that moment
// reaches either the old or the new hook.
struct KernelDebugHooks::Hooks {
  std::atomic<Kelvo_KernelDebugFunction> print{DropMessage};
  std::atomic<Kelvo_KernelDebugFunction> log{DropMessage};
};

KernelDebugHooks::KernelDebugHooks() : m_hooks(new Hooks) {}

KernelDebugHooks::~KernelDebugHooks() { delete m_hooks; }

KernelDebugHooks* KernelDebugHooks::Get() {
  KernelDebugHooks* holder = g_holder.load(std::memory_order_acquire);
  if (holder != nullptr) return holder;
  KernelDebugHooks* fresh = new KernelDebugHooks;
  // If another thread published its holder in the meantime, the exchange fails and loads that one
  // into holder, so racing callers end up with the same object.
  if (g_holder.compare_exchange_strong(holder, fresh, std::memory_order_acq_rel)) return fresh;
  delete fresh;  // another thread created it first
  return holder;
}

// The exchange hands the old holder to a single caller, so a repeated call deletes nothing.
void KernelDebugHooks::Destroy() { delete g_holder.exchange(nullptr, std::memory_order_acq_rel); }

Kelvo_KernelDebugFunction KernelDebugHooks::PrintHook() const { return m_hooks->print.load(std::memory_order_acquire); }
Kelvo_KernelDebugFunction KernelDebugHooks::LogHook() const { return m_hooks->log.load(std::memory_order_acquire); }

void KernelDebugHooks::SetPrintHook(Kelvo_KernelDebugFunction hook) {
  // Null becomes DropMessage, which keeps the stored pointer callable.
  m_hooks->print.store(hook != nullptr ? hook : DropMessage, std::memory_order_release);
}

void KernelDebugHooks::SetLogHook(Kelvo_KernelDebugFunction hook) {
  m_hooks->log.store(hook != nullptr ? hook : DropMessage, std::memory_order_release);
}

extern "C" {

void Kelvo_KernelDebugVPrint(int level, const char* format, va_list args) {
  KernelDebugHooks::Get()->PrintHook()(level, format, args);
}

void Kelvo_KernelDebugPrint(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The va_list form does the dispatch, while va_end has to stay in the function that called
  // va_start.
  Kelvo_KernelDebugVPrint(level, format, args);
  va_end(args);
}

void Kelvo_KernelDebugVLog(int level, const char* format, va_list args) {
  KernelDebugHooks::Get()->LogHook()(level, format, args);
}

void Kelvo_KernelDebugLog(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Kelvo_KernelDebugVLog(level, format, args);
  va_end(args);
}

void SetKelvo_KernelDebugPrintFunction(Kelvo_KernelDebugFunction hook) { KernelDebugHooks::Get()->SetPrintHook(hook); }
void SetKelvo_KernelDebugLogFunction(Kelvo_KernelDebugFunction hook) { KernelDebugHooks::Get()->SetLogHook(hook); }
// A reset drops later messages; it does not bring back an earlier hook.
void ResetKelvo_KernelDebugPrintFunction() { KernelDebugHooks::Get()->SetPrintHook(DropMessage); }
void ResetKelvo_KernelDebugLogFunction() { KernelDebugHooks::Get()->SetLogHook(DropMessage); }

}
