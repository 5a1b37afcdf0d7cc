// Every message the cache centre hands the fund-account view is acknowledged
// by its handler, so the centre's next message to any window follows at once
// instead of after the centre's time-out.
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
    EXPECT_TRUE(probe.SecondMessageFollows(m_log.get(),
                                           [this](CTradeCacheCenter* centre) {
                                             m_cacheCenter = centre;
                                             MakeView();
                                             return m_view->GetWnd();
                                           },
                                           message));
    m_view.reset();
    m_cacheCenter = nullptr;
    WndSystem::Queue().Clear();
  }
}

}  // namespace
}  // namespace fundtest
