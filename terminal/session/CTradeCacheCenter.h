#pragma once
// Hands server records to windows one message at a time: producers on any
// thread queue post orders, and the centre's thread "TradeCacheCenter" posts
// the next one only when the handler of the previous one has acknowledged it
// (SetNeedSend) or 5,000 ms after the previous post. The user-interface
// thread so holds at most one message of this road, in server order.
//
// Records travel as owned payloads: a post that fails frees its record (and
// does not wait for an acknowledgement that cannot come), and what is still
// queued at Stop or destruction is freed unposted.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "Kelvo_Event.h"
#include "Kelvo_Queue.h"
#include "WndHandle.h"
#include "WndPayload.h"

class Kelvo_Log;
class Kelvo_Thread;
class TradeCacheItem;

class CTradeCacheCenter {
 public:
  // Milliseconds of a wrapping 32-bit clock.
  using TickSource = std::function<uint32_t()>;
  static constexpr uint32_t DefaultTimeoutMs = 5000;

  // Without a tick source the system tick count is used.
  explicit CTradeCacheCenter(TickSource ticks = nullptr, uint32_t timeoutMs = DefaultTimeoutMs);
  // Stops the thread and frees what is queued, records included.
  virtual ~CTradeCacheCenter();
  CTradeCacheCenter(const CTradeCacheCenter&) = delete;
  CTradeCacheCenter& operator=(const CTradeCacheCenter&) = delete;

  // Starts the thread; the log (not owned) must outlive the centre's use.
  void Start(Kelvo_Log* log);
  // Ends the thread and frees every queued item with its record.
  void Stop();

  // Any thread. The record moves into the queue.
  void PostToQueue(WndHandle wnd, uint32_t message, intptr_t wParam, intptr_t lParam, WndPayload record = WndPayload());
  template <class T>
  void PostToQueue(WndHandle wnd, uint32_t message, std::unique_ptr<T> record, intptr_t lParam) {
    PostToQueue(wnd, message, 0, lParam, WndPayload(std::move(record)));
  }
  // Ahead of every waiting post; user-interface thread.
  void NewDayToQueue();
  // The acknowledgement a handler of a message of this road gives first.
  void SetNeedSend(uint32_t message);

  // Makes the thread look at its clock now; for a tick source that jumps.
  void WakeWorker();
  unsigned long GetQueuedCount() { return m_queue.GetItemCount(); }

 protected:
  static uint32_t Run(void* argument);
  void RunLoop();
  void Dispatch(TradeCacheItem& item);
  void Post(TradeCacheItem& item);

 private:
  uint32_t Now() const;

  TickSource m_ticks;
  const uint32_t m_timeoutMs;
  Kelvo_Queue m_queue{1, 1};
  Kelvo_Event m_wake{0, 0};  // automatic reset: acknowledgement, stop or a clock jump
  Kelvo_Thread* m_pThread = nullptr;
  std::atomic<Kelvo_Log*> m_pLog{nullptr};
  std::atomic<bool> m_bStopping{false};
  std::atomic<bool> m_bStopped{false};
  std::atomic<bool> m_bNeedSend{true};
  // Worker thread only.
  uint32_t m_nLastPostTick = 0;
  bool m_bOverdueWarned = false;
};
