#pragma once
// Timings of the risk-monitor connection. The defaults are the protocol's;
// tests shorten them to run the same code quickly.
#include <cstdint>

struct MonitorTimings {
  uint32_t idleMs = 12000;   // a heartbeat goes out after this long without traffic
  uint32_t replyMs = 3000;   // the server has this long to answer a heartbeat
  int maxMissed = 3;         // missed replies in a row that switch to the next front
  uint32_t retryMs = 3000;   // delay before connecting again to the same front
};
