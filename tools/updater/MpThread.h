#pragma once
// A named worker thread of the updater: created at once, it waits at a start
// gate until resumed, and it can be asked to stop from another thread with a
// bounded wait. It is never ended forcibly: a thread that outlives its stop is
// logged, and releasing the MpThread waits for it.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class MpThread {
 public:
  static constexpr int STATE_INVALID = 0;
  static constexpr int STATE_RUNNING = 1;
  static constexpr int STATE_SUSPENDED = 2;

  using Entry = int32_t (*)(void* argument);

  MpThread(Entry entry, void* argument, bool startNow, const char* name);
  // Stop (2,000 ms), then waits for the thread to end.
  ~MpThread();
  MpThread(const MpThread&) = delete;
  MpThread& operator=(const MpThread&) = delete;

  int Resume();
  bool IsAlive();
  int NotifyStopping();
  // Asks the thread to stop and waits at most ms; the elapsed milliseconds.
  int Stop(int ms);
  // Records code as the exit code and asks the thread to stop.
  bool Kill(int32_t code);

  // For the entry: false once a stop was asked for.
  bool KeepRunning();
  int State();
  static const char* StateName(int state);
  int32_t ExitCode();
  int32_t ThreadId() const { return m_threadId; }
  const std::string& Name() const { return m_name; }
  // Waits until the thread has ended, at most ms; true when it has.
  bool WaitForExit(int ms);

 private:
  void Run();

  std::string m_name;
  Entry m_entry;
  void* m_argument;
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_state = STATE_INVALID;
  bool m_keepRunning = false;
  bool m_gateOpen = false;
  bool m_exited = false;
  bool m_killed = false;
  int32_t m_exitCode = 0;
  int64_t m_lastAlive = 0;
  int32_t m_threadId = -1;
  int32_t m_shownId = -1;  // the id in the log lines, kept after the end
  std::thread m_thread;
};
