#pragma once
// How the dispatcher sends a queued request of each kind: the client
// operation it calls with the payload and the request id, the size of the
// record that operation reads, and the line it logs.
#include <cstddef>

#include "KVMonitorClientApi.h"
#include "MonitorRequestKind.h"

struct MonitorRequestDispatch {
  MonitorRequestKind kind;
  size_t recordSize;         // the payload the client operation reads
  const char* dispatchLine;  // one %08x: the request id
  int (*call)(CKVMonitorClientApi& api, unsigned char* payload, int requestId);
};

// Null for a kind outside 0 to 30.
const MonitorRequestDispatch* FindMonitorRequestDispatch(MonitorRequestKind kind);
