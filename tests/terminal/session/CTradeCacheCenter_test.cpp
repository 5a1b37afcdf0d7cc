#include "CTradeCacheCenter.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "SessionObjects.h"
#include "SessionTestSupport.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

namespace sessiontest {
namespace {

// A clock the test moves; it counts the centre's readings so that a test can
// tell when the centre has looked at a new time.
class FakeTicks {
 public:
  uint32_t Read() {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_reads;
    m_changed.notify_all();
    return m_now;
  }
  void Set(uint32_t now) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_now = now;
  }
  uint64_t Reads() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_reads;
  }
  bool WaitForReads(uint64_t n) {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, std::chrono::seconds(10), [&] { return m_reads >= n; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  uint32_t m_now = 1000;
  uint64_t m_reads = 0;
};

// A record that counts its frees.
struct CountedRecord {
  explicit CountedRecord(std::atomic<int>& frees) : m_frees(frees) {}
  ~CountedRecord() { ++m_frees; }
  std::atomic<int>& m_frees;
};

class CacheCenterTest : public SessionFolderTest {
 protected:
  void SetUp() override {
    SessionFolderTest::SetUp();
    m_center = std::make_unique<CTradeCacheCenter>([this] { return m_ticks.Read(); });
    m_center->Start(m_log.get());
  }
  void TearDown() override {
    m_center.reset();
    SessionFolderTest::TearDown();
  }

  void Post(uint32_t message, TestWindow& window) { m_center->PostToQueue(window.Handle(), message, 0, 7); }
  // Waits until the centre, woken twice, has read its clock twice more: the
  // time of a post just made is taken, and every decision on the clock's
  // current time has been taken and acted on.
  void Settle() {
    for (int pass = 0; pass < 2; ++pass) {
      const uint64_t reads = m_ticks.Reads();
      m_center->WakeWorker();
      ASSERT_TRUE(m_ticks.WaitForReads(reads + 1));
    }
    WndSystem::Queue().Pump();
  }
  static constexpr const char* Overdue = "<Warn>CTradeCacheCenter Over 5s not post to View!";

  FakeTicks m_ticks;
  std::unique_ptr<CTradeCacheCenter> m_center;
  TestWindow m_window{false};
};

TEST_F(CacheCenterTest, FirstPostGoesAtOnceAndTheNextAfterTheAcknowledgement) {
  Post(UM_RspQryInstrument, m_window);
  Post(UM_RspQryInvestorMoney, m_window);
  ASSERT_TRUE(PumpUntil([&] { return m_window.Count(UM_RspQryInstrument) == 1; }));
  EXPECT_EQ(m_window.Messages()[0].lParam, 7);
  Settle();
  EXPECT_EQ(m_window.Count(UM_RspQryInvestorMoney), 0u);

  m_center->SetNeedSend(UM_RspQryInstrument);
  ASSERT_TRUE(PumpUntil([&] { return m_window.Count(UM_RspQryInvestorMoney) == 1; }));
  EXPECT_EQ(LogCount("<Debug>CTradeCacheCenter SetNeedSend true [1034]"), 1);
  EXPECT_EQ(LogCount(Overdue), 0);
}

TEST_F(CacheCenterTest, WithoutAcknowledgementTheNextGoesJustOver5sWithOneWarningPerPost) {
  Post(UM_RspQryInstrument, m_window);  // at 1000
  ASSERT_TRUE(PumpUntil([&] { return m_window.Count(UM_RspQryInstrument) == 1; }));
  Settle();  // the centre has taken the time of the post
  Post(UM_RspQryInvestorMoney, m_window);
  m_ticks.Set(6000);  // exactly 5000 ms later: still waiting
  Settle();
  EXPECT_EQ(m_window.Count(UM_RspQryInvestorMoney), 0u);
  EXPECT_EQ(LogCount(Overdue), 0);

  m_ticks.Set(6001);  // posted at 6001
  m_center->WakeWorker();
  ASSERT_TRUE(PumpUntil([&] { return m_window.Count(UM_RspQryInvestorMoney) == 1; }));
  EXPECT_EQ(LogCount(Overdue), 1);
  Settle();

  // Overdue with nothing queued: several passes, still one warning for that post.
  m_ticks.Set(11002);
  const uint64_t reads = m_ticks.Reads();
  m_center->WakeWorker();
  ASSERT_TRUE(m_ticks.WaitForReads(reads + 3));
  EXPECT_EQ(LogCount(Overdue), 2);
  Post(UM_RspQryCancelTimes, m_window);
  ASSERT_TRUE(PumpUntil([&] { return m_window.Count(UM_RspQryCancelTimes) == 1; }));
  EXPECT_EQ(LogCount(Overdue), 2);
}

TEST_F(CacheCenterTest, TheTimeoutHoldsAcrossATickWrap) {
  m_ticks.Set(0xFFFFF000u);
  Post(UM_RspQryInstrument, m_window);
  ASSERT_TRUE(PumpUntil([&] { return m_window.Count(UM_RspQryInstrument) == 1; }));
  Settle();
  Post(UM_RspQryInvestorMoney, m_window);
  m_ticks.Set(0x00000100u);  // 4,352 ms later
  Settle();
  EXPECT_EQ(m_window.Count(UM_RspQryInvestorMoney), 0u);
  m_ticks.Set(0x00000800u);  // 6,144 ms later
  m_center->WakeWorker();
  EXPECT_TRUE(PumpUntil([&] { return m_window.Count(UM_RspQryInvestorMoney) == 1; }));
}

TEST_F(CacheCenterTest, NewDayGoesAheadOfWaitingPosts) {
  Post(UM_RspQryInstrument, m_window);
  ASSERT_TRUE(PumpUntil([&] { return m_window.Count(UM_RspQryInstrument) == 1; }));
  Post(UM_RspQryInvestorMoney, m_window);
  Post(UM_RspQryCancelTimes, m_window);
  Post(UM_RspQryInvestor, m_window);
  m_center->NewDayToQueue();
  m_center->SetNeedSend(UM_RspQryInstrument);
  ASSERT_TRUE(PumpUntil([&] { return m_window.Count(UM_RspQryInvestorMoney) == 1; }));
  // The new-day item was handled before the first waiting post went out.
  EXPECT_EQ(LogCount("<Debug>CTradeCacheCenter SetNewDay [0]"), 1);
  EXPECT_EQ(m_center->GetQueuedCount(), 2u);
  EXPECT_EQ(m_window.Messages().size(), 2u);
}

TEST_F(CacheCenterTest, APostToAGoneWindowFreesItsRecordAndTheNextGoesAtOnce) {
  std::atomic<int> frees{0};
  TestWindow gone(false);
  const WndHandle goneHandle = gone.Handle();
  gone.Close();
  m_center->PostToQueue(goneHandle, UM_RspQryInstrument, std::make_unique<CountedRecord>(frees), 3);
  Post(UM_RspQryInvestorMoney, m_window);
  ASSERT_TRUE(PumpUntil([&] { return m_window.Count(UM_RspQryInvestorMoney) == 1; }));
  EXPECT_EQ(frees, 1);
  EXPECT_EQ(LogCount(Overdue), 0);
}

TEST_F(CacheCenterTest, StopFreesWhatIsQueuedUnposted) {
  std::atomic<int> frees{0};
  m_center->PostToQueue(m_window.Handle(), UM_RspQryInstrument, std::make_unique<CountedRecord>(frees), 0);
  ASSERT_TRUE(PumpUntil([&] { return m_window.Count(UM_RspQryInstrument) == 1; }));
  EXPECT_EQ(frees, 1);  // the delivered record was the window's, freed after its handler
  m_center->PostToQueue(m_window.Handle(), UM_RspQryInvestorMoney, std::make_unique<CountedRecord>(frees), 0);
  m_center->PostToQueue(m_window.Handle(), UM_RspQryCancelTimes, std::make_unique<CountedRecord>(frees), 0);
  m_center->Stop();
  EXPECT_EQ(frees, 3);
  EXPECT_EQ(m_center->GetQueuedCount(), 0u);
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_window.Messages().size(), 1u);

  // Queued after the stop: freed with the centre.
  m_center->PostToQueue(m_window.Handle(), UM_RspQryInvestor, std::make_unique<CountedRecord>(frees), 0);
  m_center.reset();
  EXPECT_EQ(frees, 4);
}

}  // namespace
}  // namespace sessiontest
