/*
 * Floods one receiver with numbered messages from three threads and checks that none is lost,
 * repeated or out of order for its sender. Each post carries a Stamp; the receiver takes it out of
 * the message and compares it with the last one from the same sender. The test thread runs the
 * event loop itself, so the receiver's plain counters need no lock as long as delivery stays on
 * that thread.
 */
#include "QtWndMessagePump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "PostWndMessage.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

namespace {

struct Stamp {
  int sender;
  int sequence;
};

class OrderCheckingView : public WndReceiver {
 public:
  explicit OrderCheckingView(int senders) : last(senders, -1), registration(this) {}
  void OnWndMessage(WndMessage& message) override {
    if (std::this_thread::get_id() != uiThread) ++offThread;
    std::unique_ptr<Stamp> stamp = message.record.Take<Stamp>();
    if (!stamp) return;
    // Starting from -1, the first stamp must be 0; a gap, a repeat and a swap each count here.
    if (stamp->sequence != last[stamp->sender] + 1) ++outOfOrder;
    last[stamp->sender] = stamp->sequence;
    ++received;
  }
  std::thread::id uiThread = std::this_thread::get_id();
  std::vector<int> last;
  int received = 0;
  int outOfOrder = 0;
  int offThread = 0;
  // Declared last, so the counters exist before registration and outlast it.
  WndRegistration registration;
};

// Posts from three threads wake the event loop by themselves; the handlers
// run on the user-interface thread, each sender's messages in its order.
TEST(QtWndMessagePump, MessagesFromThreeThreadsArriveInOrderPerSenderOnTheUserInterfaceThread) {
  constexpr int kSenders = 3;
  constexpr int kEach = 2000;
  OrderCheckingView view(kSenders);
  std::vector<std::thread> threads;
  std::atomic<int> failed{0};
  for (int s = 0; s < kSenders; ++s) {
    threads.emplace_back([&, s] {
      for (int i = 0; i < kEach; ++i) {
        auto stamp = std::make_unique<Stamp>(Stamp{s, i});
        if (!PostWndMessage(view.registration.GetHandle(), UM_RtnMarketData, stamp)) ++failed;
      }
    });
  }
  // Nothing polls: the loop sleeps until a post wakes it.
  QElapsedTimer guard;
  guard.start();
  while (view.received < kSenders * kEach && guard.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  for (std::thread& t : threads) t.join();
  // One more pass, so that a surplus message would push the count above 6000.
  QCoreApplication::processEvents();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(view.received, kSenders * kEach);
  EXPECT_EQ(view.outOfOrder, 0);
  EXPECT_EQ(view.offThread, 0);
}

}  // namespace
