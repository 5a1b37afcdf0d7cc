// The seven exported functions. Handles are not checked beyond null.
#include "Scriba.h"

#include "LogEngine.h"
#include "ScribaLogEntry.h"
#include "ScribaService.h"

extern "C" {

void* SL_CreateLog(const char* mainDir, const char* name, int sizeLimit, int level) {
  ScribaService* service = ScribaService::Instance();
  return service != nullptr ? service->CreateLog(mainDir, name, sizeLimit, level) : nullptr;
}

// A null handle is queued like any other and still gives a non-null result; the service thread
// then finds nothing to destroy.
void* SL_DestroyLog(void* log) {
  ScribaService* service = ScribaService::Instance();
  return service != nullptr ? service->QueueDestroy(log) : nullptr;
}

// Works on the log directly in the caller's thread, not through the queue, so the log must not
// have been handed to SL_DestroyLog before.
int SL_ChangeLevel(void* log, int level) {
  if (log != nullptr) ScribaLogEntry::EngineOf(log).ChangeLevel(level);
  return 0;
}

int SL_Scriba(void* log, int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  SL_Print(log, level, format, args);
  va_end(args);
  return 0;
}

int SL_Print(void* log, int level, const char* format, va_list args) {
  // The engine takes the time in whole seconds: 1,999 ms becomes 1.
  if (log != nullptr) ScribaLogEntry::EngineOf(log).Print(LogEngine::NowMs() / 1000, level, format, args);
  return 0;
}

int SL_Write(void* log, const char* text) {
  if (log != nullptr) ScribaLogEntry::EngineOf(log).WriteContinuation(text);
  return 0;
}

void* SL_SetLogDiskLimit(int percent) {
  ScribaService* service = ScribaService::Instance();
  return service != nullptr ? service->QueueDiskLimit(percent) : nullptr;
}

}  // extern "C"
