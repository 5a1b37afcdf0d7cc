#pragma once
// The engine behind a Kelvo_Log: the current file, its day folder, rollover by
// day and by size. Internal to the library; every public operation takes the
// engine's lock (a lock that does nothing for a log made without one).
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <ctime>

#include "Kelvo_KObjManager.h"
#include "Kelvo_String.h"
#include "StreamWriter.h"

class Kelvo_BaseLock;

class LogEngine : public KObjManagedLog {
 public:
  // Wall-clock time in milliseconds since 1970; replaceable so tests can move the clock.
  typedef int64_t (*ClockFunction)();
  static void SetClock(ClockFunction clock);
  static int64_t NowMs();

  // How lines are laid out and when they reach the disk.
  //  StyleBase: "[date time ms thread] " prefix, flushed every line, a size
  //    rollover restarts the numbering at the current hour and quarter.
  //  StyleScriba: "[date time] " prefix, buffered until the buffer fills or
  //    Flush, continuation text written as given; a size rollover keeps the
  //    day's first hour and quarter in the name and restarts the numbering
  //    only once the current quarter of an hour has moved on.
  enum Style { StyleBase = 0, StyleScriba = 1 };

  explicit LogEngine(int withLock, int style = StyleBase);
  ~LogEngine() override;
  LogEngine(const LogEngine&) = delete;
  LogEngine& operator=(const LogEngine&) = delete;

  void Init(const char* name, int level);
  void ChangeLevel(int level);
  void SetSizeLimit(int32_t bytes);
  void SetLineLimit(int32_t lines);
  int Level() const { return m_threshold.load(std::memory_order_relaxed); }

  // One line stamped with time (seconds since 1970) and the clock's milliseconds.
  void Print(int64_t time, int level, const char* format, va_list args) __attribute__((format(printf, 4, 0)));
  // One line stamped with the current time, then a hexadecimal dump of data.
  void HexPrint(int level, const char* data, int len, const char* format, va_list args)
      __attribute__((format(printf, 5, 0)));
  void WriteContinuation(const char* text);
  void SetMainDir(const char* folder);
  const char* MainDir();
  // A copy of the main folder and the last write time, for the watchdog.
  void GetWatchInfo(Kelvo_String* mainFolder, int64_t* lastWrite);
  // Path of the file being written ("" while none is open).
  void GetCurrentFile(Kelvo_String* path);
  void Flush();
  // The file check for the current time, without opening a file.
  void CheckFile();
  // Once a second from the watchdog: the file check, then, when less than 501 MB
  // are free under the main folder, the oldest log folder or files go. 1 when it
  // deleted something or tried to, else 0.
  int WatchdogCheck() override;

  // Free megabytes of the disk holding a folder; 1, or 0 when it cannot be told.
  // Replaceable so tests can pretend the disk is low.
  typedef int (*FreeSpaceFunction)(const char* folder, int64_t* freeMegabytes);
  static void SetFreeSpaceProbe(FreeSpaceFunction probe);

 private:
  void CheckFile(const struct tm& t, bool allowOpen);
  void WritePrefix(const struct tm& t, int milliseconds);
  void WriteDateTimeHead(const struct tm& t);
  int WriteFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void EndLine();
  void CloseFile();

  Kelvo_BaseLock* m_lock;
  const int m_style;
  Kelvo_String m_name;
  std::atomic<int> m_threshold{3};
  StreamWriter m_writer;
  int m_handle = -1;
  Kelvo_String m_mainFolder;
  Kelvo_String m_dayFolder;
  Kelvo_String m_fileName;
  int32_t m_sizeLimit = 2097152;
  int32_t m_lineLimit = 524288;  // kept for callers that set it; no rule uses it
  int64_t m_size = 0;
  int m_year = 0, m_month = 0, m_day = 0;  // date of the day folder; 0 before the first
  int m_hour = 0, m_minute = 0;            // recorded time that names the files
  int64_t m_lastWrite = 0;
  int32_t m_sequence = 1;
  static constexpr int32_t kLastSequence = 999;  // the last a file name holds
  int64_t m_prefixKey = -1;  // the second that m_prefixHead holds
  char m_prefixHead[24] = {};
};
