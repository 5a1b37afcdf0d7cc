/*
 * Formats a printf-style line into a stack buffer, or into a heap string when it does not fit, and
 * passes the finished text to LogText.
 */
#include "HttpLogger.h"

#include <cstdio>
#include <string>

void HttpLogger::Log(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  char small[512];
  int length = vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) {
    va_end(copy);
    return;
  }
  // The length excludes the NUL: 511 characters fit, while 512 need the second pass with the
  // copied arguments.
  if (static_cast<size_t>(length) < sizeof small) {
    va_end(copy);
    LogText(level, small);
    return;
  }
  std::string text(static_cast<size_t>(length) + 1, '\0');
  vsnprintf(text.data(), text.size(), format, copy);
  va_end(copy);
  text.resize(static_cast<size_t>(length));
  LogText(level, text.c_str());
}
