#pragma once
// The logging class of the system. Lines carry the local date and time with
// milliseconds and the thread id, and go into one folder per day under the main
// folder ("log_files" beside the program unless SetMainDir says otherwise); a new
// file starts on a new day and when a file reaches its size limit. A line is
// written when its level is at most the threshold; the level is not printed.
#include <cstdarg>

class LogEngine;

class Kelvo_Log {
 public:
  explicit Kelvo_Log(int withLock = 1);
  virtual ~Kelvo_Log();
  Kelvo_Log(const Kelvo_Log&) = delete;
  Kelvo_Log& operator=(const Kelvo_Log&) = delete;

  void Init(const char* name, int level);
  void changeLevel(int level);
  // At least 1,048,576 bytes per file.
  void SetSizeLimit(int bytes);
  void SetLineLimit(int lines);

  void Trace(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void print(int level, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
  // The date and time of the line come from time (seconds since 1970).
  void Trace(long time, int level, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void print(long time, int level, const char* format, va_list args) __attribute__((format(printf, 4, 0)));
  // One line, then len bytes of data as "%02X " pairs, 32 to a line.
  void HexLog(int level, const char* data, int len, const char* format, ...) __attribute__((format(printf, 5, 6)));
  void HexPrint(int level, const char* data, int len, const char* format, va_list args)
      __attribute__((format(printf, 5, 0)));
  // A continuation line: indented by the prefix's width, no level test.
  void Write(const char* text);

  void SetMainDir(const char* folder);
  const char* GetDirInfo();
  void FFlush();
  void CheckFile();

 private:
  LogEngine* m_engine;  // owned by the object manager while registered
};
