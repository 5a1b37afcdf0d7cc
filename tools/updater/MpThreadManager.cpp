/*
 * Keeps a map from thread id to borrowed MpThread and one borrowed log sink, both behind the same
 * mutex, so threads can register, look each other up and log concurrently.
 */
#include "MpThreadManager.h"

MpThreadManager& MpThreadManager::Instance() {
  static MpThreadManager manager;
  return manager;
}

void MpThreadManager::Register(int32_t threadId, MpThread* thread) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_threads[threadId] = thread;
}

void MpThreadManager::Unregister(int32_t threadId) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_threads.erase(threadId);
}

MpThread* MpThreadManager::Find(int32_t threadId) {
  std::lock_guard<std::mutex> lock(m_lock);
  auto found = m_threads.find(threadId);
  return found == m_threads.end() ? nullptr : found->second;
}

size_t MpThreadManager::Count() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_threads.size();
}

void MpThreadManager::SetLogSink(MpThreadLogSink* sink) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_sink = sink;
}

void MpThreadManager::Log(int level, const char* format, ...) {
  // The lock is held through Print: a sink must not call back into the manager, which would
  // deadlock, and SetLogSink returns only after a running Print has ended.
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_sink == nullptr) return;
  va_list args;
  va_start(args, format);
  m_sink->Print(level, format, args);
  va_end(args);
}
