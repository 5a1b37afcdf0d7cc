#pragma once
// The entry of "CheckUpdateThread", argument the application object: runs the
// update check and, when an update is offered, hands the prompt over to the
// user-interface thread without waiting for it. Returns 1.
#include <cstdint>

uint32_t CheckUpdateThreadProc(void* argument);
