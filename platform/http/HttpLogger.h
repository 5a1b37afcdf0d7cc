#pragma once
// Where the downloader writes its lines: the owner's log, at the owner's
// levels (1 errors ... 4 debug).
#include <cstdarg>

class HttpLogger {
 public:
  virtual ~HttpLogger() = default;
  // Formats as printf does and hands the text to LogText.
  void Log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  virtual void LogText(int level, const char* text) = 0;
};
