#pragma once
// The quote throttle between the market-data manager and the market view. It
// keeps the newest waiting quote of each instrument, in the order the
// instruments first came, and releases the oldest one only once the market
// view has acknowledged the previous release and the market delay has passed
// since it. A released quote goes to the data manager (type 0) and to the
// market window (1083, a MarketInfo the view frees).
//
// Threads: every decision on the worker "KelvoMarket", which alone touches
// the pending list, the flags and the times. Feed threads, the user-interface
// thread and the timer thread only append to the input queue.
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Kelvo_Event.h"
#include "Kelvo_Queue.h"
#include "Kelvo_Thread.h"
#include "Kelvo_Timer.h"
#include "MarketCacheItem.h"
#include "WndHandle.h"

class Kelvo_Log;
class MarketInfo;

class MarketCache : public Kelvo_Timer {
 public:
  // Milliseconds of a monotonic counter that wraps at 2^32.
  using TickSource = uint32_t (*)();
  static constexpr uint32_t DefaultMarketDelay = 50;
  static constexpr uint32_t RetryTimerMs = 50;

  explicit MarketCache(TickSource tickSource = &Kelvo_THREAD_GetTickCount);
  // Stops the timers, then the worker (2,000 ms at most), then frees every
  // pending and queued item.
  ~MarketCache() override;
  MarketCache(const MarketCache&) = delete;
  MarketCache& operator=(const MarketCache&) = delete;

  // Starts the worker. A delay outside 1 to 10,000 ms leaves 50.
  void Start(Kelvo_Log* log, WndHandle marketWnd, int32_t marketDelay);
  // Lets the worker take items; until then it waits.
  void Enable();
  // A heap copy of the record's quote, taken under its lock.
  void QuoteToQueue(MarketInfo* record);
  void AckToQueue(const char* instrumentId);
  void OnTimer(uint32_t id, uint32_t fireCount, uint32_t owner, uint32_t attr, uint32_t seq,
               const char* data) override;

  uint32_t GetMarketDelay() const { return m_nMarketDelay; }
  // Quotes handed in so far, and those the worker has merged into its list.
  uint64_t GetQueuedQuoteCount() const { return m_nQueuedQuotes.load(std::memory_order_relaxed); }
  uint64_t GetMergedQuoteCount() const { return m_nMergedQuotes.load(std::memory_order_relaxed); }

 protected:
  // The one-shot retry timer; its id, 0 when none could be armed.
  virtual uint32_t ArmRetryTimer();

 private:
  static uint32_t ThreadEntry(void* self);
  void Run();
  void Handle(MarketCacheItem* item);
  void OnQuote(MarketCacheItem* item);
  void Send();

  TickSource m_tickSource;
  Kelvo_Thread* m_pThread = nullptr;  // owned
  Kelvo_Queue m_InputQueue{1, 1};
  Kelvo_Event m_EnabledEvent{1, 0};
  Kelvo_Log* m_pLog = nullptr;  // borrowed
  std::atomic<bool> m_bEnabled{false};
  std::atomic<uint64_t> m_nQueuedQuotes{0};
  std::atomic<uint64_t> m_nMergedQuotes{0};
  WndHandle m_hMarketWnd = 0;
  uint32_t m_nMarketDelay = DefaultMarketDelay;

  // The worker's own.
  Kelvo_Queue m_PendingList{0, 0};
  // Each pending instrument's item, so a quote finds its place without walking
  // the list; the list keeps the order.
  std::unordered_map<std::string, MarketCacheItem*> m_PendingIndex;
  bool m_bAcknowledged = true;
  uint32_t m_nLastSendTime = 0;
  bool m_bTimerArmed = false;
  bool m_bRetryAfterWait = false;  // no timer could be armed: retry after the next idle wait
};
