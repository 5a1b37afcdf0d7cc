#pragma once
// The library's one object per process: the registry of logs in creation
// order, the command queue, the disk limit and the service thread, which
// carries out commands as they come and, after 500 ms without one, the
// periodic work: the clean-up of old log folders while the current folder's
// disk is fuller than the limit, and every 10 s a flush and file check of
// every log.
#include <atomic>
#include <cstdint>
#include <thread>

#include "Kelvo_Queue.h"

class Kelvo_String;

class ScribaService {
 public:
  static constexpr int DefaultDiskLimit = 90;

  // Percent of the disk in use, or -1 when it cannot be told.
  typedef double (*DiskUsageFunction)();

  struct Options {
    int32_t commandWaitMs = 500;
    int64_t flushIntervalSeconds = 10;
    DiskUsageFunction diskUsage = nullptr;  // null: CurrentFolderDiskUsage
    bool startThread = true;                // off: the caller turns the loop with ServeOnce
    // Called on the serving thread after each command has been carried out.
    void (*afterCommand)(void* context) = nullptr;
    void* afterCommandContext = nullptr;
  };

  ScribaService();
  explicit ScribaService(const Options& options);
  // Stops the thread, then writes out, closes and frees every log still
  // registered and drops the commands still queued.
  ~ScribaService();
  ScribaService(const ScribaService&) = delete;
  ScribaService& operator=(const ScribaService&) = delete;

  // The service the exported functions use; null before one is installed.
  static ScribaService* Instance();
  static void SetInstance(ScribaService* service);

  // A registered log in the buffered style; null when memory is exhausted.
  void* CreateLog(const char* mainDir, const char* name, int sizeLimit, int level);
  // Queues a command; non-null when queued (a token, not to be used).
  void* QueueDestroy(void* log);
  void* QueueDiskLimit(int percent);
  // The value taken as unsigned, into 20..95.
  static int ClampDiskLimit(int percent);

  // One turn of the loop: waits up to the command wait for a command and
  // carries it out (1), else runs the periodic work (0).
  int ServeOnce();
  void RunPeriodicWork();
  // Stops and joins the thread; later calls do nothing.
  void Stop();

  int DiskLimit() const { return m_diskLimit; }
  // (1 - available / total) x 100 for the disk of the current folder, with
  // the space available to this process; -1 when the disk cannot be asked.
  static double CurrentFolderDiskUsage();
  // -1 for a total of 0; a full disk is 100.
  static double UsagePercent(double availableBytes, double totalBytes);
  // The file at path is one that a registered log has open.
  bool IsOpenLogFile(const char* path);

 private:
  void Run();
  void CarryOut(Kelvo_QueueObject* command);
  void CleanMainFolders();
  void FlushAndCheckAll();
  static int64_t NowSeconds();

  const Options m_options;
  Kelvo_Queue m_registry{1, 1};
  Kelvo_Queue m_commands{1, 1};
  int m_diskLimit = DefaultDiskLimit;  // serving thread only
  int64_t m_lastFlush = 0;             // seconds since 1970; serving thread only
  std::atomic<bool> m_running{true};
  std::thread m_thread;
};
