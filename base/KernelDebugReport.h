#pragma once
// A message meant for the program's log and for a console or debugger alike:
// the same level, format and arguments go to the log hook, then the print hook.
#include <cstdarg>

#include "Kelvo_KernelDebug.h"

inline void __attribute__((format(printf, 2, 3))) KernelDebugReport(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  Kelvo_KernelDebugVLog(level, format, args);
  Kelvo_KernelDebugVPrint(level, format, again);
  va_end(again);
  va_end(args);
}
