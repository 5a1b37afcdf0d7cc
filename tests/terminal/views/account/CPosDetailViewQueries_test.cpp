// What the pane asks the risk server, with the bytes the client library is
// given, and the answers as the wrapper hands them on through the cache
// centre, each acknowledged so that the next follows at once.
#include <gtest/gtest.h>

#include "CPosDetailViewTestSupport.h"
#include "CTradeCacheCenter.h"
#include "KVMonitorQueryRecords.h"
#include "SessionObjects.h"
#include "SessionTestSupport.h"

namespace posdetailtest {
namespace {

QryInvestorPositionDetailField QueryOf(const char* account) {
  QryInvestorPositionDetailField query;
  std::memset(&query, 0, sizeof query);
  CopyText(query.InvestorID, account);
  return query;
}

using QueriesTest = PosDetailViewTest;

TEST_F(QueriesTest, RefreshAsksForEveryInstrumentOfTheKeptOperationAccount) {
  MakeView();
  Select("8001");
  m_view->OnClickRefresh();
  Finish();
  // An id of more than twelve characters is cut to twelve.
  Select("ABCDEFGHIJKLMNOP");
  m_view->OnClickRefresh();
  Finish();
  // A fund account is not asked about.
  Select("9001", false);
  m_view->OnClickRefresh();

  const std::vector<ClientCall> sent = SentRequests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].record.size(), 81u);
  EXPECT_EQ(sent[0].record, Bytes(QueryOf("8001")));
  EXPECT_EQ(sent[1].record, Bytes(QueryOf("ABCDEFGHIJKL")));
  EXPECT_NE(sent[0].requestId, sent[1].requestId);
}

TEST_F(QueriesTest, TheExportOfAllPanesAsksForEachOperationAccountOnce) {
  AddAccount("8002");
  AddAccount("8001");
  MakeView();
  m_frame.GetExportTracker().Start(At(""));
  m_view->ExportAll(At(""));
  const std::vector<ClientCall> sent = SentRequests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].record, Bytes(QueryOf("8001")));
  EXPECT_EQ(sent[1].record, Bytes(QueryOf("8002")));
  EXPECT_NE(sent[0].requestId, sent[1].requestId);
}

// The wrapper's answers reach the pane through a cache centre whose clock
// stands still: only the pane's acknowledgements let the next message go,
// the last one's included, which releases a message to another window.
class AnswersTest : public PosDetailViewTest {
 protected:
  void SetUp() override {
    PosDetailViewTest::SetUp();
    m_center = std::make_unique<CTradeCacheCenter>([] { return 1000u; });
    m_center->Start(m_log.get());
    SetAppCacheCenter(m_center.get());
    MakeView();
  }
  void TearDown() override {
    m_center->Stop();
    m_view.reset();
    SetAppCacheCenter(nullptr);
    m_center.reset();
    PosDetailViewTest::TearDown();
  }
  void Answered(InvestorPositionDetailField* detail, int requestId, bool last) {
    RspInfoField ok{};
    m_api->OnRspQryInvestorPositionDetail(detail, &ok, requestId, last);
  }
  // Everything before it was handled and acknowledged once another window's
  // message queued behind the answers arrives.
  bool AllAcknowledged() {
    m_center->PostToQueue(m_next.Handle(), UM_ViewReady, 0, 0);
    return sessiontest::PumpUntil([&] { return m_next.Count(UM_ViewReady) == 1; });
  }
  std::unique_ptr<CTradeCacheCenter> m_center;
  sessiontest::TestWindow m_next;
};

TEST_F(AnswersTest, EveryAnswerAndItsEndAreAcknowledgedDroppedOnesToo) {
  Select("8001");
  m_view->OnClickRefresh();
  InvestorPositionDetailField first = Detail("8001", "T1");
  InvestorPositionDetailField other = Detail("8002", "X1");
  InvestorPositionDetailField unknown = Detail("8001", "T2");
  CopyText(unknown.InstrumentID, "zz9999");
  InvestorPositionDetailField last = Detail("8001", "T3");
  Answered(&first, 7, false);
  Answered(&other, 7, false);
  Answered(&unknown, 7, false);
  Answered(&last, 7, true);
  ASSERT_TRUE(AllAcknowledged());
  EXPECT_FALSE(m_view->IsQuerying());
  EXPECT_EQ(FirstCells(), (std::vector<std::string>{"T1", "T3", "查询结束"}));
}

// An empty answer: the zeroed record the server ends it with, then the end.
TEST_F(AnswersTest, AnEmptyAnswerShowsOnlyTheEndRow) {
  Select("8001");
  m_view->OnClickRefresh();
  InvestorPositionDetailField zeroed;
  std::memset(&zeroed, 0, sizeof zeroed);
  Answered(&zeroed, 3, true);
  ASSERT_TRUE(AllAcknowledged());
  EXPECT_EQ(FirstCells(), std::vector<std::string>{"查询结束"});
}

}  // namespace
}  // namespace posdetailtest
