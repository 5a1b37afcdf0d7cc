#pragma once
// Start-up and clean-up of the risk-monitor library's process-wide state (its
// log "KVClientLog"). A program calls KVMonitorClientStartup right after
// kvbase_init and before it installs its own debug-log hook, and
// KVMonitorClientCleanup after its own shutdown and before kvbase_fini. Both
// may be called more than once and from any thread.
#include "KVMonitorClientSpi.h"

extern "C" {
KVMONITOR_API void KVMonitorClientStartup();
KVMONITOR_API void KVMonitorClientCleanup();
}
