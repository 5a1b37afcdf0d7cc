/*
 * Checks that a pane acknowledges a record even when it drops it for its type. The centre posts
 * one message and holds the next until that acknowledgement, so a missing one would stall the
 * pane's queue.
 */
#include "CacheCenterMessage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "CTradeCacheCenter.h"
#include "ModelTestSupport.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace {

// A pane's handler that takes records of one type and drops the others.
class Pane : public WndReceiver {
 public:
  explicit Pane(CTradeCacheCenter& centre) : m_centre(centre) {}
  void OnWndMessage(WndMessage& message) override {
    ++received;
    // For a record of another type this returns false, but the centre is still told that the
    // message was handled.
    if (TakeCacheRecord<int>(message, &m_centre)) ++taken;
  }
  CTradeCacheCenter& m_centre;
  int received = 0;
  int taken = 0;
  WndRegistration registration{this};
};

class CacheMessageTest : public ModelFolderTest {};

TEST_F(CacheMessageTest, ADroppedRecordIsAcknowledgedSoTheNextMessageFollows) {
  std::mutex lock;
  std::condition_variable posted;
  size_t posts = 0;
  // The wake-up can come from the centre's thread, so the count is changed under the lock.
  WndSystem::Queue().SetWakeUp([&] {
    std::lock_guard<std::mutex> hold(lock);
    ++posts;
    posted.notify_all();
  });
  {
    // The clock stands still: only an acknowledgement releases the next message.
    CTradeCacheCenter centre([] { return 1000u; });
    centre.Start(m_log.get());
    Pane pane(centre);
    // The double is refused and the int after it taken, hence two received and one taken.
    centre.PostToQueue(pane.registration.GetHandle(), 1056, std::make_unique<double>(1.0), 0);
    centre.PostToQueue(pane.registration.GetHandle(), 1056, std::make_unique<int>(2), 0);
    for (int expected = 1; expected <= 2; ++expected) {
      std::unique_lock<std::mutex> hold(lock);
      ASSERT_TRUE(posted.wait_for(hold, std::chrono::seconds(10), [&] { return posts >= static_cast<size_t>(expected); }));
      // Pump runs without the lock, since a post made meanwhile calls the wake-up, which needs it.
      hold.unlock();
      WndSystem::Queue().Pump();
    }
    EXPECT_EQ(pane.received, 2);
    EXPECT_EQ(pane.taken, 1);
    centre.Stop();
  }
  // The handler refers to locals of this test and must be removed before they end.
  WndSystem::Queue().SetWakeUp(nullptr);
}

}  // namespace
