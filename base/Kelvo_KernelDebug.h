#pragma once
// The library's diagnostic messages leave it through two process-wide hooks
// that the owning program installs; the library never writes a log of its own.
// Both hooks start as functions that drop every message.
#include <cstdarg>

extern "C" {

typedef void (*Kelvo_KernelDebugFunction)(int level, const char* format, va_list args);

void Kelvo_KernelDebugPrint(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Kelvo_KernelDebugVPrint(int level, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
void Kelvo_KernelDebugLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Kelvo_KernelDebugVLog(int level, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

void SetKelvo_KernelDebugPrintFunction(Kelvo_KernelDebugFunction hook);
void SetKelvo_KernelDebugLogFunction(Kelvo_KernelDebugFunction hook);
void ResetKelvo_KernelDebugPrintFunction();
void ResetKelvo_KernelDebugLogFunction();

}

// Holder of the two hooks, created on first use. The library's shut-down
// deletes it; a later hook call creates a fresh one whose hooks drop messages.
class KernelDebugHooks {
 public:
  virtual ~KernelDebugHooks();
  KernelDebugHooks();
  KernelDebugHooks(const KernelDebugHooks&) = delete;
  KernelDebugHooks& operator=(const KernelDebugHooks&) = delete;

  static KernelDebugHooks* Get();
  static void Destroy();

  Kelvo_KernelDebugFunction PrintHook() const;
  Kelvo_KernelDebugFunction LogHook() const;
  void SetPrintHook(Kelvo_KernelDebugFunction hook);
  void SetLogHook(Kelvo_KernelDebugFunction hook);

 private:
  struct Hooks;
  Hooks* m_hooks;
};
