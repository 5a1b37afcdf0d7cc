#pragma once
// One log of the trace-log library (ScribaLoader): made from a path, a level
// and a size limit per file; lines go through the library's print function.
// Release destroys the log; later calls do nothing. It is also the logger the
// update engine and the downloader write through.
#include <cstdarg>
#include <string>

#include "HttpLogger.h"

class ScribaClient : public HttpLogger {
 public:
  // path "UpdateLog/log.txt": folder "UpdateLog/" and name "log.txt"; a path
  // that names an existing folder gives that folder and an empty name.
  ScribaClient(const char* path, int level, int sizeLimit);
  ~ScribaClient() override;
  ScribaClient(const ScribaClient&) = delete;
  ScribaClient& operator=(const ScribaClient&) = delete;

  void LogV(int level, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
  void LogText(int level, const char* text) override;
  // Through the library's print function, as LogV.
  void Print(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // A blank and the formatted text (at most 1,023 characters), without level test.
  void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void ChangeLevel(int level);
  void Release();
  bool Active() const { return m_handle != nullptr; }

  // How a path splits into the library's folder and file name.
  static void SplitPath(const std::string& path, std::string& folder, std::string& name);

 private:
  void* m_handle = nullptr;
};
