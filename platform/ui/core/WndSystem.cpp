#include "WndSystem.h"

#include "WndMessageQueue.h"
#include "WndRegistry.h"

namespace {
// One object so that the queue is destroyed before the registry it refers to.
struct Process {
  WndRegistry registry;
  WndMessageQueue queue{registry};
};

Process& TheProcess() {
  static Process process;
  return process;
}
}  // namespace

WndRegistry& WndSystem::Registry() { return TheProcess().registry; }

WndMessageQueue& WndSystem::Queue() { return TheProcess().queue; }
