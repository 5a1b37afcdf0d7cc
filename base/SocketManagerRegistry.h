#pragma once
// The process-wide registry of socket engines: one Client engine for all TCP
// client and UDP handlers, one Server engine per TCP server handler.
#include "Kelvo_SocketManagerHelper.h"

// Creates the empty registry (library start-up).
void InitSocketManagers();
// For Server: the first engine not reserved, handed out reserved; for any other
// kind: the first engine of that kind. A new engine (threads running) when none fits.
Kelvo_SocketManagerHelper* GetSocketManager(int kind);
// Stops and deletes every engine; the registry is then empty (library shut-down).
void StopSocketManagers();
// Frees the registry itself, after StopSocketManagers.
void FreeSocketManagers();
