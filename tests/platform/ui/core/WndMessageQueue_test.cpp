/*
 * Checks the way of a window message from a post on any thread to the handler that Pump calls on
 * its own thread. Ownership of the attached record runs through the tests: a refused post leaves
 * it with the caller, an accepted one gives it to the queue, and a handler may take it out.
 * CountedRecord makes each free visible, and FunctionReceiver lets a lambda act as a window. The
 * first test uses the registry and queue shared through WndSystem, while the other queue tests
 * build their own. The last test pins message numbers and the start of the name table.
 */
#include "WndMessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Kelvo_Log.h"
#include "PostWndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageLog.h"
#include "WndReceiver.h"
#include "WndRegistry.h"
#include "WndSystem.h"

namespace {

// A record that counts its frees in a shared slot, so a test can see that
// every record is freed exactly once.
struct CountedRecord {
  CountedRecord(std::atomic<int>* freed, int sender, int sequence) : freed(freed), sender(sender), sequence(sequence) {}
  // The slot is written when the record dies, so it has to outlive the record, even one still
  // waiting in a queue.
  ~CountedRecord() { freed->fetch_add(1); }
  std::atomic<int>* freed;
  int sender;
  int sequence;
};

// Handlers here capture test locals by reference, so those must live as long as messages can still
// be pumped to the receiver.
class FunctionReceiver : public WndReceiver {
 public:
  explicit FunctionReceiver(std::function<void(WndMessage&)> handler) : m_handler(std::move(handler)) {}
  void OnWndMessage(WndMessage& message) override { m_handler(message); }

 private:
  std::function<void(WndMessage&)> m_handler;
};

// Joins the log files with a shell glob; the stars stand outside the quotes so that they expand.
// Each call rewrites all.txt, which lies directly in root where the glob does not match it.
// Without log files the result is empty.
std::string ReadLogFolder(const std::string& root) {
  std::system(("cat '" + root + "'/logfiles-*/*/*/*.log > '" + root + "/all.txt' 2>/dev/null").c_str());
  std::ifstream in(root + "/all.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WndMessageQueue, PostToAWindowThatIsNotRegisteredFailsAndLeavesTheRecordWithTheCaller) {
  // mkdtemp fills in the X's in place, so this has to be a writable array and not a pointer to a
  // literal.
  char pattern[] = "/tmp/kelvo-wndmsg-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  WndRegistry& registry = WndSystem::Registry();
  FunctionReceiver receiver([](WndMessage&) {});
  // Registering and then unregistering gives a handle that was valid once, a different case from
  // one never handed out.
  const WndHandle gone = registry.Register(&receiver);
  registry.Unregister(gone);
  {
    Kelvo_Log log;
    log.Init("wnd", 1);
    log.SetMainDir(root.c_str());
    // The log is a local and its address is handed over, so the pointer is set back to null before
    // this block ends.
    SetWndMessageLog(&log);
    struct Case {
      const char* what;
      WndHandle wnd;
      uint32_t message;
      // The line shows the message number as eight hex digits: 0x420 is 1056. A renumbered message
      // would therefore fail here as well.
      const char* line;
    };
    for (const Case& c : std::vector<Case>{{"no window", 0, UM_RtnOrder, "<error> Msg fail [0x00000420]"},
                                           {"never registered", gone + 1000, UM_ViewReady, "<error> Msg fail [0x00000477]"},
                                           {"unregistered", gone, UM_RspDeliveryVolConfig, "<error> Msg fail [0x000004dc]"}}) {
      std::atomic<int> freed{0};
      auto record = std::make_unique<CountedRecord>(&freed, 0, 1);
      CountedRecord* raw = record.get();
      // The record is passed as an lvalue that a successful post could empty. Comparing it with
      // raw shows that the same object is still held after the failure.
      EXPECT_FALSE(PostWndMessage(c.wnd, c.message, record, 7)) << c.what;
      EXPECT_EQ(record.get(), raw) << c.what;
      EXPECT_EQ(freed.load(), 0) << c.what;
      record.reset();
      EXPECT_EQ(freed.load(), 1) << c.what;
      EXPECT_FALSE(PostWndMessage(c.wnd, c.message, 0, 0)) << c.what;
      // Flushed first, or the line might not be in the file yet. The newline in the search makes
      // sure that nothing follows the number on its line.
      log.FFlush();
      EXPECT_NE(ReadLogFolder(root).find(std::string(c.line) + "\n"), std::string::npos) << c.what;
    }
    SetWndMessageLog(nullptr);
  }
  EXPECT_EQ(WndSystem::Queue().GetPendingCount(), 0u);
  std::system(("rm -rf '" + root + "'").c_str());
}

TEST(WndMessageQueue, TheHandlerOwnsTheRecordAndWhatItDoesNotTakeIsFreedAfterIt) {
  WndRegistry registry;
  WndMessageQueue queue(registry);
  std::atomic<int> freed{0};
  std::unique_ptr<CountedRecord> kept;
  int seenWithoutRecord = 0;
  FunctionReceiver receiver([&](WndMessage& m) {
    if (m.message == UM_PositionChanged) {
      kept = m.record.Take<CountedRecord>();  // the handler keeps this one
    } else if (m.message == UM_PositionRemoved) {
      // Asking for the wrong type leaves the record in the message, so Get still finds it and it
      // is freed once the handler returns.
      EXPECT_EQ(m.record.Take<int>(), nullptr);  // another type: nothing is handed over
      EXPECT_NE(m.record.Get<CountedRecord>(), nullptr);
    } else {
      EXPECT_FALSE(m.record.HasRecord());
      EXPECT_EQ(m.wParam, 3);
      EXPECT_EQ(m.lParam, -4);
      ++seenWithoutRecord;
    }
  });
  const WndHandle wnd = registry.Register(&receiver);
  WndPayload first(std::make_unique<CountedRecord>(&freed, 0, 1));
  WndPayload second(std::make_unique<CountedRecord>(&freed, 0, 2));
  WndPayload none;
  ASSERT_TRUE(queue.Post(wnd, UM_PositionChanged, 0, 0, first));
  ASSERT_TRUE(queue.Post(wnd, UM_PositionRemoved, 0, 1, second));
  ASSERT_TRUE(queue.Post(wnd, UM_ClockTick, 3, -4, none));
  EXPECT_FALSE(first.HasRecord());  // posted records belong to the queue
  EXPECT_EQ(queue.Pump(), 3u);
  // Record 2 went after its delivery, while record 1 lives on in kept until the reset below brings
  // the count to 2.
  EXPECT_EQ(freed.load(), 1);  // the one the handler left
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->sequence, 1);
  kept.reset();
  EXPECT_EQ(freed.load(), 2);
  EXPECT_EQ(seenWithoutRecord, 1);
}

TEST(WndMessageQueue, MessagesQueuedForAWindowThatUnregistersAreFreedNotDelivered) {
  WndRegistry registry;
  std::atomic<int> freed{0};
  std::vector<int> deliveredToA;
  int deliveredToB = 0;
  FunctionReceiver a([&](WndMessage& m) { deliveredToA.push_back(m.record.Get<CountedRecord>()->sequence); });
  FunctionReceiver b([&](WndMessage&) { ++deliveredToB; });
  {
    // The queue sits in an inner block so that its destructor has run before the last counts are
    // checked, with registry, counter and receivers still alive.
    WndMessageQueue queue(registry);
    const WndHandle wndA = registry.Register(&a);
    const WndHandle wndB = registry.Register(&b);
    EXPECT_NE(wndA, wndB);
    for (int i = 0; i < 4; ++i) {
      WndPayload toA(std::make_unique<CountedRecord>(&freed, 0, i));
      WndPayload toB(std::make_unique<CountedRecord>(&freed, 0, i));
      ASSERT_TRUE(queue.Post(wndA, UM_RtnOrder, 0, 0, toA));
      ASSERT_TRUE(queue.Post(wndB, UM_RtnOrder, 0, 0, toB));
    }
    registry.Unregister(wndB);
    // The same receiver registers again while messages for its old handle are queued. If the
    // number came back, those messages would reach b.
    const WndHandle later = registry.Register(&b);  // a new window never reuses the handle
    EXPECT_NE(later, wndB);
    // Pump counts deliveries: of the eight messages posted only A's four are counted, yet all
    // eight records are freed.
    EXPECT_EQ(queue.Pump(), 4u);
    EXPECT_EQ(deliveredToB, 0);
    EXPECT_EQ(freed.load(), 8);
    EXPECT_EQ(deliveredToA, (std::vector<int>{0, 1, 2, 3}));

    // What is still queued when the queue goes is freed with it.
    WndPayload left(std::make_unique<CountedRecord>(&freed, 0, 9));
    ASSERT_TRUE(queue.Post(wndA, UM_RtnOrder, 0, 0, left));
  }
  EXPECT_EQ(freed.load(), 9);
  EXPECT_EQ(deliveredToA.size(), 4u);
}

TEST(WndMessageQueue, WakeUpIsCalledOnThePostingThreadAfterEachPost) {
  WndRegistry registry;
  WndMessageQueue queue(registry);
  FunctionReceiver receiver([](WndMessage&) {});
  const WndHandle wnd = registry.Register(&receiver);
  std::atomic<int> wakes{0};
  std::atomic<size_t> pendingAtWake{0};
  std::thread::id wakeThread;
  // The callback calls back into the queue, so Post must not hold a lock that GetPendingCount
  // needs while it runs this.
  queue.SetWakeUp([&] {
    pendingAtWake = queue.GetPendingCount();
    wakeThread = std::this_thread::get_id();
    wakes.fetch_add(1);
  });
  std::thread poster([&] {
    EXPECT_FALSE(PostWndMessage(0, UM_ClockTick, 0, 0));  // a failed post of the global queue does not wake this one
    WndPayload none;
    EXPECT_TRUE(queue.Post(wnd, UM_ClockTick, 0, 0, none));
    EXPECT_EQ(pendingAtWake.load(), 1u);  // the message is queued before the wake-up runs
    // Only one window is registered here, so wnd + 1 is refused. Two of the three posts to this
    // queue succeed, hence two wake-ups.
    EXPECT_FALSE(queue.Post(wnd + 1, UM_ClockTick, 0, 0, none));
    EXPECT_TRUE(queue.Post(wnd, UM_ClockTick, 0, 0, none));
  });
  // Taken before the join, because a joined std::thread reports an empty id. The join also makes
  // the plain wakeThread visible to this thread.
  const std::thread::id posterId = poster.get_id();
  poster.join();
  EXPECT_EQ(wakes.load(), 2);
  EXPECT_EQ(wakeThread, posterId);
  EXPECT_EQ(queue.Pump(), 2u);
}

TEST(WndMessageQueue, AHandlerThatPumpsAgainKeepsTheOrderAndItsOwnPostsWait) {
  WndRegistry registry;
  WndMessageQueue queue(registry);
  std::vector<intptr_t> order;
  // Captured by reference, since the handle exists only after Register, which needs the receiver
  // first.
  WndHandle wnd = 0;
  FunctionReceiver receiver([&](WndMessage& m) {
    order.push_back(m.wParam);
    WndPayload none;
    // Message 1 is still being handled when this pump starts. 2, 3 and 4 must come once each and
    // in order, whichever of the two calls delivers them, and neither may deliver 99.
    if (m.wParam == 1) queue.Pump();  // a modal loop inside a handler
    if (m.wParam == 3) queue.Post(wnd, UM_ClockTick, 99, 0, none);
  });
  wnd = registry.Register(&receiver);
  for (intptr_t i = 1; i <= 4; ++i) {
    WndPayload none;
    queue.Post(wnd, UM_ClockTick, i, 0, none);
  }
  queue.Pump();
  EXPECT_EQ(order, (std::vector<intptr_t>{1, 2, 3, 4}));
  EXPECT_EQ(queue.GetPendingCount(), 1u);  // posted by a handler: the next pump delivers it
  EXPECT_EQ(queue.Pump(), 1u);
  EXPECT_EQ(order.back(), 99);
}

// A handler sees whether the pump's next delivery is a like message to its
// window: not outside a pump, not for another window or message, and not for
// a message posted during the pump (it waits for the next one).
TEST(WndMessageQueue, TheNextDeliveryIsKnownOnlyInsideThePumpThatMakesIt) {
  WndRegistry registry;
  WndMessageQueue queue(registry);
  std::vector<std::pair<intptr_t, bool>> seen;
  WndHandle wnd = 0;
  WndHandle other = 0;
  FunctionReceiver receiver([&](WndMessage& m) {
    seen.emplace_back(m.wParam, queue.IsNextDelivery(wnd, UM_ClockTick));
    WndPayload none;
    if (m.wParam == 5) queue.Post(wnd, UM_ClockTick, 6, 0, none);
  });
  FunctionReceiver quiet([](WndMessage&) {});
  wnd = registry.Register(&receiver);
  other = registry.Register(&quiet);
  auto post = [&](WndHandle to, uint32_t message, intptr_t value) {
    WndPayload none;
    queue.Post(to, message, value, 0, none);
  };
  post(wnd, UM_ClockTick, 1);
  post(wnd, UM_ClockTick, 2);
  post(wnd, UM_FindAccount, 3);
  post(wnd, UM_ClockTick, 4);
  post(other, UM_ClockTick, 0);
  post(wnd, UM_ClockTick, 5);
  // Message 1 is first in line and would match, yet the answer is no until a pump runs.
  EXPECT_FALSE(queue.IsNextDelivery(wnd, UM_ClockTick));
  queue.Pump();
  // The answer depends on what comes next, not on the message being handled: 1 is followed by 2
  // and 3 by 4, both true. After 2 comes UM_FindAccount, after 4 a tick for the other window, and
  // 5 is the last.
  EXPECT_EQ(seen, (std::vector<std::pair<intptr_t, bool>>{{1, true}, {2, false}, {3, true}, {4, false}, {5, false}}));
  EXPECT_FALSE(queue.IsNextDelivery(wnd, UM_ClockTick));
  seen.clear();
  queue.Pump();
  EXPECT_EQ(seen, (std::vector<std::pair<intptr_t, bool>>{{6, false}}));
}

// Three posting threads, two windows; window B unregisters midway. Every
// record is delivered or freed exactly once, nothing reaches B after it went,
// posts to B after that fail and leave the record with the sender, and each
// sender's messages arrive in the order posted.
TEST(WndMessageQueue, ThreeThreadsTwoWindowsOneUnregistersMidway) {
  constexpr int kSenders = 3;
  constexpr int kFirstHalf = 3000;   // posts per sender while B is registered, alternating A and B
  constexpr int kHeldBack = 50;      // B posts that are certainly queued when B goes
  constexpr int kSecondHalf = 3000;  // posts per sender after B went, alternating A and B
  // 6050 per sender: 0 to 2999 in the first half, 3000 to 3049 held back, 3050 to 6049 after B
  // went. A record's slot in the lists below is sender * 6050 + sequence, so sender 1, sequence 10
  // has slot 6060.
  constexpr int kPerSender = kFirstHalf + kHeldBack + kSecondHalf;
  WndRegistry registry;
  WndMessageQueue queue(registry);
  std::vector<std::atomic<int>> freed(kSenders * kPerSender);
  std::vector<std::atomic<int>> delivered(kSenders * kPerSender);
  std::vector<std::atomic<int>> failed(kSenders * kPerSender);
  // Plain variables are enough from here to outOfOrder, because the handlers run inside Pump and
  // only the test's own thread calls it. Starting at -1 lets sequence 0 pass the order check.
  std::vector<int> lastA(kSenders, -1), lastB(kSenders, -1);
  bool bGone = false;
  int deliveredToBAfterItWent = 0;
  int outOfOrder = 0;
  auto record = [&](WndMessage& m, std::vector<int>& last) {
    CountedRecord* r = m.record.Get<CountedRecord>();
    ASSERT_NE(r, nullptr);
    delivered[r->sender * kPerSender + r->sequence].fetch_add(1);
    // Within one window a sender's numbers only rise, with gaps for its posts to the other window.
    // An equal number would be a second delivery and counts here too.
    if (r->sequence <= last[r->sender]) ++outOfOrder;
    last[r->sender] = r->sequence;
  };
  FunctionReceiver a([&](WndMessage& m) { record(m, lastA); });
  FunctionReceiver b([&](WndMessage& m) {
    if (bGone) ++deliveredToBAfterItWent;
    record(m, lastB);
  });
  const WndHandle wndA = registry.Register(&a);
  const WndHandle wndB = registry.Register(&b);

  std::atomic<int> firstHalfPosted{0};
  std::atomic<bool> pumpPaused{false};
  std::atomic<int> heldBackPosted{0};
  std::atomic<bool> bUnregistered{false};
  std::atomic<bool> stop{false};
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    // s is copied because the loop goes on changing it; the rest is shared by reference, and the
    // senders are joined before those locals end.
    senders.emplace_back([&, s] {
      auto post = [&](WndHandle wnd, int sequence) {
        auto r = std::make_unique<CountedRecord>(&freed[s * kPerSender + sequence], s, sequence);
        WndPayload payload(std::move(r));
        if (!queue.Post(wnd, UM_RtnOrder, s, sequence, payload)) {
          EXPECT_TRUE(payload.HasRecord());  // still the sender's; freed when payload ends
          failed[s * kPerSender + sequence].fetch_add(1);
        }
      };
      int sequence = 0;
      for (; sequence < kFirstHalf; ++sequence) post(sequence % 2 ? wndB : wndA, sequence);
      // Each sender now waits for the pumping to stop, posts its 50 messages for B, then waits
      // until B is gone. Without the first wait those messages could be delivered; without the
      // second, later posts to B could be accepted.
      firstHalfPosted.fetch_add(1);
      while (!pumpPaused.load()) std::this_thread::yield();
      for (; sequence < kFirstHalf + kHeldBack; ++sequence) post(wndB, sequence);
      heldBackPosted.fetch_add(1);
      while (!bUnregistered.load()) std::this_thread::yield();
      for (; sequence < kPerSender; ++sequence) post(sequence % 2 ? wndB : wndA, sequence);
    });
  }
  // The user-interface thread pumps while the first halves come in...
  while (firstHalfPosted.load() < kSenders) queue.Pump();
  // ...and B unregisters with messages of every sender still queued for it.
  pumpPaused = true;
  while (heldBackPosted.load() < kSenders) std::this_thread::yield();
  // All held-back posts are in and no pump is running, so at least 3 * 50 = 150 messages are
  // queued for B at this point.
  registry.Unregister(wndB);
  bGone = true;
  // Set only after Unregister, as it releases the senders, whose posts to B must fail from now on.
  bUnregistered = true;
  // The joins wait on a thread of their own so that this one can keep pumping while the second
  // halves come in.
  std::thread finisher([&] {
    for (std::thread& t : senders) t.join();
    stop = true;
  });
  while (!stop.load()) queue.Pump();
  finisher.join();
  // Messages can arrive after the loop's last Pump but before stop is seen; this call delivers
  // them, as the senders have finished.
  queue.Pump();

  EXPECT_EQ(deliveredToBAfterItWent, 0);
  EXPECT_EQ(outOfOrder, 0);
  for (int s = 0; s < kSenders; ++s) {
    for (int q = 0; q < kPerSender; ++q) {
      const int i = s * kPerSender + q;
      // Repeats the senders' choice of window: 3002 is even but held back, so it went to B; 3050
      // went to A, and 3051 to B after it had gone.
      const bool toB = (q >= kFirstHalf && q < kFirstHalf + kHeldBack) || q % 2 == 1;
      const bool afterB = q >= kFirstHalf + kHeldBack;
      // One free whatever became of the record: delivered, dropped with its window, or refused and
      // freed with the sender's payload.
      ASSERT_EQ(freed[i].load(), 1) << s << "/" << q;
      ASSERT_LE(delivered[i].load(), 1) << s << "/" << q;
      if (!toB) {
        ASSERT_EQ(delivered[i].load(), 1) << s << "/" << q;
        ASSERT_EQ(failed[i].load(), 0) << s << "/" << q;
      } else if (afterB) {
        ASSERT_EQ(failed[i].load(), 1) << s << "/" << q;
        ASSERT_EQ(delivered[i].load(), 0) << s << "/" << q;
      } else {
        // A first-half message for B may have been delivered or still been queued when B went.
        // Both are right, so only the held-back ones are checked for no delivery.
        ASSERT_EQ(failed[i].load(), 0) << s << "/" << q;
        if (q >= kFirstHalf) {
          ASSERT_EQ(delivered[i].load(), 0) << s << "/" << q;  // held back: freed by the pump
        }
      }
    }
  }
  EXPECT_EQ(queue.GetPendingCount(), 0u);
}

TEST(WndMessageIds, NumbersNamedDifferentlyByTheirSendersCarryTheReceiversName) {
  struct Case {
    uint32_t id;
    uint32_t number;
  };
  // The numbers are written out as literals, so that changing one of these constants fails here.
  for (const Case& c : std::vector<Case>{{UM_PositionRemoved, 1070},
                                         {UM_PosSelPositionJoined, 1189},
                                         {UM_VirPosInstrumentDeleted, 1199},
                                         {UM_VirPosInstrumentChanged, 1201},
                                         {UM_RealPosProductDeleted, 1234},
                                         {UM_RealPosProductChanged, 1235},
                                         {UM_PositionUnderlyingUpdate, 1243}}) {
    EXPECT_EQ(c.id, c.number);
  }
  EXPECT_EQ(kWndMessageNames[0].number, 1025u);
  EXPECT_STREQ(kWndMessageNames[0].name, "UM_RtnInvestorMoney");
}

}  // namespace
