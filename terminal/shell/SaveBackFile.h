#pragma once
// The back-up of an installation before an upgrade: the files an update may
// replace are copied into a new folder "<tick>BAK" under "back", at their
// paths relative to the installation folder, and back.ini beside "back"
// names that folder with the program's version and the time. The updater and
// the roll-back program restore from it.
#include <cstdint>
#include <ctime>

class KelvoPrompt;
class Kelvo_Log;

// Runs the back-up of folder (GBK, the installation folder) at the current
// tick count and time. On failure shows "升级前客户端备份失败!" and returns
// false; what was copied stays and back.ini is not written. log may be null.
bool SaveBackFile(const char* folder, const char* version, Kelvo_Log* log, KelvoPrompt& prompt);
// The same at a given tick count (the folder's number) and time.
bool SaveBackFileAt(const char* folder, const char* version, uint32_t tick, time_t now, Kelvo_Log* log,
                    KelvoPrompt& prompt);
