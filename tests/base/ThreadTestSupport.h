#pragma once
// Threads for tests that need another thread parked in a blocking call.
// <chrono> is left out on purpose: it does not compile with a GBK execution
// character set, so time is measured with clock_gettime.
#include <time.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "OsThread.h"

// Monotonic time since construction.
class Stopwatch {
 public:
  Stopwatch() { clock_gettime(CLOCK_MONOTONIC, &start_); }
  int64_t Microseconds() const {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (static_cast<int64_t>(now.tv_sec) - start_.tv_sec) * 1000000 + (now.tv_nsec - start_.tv_nsec) / 1000;
  }
  int64_t Milliseconds() const { return Microseconds() / 1000; }

 private:
  timespec start_;
};

// True once the thread is asleep in the kernel (state S), i.e. blocked. Being
// blocked cannot be waited on, so this polls; it gives up after 10 s.
inline bool WaitUntilThreadSleeps(uint32_t threadId) {
  const std::string statPath = "/proc/self/task/" + std::to_string(threadId) + "/stat";
  const Stopwatch sinceStart;
  while (sinceStart.Milliseconds() < 10000) {
    std::ifstream stat(statPath);
    std::stringstream text;
    text << stat.rdbuf();
    const std::string line = text.str();
    // The state follows the command name, which is in parentheses and may hold spaces.
    const std::string::size_type close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S') return true;
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
  return false;
}

// A thread that reports its kernel id before it runs its body.
class TestThread {
 public:
  explicit TestThread(std::function<void()> body)
      : thread_([this, body] {
          idReady_.set_value(OsLayer::CurrentThreadId());
          started_ = true;
          body();
        }) {
    id_ = idReady_.get_future().get();
  }
  ~TestThread() { Join(); }
  TestThread(const TestThread&) = delete;
  TestThread& operator=(const TestThread&) = delete;

  uint32_t Id() const { return id_; }
  // Asleep inside its body, not still handing over its id. Where the body may
  // sleep before the call it is meant to block in, the test needs a mark of
  // its own (see the event tests).
  bool WaitUntilBlocked() const {
    while (!started_) std::this_thread::yield();
    return WaitUntilThreadSleeps(id_);
  }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::promise<uint32_t> idReady_;
  std::atomic<bool> started_{false};
  uint32_t id_ = 0;
  std::thread thread_;
};

// Runs a call on a thread of its own and gives its result.
inline int OnOtherThread(const std::function<int()>& call) {
  int result = 0;
  std::thread([&] { result = call(); }).join();
  return result;
}

