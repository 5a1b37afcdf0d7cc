/*
 * Runs queued reconnects one at a time on a single worker thread. Post and Stop change the shared
 * state under its lock and wake the worker, which takes the oldest kind and hands it to the
 * runner.
 */
#include "ReconnectThread.h"

#include <pthread.h>

#include <algorithm>

#include "Kelvo_KernelDebug.h"

ReconnectThread::ReconnectThread(Runner run) : m_state(std::make_shared<State>()) { m_state->run = std::move(run); }

ReconnectThread::~ReconnectThread() { Stop(); }

void ReconnectThread::Post(Kind kind) {
  std::lock_guard<std::mutex> guard(m_state->lock);
  if (m_state->stopping) return;
  // A kind leaves the queue before it runs, so posting it during its own run queues one more.
  if (std::find(m_state->queue.begin(), m_state->queue.end(), kind) == m_state->queue.end()) {
    m_state->queue.push_back(kind);
  }
  if (!m_thread.joinable()) m_thread = std::thread(&ReconnectThread::Body, m_state);
  m_state->changed.notify_all();
}

void ReconnectThread::Stop() {
  std::thread thread;
  {
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->stopping = true;
    m_state->queue.clear();
    m_state->changed.notify_all();
    // Moved out under the lock but joined after it is released, because Body must take the lock to
    // see stopping.
    thread = std::move(m_thread);
  }
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();  // it ends when the reconnect that called here returns
    return;
  }
  thread.join();
}

void ReconnectThread::Body(std::shared_ptr<State> state) {
  pthread_setname_np(pthread_self(), "KVReconnect");
  std::unique_lock<std::mutex> guard(state->lock);
  for (;;) {
    state->changed.wait(guard, [&] { return state->stopping || !state->queue.empty(); });
    if (state->stopping) return;
    const Kind kind = state->queue.front();
    state->queue.pop_front();
    // The runner may itself call Post or Stop, which take this non-recursive lock.
    guard.unlock();
    try {
      state->run(kind);
    } catch (...) {
      // An exception leaving a thread function would end the process through std::terminate.
      Kelvo_KernelDebugLog(1, "<error> reconnect: exception");
    }
    guard.lock();
  }
}
