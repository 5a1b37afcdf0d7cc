/*
 * Turns the library's global debug hooks into a list that a test can search. A message enters
 * through a static hook function, is formatted, and is stored in the instance Current() points to,
 * under one static mutex that the searches take too. Each stored line wakes WaitForLogLine, which
 * then searches again. Messages sent before construction are not captured, so create the object
 * first.
 */
#pragma once
// Collects the library's debug messages from both hooks, rendered by the
// library's own formatter, so tests can wait for a line and check its text.
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Kelvo_KernelDebug.h"
#include "Kelvo_String.h"

struct CapturedLine {
  bool fromLogHook;
  int level;
  std::string text;
  bool operator==(const CapturedLine&) const = default;
};

// Keep one instance alive at a time: the hooks and Current() are shared by the process, so a
// second one would take over the messages, and destroying either resets the hooks.
class KernelDebugCapture {
 public:
  KernelDebugCapture() {
    Current() = this;
    SetKelvo_KernelDebugLogFunction(OnLog);
    SetKelvo_KernelDebugPrintFunction(OnPrint);
  }
  ~KernelDebugCapture() {
    // Hooks go first, then the pointer under the mutex. A Record call still running either
    // finishes its push before the lock is granted or finds nullptr and returns.
    ResetKelvo_KernelDebugLogFunction();
    ResetKelvo_KernelDebugPrintFunction();
    std::lock_guard<std::mutex> guard(Lock());
    Current() = nullptr;
  }
  KernelDebugCapture(const KernelDebugCapture&) = delete;
  KernelDebugCapture& operator=(const KernelDebugCapture&) = delete;

  // Lines of the log hook that contain every one of the parts, in arrival order.
  std::vector<CapturedLine> LogLines(const std::vector<std::string>& parts) const { return Matching(true, parts); }
  std::vector<CapturedLine> PrintLines(const std::vector<std::string>& parts) const { return Matching(false, parts); }

  // True once the log hook has seen a line holding every part (within 10 s).
  bool WaitForLogLine(const std::vector<std::string>& parts, int ms = 10000) {
    std::unique_lock<std::mutex> guard(Lock());
    // The predicate runs with the mutex held, hence MatchingLocked: Matching would lock the same
    // non-recursive mutex again. A line stored before the call counts at once.
    return m_changed.wait_for(guard, std::chrono::milliseconds(ms),
                              [&] { return !MatchingLocked(true, parts).empty(); });
  }

 private:
  static KernelDebugCapture*& Current() {
    static KernelDebugCapture* current = nullptr;
    return current;
  }
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static void Record(bool fromLogHook, int level, const char* format, va_list args) {
    Kelvo_String text;
    text.vsprintf(format, args);
    std::lock_guard<std::mutex> guard(Lock());
    KernelDebugCapture* capture = Current();
    if (capture == nullptr) return;
    capture->m_lines.push_back({fromLogHook, level, std::string(text.c_str(), text.length())});
    capture->m_changed.notify_all();
  }
  static void OnLog(int level, const char* format, va_list args) { Record(true, level, format, args); }
  static void OnPrint(int level, const char* format, va_list args) { Record(false, level, format, args); }

  std::vector<CapturedLine> MatchingLocked(bool fromLogHook, const std::vector<std::string>& parts) const {
    std::vector<CapturedLine> found;
    for (const CapturedLine& line : m_lines) {
      if (line.fromLogHook != fromLogHook) continue;
      bool all = true;
      // With no parts, each line of the chosen hook matches.
      for (const std::string& part : parts) all = all && line.text.find(part) != std::string::npos;
      if (all) found.push_back(line);
    }
    return found;
  }
  std::vector<CapturedLine> Matching(bool fromLogHook, const std::vector<std::string>& parts) const {
    std::lock_guard<std::mutex> guard(Lock());
    return MatchingLocked(fromLogHook, parts);
  }

  std::vector<CapturedLine> m_lines;
  std::condition_variable m_changed;
};

// printf into a std::string, for the expected texts.
inline std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Formatted(const char* format, ...) {
  // Longer results are cut to 511 characters.
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}
