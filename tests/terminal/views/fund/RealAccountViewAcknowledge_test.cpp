// Every message the cache centre hands the fund-account view is acknowledged
// by its handler, so the centre's next message to any window follows at once
// instead of after the centre's time-out.
#include "CTradeCacheCenter.h"
#include "CacheCentreProbe.h"
#include "FundViewTestSupport.h"
#include "WndMessageIds.h"

namespace fundtest {
namespace {

using AcknowledgeTest = FundViewTest;

TEST_F(AcknowledgeTest, EachHandledRoadMessageReleasesTheNext) {
  AddAccount("8001");
  CacheCentreProbe probe;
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
    EXPECT_TRUE(probe.PumpUntil(next));
    centre.Stop();
    m_view.reset();
    m_cacheCenter = nullptr;
    WndSystem::Queue().Clear();
  }
}

}  // namespace
}  // namespace fundtest
