/*
 * Installs a handler for fatal signals that writes a text report with a backtrace and then lets
 * the signal end the process. Installation fills the static folder, UTC offset and alternate
 * stack, because the handler can neither allocate nor look up a time zone. The handler passes the
 * folder to WriteMiniDump, which computes the local date by arithmetic, builds its text in stack
 * buffers with SafeText and writes straight to a descriptor.
 */
#include "CrashReport.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "OsFiles.h"

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

char g_folder[1024];      // disk form of the report folder
long g_utcOffset = 0;     // seconds east of UTC when installed (no tz lookup in a handler)
alignas(16) char g_alternateStack[64 * 1024];

// A small async-signal-safe text builder.
class SafeText {
 public:
  SafeText(char* out, size_t size) : m_out(out), m_size(size) {
    if (m_size) m_out[0] = 0;
  }
  // Text that does not fit is cut silently; one byte is kept for the terminator, so the buffer is
  // a valid string after each call.
  SafeText& Add(const char* text) {
    while (text && *text && m_length + 1 < m_size) m_out[m_length++] = *text++;
    if (m_size) m_out[m_length] = 0;
    return *this;
  }
  // Decimal, at least width digits with leading zeros.
  SafeText& Number(long long value, int width = 1) {
    char digits[24];
    int count = 0;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive value
    // has no signed form.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
      // Digits come out lowest first and are reversed below; 7 with width 2 is stored as 7, 0 and
      // printed as "07".
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude && count < 23);
    while (count < width && count < 23) digits[count++] = '0';
    char text[26];
    int at = 0;
    if (negative) text[at++] = '-';
    while (count) text[at++] = digits[--count];
    text[at] = 0;
    return Add(text);
  }
  SafeText& Hex(uintptr_t value) {
    // Fixed width: two digits for each byte of the value, leading zeros included.
    char text[2 + 2 * sizeof(value) + 1] = "0x";
    for (int i = 0; i < static_cast<int>(2 * sizeof(value)); ++i)
      text[2 + i] = "0123456789abcdef"[(value >> (4 * (2 * sizeof(value) - 1 - i))) & 0xF];
    text[sizeof(text) - 1] = 0;
    return Add(text);
  }
  size_t Length() const { return m_length; }

 private:
  char* m_out;
  size_t m_size;
  size_t m_length = 0;
};

// Civil date of a day count since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(long long days, int& year, int& month, int& day) {
  // Counts from 1 March of year 0, so the leap day falls at the end of a year. Day 0 becomes
  // 719468: era 4, day 135080 of it, year 369, day 306 of that year, month index 10, which gives 1
  // January 1970.
  days += 719468;
  // Rounds down for negative counts too, since plain division rounds toward zero.
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

void WriteAll(int fd, const char* text, size_t length) {
  while (length) {
    const ssize_t written = write(fd, text, length);
    // Gives up on an error or a zero write, so the handler cannot loop forever.
    if (written <= 0) return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

const char* SignalName(int signalNumber) {
  switch (signalNumber) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

}  // namespace

void MiniDumpFileName(char* out, size_t size, const char* folder, const struct tm& local, int millisecond) {
  SafeText name(out, size);
  name.Add(folder).Add("/dmp_").Number(local.tm_year + 1900).Add("_").Number(local.tm_mon + 1, 2);
  name.Add("_").Number(local.tm_mday, 2).Add("_").Number(local.tm_hour, 2).Add("_").Number(local.tm_min, 2);
  name.Add("_").Number(local.tm_sec, 2).Add("_").Number(millisecond, 2).Add(".dmp");
}

bool WriteMiniDump(const char* systemFolder, int signalNumber, const siginfo_t* info) {
  // The result is ignored because the folder usually exists; a real failure shows when the file is
  // opened.
  mkdir(systemFolder, 0700);
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const long long localSeconds = static_cast<long long>(now.tv_sec) + g_utcOffset;
  long long days = localSeconds / 86400;
  long long secondOfDay = localSeconds % 86400;
  // Before 1970 the remainder is negative: -18000 becomes second 68400 of day -1, that is 19:00 on
  // 31 December 1969.
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --days;
  }
  struct tm local;
  std::memset(&local, 0, sizeof(local));
  int year, month, day;
  CivilFromDays(days, year, month, day);
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = static_cast<int>(secondOfDay / 3600);
  local.tm_min = static_cast<int>(secondOfDay / 60 % 60);
  local.tm_sec = static_cast<int>(secondOfDay % 60);
  char path[1200];
  MiniDumpFileName(path, sizeof(path), systemFolder, local, static_cast<int>(now.tv_nsec / 1000000));
  // O_EXCL refuses an existing name, so a second report in the same millisecond fails instead of
  // overwriting the first.
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  char line[512];
  SafeText text(line, sizeof(line));
  text.Add("signal ").Number(signalNumber).Add(" (").Add(SignalName(signalNumber)).Add(")\ncode ");
  text.Number(info ? info->si_code : 0).Add("\naddress ").Hex(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
  text.Add("\nprocess ").Number(getpid()).Add("\nthread ").Number(static_cast<long long>(syscall(SYS_gettid)));
  text.Add("\nbacktrace:\n");
  // Written before the stack is walked, so these facts are on disk even if the walk itself faults.
  WriteAll(fd, line, text.Length());
  void* frames[64];
  const int count = backtrace(frames, 64);
  // Writes to the descriptor directly, unlike backtrace_symbols, which allocates.
  backtrace_symbols_fd(frames, count, fd);
  close(fd);
  return true;
}

void UnhandledExceptionHandler(int signalNumber, siginfo_t* info, void*) {
  const int savedErrno = errno;
  WriteMiniDump(g_folder, signalNumber, info);
  errno = savedErrno;
  // SA_RESETHAND put the default action back and SA_NODEFER leaves the signal
  // unblocked, so this ends the process by the same signal.
  raise(signalNumber);
}

bool InstallUnhandledExceptionHandler(const char* folder) {
  const OsLayer::SystemPath system = OsLayer::ToSystemPath(folder ? folder : "log_dump");
  // Leaves room for the file name added later; the longest folder accepted is 959 bytes.
  if (std::strlen(system.c_str()) >= sizeof(g_folder) - 64) return false;
  std::strcpy(g_folder, system.c_str());
  tzset();
  time_t now = time(nullptr);
  struct tm local;
  // Stays fixed from here on, so a later daylight saving change is not followed; if the lookup
  // fails, reports use UTC.
  if (localtime_r(&now, &local)) g_utcOffset = local.tm_gmtoff;
  // The first backtrace loads the unwinder; afterwards it takes no lock.
  void* frame[1];
  backtrace(frame, 1);
  stack_t stack;
  stack.ss_sp = g_alternateStack;
  stack.ss_size = sizeof(g_alternateStack);
  stack.ss_flags = 0;
  // Applies to the calling thread only; a signal on another thread is handled on that thread's own
  // stack unless it sets up one.
  if (sigaltstack(&stack, nullptr) != 0) return false;
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_sigaction = UnhandledExceptionHandler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kFatalSignals)
    if (sigaction(signalNumber, &action, nullptr) != 0) return false;
  return true;
}
