/*
 * Maps handles to borrowed receivers, with one mutex around each access.
 */
#include "WndRegistry.h"

WndHandle WndRegistry::Register(WndReceiver* receiver) {
  if (receiver == nullptr) return 0;
  std::lock_guard<std::mutex> lock(m_mutex);
  // Counting up before use makes the first handle 1, which keeps 0 free for no window.
  const WndHandle wnd = ++m_lastHandle;
  m_windows.emplace(wnd, receiver);
  return wnd;
}

void WndRegistry::Unregister(WndHandle wnd) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_windows.erase(wnd);
}

bool WndRegistry::IsRegistered(WndHandle wnd) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_windows.count(wnd) != 0;
}

WndReceiver* WndRegistry::Find(WndHandle wnd) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_windows.find(wnd);
  // The lock ends with this return, so the pointer is only dependable on the thread that
  // unregisters windows.
  return it == m_windows.end() ? nullptr : it->second;
}

size_t WndRegistry::GetCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_windows.size();
}
