#pragma once
// Start-up and shut-down of the base library's process-wide services. Each
// program calls kvbase_init first thing in main and kvbase_fini last, after
// every user of the library (the client libraries' own clean-up included) is
// done.
extern "C" {

// The debug-hook holder, the object manager (watchdog held), the timer manager
// (thread not yet started) and the socket engines' registry.
void kvbase_init();
// Stops and frees them in order: socket engines, timer thread, hooks, watchdog.
// A second call does nothing; afterwards no library service starts a thread.
void kvbase_fini();

}

// True once kvbase_fini has begun: late uses of the managers start no thread.
bool KelvoBaseFinished();
