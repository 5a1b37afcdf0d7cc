/*
 * Runs the worker that passes queued window messages on one at a time. The worker waits until
 * m_bNeedSend is set or the timeout since the last post has passed, then takes one item from the
 * head of the queue and posts it. Posting lowers the flag; the receiving handler raises it again
 * through SetNeedSend, which also wakes the worker.
 */
#include "CTradeCacheCenter.h"

#include <algorithm>

#include "Kelvo_Log.h"
#include "Kelvo_Thread.h"
#include "PostWndMessage.h"
#include "TradeCacheItem.h"

namespace {
// The longest single wait of the worker, so that it tells the watchdog it is
// alive well within the watchdog's limit.
constexpr uint32_t LongestWaitMs = 1000;
}  // namespace

CTradeCacheCenter::CTradeCacheCenter(TickSource ticks, uint32_t timeoutMs)
    : m_ticks(std::move(ticks)), m_timeoutMs(timeoutMs) {}

CTradeCacheCenter::~CTradeCacheCenter() {
  Stop();
  m_queue.RemoveAll();
}

uint32_t CTradeCacheCenter::Now() const { return m_ticks ? m_ticks() : Kelvo_THREAD_GetTickCount(); }

// Does nothing while a thread exists. Both stop flags are reset, so the centre can be started
// again after Stop.
void CTradeCacheCenter::Start(Kelvo_Log* log) {
  if (m_pThread != nullptr) return;
  m_pLog = log;
  m_bStopping = false;
  m_bStopped = false;
  m_pThread = new Kelvo_Thread(&CTradeCacheCenter::Run, this, 0, "TradeCacheCenter");
  m_pThread->Resume();
}

void CTradeCacheCenter::Stop() {
  // The flag goes up before the two wake-ups, because the worker may be sleeping on the queue or
  // on the event and must see the flag when it wakes.
  m_bStopping = true;
  m_queue.Signal();
  m_wake.Set();
  if (m_pThread != nullptr) {
    m_pThread->Stop();
    delete m_pThread;
    m_pThread = nullptr;
  }
  m_queue.RemoveAll();
  m_bStopped = true;
}

void CTradeCacheCenter::PostToQueue(WndHandle wnd, uint32_t message, intptr_t wParam, intptr_t lParam,
                                    WndPayload record) {
  m_queue.AddItemAtTail(new TradeCacheItem(TradeCacheItem::Post, wnd, message, wParam, lParam, std::move(record)));
}

void CTradeCacheCenter::NewDayToQueue() {
  m_queue.AddItemAtHead(new TradeCacheItem(TradeCacheItem::NewDay, 0, 0, 0, 0, WndPayload()));
}

void CTradeCacheCenter::SetNeedSend(uint32_t message) {
  if (Kelvo_Log* log = m_pLog.load()) log->Trace(4, "<Debug>CTradeCacheCenter SetNeedSend true [%d]", message);
  m_bNeedSend = true;
  m_wake.Set();
}

void CTradeCacheCenter::WakeWorker() { m_wake.Set(); }

uint32_t CTradeCacheCenter::Run(void* argument) {
  static_cast<CTradeCacheCenter*>(argument)->RunLoop();
  return 0;
}

void CTradeCacheCenter::RunLoop() {
  while (!m_bStopping && m_pThread->Running()) {
    if (!m_bNeedSend) {
      // Unsigned difference: a wrap of the tick counter does not stop the road.
      const uint32_t elapsed = Now() - m_nLastPostTick;
      if (elapsed <= m_timeoutMs) {
        // The wait ends one tick past the limit, since an elapsed time equal to the limit still
        // waits. With a limit of 5000, 4800 elapsed gives a wait of 201 ms, while 1000 elapsed is
        // capped at 1000.
        m_wake.Wait(std::min(m_timeoutMs - elapsed + 1, LongestWaitMs));
        continue;
      }
      if (!m_bOverdueWarned) {
        m_bOverdueWarned = true;
        if (Kelvo_Log* log = m_pLog.load()) log->Trace(2, "<Warn>CTradeCacheCenter Over 5s not post to View!");
      }
    }
    Kelvo_QueueObject* taken = m_queue.RemoveItemAtHead(static_cast<int32_t>(LongestWaitMs));
    if (taken == nullptr) continue;
    std::unique_ptr<TradeCacheItem> item(static_cast<TradeCacheItem*>(taken));
    Dispatch(*item);
  }
}

void CTradeCacheCenter::Dispatch(TradeCacheItem& item) {
  Kelvo_Log* log = m_pLog.load();
  if (m_bStopping) {
    if (log) log->Trace(2, "<Warn> KelvoDB is stop can't excute [%d]", item.m_nMessage);
    return;
  }
  switch (item.m_nKind) {
    case TradeCacheItem::Post:
      Post(item);
      break;
    // Leaves m_bNeedSend as it is, so a new-day item does not use up the permission for the next
    // post.
    case TradeCacheItem::NewDay:
      if (log) log->Trace(4, "<Debug>CTradeCacheCenter SetNewDay [%d]", 0);
      break;
    default:
      break;
  }
}

void CTradeCacheCenter::Post(TradeCacheItem& item) {
  // Lowered before the post: the handler may acknowledge on its own thread before PostWndMessage
  // returns, and clearing the flag afterwards would lose that and hold the queue until the
  // timeout.
  m_bNeedSend = false;
  const bool posted = PostWndMessage(item.m_hWnd, item.m_nMessage, item.m_wParam, item.m_lParam, item.m_record);
  m_nLastPostTick = Now();
  m_bOverdueWarned = false;
  if (!posted) {
    // No handler will acknowledge a message that never arrived.
    item.m_record.Reset();
    m_bNeedSend = true;
  }
}
