/* Scriba: dated, size-limited log files with buffered writing, for programs
 * that load the library at run time and bind these functions by name.
 *
 * A log lives under its main folder as
 *   <main>/logfiles-YYYY/MM/YYYY-MM-DD/<name>_YYYY-MM-DD HH-Q[NNN].log
 * Lines are "[YYYY-MM-DD HH:MM:SS] " and the text. They are buffered (8,192
 * bytes per log) and reach the file when the buffer fills, at the library's
 * flush every ten seconds, when a file is closed at a new day or at the size
 * limit, when the log is destroyed, when the library is unloaded and when the
 * process ends through exit(). Lines still buffered when the process is
 * killed are lost.
 *
 * While the disk of the current folder is fuller than the disk limit, the
 * oldest day folders under the logs' main folders are deleted a part at a
 * time; a file a log is writing is never deleted.
 *
 * Handles are not checked: pass only a handle that SL_CreateLog returned and
 * that has not been destroyed. A null handle does nothing. Results that carry
 * no information are 0.
 */
#ifndef SCRIBA_H
#define SCRIBA_H

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

/* mainDir: null or blank for "log_files" beside the program, "/..." or "X:..."
 * as given, anything else below the program's folder. sizeLimit in bytes per
 * file, at least 1,048,576. A line is written when its level is at most
 * level. Null only when memory is exhausted. No file is made yet. */
void* SL_CreateLog(const char* mainDir, const char* name, int sizeLimit, int level);
/* Hands the log to the library's thread, which writes out its buffer, closes
 * its file and frees it; the handle is not used again. Non-null when queued. */
void* SL_DestroyLog(void* log);
int SL_ChangeLevel(void* log, int level);
int SL_Scriba(void* log, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
int SL_Print(void* log, int level, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
/* 21 blanks and text as given (no line end added), without level test. Text
 * written while the log has no open file is dropped when the next one opens. */
int SL_Write(void* log, const char* text);
/* Percent of the disk in use above which old log folders go: 20 to 95 (every
 * negative value counts as 95). Applies from the library's next check. */
void* SL_SetLogDiskLimit(int percent);

/* The types a caller binds with dlsym. */
typedef void* (*SL_CreateLogFunction)(const char* mainDir, const char* name, int sizeLimit, int level);
typedef void* (*SL_DestroyLogFunction)(void* log);
typedef int (*SL_ChangeLevelFunction)(void* log, int level);
typedef int (*SL_ScribaFunction)(void* log, int level, const char* format, ...);
typedef int (*SL_PrintFunction)(void* log, int level, const char* format, va_list args);
typedef int (*SL_WriteFunction)(void* log, const char* text);
typedef void* (*SL_SetLogDiskLimitFunction)(int percent);

#ifdef __cplusplus
}
#endif

#endif
