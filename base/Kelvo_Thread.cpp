/*
 * Gives a worker thread an object of its own, and adds a sleep, a millisecond clock and the
 * program's paths. The constructor has the object manager make and register an MP_Thread, the
 * calls pass to it, and the destructor unregisters it. If registration gave null, the object can
 * still be used: the forwarding calls then do nothing and answer with fixed values.
 */
#include "Kelvo_Thread.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "Kelvo_KObjManager.h"
#include "Kelvo_String.h"
#include "OsFiles.h"
#include "OsThread.h"

Kelvo_Thread::Kelvo_Thread(Kelvo_ThreadRoutine entry, void* argument, int32_t runNow, const char* name,
                           void* statusText, uint32_t statusSize)
    : m_thread(Kelvo_KObjManager::GetInstance()->RegisterThread(entry, argument, runNow, statusText, statusSize,
                                                                 name)) {}

Kelvo_Thread::~Kelvo_Thread() {
  if (m_thread != nullptr) Kelvo_KObjManager::GetInstance()->UnregisterThread(m_thread);
}

uint32_t Kelvo_Thread::Resume() { return m_thread != nullptr ? m_thread->Resume() : 0; }
uint32_t Kelvo_Thread::Continue() { return m_thread != nullptr ? m_thread->Continue() : 0; }
uint32_t Kelvo_Thread::Suspend() { return m_thread != nullptr ? m_thread->Suspend() : 0; }
int Kelvo_Thread::Running() { return m_thread != nullptr ? m_thread->Running() : 0; }

void Kelvo_Thread::NotifyQuit() {
  if (m_thread != nullptr) m_thread->NotifyQuit();
}

void Kelvo_Thread::Stop() {
  if (m_thread != nullptr) m_thread->Stop();
}

int Kelvo_Thread::WaitFor(uint32_t ms) { return m_thread != nullptr ? m_thread->WaitFor(ms) : 0; }
// Without a thread, Kill, Terminate, Exit and SetPriority answer 1, while WaitFor and the state
// queries answer 0.
int Kelvo_Thread::Kill(uint32_t code) { return m_thread != nullptr ? m_thread->Kill(code) : 1; }
int Kelvo_Thread::Terminate(int code) { return m_thread != nullptr ? m_thread->Terminate(code) : 1; }
int Kelvo_Thread::Exit(uint32_t code) { return m_thread != nullptr ? m_thread->Exit(code) : 1; }
int Kelvo_Thread::GetExitCode(uint32_t& code) { return m_thread != nullptr ? m_thread->GetExitCode(code) : 0; }
int Kelvo_Thread::IsValid() { return m_thread != nullptr ? m_thread->IsValid() : 0; }
uint32_t Kelvo_Thread::GetId() { return m_thread != nullptr ? m_thread->GetId() : 0; }
uint32_t Kelvo_Thread::GetRealId() { return OsLayer::CurrentThreadId(); }
OsLayer::Thread* Kelvo_Thread::GetHandle() { return m_thread != nullptr ? m_thread->GetHandle() : nullptr; }
const char* Kelvo_Thread::GetThreadName() { return m_thread != nullptr ? m_thread->GetThreadName() : ""; }
int32_t Kelvo_Thread::GetLastActiveTime() { return m_thread != nullptr ? m_thread->GetLastActiveTime() : 0; }

int Kelvo_Thread::GetPriority() {
  return m_thread != nullptr ? m_thread->GetPriority() : OsLayer::ThreadPriorityError;
}

int Kelvo_Thread::SetPriority(int priority) { return m_thread != nullptr ? m_thread->SetPriority(priority) : 1; }

// The object must come from new, and the caller may not touch it afterwards.
void Kelvo_Thread::Destroy() { delete this; }

void Kelvo_Thread_Sleep(int ms) {
  if (ms <= 0) return;
  // Splits the time into whole seconds and nanoseconds: 2500 ms becomes 2 s and 500000000 ns.
  timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  // A signal ends nanosleep early with EINTR and the unslept time in left, so the next round
  // sleeps the remainder and not the full time again.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

uint32_t Kelvo_THREAD_GetTickCount() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Summed in 64 bits and cut once at the end: 4294968 s of uptime are 4294968000 ms and come back
  // as 704. Unsigned differences of two results stay right across the wrap.
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

namespace {

constexpr int kExeTextLimit = 510;

const char* StoreExeText(Kelvo_String* out, const char* text) {
  if (out == nullptr) return text;
  const size_t length = std::strlen(text);
  // Longer text is cut at the limit. The pointer returned below belongs to out and lasts only
  // while its text is unchanged.
  out->strncpy(text, static_cast<int>(length < kExeTextLimit ? length : kExeTextLimit));
  return out->c_str();
}

}  // namespace

const char* Kelvo_GetExeFullName(Kelvo_String* out) { return StoreExeText(out, OsLayer::ProgramPath()); }
const char* Kelvo_GetExePath(Kelvo_String* out) { return StoreExeText(out, OsLayer::ProgramFolder()); }
const char* Kelvo_GetExeBaseName(Kelvo_String* out) { return StoreExeText(out, OsLayer::ProgramFileName()); }
