#include "Kelvo_Base.h"

#include <atomic>
#include <mutex>

#include "Kelvo_KObjManager.h"
#include "Kelvo_KernelDebug.h"
#include "Kelvo_Thread.h"
#include "MP_Thread.h"
#include "OsFiles.h"
#include "SocketManagerRegistry.h"
#include "TimerManager.h"

namespace {

std::atomic<bool> g_finished{false};
std::mutex g_lifecycle;

}  // namespace

bool KelvoBaseFinished() { return g_finished.load(std::memory_order_acquire); }

extern "C" {

void kvbase_init() {
  std::lock_guard<std::mutex> guard(g_lifecycle);
  if (KelvoBaseFinished()) return;
  // Every path the program makes starts from these: GBK must hold them.
  OsLayer::CheckProgramLocation();
  KernelDebugHooks::Get();
  Kelvo_KObjManager::CreateInstance();
  TimerManager::Create();
  InitSocketManagers();
}

void kvbase_fini() {
  std::lock_guard<std::mutex> guard(g_lifecycle);
  if (KelvoBaseFinished()) return;
  StopSocketManagers();
  // The timer manager is fetched the usual way (its thread starts if it never
  // ran) and then stopped, so the shut-down is the same in every process.
  TimerManager::Get();
  g_finished.store(true, std::memory_order_release);
  TimerManager::Destroy();
  ResetKelvo_KernelDebugPrintFunction();
  ResetKelvo_KernelDebugLogFunction();
  Kelvo_KObjManager::GetInstance()->StopWatchdog();
  Kelvo_Thread_Sleep(20);
  FreeSocketManagers();
  Kelvo_KObjManager::DeleteInstance();
  // A thread that did not stop may still send a message: its holder stays.
  if (MP_Thread::LeftRunningCount() == 0) KernelDebugHooks::Destroy();
}

}
