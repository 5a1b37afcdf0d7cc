// Every message the cache centre hands the fund-account view is acknowledged
// by its handler, so the centre's next message to any window follows at once
// instead of after the centre's time-out.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "CTradeCacheCenter.h"
#include "FundViewTestSupport.h"
#include "WndMessageIds.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

namespace fundtest {
namespace {

// The window the centre hands its second message to.
class NextWindow : public WndReceiver {
 public:
  void OnWndMessage(WndMessage&) override { ++received; }
  int received = 0;
  WndRegistration registration{this};
};

// Wakes the test when anything is posted; the posting thread may still be in
// the call when the test ends, so the call holds its state.
struct PostedState {
  std::mutex mutex;
  std::condition_variable posted;
  size_t posts = 0;
};

class AcknowledgeTest : public FundViewTest {
 protected:
  void SetUp() override {
    FundViewTest::SetUp();
    WndSystem::Queue().SetWakeUp([state = m_posted] {
      std::lock_guard<std::mutex> hold(state->mutex);
      ++state->posts;
      state->posted.notify_all();
    });
  }
  void TearDown() override {
    WndSystem::Queue().SetWakeUp(nullptr);
    FundViewTest::TearDown();
  }
  // Pumps until the next window has its message; false when a post never came.
  bool PumpUntilNext(const NextWindow& next) {
    for (;;) {
      WndSystem::Queue().Pump();
      if (next.received > 0) return true;
      std::unique_lock<std::mutex> hold(m_posted->mutex);
      const size_t seen = m_posted->posts;
      if (WndSystem::Queue().GetPendingCount() > 0) continue;
      if (!m_posted->posted.wait_for(hold, std::chrono::seconds(10), [&] { return m_posted->posts != seen; }))
        return false;
    }
  }

  std::shared_ptr<PostedState> m_posted = std::make_shared<PostedState>();
};

TEST_F(AcknowledgeTest, EachHandledRoadMessageReleasesTheNext) {
  AddAccount("8001");
  for (uint32_t message : {UM_RtnInvestorMoney, UM_RspQryInvestorMoney, UM_RspQryInvestorMoneyError,
                           UM_RtnInvestorPosition, UM_RspQryRealPositions, UM_RspQryRealPositionsFinish,
                           UM_AccountRiskNotice, UM_RtnAccountStatus, UM_RtnCancelTimes, UM_RspQryCancelTimes,
                           UM_RtnSubTrade, UM_RspQryRealBrokerInfo}) {
    SCOPED_TRACE(message);
    // The clock stands still: only an acknowledgement lets the second message go.
    CTradeCacheCenter centre([] { return 1000u; });
    centre.Start(m_log.get());
    m_cacheCenter = &centre;
    MakeView();
    NextWindow next;
    centre.PostToQueue(m_view->GetWnd(), message, 0, 0);
    centre.PostToQueue(next.registration.GetHandle(), UM_RtnInvestorMoney, 0, 0);
    EXPECT_TRUE(PumpUntilNext(next));
    centre.Stop();
    m_view.reset();
    m_cacheCenter = nullptr;
    WndSystem::Queue().Clear();
  }
}

}  // namespace
}  // namespace fundtest
