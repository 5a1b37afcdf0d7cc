/*
 * Hands logging calls on to a LogEngine that lives from constructor to destructor. The variadic
 * calls test the level first and return before touching their arguments, while the va_list calls
 * leave any such test to the engine. Calls that take no time of their own use the current one,
 * except the hex calls, which pass none.
 */
#include "Kelvo_Log.h"

#include "Kelvo_KObjManager.h"
#include "LogEngine.h"

// The engine is registered with the object manager, whose watchdog checks its
// file once a second; unregistering frees it.
Kelvo_Log::Kelvo_Log(int withLock) : m_engine(new LogEngine(withLock)) {
  Kelvo_KObjManager::GetInstance()->RegisterLog(m_engine);
}

// There is no delete here because unregistering already frees the engine; m_engine must not be
// used afterwards.
Kelvo_Log::~Kelvo_Log() { Kelvo_KObjManager::GetInstance()->UnregisterLog(m_engine); }

void Kelvo_Log::Init(const char* name, int level) { m_engine->Init(name, level); }

void Kelvo_Log::changeLevel(int level) { m_engine->ChangeLevel(level); }

void Kelvo_Log::SetSizeLimit(int bytes) { m_engine->SetSizeLimit(bytes); }

void Kelvo_Log::SetLineLimit(int lines) { m_engine->SetLineLimit(lines); }

void Kelvo_Log::Trace(int level, const char* format, ...) {
  // Higher numbers are more detailed: with a threshold of 2, level 3 returns here and level 2 is
  // printed.
  if (level > m_engine->Level()) return;
  va_list args;
  va_start(args, format);
  // Print takes whole seconds, so the division drops the milliseconds: 1999 becomes 1.
  m_engine->Print(LogEngine::NowMs() / 1000, level, format, args);
  va_end(args);
}

void Kelvo_Log::print(int level, const char* format, va_list args) {
  m_engine->Print(LogEngine::NowMs() / 1000, level, format, args);
}

void Kelvo_Log::Trace(long time, int level, const char* format, ...) {
  if (level > m_engine->Level()) return;
  va_list args;
  va_start(args, format);
  m_engine->Print(time, level, format, args);
  va_end(args);
}

void Kelvo_Log::print(long time, int level, const char* format, va_list args) {
  m_engine->Print(time, level, format, args);
}

void Kelvo_Log::HexLog(int level, const char* data, int len, const char* format, ...) {
  if (level > m_engine->Level()) return;
  va_list args;
  va_start(args, format);
  m_engine->HexPrint(level, data, len, format, args);
  va_end(args);
}

void Kelvo_Log::HexPrint(int level, const char* data, int len, const char* format, va_list args) {
  m_engine->HexPrint(level, data, len, format, args);
}

void Kelvo_Log::Write(const char* text) { m_engine->WriteContinuation(text); }

void Kelvo_Log::SetMainDir(const char* folder) { m_engine->SetMainDir(folder); }

const char* Kelvo_Log::GetDirInfo() { return m_engine->MainDir(); }

void Kelvo_Log::FFlush() { m_engine->Flush(); }

void Kelvo_Log::CheckFile() { m_engine->CheckFile(); }
