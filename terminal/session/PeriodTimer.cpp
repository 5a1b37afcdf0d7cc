/*
 * Turns elapsed milliseconds into 10-ms ticks on one thread and calls the registered handlers from
 * it. The process's instance is made on demand and found under g_instanceLock, while the handler
 * map has its own m_lock. Where both are needed, g_instanceLock is taken first.
 */
#include "PeriodTimer.h"

#include <mutex>

#include "Kelvo_AutoLock.h"
#include "Kelvo_Thread.h"

namespace {

std::mutex g_instanceLock;
PeriodTimer* g_instance = nullptr;  // made by Instance, deleted by Shutdown

}  // namespace

PeriodTimer& PeriodTimer::Instance() {
  std::lock_guard<std::mutex> guard(g_instanceLock);
  if (g_instance == nullptr) g_instance = new PeriodTimer;
  return *g_instance;
}

void PeriodTimer::Shutdown() {
  PeriodTimer* timer = nullptr;
  {
    // The pointer is detached under the lock but deleted after it, so other users of the lock are
    // not held up while the thread ends.
    std::lock_guard<std::mutex> guard(g_instanceLock);
    timer = g_instance;
    g_instance = nullptr;
  }
  delete timer;
}

PeriodTimer::PeriodTimer(TickSource tick)
    : m_thread("PeriodTimer", &PeriodTimer::Run, this),
      m_tick(tick ? std::move(tick) : TickSource(&Kelvo_THREAD_GetTickCount)) {
  m_stopEvent.Reset();
  m_thread.Start();
}

PeriodTimer::~PeriodTimer() { Stop(); }

void PeriodTimer::Stop() {
  // The event ends RunLoop at its next Wait. m_lock is taken only after the thread was stopped,
  // because a tick in progress needs it to finish.
  m_stopEvent.Set();
  m_thread.Stop(2000);
  Kelvo_AutoLock guard(&m_lock);
  m_handlers.clear();
}

void PeriodTimer::Run(void* self) { static_cast<PeriodTimer*>(self)->RunLoop(); }

void PeriodTimer::RunLoop() {
  m_lastDue = m_tick();
  while (m_thread.Running()) {
    if (m_stopEvent.Wait(1) == 0) break;
    // Unsigned subtraction stays right across the wrap at 2^32. The test is strict: with m_lastDue
    // 100, time 110 waits and 111 fires. At 135 it fires three times, moving m_lastDue to 110, 120
    // and 130.
    while (static_cast<uint32_t>(m_tick() - m_lastDue) > kPeriodMs) {
      FireAll();
      m_lastDue += kPeriodMs;
    }
  }
}

void PeriodTimer::FireAll() {
  Kelvo_AutoLock guard(&m_lock);
  for (const auto& [handler, ids] : m_handlers) {
    for (int32_t id : ids) handler->OnPeriodTimer(id);
  }
}

void PeriodTimer::AddHandler(PeriodTimerHandler* handler, int32_t id) {
  if (handler == nullptr) return;
  Kelvo_AutoLock guard(&m_lock);
  m_handlers[handler].insert(id);
}

void PeriodTimer::RemoveTimerId(PeriodTimerHandler* handler, int32_t id) {
  Kelvo_AutoLock guard(&m_lock);
  const auto found = m_handlers.find(handler);
  if (found != m_handlers.end()) found->second.erase(id);
}

void PeriodTimer::RemoveHandler(PeriodTimerHandler* handler) {
  Kelvo_AutoLock guard(&m_lock);
  m_handlers.erase(handler);
}

bool PeriodTimerHandler::StartPeriodTimer(int32_t id) {
  PeriodTimer::Instance().AddHandler(this, id);
  return true;
}

// Removal makes no timer: after Shutdown there is nothing to remove from.
bool PeriodTimerHandler::StopPeriodTimer(int32_t id) {
  // Held through the removal, so that Shutdown cannot detach and delete the instance between the
  // test and the call.
  std::lock_guard<std::mutex> guard(g_instanceLock);
  if (g_instance != nullptr) g_instance->RemoveTimerId(this, id);
  return true;
}

void PeriodTimerHandler::StopAllPeriodTimers() {
  std::lock_guard<std::mutex> guard(g_instanceLock);
  if (g_instance != nullptr) g_instance->RemoveHandler(this);
}
