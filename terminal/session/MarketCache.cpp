/*
 * Paces quotes to the market window, one release at a time, and merges what arrives meanwhile.
 * QuoteToQueue, AckToQueue and OnTimer append items; Run takes them off on the worker, and Handle
 * leads each known kind to a try at Send. Send passes on the head of the pending list only with
 * the acknowledgement in, no retry timer armed and the delay over. Items queued before Start and
 * Enable have both run simply wait.
 */
#include "MarketCache.h"

#include <cstring>
#include <memory>

#include "Kelvo_Log.h"
#include "MarketInfo.h"
#include "DataManagerQueue.h"
#include "PostWndMessage.h"
#include "SessionObjects.h"
#include "WndMessageIds.h"

MarketCache::MarketCache(TickSource tickSource) : m_tickSource(tickSource) {}

// Timers stop first so that none adds to a queue being emptied. NotifyQuit precedes the Set
// because a worker never enabled waits without limit and, once woken, must find Running false.
MarketCache::~MarketCache() {
  StopTimers();
  if (m_pThread != nullptr) {
    m_pThread->NotifyQuit();
    m_EnabledEvent.Set();
    m_pThread->Stop();
  }
  m_PendingIndex.clear();
  m_PendingList.RemoveAll();
  delete m_pThread;
  m_InputQueue.RemoveAll();
}

void MarketCache::Start(Kelvo_Log* log, WndHandle marketWnd, int32_t marketDelay) {
  if (m_pThread != nullptr) return;
  m_pLog = log;
  m_hMarketWnd = marketWnd;
  if (marketDelay > 0 && marketDelay <= 10000) m_nMarketDelay = static_cast<uint32_t>(marketDelay);
  // Stored before Resume, since Run reads m_pThread on the new thread.
  m_pThread = new Kelvo_Thread(&MarketCache::ThreadEntry, this, 0, "KelvoMarket");
  m_pThread->Resume();
}

void MarketCache::Enable() {
  m_bEnabled.store(true, std::memory_order_release);
  m_EnabledEvent.Set();
}

void MarketCache::QuoteToQueue(MarketInfo* record) {
  if (record == nullptr) return;
  auto* item = new MarketCacheItem(MarketCacheItem::NewQuote);
  item->m_pQuote = std::make_unique<DepthMarketData>();
  record->GetDepthMarketData(item->m_pQuote.get());
  m_nQueuedQuotes.fetch_add(1, std::memory_order_relaxed);
  m_InputQueue.AddItemAtTail(item);
}

void MarketCache::AckToQueue(const char* instrumentId) {
  auto* item = new MarketCacheItem(MarketCacheItem::Acknowledgement);
  if (instrumentId != nullptr) item->m_strInstrumentId = instrumentId;
  m_InputQueue.AddItemAtTail(item);
}

void MarketCache::OnTimer(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const char*) {
  m_InputQueue.AddItemAtTail(new MarketCacheItem(MarketCacheItem::Timer));
}

uint32_t MarketCache::ArmRetryTimer() { return SetTimer(RetryTimerMs, 1); }

uint32_t MarketCache::ThreadEntry(void* self) {
  static_cast<MarketCache*>(self)->Run();
  return 0;
}

void MarketCache::Run() {
  while (m_pThread->Running()) {
    try {
      if (!m_bEnabled.load(std::memory_order_acquire)) {
        m_EnabledEvent.Wait(0xFFFFFFFFu);
        continue;
      }
      auto* item = static_cast<MarketCacheItem*>(m_InputQueue.RemoveItemAtHead(10));
      if (item == nullptr) {
        if (m_bRetryAfterWait) {
          // Cleared before Send, which sets it again when the delay still runs and no timer can be
          // armed.
          m_bRetryAfterWait = false;
          Send();
        }
        continue;
      }
      std::unique_ptr<MarketCacheItem> owned(item);
      Handle(item);
    } catch (...) {
      if (m_pLog != nullptr) m_pLog->Trace(1, "<Error>[Cache] worker step failed");
    }
  }
}

void MarketCache::Handle(MarketCacheItem* item) {
  switch (item->m_nKind) {
    case MarketCacheItem::NewQuote:
      OnQuote(item);
      break;
    case MarketCacheItem::Acknowledgement:
      m_bAcknowledged = true;
      Send();
      break;
    case MarketCacheItem::Timer:
      m_bTimerArmed = false;
      Send();
      break;
    default:
      break;
  }
}

void MarketCache::OnQuote(MarketCacheItem* item) {
  if (item->m_pQuote == nullptr) return;
  const DepthMarketData& quote = *item->m_pQuote;
  const std::string id(quote.InstrumentID, strnlen(quote.InstrumentID, sizeof quote.InstrumentID));
  // A newer quote overwrites the waiting one and keeps its turn: A1, B1, A2 leave A2, B1.
  auto found = m_PendingIndex.find(id);
  if (found != m_PendingIndex.end()) {
    std::memcpy(found->second->m_pQuote.get(), &quote, sizeof quote);
  } else {
    auto* pending = new MarketCacheItem(MarketCacheItem::NewQuote);
    pending->m_pQuote = std::make_unique<DepthMarketData>(quote);
    m_PendingList.AddItemAtTail(pending);
    m_PendingIndex.emplace(id, pending);
  }
  m_nMergedQuotes.fetch_add(1, std::memory_order_relaxed);
  Send();
}

void MarketCache::Send() {
  if (!m_bAcknowledged) return;
  auto* first = static_cast<MarketCacheItem*>(m_PendingList.PeekHead(0));
  if (first == nullptr) {
    if (m_pLog != nullptr) m_pLog->Trace(2, "<Warn>[Cache] no data to send");
    return;
  }
  if (m_bTimerArmed) return;
  const uint32_t now = m_tickSource();
  // Unsigned subtraction survives the counter's wrap: last send 4294967286 and now 20 give 30. The
  // retry timer is 50 ms whatever the delay, so a delay of 120 first tried after 10 is tried again
  // near 60 and 110 and sent near 160.
  if (now - m_nLastSendTime < m_nMarketDelay) {
    if (ArmRetryTimer() != 0)
      m_bTimerArmed = true;
    else
      m_bRetryAfterWait = true;
    return;
  }
  auto record = std::make_unique<MarketInfo>();
  record->m_DepthMarketData = *first->m_pQuote;
  // Comes before the post: the view frees the posted record, perhaps at once.
  if (auto queue = GetAppDataManagerQueue()) queue->RtnMarketToQueue(record.get());
  // A quote the view never gets is never acknowledged: the gate stays open.
  bool posted = false;
  if (m_hMarketWnd != 0) posted = PostWndMessage(m_hMarketWnd, UM_RtnMarketData, record, 0);
  m_nLastSendTime = now;
  m_bAcknowledged = !posted;
  const DepthMarketData& quote = *first->m_pQuote;
  // The key is read from the item, so this precedes the delete; an entry left behind would make
  // OnQuote write to a freed item.
  m_PendingIndex.erase(std::string(quote.InstrumentID, strnlen(quote.InstrumentID, sizeof quote.InstrumentID)));
  m_PendingList.RemoveItemAtHead(0);
  delete first;
}
