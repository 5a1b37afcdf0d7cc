// Every message the cache centre hands the exception-message view is
// acknowledged first, so the centre's next message follows at once, also
// when the view drops the message (no record, a foreign request id).
#include "CacheCentreProbe.h"
#include "MessageViewTestSupport.h"

namespace messagetest {
namespace {

using MessageViewAcknowledgeTest = MessageViewTest;

TEST_F(MessageViewAcknowledgeTest, EachCacheMessageReleasesTheNext) {
  CacheCentreProbe probe;
  struct Case {
    uint32_t message;
    intptr_t lParam;
  };
  const Case cases[] = {{UM_RspUserLoginSuccess, 0}, {UM_RtnRiskNotice, 0}, {UM_RspQryMonitorMsg, 0},
                        {UM_RspQryMonitorMsg, 999}, {UM_RspQryMonitorMsgFinish, 0}, {UM_RspQryMonitorMsgFinish, 999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_TRUE(probe.SecondMessageFollows(m_log.get(),
                                           [this](CTradeCacheCenter* centre) {
                                             m_cacheCenter = centre;
                                             MakeView();
                                             return m_view->GetWnd();
                                           },
                                           c.message, c.lParam));
    m_view.reset();
    m_cacheCenter = nullptr;
    WndSystem::Queue().Clear();
  }
}

}  // namespace
}  // namespace messagetest
