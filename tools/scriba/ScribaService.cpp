/*
 * Keeps the list of logs and serves it from one thread. Callers' threads add logs directly, but
 * destroying a log or changing the disk limit travels as a command through a queue. Each round of
 * ServeOnce either carries out one command or, when none came within the wait, does the periodic
 * work: cleaning old folders if the disk is too full, and flushing when the interval has passed.
 * As only the serving thread removes entries while it runs, its walks over the list need no lock
 * held throughout.
 */
#include "ScribaService.h"

#include <sys/statvfs.h>

#include <atomic>
#include <cstring>
#include <new>

#include "Kelvo_FileItem.h"
#include "Kelvo_String.h"
#include "LogEngine.h"
#include "ScribaCommand.h"
#include "ScribaFolderCleaner.h"
#include "ScribaLogEntry.h"

namespace {

// Stored with release and loaded with acquire, so a thread that sees the pointer also sees the
// finished service behind it.
std::atomic<ScribaService*> g_instance{nullptr};

constexpr int kLowestDiskLimit = 20;
constexpr int kHighestDiskLimit = 95;

}  // namespace

ScribaService* ScribaService::Instance() { return g_instance.load(std::memory_order_acquire); }

void ScribaService::SetInstance(ScribaService* service) { g_instance.store(service, std::memory_order_release); }

ScribaService::ScribaService() : ScribaService(Options()) {}

ScribaService::ScribaService(const Options& options) : m_options(options), m_lastFlush(NowSeconds()) {
  // Started in the body, when the members are initialised, because Run uses them at once.
  if (m_options.startThread) m_thread = std::thread([this] { Run(); });
}

ScribaService::~ScribaService() {
  // The thread must have ended before the entries are freed, as it may be in the middle of a walk
  // over them.
  Stop();
  while (Kelvo_QueueObject* entry = m_registry.RemoveItemAtHead(0)) delete entry;  // writes out and closes
  // A log whose destroy command was still waiting has just been freed with the others, so the
  // command is no longer needed.
  m_commands.RemoveAll();
}

void ScribaService::Stop() {
  // The flag is cleared before the signal: a thread woken first could still read true and wait
  // once more. There is nothing to join when no thread was started or Stop has already run.
  m_running.store(false);
  m_commands.Signal();
  if (m_thread.joinable()) m_thread.join();
}

int64_t ScribaService::NowSeconds() { return LogEngine::NowMs() / 1000; }

void* ScribaService::CreateLog(const char* mainDir, const char* name, int sizeLimit, int level) {
  ScribaLogEntry* entry = nullptr;
  try {
    entry = new ScribaLogEntry;
    entry->engine.SetMainDir(mainDir);
    entry->engine.SetSizeLimit(sizeLimit);
    entry->engine.Init(name != nullptr ? name : "", level);
  } catch (const std::bad_alloc&) {
    // Still null if the allocation of the entry itself failed, and deleting null does nothing.
    delete entry;
    return nullptr;
  }
  // Added only when fully set up, because the serving thread may reach the entry in a walk at
  // once.
  m_registry.AddItemAtTail(entry);
  return entry;
}

void* ScribaService::QueueDestroy(void* log) {
  ScribaCommand* command = new (std::nothrow) ScribaCommand(ScribaCommand::DestroyLog, log, 0);
  if (command != nullptr) m_commands.AddItemAtTail(command);
  // Serves only as a sign that the command was queued; the service thread may already have freed
  // it, so it must not be dereferenced.
  return command;
}

void* ScribaService::QueueDiskLimit(int percent) {
  ScribaCommand* command = new (std::nothrow) ScribaCommand(ScribaCommand::SetDiskLimit, nullptr, ClampDiskLimit(percent));
  if (command != nullptr) m_commands.AddItemAtTail(command);
  return command;
}

int ScribaService::ClampDiskLimit(int percent) {
  // As unsigned, a negative value becomes very large and ends at the upper limit: -1 gives 95,
  // while 10 gives 20 and 50 stays 50.
  const unsigned value = static_cast<unsigned>(percent);
  if (value < kLowestDiskLimit) return kLowestDiskLimit;
  if (value > kHighestDiskLimit) return kHighestDiskLimit;
  return static_cast<int>(value);
}

void ScribaService::Run() {
  m_lastFlush = NowSeconds();
  while (m_running.load()) ServeOnce();
}

int ScribaService::ServeOnce() {
  // A round that finds a command skips the periodic work, so a steady run of commands puts off
  // cleaning and flushing.
  if (Kelvo_QueueObject* command = m_commands.RemoveItemAtHead(m_options.commandWaitMs)) {
    CarryOut(command);
    if (m_options.afterCommand) m_options.afterCommand(m_options.afterCommandContext);
    return 1;
  }
  // Woken to stop: no more work.
  if (!m_running.load()) return 0;
  RunPeriodicWork();
  return 0;
}

void ScribaService::CarryOut(Kelvo_QueueObject* item) {
  ScribaCommand* command = static_cast<ScribaCommand*>(item);
  if (command->kind == ScribaCommand::SetDiskLimit) {
    m_diskLimit = command->percent;
  } else if (command->log != nullptr) {
    ScribaLogEntry* entry = static_cast<ScribaLogEntry*>(command->log);
    // Unlinked before it is freed; otherwise the list would still point to the freed entry.
    entry->Remove();  // under the registry's lock
    delete entry;     // writes out the buffer and closes the file
  }
  delete command;
}

void ScribaService::RunPeriodicWork() {
  const double usage = m_options.diskUsage ? m_options.diskUsage() : CurrentFolderDiskUsage();
  // An unknown usage is -1, below every limit that ClampDiskLimit allows, so nothing is deleted
  // then. The test runs in each idle round, not just at flush time, so cleaning goes on part by
  // part until the usage is no longer above the limit.
  if (usage > m_diskLimit) CleanMainFolders();
  const int64_t now = NowSeconds();
  if (now - m_lastFlush >= m_options.flushIntervalSeconds) {
    m_lastFlush = now;
    FlushAndCheckAll();
  }
}

double ScribaService::UsagePercent(double availableBytes, double totalBytes) {
  // Written as a negation so that a total that is not a number is caught as well as zero.
  if (!(totalBytes > 0)) return -1;
  // With 20 of 100 bytes available the result is 80.
  return (1.0 - availableBytes / totalBytes) * 100.0;
}

double ScribaService::CurrentFolderDiskUsage() {
  struct statvfs disk;
  if (statvfs(".", &disk) != 0) return -1;
  // statvfs counts blocks in units of f_frsize; f_bsize stands in when that is zero. f_bavail
  // leaves out blocks reserved for privileged users, so these count as used.
  const double unit = static_cast<double>(disk.f_frsize != 0 ? disk.f_frsize : disk.f_bsize);
  return UsagePercent(static_cast<double>(disk.f_bavail) * unit, static_cast<double>(disk.f_blocks) * unit);
}

// Only the serving thread takes entries out of the registry, so the walk
// may step from entry to entry, each step under the registry's lock.
void ScribaService::CleanMainFolders() {
  ScribaFolderCleaner cleaner([this](const char* path) { return IsOpenLogFile(path); });
  Kelvo_String previous;
  bool cleanedOne = false;
  for (Kelvo_QueueObject* item = m_registry.PeekHead(0); item != nullptr; item = item->Next()) {
    Kelvo_String mainFolder;
    int64_t lastLine = 0;
    static_cast<ScribaLogEntry*>(item)->engine.GetWatchInfo(&mainFolder, &lastLine);
    // Compared only with the folder cleaned last: logs in the order A, A, B, A clean A twice.
    // Within a run of equal folders the first log's last line decides which day counts as current.
    if (cleanedOne && std::strcmp(mainFolder.c_str(), previous.c_str()) == 0) continue;
    cleaner.CleanMainFolder(mainFolder.c_str(), lastLine);
    previous = mainFolder;
    cleanedOne = true;
  }
}

void ScribaService::FlushAndCheckAll() {
  for (Kelvo_QueueObject* item = m_registry.PeekHead(0); item != nullptr; item = item->Next()) {
    LogEngine& engine = static_cast<ScribaLogEntry*>(item)->engine;
    engine.Flush();
    engine.CheckFile();
  }
}

bool ScribaService::IsOpenLogFile(const char* path) {
  Kelvo_String wanted;
  // Both sides go through the same path conversion before the text compare, so that different
  // spellings of one file can match.
  Kelvo_FileItem::GetRealPathName(path, wanted);
  Kelvo_String current;
  Kelvo_String normal;
  for (Kelvo_QueueObject* item = m_registry.PeekHead(0); item != nullptr; item = item->Next()) {
    static_cast<ScribaLogEntry*>(item)->engine.GetCurrentFile(&current);
    // This log has no current file, so there is nothing to protect.
    if (current.length() == 0) continue;
    normal.Reset();
    Kelvo_FileItem::GetRealPathName(current.c_str(), normal);
    if (std::strcmp(normal.c_str(), wanted.c_str()) == 0) return true;
  }
  return false;
}
