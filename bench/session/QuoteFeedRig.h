#pragma once
// What the quote-path benchmarks start from: the base library with a scratch
// working folder and a quiet log, and a scripted quote front feeding Md over
// a CTP feed, with its quote throttle, a market-view double on its own thread
// acknowledging every 1083, and every instrument subscribed. The data
// manager's queue is the benchmark's own.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ConfigObject.h"
#include "DataManagerQueue.h"
#include "Kelvo_Base.h"
#include "Kelvo_Log.h"
#include "MarketInfo.h"
#include "Md.h"
#include "MdServerGroup.h"
#include "ScriptedQuoteFront.h"
#include "ServerEntry.h"
#include "SessionObjects.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace quotebench {

// Seconds of the steady clock, as the front stamps its stream quotes.
inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Once per process: the base library, a scratch folder as the working folder, a quiet log.
struct BenchWorld {
  BenchWorld() {
    kvbase_init();
    char pattern[] = "/tmp/kelvo_quote_bench_XXXXXX";
    folder = mkdtemp(pattern);
    std::filesystem::current_path(folder);
    log.Init("bench", 1);
    log.SetMainDir((folder + "/log_files").c_str());
  }
  std::string folder;
  Kelvo_Log log;
};
inline BenchWorld& World() {
  static BenchWorld world;
  return world;
}

// The market view double: a window on its own thread that acknowledges every
// 1083 through Md::OnQuoteShown, as the market view does after showing it,
// and tells when the feed has logged in (1081). It pumps the process's window
// queue, so every window's messages are delivered on its thread.
class ViewDouble : public WndReceiver {
 public:
  explicit ViewDouble(Md* md) : m_md(md) {
    m_thread = std::thread([this] { Run(); });
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [this] { return m_handle != 0; });
  }
  ~ViewDouble() override {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }
  WndHandle Handle() const { return m_handle; }
  bool WaitLoggedIn(int timeoutMs) {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return m_loggedIn; });
  }
  void OnWndMessage(WndMessage& message) override {
    if (message.message == UM_MdLoginSuccess) {
      {
        std::lock_guard<std::mutex> hold(m_lock);
        m_loggedIn = true;
      }
      m_changed.notify_all();
      return;
    }
    if (message.message != UM_RtnMarketData) return;
    if (auto info = message.record.Take<MarketInfo>()) m_md->OnQuoteShown(info->m_DepthMarketData.InstrumentID);
  }

 private:
  void Run() {
    WndRegistration registration(this);
    WndSystem::Queue().SetWakeUp([this] {
      std::lock_guard<std::mutex> hold(m_lock);
      m_posted = true;
      m_changed.notify_all();
    });
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_handle = registration.GetHandle();
    }
    m_changed.notify_all();
    for (;;) {
      WndSystem::Queue().Pump();
      std::unique_lock<std::mutex> hold(m_lock);
      m_changed.wait(hold, [this] { return m_posted || m_stop; });
      if (m_stop) break;
      m_posted = false;
    }
    WndSystem::Queue().SetWakeUp(nullptr);
    WndSystem::Queue().Clear();
  }
  Md* m_md;
  std::thread m_thread;
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_posted = false;
  bool m_stop = false;
  bool m_loggedIn = false;
  std::atomic<WndHandle> m_handle{0};
};

// The front, Md with a CTP feed to it and the view double, every instrument
// subscribed once the feed has logged in; quotes reach the data manager's
// queue given (borrowed, outliving the feed). ready is false when the feed
// did not log in or the front did not see every subscription.
struct QuoteFeed {
  QuoteFeed(std::vector<std::string> instrumentIds, int marketDelay, DataManagerQueue* dataManager)
      : ids(std::move(instrumentIds)) {
    front.Start();
    config = std::make_unique<ConfigObject>(nullptr, nullptr);
    config->m_nMarketDelay = marketDelay;
    auto group = std::make_unique<MdServerGroup>();
    group->m_bDefault = 1;
    auto server = std::make_unique<ServerEntry>();
    server->m_strProtocol = "tcp";
    server->m_strAddress = "127.0.0.1";
    server->m_nPort = front.Port();
    group->AddServer(server.release());
    config->m_MdServerGroups.push_back(std::move(group));
    SetAppDataManagerQueue(dataManager);
    md = std::make_unique<Md>(&World().log, config.get());
    view = std::make_unique<ViewDouble>(md.get());
    md->SelectMdServerGroup();
    md->SetMarketWnd(view->Handle());
    md->Init();
    if (!view->WaitLoggedIn(10000)) return;
    std::vector<char*> pointers;
    for (auto& id : ids) pointers.push_back(id.data());
    for (size_t at = 0; at < pointers.size(); at += 1000)
      md->SubscribeMarketData(&pointers[at], static_cast<int>(std::min<size_t>(1000, pointers.size() - at)),
                              Md::SubscribeMain);
    ready = front.WaitSubscribed(ids.back(), 10000);
  }
  ~QuoteFeed() {
    front.StopStream();
    md.reset();
    view.reset();
    SetAppDataManagerQueue(nullptr);
    front.Stop();
  }
  QuoteFeed(const QuoteFeed&) = delete;
  QuoteFeed& operator=(const QuoteFeed&) = delete;

  std::vector<std::string> ids;
  quotepeer::ScriptedQuoteFront front;
  std::unique_ptr<ConfigObject> config;
  std::unique_ptr<ViewDouble> view;
  std::unique_ptr<Md> md;
  bool ready = false;
};

// The value below which the fraction of the values lies; 0 for none.
inline double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
  return values[at];
}

}  // namespace quotebench
