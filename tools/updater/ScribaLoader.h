#pragma once
// The trace-log library, bound by name at the first log the process makes:
// libscriba.so from the installation folder (KELVO_HOME, else the program's
// own), from the program's own folder, else through the standard library
// search. Without the library, or without its create and destroy functions,
// every log call does nothing; a missing optional function makes its own
// operation do nothing. The library stays loaded until the process ends.
#include <cstdarg>

class ScribaLoader {
 public:
  static constexpr const char* LibraryFileName = "libscriba.so";

  using CreateLog = void* (*)(const char* mainDir, const char* name, int sizeLimit, int level);
  using DestroyLog = void* (*)(void* log);
  using ChangeLevel = int (*)(void* log, int level);
  using Scriba = int (*)(void* log, int level, const char* format, ...);
  using Print = int (*)(void* log, int level, const char* format, va_list args);
  using Write = int (*)(void* log, const char* text);
  using SetLimit = void* (*)(int value);

  struct Functions {
    CreateLog createLog = nullptr;
    DestroyLog destroyLog = nullptr;
    ChangeLevel changeLevel = nullptr;
    Scriba scriba = nullptr;
    Print print = nullptr;
    Write write = nullptr;
    SetLimit setLogDiskLimit = nullptr;
    SetLimit setLogFilesLimit = nullptr;
  };

  // Loads at the first call; null functions throughout when it could not.
  static const Functions& Get();
  static bool Loaded() { return Get().createLog != nullptr; }

  static void SetLogDiskLimit(int percent);
  static void SetLogFilesLimit(int count);
};
