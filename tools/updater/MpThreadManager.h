#pragma once
// The process-wide registry of the updater's worker threads by thread id, and
// the sink their log lines go to (none unless one is installed).
#include <cstdarg>
#include <cstdint>
#include <map>
#include <mutex>

class MpThread;

class MpThreadLogSink {
 public:
  virtual ~MpThreadLogSink() = default;
  virtual void Print(int level, const char* format, va_list args) = 0;
};

class MpThreadManager {
 public:
  static MpThreadManager& Instance();

  void Register(int32_t threadId, MpThread* thread);
  void Unregister(int32_t threadId);
  MpThread* Find(int32_t threadId);
  size_t Count();

  // Borrowed; null for none.
  void SetLogSink(MpThreadLogSink* sink);
  void Log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

 private:
  MpThreadManager() = default;
  std::mutex m_lock;
  std::map<int32_t, MpThread*> m_threads;
  MpThreadLogSink* m_sink = nullptr;
};
