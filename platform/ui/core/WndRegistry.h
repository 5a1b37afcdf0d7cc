#pragma once
// The windows that may receive posted messages. Windows register and
// unregister on the user-interface thread; any thread may ask whether a
// handle is registered (that is what a post checks).
#include <mutex>
#include <unordered_map>

#include "WndHandle.h"

class WndReceiver;

class WndRegistry {
 public:
  WndRegistry() = default;
  WndRegistry(const WndRegistry&) = delete;
  WndRegistry& operator=(const WndRegistry&) = delete;

  // A new handle for the receiver (borrowed until it unregisters).
  WndHandle Register(WndReceiver* receiver);
  // Messages still queued for the handle are freed by the pump, not delivered.
  void Unregister(WndHandle wnd);
  bool IsRegistered(WndHandle wnd) const;
  // The receiver of a registered handle, or null.
  WndReceiver* Find(WndHandle wnd) const;
  size_t GetCount() const;

 private:
  mutable std::mutex m_mutex;
  std::unordered_map<WndHandle, WndReceiver*> m_windows;
  WndHandle m_lastHandle = 0;
};
