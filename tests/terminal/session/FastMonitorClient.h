#pragma once
// The risk-monitor client the session's tests against the scripted server
// use: it gives up on an idle or silent front within seconds and retries a
// connection after 100 ms, so a test that closes the server's side sees the
// reconnection without waiting out the program's timings.
#include "KVMoniterClient.h"

inline CKVMonitorClientApi* MakeFastMonitorClient() {
  MonitorTimings timings;
  timings.idleMs = 2000;
  timings.replyMs = 1000;
  timings.retryMs = 100;
  return new KVMoniterClient(timings);
}
