#pragma once
// The entry of "CheckUpdateThread", argument the application object. Until
// the update check lands it checks nothing and returns.
#include <cstdint>

inline uint32_t CheckUpdateThreadProc(void*) { return 0; }
