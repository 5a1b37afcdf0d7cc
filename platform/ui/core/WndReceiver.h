#pragma once
// A window that receives posted messages. Its handler runs on the
// user-interface thread; a record the handler does not take is freed after it.
struct WndMessage;

class WndReceiver {
 public:
  virtual ~WndReceiver() = default;
  virtual void OnWndMessage(WndMessage& message) = 0;
};
