#pragma once
// One log of the library: the registry entry that a handle points to, and its
// engine in the buffered style.
#include "Kelvo_QueueObject.h"
#include "LogEngine.h"

class ScribaLogEntry : public Kelvo_QueueObject {
 public:
  ScribaLogEntry() : engine(1, LogEngine::StyleScriba) {}

  static LogEngine& EngineOf(void* handle) { return static_cast<ScribaLogEntry*>(handle)->engine; }

  LogEngine engine;
};
