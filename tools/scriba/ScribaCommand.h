#pragma once
// A request to the service thread. The sender allocates it, the service
// thread frees it once carried out.
#include "Kelvo_QueueObject.h"

class ScribaCommand : public Kelvo_QueueObject {
 public:
  enum Kind { DestroyLog = 1, SetDiskLimit = 2 };

  ScribaCommand(int kind, void* log, int percent) : kind(kind), log(log), percent(percent) {}

  const int kind;
  void* const log;    // DestroyLog: the handle, null for nothing
  const int percent;  // SetDiskLimit
};
