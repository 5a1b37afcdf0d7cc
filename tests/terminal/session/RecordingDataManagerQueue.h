#pragma once
// A data manager queue that keeps every call with a copy of its data.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "DataManagerQueue.h"
#include "DepthMarketData.h"
#include "MarketInfo.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

namespace sessiontest {

struct DataManagerCall {
  int type = 0;
  std::string text;
  // Types 0 and 66: the quote as the record held it, and the window messages
  // posted but not yet pumped when the call came.
  DepthMarketData quote{};
  size_t windowMessagesPending = 0;
};

class RecordingDataManagerQueue : public DataManagerQueue {
 public:
  void DropAccountSelectedPosToQueue(const char* accountId) override { Add(69, accountId); }
  void RtnMarketToQueue(MarketInfo* record) override { AddQuote(0, record); }
  void RtnMarketPriceToQueue(MarketInfo* record) override { AddQuote(66, record); }

  std::vector<DataManagerCall> Calls() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_calls;
  }
  std::vector<DataManagerCall> Calls(int type) {
    std::vector<DataManagerCall> out;
    for (const auto& call : Calls())
      if (call.type == type) out.push_back(call);
    return out;
  }
  bool WaitCount(int type, size_t n, int timeoutMs = 10000) {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
      size_t seen = 0;
      for (const auto& call : m_calls) seen += call.type == type ? 1 : 0;
      return seen >= n;
    });
  }
  // Calls in progress at this moment.
  int Active() const { return m_active; }

 private:
  void Add(int type, const char* text) {
    ++m_active;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_calls.push_back(DataManagerCall{type, text});
    }
    --m_active;
  }
  void AddQuote(int type, MarketInfo* record) {
    ++m_active;
    DataManagerCall call;
    call.type = type;
    record->GetDepthMarketData(&call.quote);
    call.text = call.quote.InstrumentID;
    call.windowMessagesPending = WndSystem::Queue().GetPendingCount();
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_calls.push_back(call);
      m_changed.notify_all();
    }
    --m_active;
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<DataManagerCall> m_calls;
  std::atomic<int> m_active{0};
};

}  // namespace sessiontest
