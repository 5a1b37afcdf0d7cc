#pragma once
// Where the window-message service writes its lines: the program's log, set
// by the application at start-up (not owned). Without a log nothing is written.
class Kelvo_Log;

void SetWndMessageLog(Kelvo_Log* log);
Kelvo_Log* GetWndMessageLog();
void WndMessageLogLine(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
