#pragma once
// The process-wide window registry and message queue that PostWndMessage and
// the windows of the program use. The desktop program pumps the queue from its
// event loop; tests pump it by hand.
class WndMessageQueue;
class WndRegistry;

class WndSystem {
 public:
  static WndRegistry& Registry();
  static WndMessageQueue& Queue();
};
