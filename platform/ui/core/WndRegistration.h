#pragma once
// A window's place in the process-wide registry for as long as the object
// lives: registers on construction and unregisters on destruction (both on the
// user-interface thread), so a view that goes can never be posted to again.
#include "WndHandle.h"

class WndReceiver;

class WndRegistration {
 public:
  explicit WndRegistration(WndReceiver* receiver);
  ~WndRegistration();
  WndRegistration(const WndRegistration&) = delete;
  WndRegistration& operator=(const WndRegistration&) = delete;

  WndHandle GetHandle() const { return m_hWnd; }

 private:
  WndHandle m_hWnd;
};
