#pragma once
// A data manager queue that keeps every call with a copy of its data.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "DataManagerQueue.h"

namespace sessiontest {

struct DataManagerCall {
  int type = 0;
  std::string text;
};

class RecordingDataManagerQueue : public DataManagerQueue {
 public:
  void DropAccountSelectedPosToQueue(const char* accountId) override { Add(69, accountId); }

  std::vector<DataManagerCall> Calls() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_calls;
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

  std::mutex m_lock;
  std::vector<DataManagerCall> m_calls;
  std::atomic<int> m_active{0};
};

}  // namespace sessiontest
