/*
 * Posted messages are handled on the test's own thread: the environment makes the message queue
 * call Wake(), which counts the post, and PumpUntil() pumps, checks its condition and sleeps until
 * that count moves. While a message is being handled, TestWindow copies what it carries into a
 * Received, so a test can look at it after the message is gone. SessionFolderTest gives a test its
 * own log and reads it back from disk after a flush. The post count is shared between the posting
 * threads and the pump, and is touched only under Lock().
 */
#include "SessionTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "CTradeCacheCenter.h"
#include "KVMonitorClientLibrary.h"
#include "KVMonitorRecords.h"
#include "Kelvo_Base.h"
#include "OsFiles.h"
#include "InvestorMoneyList.h"
#include "DataManagerQueue.h"
#include "InvestorPosLimit.h"
#include "InvestorPositionMap.h"
#include "InvestorTradeLimit.h"
#include "OrderErrorRecords.h"
#include "PositionQueryTexts.h"
#include "SessionObjects.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

namespace sessiontest {

namespace {

// The libraries as the program starts them; the client library's own log and
// instrument cache go to a folder of their own.
class LibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // mkdtemp writes the real name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kelvo_session_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    OsLayer::SetProgramFolder(m_folder.c_str());
    kvbase_init();
    KVMonitorClientStartup();
    WndSystem::Queue().SetWakeUp([] { Wake(); });
  }
  void TearDown() override {
    // The wake-up goes first, so that posts made while the client library shuts down no longer
    // call into this class.
    WndSystem::Queue().SetWakeUp(nullptr);
    WndSystem::Queue().Clear();
    KVMonitorClientCleanup();
    kvbase_fini();
    OsLayer::SetProgramFolder(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }

  static void Wake() {
    {
      // Counting under the lock is what keeps a post from slipping in between the pump's check of
      // the count and its going to sleep.
      std::lock_guard<std::mutex> hold(Lock());
      ++Posts();
    }
    Changed().notify_all();
  }
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::condition_variable& Changed() {
    static std::condition_variable changed;
    return changed;
  }
  static uint64_t& Posts() {
    static uint64_t posts = 0;
    return posts;
  }

 private:
  std::string m_folder;
};

// Registration happens during static initialisation, before the tests run; googletest takes
// ownership and deletes the object.
LibraryEnvironment* const g_environment =
    static_cast<LibraryEnvironment*>(::testing::AddGlobalTestEnvironment(new LibraryEnvironment));

// Copies sizeof(T) raw bytes, zero bytes included. The copy is shallow: whatever T points to is
// not copied.
template <class T>
bool CopyIf(WndMessage& message, Received& out) {
  if (T* record = message.record.Get<T>()) {
    out.hasRecord = true;
    out.record.assign(reinterpret_cast<const char*>(record), sizeof(T));
    return true;
  }
  return false;
}

}  // namespace

TestWindow::TestWindow(bool acknowledge)
    : m_acknowledge(acknowledge), m_registration(std::make_unique<WndRegistration>(this)) {}

void TestWindow::OnWndMessage(WndMessage& message) {
  if (m_acknowledge) {
    if (CTradeCacheCenter* center = GetAppCacheCenter()) center->SetNeedSend(message.message);
  }
  Received received;
  received.message = message.message;
  received.wParam = message.wParam;
  received.lParam = message.lParam;
  // The chain stops at the first type that matches. When none does, record stays empty and
  // hasRecord only says that something came along, which is also how the containers below get
  // their flag.
  if (!CopyIf<RspInfoField>(message, received) && !CopyIf<RspUserLoginField>(message, received) &&
      !CopyIf<PositionQueryTexts>(message, received) && !CopyIf<InvestorPositionField>(message, received) &&
      !CopyIf<RiskNoticeField>(message, received) && !CopyIf<PoolInfoField>(message, received) &&
      !CopyIf<AccountAmountField>(message, received) && !CopyIf<CheckOrderField>(message, received) &&
      !CopyIf<OrderInsertError>(message, received))
    received.hasRecord = message.record.HasRecord();
  if (auto* list = message.record.Get<PositionQueryList>()) received.positions = *list;
  if (auto* list = message.record.Get<InvestorMoneyList>()) {
    for (size_t i = 0; i < list->MoneyCount(); ++i) received.money.push_back(list->Money(i));
    for (size_t i = 0; i < list->GroupMoneyCount(); ++i) received.groupMoney.push_back(list->GroupMoney(i));
  }
  // Flattens account, instrument and records into one vector; the two keys are dropped.
  if (auto* map = message.record.Get<InvestorPositionMap>())
    for (const auto& [account, instruments] : map->Accounts())
      for (const auto& [instrument, records] : instruments)
        received.positions.insert(received.positions.end(), records.begin(), records.end());
  if (auto* volumes = message.record.Get<std::map<std::string, int32_t>>()) received.volumes = *volumes;
  if (auto* limit = message.record.Get<InvestorPosLimit>()) {
    received.record = std::string(limit->InvestorID.c_str()) + "|" + limit->Code.c_str() + "|" + (limit->IsOp ? "1" : "0");
    // Tests index these by position: limits[0] is Mt and limits[15] is SP, so a new number belongs
    // at the end.
    received.limits = {limit->Mt,  limit->ML,  limit->MS,  limit->GTF, limit->GLF, limit->GSF, limit->GTP, limit->GLP,
                       limit->GSP, limit->TCO, limit->LCO, limit->SCO, limit->LF,  limit->LP,  limit->SF,  limit->SP};
  }
  if (auto* limit = message.record.Get<InvestorTradeLimit>()) {
    received.record =
        std::string(limit->InvestorID.c_str()) + "|" + limit->InstrumentID.c_str() + "|" + (limit->IsOp ? "1" : "0");
    received.limits = {limit->L,   limit->S,   limit->GLF, limit->GSF, limit->GLV,
                       limit->GSV, limit->LFV, limit->LV,  limit->SFV, limit->SV};
  }
  m_received.push_back(received);
}

// Message 0 selects everything. The result is a copy and does not grow when more messages arrive.
std::vector<Received> TestWindow::Messages(uint32_t message) const {
  std::vector<Received> matching;
  for (const Received& received : m_received)
    if (message == 0 || received.message == message) matching.push_back(received);
  return matching;
}

// The count is read before pumping. If it is 5 then and a post during Pump() or done() makes it 6,
// the wait below sees the difference and returns at once instead of sleeping through it.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    uint64_t seen = 0;
    {
      std::lock_guard<std::mutex> hold(LibraryEnvironment::Lock());
      seen = LibraryEnvironment::Posts();
    }
    WndSystem::Queue().Pump();
    if (done()) return true;
    std::unique_lock<std::mutex> hold(LibraryEnvironment::Lock());
    if (!LibraryEnvironment::Changed().wait_until(hold, deadline, [&] { return LibraryEnvironment::Posts() != seen; })) {
      // The lock must be free here, because a handler that posts reaches Wake(), which takes the
      // same non-recursive mutex. The last pump catches messages that came right at the deadline.
      hold.unlock();
      WndSystem::Queue().Pump();
      return done();
    }
  }
}

// Tests the condition before the clock, so done() runs at least once even with a timeout of 0.
// Nothing is pumped here, so a condition that needs a window message has to pump for itself.
bool Eventually(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void SessionFolderTest::SetUp() {
  TempFolderTest::SetUp();
  m_log = std::make_unique<Kelvo_Log>();
  m_log->Init("session", 4);
  m_log->SetMainDir(At("log_files").c_str());
}

void SessionFolderTest::TearDown() {
  // The queue is process-wide, so leftovers would otherwise be delivered during the next test.
  WndSystem::Queue().Clear();
  m_log.reset();
  TempFolderTest::TearDown();
}

// Returns an empty text when the folder does not exist yet. Files are joined in directory order,
// which is unspecified, so positions in the text say nothing about order across files.
std::string SessionFolderTest::LogText() const {
  m_log->FFlush();
  std::string all;
  const std::filesystem::path folder(At("log_files"));
  if (!std::filesystem::exists(folder)) return all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

// The search moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
int SessionFolderTest::LogCount(const std::string& text) const {
  const std::string all = LogText();
  int count = 0;
  for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
  return count;
}

}  // namespace sessiontest
