#pragma once
// The player of the tests: keeps every call, and lets a test wait for a
// number of calls. A beep blocks its caller for its length unless released,
// as a real one would, so a thread can be caught inside it.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "SoundPlayer.h"

class RecordingSoundPlayer : public SoundPlayer {
 public:
  struct Call {
    bool beep;
    std::string path;
    int hz;
    int ms;
    bool operator==(const Call&) const = default;
  };
  static Call FileCall(const std::string& path) { return {false, path, 0, 0}; }
  static Call BeepCall(int hz, int ms) { return {true, "", hz, ms}; }

  // With false, a beep returns at once (the default: tests stay fast).
  void SetBeepBlocks(bool blocks) { m_bBeepBlocks = blocks; }

  bool PlaySoundFile(const char* path) override {
    Record({false, path != nullptr ? path : "", 0, 0});
    return path != nullptr && *path != '\0';
  }
  bool Beep(int hz, int ms) override {
    Record({true, "", hz, ms});
    if (!m_bBeepBlocks) return true;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_bReleased; });
    return true;
  }
  // Ends a blocking beep now, and every later one at once.
  void Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bReleased = true;
    m_changed.notify_all();
  }
  std::vector<Call> Calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }
  // True once at least count calls arrived (false after the limit).
  bool WaitForCalls(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_calls.size() >= count; });
  }

 private:
  void Record(Call call) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(std::move(call));
    m_changed.notify_all();
  }
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Call> m_calls;
  bool m_bBeepBlocks = false;
  bool m_bReleased = false;
};
