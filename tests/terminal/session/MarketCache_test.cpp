#include "MarketCache.h"

#include <atomic>

#include "MdTestSupport.h"
#include "SessionObjects.h"
#include "WndMessageIds.h"

namespace mdtest {
namespace {

std::atomic<uint32_t> g_now{100000};
uint32_t TestTicks() { return g_now.load(); }

// The throttle with the retry timer under the test's control: it counts the
// arms, and a test fires the timer itself (or makes the arming fail).
class TestMarketCache : public MarketCache {
 public:
  TestMarketCache() : MarketCache(&TestTicks) {}
  ~TestMarketCache() override { StopTimers(); }
  bool WaitArms(int n) {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, std::chrono::seconds(10), [&] { return m_arms >= n; });
  }
  int Arms() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_arms;
  }
  void Fire() { OnTimer(1, 1, 1, 0, 0, nullptr); }
  std::atomic<bool> failArming{false};

 protected:
  uint32_t ArmRetryTimer() override {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_arms;
    m_changed.notify_all();
    return failArming ? 0 : 7;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_arms = 0;
};

class MarketCacheTest : public MdFolderTest {
 protected:
  void SetUp() override {
    MdFolderTest::SetUp();
    g_now = 100000;
    SetAppDataManagerQueue(&m_queue);
    m_cache = std::make_unique<TestMarketCache>();
    m_cache->Start(m_log.get(), m_window.Handle(), 50);
    m_cache->Enable();
  }
  void TearDown() override {
    m_cache.reset();
    SetAppDataManagerQueue(nullptr);
    MdFolderTest::TearDown();
  }
  void Give(const char* id, double price) {
    MarketInfo info;
    const DepthMarketData quote = Quote(id, price);
    info.SetDepthMarketData(&quote);
    m_cache->QuoteToQueue(&info);
  }
  bool WaitReleases(size_t n) {
    return PumpUntil([&] { return m_window.Count(UM_RtnMarketData) >= n; });
  }
  // Each released quote's instrument and price, in order.
  std::vector<std::string> Released() {
    std::vector<std::string> out;
    for (const auto& delivered : m_window.Messages(UM_RtnMarketData))
      out.push_back(std::string(delivered.quote.InstrumentID) + "@" + std::to_string(int(delivered.quote.LastPrice)));
    return out;
  }
  // Acknowledges the last release once the delay has passed, so the next one leaves at once.
  void AckAfterDelay() {
    g_now += 50;
    m_cache->AckToQueue("");
  }

  RecordingDataManagerQueue m_queue;
  MdTestWindow m_window;
  std::unique_ptr<TestMarketCache> m_cache;
};

TEST_F(MarketCacheTest, QuotesOfOneInstrumentWhileBlockedMakeOneReleaseWithTheNewest) {
  Give("rb2405", 1);
  ASSERT_TRUE(WaitReleases(1));
  Give("rb2405", 2);
  Give("rb2405", 3);
  Give("rb2405", 4);
  ASSERT_TRUE(m_queue.WaitCount(0, 1));
  AckAfterDelay();
  ASSERT_TRUE(WaitReleases(2));
  AckAfterDelay();
  ASSERT_TRUE(WaitForLog("<Warn>[Cache] no data to send"));
  WndSystem::Queue().Pump();
  EXPECT_EQ(Released(), (std::vector<std::string>{"rb2405@1", "rb2405@4"}));
  // Each release reached the data manager first, before its 1083 was posted.
  const auto calls = m_queue.Calls(0);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].quote.LastPrice, 4);
  for (const auto& call : calls) EXPECT_EQ(call.windowMessagesPending, 0u);
}

TEST_F(MarketCacheTest, InstrumentsLeaveInTheOrderTheyFirstCameEachWithItsNewestQuote) {
  Give("X", 0);
  ASSERT_TRUE(WaitReleases(1));
  Give("A", 1);
  Give("B", 1);
  Give("A", 2);
  Give("C", 1);
  for (size_t n = 2; n <= 4; ++n) {
    AckAfterDelay();
    ASSERT_TRUE(WaitReleases(n));
  }
  EXPECT_EQ(Released(), (std::vector<std::string>{"X@0", "A@2", "B@1", "C@1"}));
}

TEST_F(MarketCacheTest, AnEarlyAcknowledgementArmsTheRetryTimerAndTheTimerReleases) {
  Give("A", 1);
  ASSERT_TRUE(WaitReleases(1));
  Give("A", 2);
  g_now += 10;
  m_cache->AckToQueue("A");
  ASSERT_TRUE(m_cache->WaitArms(1));
  // A second acknowledgement while armed waits for the timer.
  m_cache->AckToQueue("A");
  g_now += 50;
  Give("A", 3);
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_window.Count(UM_RtnMarketData), 1u);
  m_cache->Fire();
  ASSERT_TRUE(WaitReleases(2));
  EXPECT_EQ(Released().back(), "A@3");
  EXPECT_EQ(m_cache->Arms(), 1);
}

TEST_F(MarketCacheTest, AFailedPostCountsAsAcknowledgedAndAFailedTimerIsRetriedByTheWorker) {
  Give("A", 1);
  ASSERT_TRUE(WaitReleases(1));
  // The view has gone: its releases still reach the data manager, one per
  // market delay, without any acknowledgement.
  m_window.Close();
  AckAfterDelay();
  Give("B", 1);
  ASSERT_TRUE(m_queue.WaitCount(0, 2));
  m_cache->failArming = true;
  g_now += 10;
  Give("C", 1);
  ASSERT_TRUE(m_cache->WaitArms(1));
  g_now += 50;
  // No timer is armed; the worker tries again after an idle wait.
  ASSERT_TRUE(m_queue.WaitCount(0, 3));
  EXPECT_STREQ(m_queue.Calls(0).back().quote.InstrumentID, "C");
  EXPECT_TRUE(WaitForLog("<error> Msg fail [0x0000043b]"));
}

TEST(MarketCacheDelayTest, OnlyDelaysFromOneToTenThousandAreTaken) {
  struct Case {
    int32_t given;
    uint32_t kept;
  };
  for (const Case& c : {Case{0, 50}, Case{20000, 50}, Case{-5, 50}, Case{1, 1}, Case{10000, 10000}, Case{15, 15}}) {
    MarketCache cache;
    cache.Start(nullptr, 0, c.given);
    EXPECT_EQ(cache.GetMarketDelay(), c.kept) << c.given;
  }
}

}  // namespace
}  // namespace mdtest
