#pragma once
// One risk-server front: the address as resolved when it was added, and the
// host text and port it was given, so that a name that did not resolve then
// is looked up again on every attempt.
#include <string>

#include "Kelvo_SocketAddr.h"

struct MonitorFront {
  Kelvo_SocketAddr address;
  std::string host;
  int port = 0;
  bool resolved = false;

  // What Connect is given: the numeric address, or the host text itself.
  const char* ConnectText() const { return resolved ? address.GetAddr() : host.c_str(); }
};
