#pragma once
// The crash report: a fatal signal on any thread (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) writes one report into a folder and the process then dies
// by that signal. The handler runs on an alternate stack (so a stack overflow
// of the installing thread is reported too) and makes async-signal-safe calls
// only: everything it needs (the folder's disk form, the local-time offset,
// the backtrace machinery) is prepared when it is installed.
#include <signal.h>
#include <time.h>

#include <cstddef>

// Installs the handler, writing into folder (GBK, relative names against the
// working folder at the time of the crash); the folder is made when the first
// report is written. False when the folder name is too long or a handler could
// not be installed.
bool InstallUnhandledExceptionHandler(const char* folder = "log_dump");

// The handler itself: writes the report and re-raises the signal with its
// default action.
void UnhandledExceptionHandler(int signalNumber, siginfo_t* info, void* context);

// Makes systemFolder (the disk's form) when missing and writes a new report
// file into it, named by MiniDumpFileName from the local time: the signal,
// its code, the fault address, the thread and the backtrace. False when the
// file could not be made. Async-signal-safe.
bool WriteMiniDump(const char* systemFolder, int signalNumber, const siginfo_t* info);

// "<folder>/dmp_YYYY_MM_DD_hh_mm_ss_<ms as %02d>.dmp" into out (cut to size).
// Async-signal-safe.
void MiniDumpFileName(char* out, size_t size, const char* folder, const struct tm& local, int millisecond);
