/*
 * Runs the client library once around all tests of the program and records what it reports. A
 * global environment points the log at a temporary folder, then starts the base and the library,
 * and undoes this in reverse after the last test. Callbacks pass through RecordingSpi into one
 * list guarded by a mutex, and each addition wakes the threads blocked in WaitFor. Tests then read
 * copies of that list, so they may inspect calls while new ones come in.
 */
#include "MonitorTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "InsUnZipCache.h"
#include "KVClientLog.h"
#include "KVMonitorClientLibrary.h"
#include "Kelvo_Base.h"
#include "Kelvo_Log.h"
#include "OsFiles.h"

namespace monitortest {

namespace {

// Registered while the program's statics are built, so the test framework runs SetUp before the
// first test. The framework owns and deletes the object.
class LibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The log goes beside the program: here, a temporary folder.
    OsLayer::SetProgramFolder(LogFolder().c_str());
    kvbase_init();
    KVMonitorClientStartup();
  }
  void TearDown() override {
    KVMonitorClientCleanup();
    kvbase_fini();
    std::filesystem::remove_all(LogFolder());
  }
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

}  // namespace

// The first call makes the folder and later calls return the same one. mkdtemp overwrites the
// XXXXXX in place, so it needs a writable string.
const std::string& LogFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvmonitor_log_XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

std::string LogText() {
  // Lines still buffered would be missing from the files read below.
  if (Kelvo_Log* log = KVClientLog::Get()) log->FFlush();
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(LogFolder())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    all += text.str();
  }
  return all;
}

void ResetInstrumentCache() {
  InsUnZipCache::Destroy();
  InsUnZipCache::Create();
}

void RecordingSpi::Push(Call call) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_calls.push_back(std::move(call));
  m_changed.notify_all();
}

void RecordingSpi::Add(const char* name, const void* record, size_t size, const RspInfoField* info, int requestId,
                       bool isLast) {
  Call call;
  call.name = name;
  call.hasRecord = record != nullptr;
  // Copies the bytes, so a stored Call does not depend on the record after the callback returns.
  if (record != nullptr) call.record.assign(static_cast<const char*>(record), size);
  call.hasInfo = info != nullptr;
  if (info != nullptr) {
    call.errorId = info->ErrorID;
    // strnlen stops at the end of the array, so a message that fills it without a terminator is
    // still read within bounds.
    call.errorMsg = std::string(info->ErrorMsg, strnlen(info->ErrorMsg, sizeof info->ErrorMsg));
  }
  call.requestId = requestId;
  call.isLast = isLast;
  Push(std::move(call));
}

void RecordingSpi::OnFrontConnected() {
  Call call;
  call.name = "OnFrontConnected";
  Push(call);
}

void RecordingSpi::OnFrontDisconnected(int reason) {
  Call call;
  call.name = "OnFrontDisconnected";
  call.reason = reason;
  Push(call);
}

void RecordingSpi::OnRspRequest(const char* text, int requestId) {
  Call call;
  call.name = "OnRspRequest";
  call.text = text;
  call.requestId = requestId;
  Push(call);
}

std::vector<Call> RecordingSpi::Calls() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_calls;
}

std::vector<Call> RecordingSpi::Named(const std::string& name) {
  std::vector<Call> named;
  // Calls() takes the lock and returns a copy. The mutex is not recursive, so holding it here as
  // well would deadlock.
  for (const Call& call : Calls()) {
    if (call.name == name) named.push_back(call);
  }
  return named;
}

size_t RecordingSpi::Count(const std::string& name) { return Named(name).size(); }

bool RecordingSpi::WaitFor(const std::string& name, size_t n, int timeoutMs) {
  std::unique_lock<std::mutex> guard(m_lock);
  // Counts the whole list on each wake-up, so calls made before the wait began count too, until
  // Clear() drops them.
  return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
    size_t seen = 0;
    for (const Call& call : m_calls) seen += call.name == name ? 1 : 0;
    return seen >= n;
  });
}

void RecordingSpi::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_calls.clear();
}

MonitorTimings FastTimings() {
  MonitorTimings timings;
  timings.idleMs = 150;
  timings.replyMs = 100;
  timings.retryMs = 100;
  return timings;
}

bool Eventually(const std::function<bool()>& done, int timeoutMs) {
  // The steady clock keeps the limit right when the system time is changed.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace monitortest
