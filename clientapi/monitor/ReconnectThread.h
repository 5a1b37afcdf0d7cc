#pragma once
// Runs the library's own reconnects of one API object (the next front after
// missed heartbeats, the same front after a protocol fault) on a thread of
// their own, started at the first one. They used to run in the heartbeat's
// OnTimer, but closing a connection waits for its running engine callback,
// and while the timer thread waits every timer of the process stands still;
// a callback that makes or frees an API object needed the timer lock the
// waiting OnTimer held, and neither went on.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class ReconnectThread {
 public:
  enum class Kind { NextFront, SameFront };
  using Runner = std::function<void(Kind)>;

  explicit ReconnectThread(Runner run);
  // Stop.
  ~ReconnectThread();
  ReconnectThread(const ReconnectThread&) = delete;
  ReconnectThread& operator=(const ReconnectThread&) = delete;

  // Queues a reconnect; one of a kind already queued is not queued twice.
  // Ignored after Stop.
  void Post(Kind kind);
  // Drops what is queued and waits for a running reconnect; from a callback
  // of that reconnect it returns at once, and the runner is not called again.
  void Stop();

 private:
  // Shared with the thread, which may outlive the object when a reconnect's
  // own callback stops it.
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Kind> queue;
    bool stopping = false;
    Runner run;
  };
  static void Body(std::shared_ptr<State> state);

  std::shared_ptr<State> m_state;
  std::thread m_thread;  // started by the first Post; guarded by the state's lock
};
