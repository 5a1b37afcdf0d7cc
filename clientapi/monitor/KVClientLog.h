#pragma once
// The risk-monitor library's own log "KVClientLog" (level 5, 10 MB files),
// which exists from the library's start-up to its clean-up. Lines written
// while it does not exist are lost.
#include <cstdarg>

class Kelvo_Log;

namespace KVClientLog {
inline constexpr int Level = 5;
inline constexpr int SizeLimit = 10 * 1024 * 1024;

// The log, or null outside start-up and clean-up.
Kelvo_Log* Get();
void Trace(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Creates the log and routes the base library's debug messages into it.
void Create();
// Restores the silent debug hook and deletes the log.
void Destroy();
}  // namespace KVClientLog
