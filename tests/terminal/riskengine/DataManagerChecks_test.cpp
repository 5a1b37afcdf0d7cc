// The data manager hands the checks' messages to them and forwards its
// stores' calls.
#include <gtest/gtest.h>

#include "DataManagerTestSupport.h"
#include "PositionFilter.h"
#include "PositionSummary.h"
#include "ProductLimitRisk.h"
#include "ProductLimitRiskCheck.h"
#include "ProfitRatioRiskCheck.h"
#include "WndMessageIds.h"

namespace {

// Queues thresholds, a limit, a close order and a selection request on the data manager, runs them
// with RunQueued, then looks at what they left behind. The effect shows either in the two risk
// checks' own state or as a message in a RecordingWindow. The producers only queue, so each
// expectation has to come after the messages have run. The second test does the same with a
// DataManager on which Init was never called.
class DataManagerChecksTest : public DataManagerTest {};

TEST_F(DataManagerChecksTest, TheChecksMessagesReachTheirHandlers) {
  AddOperationAccount("v1", {{"rb2410", '0', 100, 3}}, 1000);
  RecordingWindow dialog;
  RecordingWindow selection;
  // Queued ahead of the selection request below, so the window is registered by the time the
  // result is posted.
  m_dm->SetTotalWndToQueue(selection.Handle());
  m_dm->SetGlobalProfitRatioToQueue(7.5);
  m_dm->SetProductProfitRatioToQueue("rb", 2.5);
  ProductLimitForbidField limit{};
  CopyText(limit.AccountID, "v1");
  CopyText(limit.ProductID, "rb");
  limit.ForceLowLimit = 5;
  m_dm->ProductLimitToQueue(limit);
  ClosePositionField order{};
  // No account of this id was added, so the order ends as a refusal posted to the dialog handle
  // passed with it.
  CopyText(order.AccountID, "nobody");
  m_dm->CloseOrderToQueue(order, 1, dialog.Handle());
  PositionFilter filter;
  filter.accountKind = 2;
  m_dm->ReqSelectPosToQueue(filter);
  RunQueued();

  EXPECT_EQ(m_dm->GetProfitRatioCheck()->GetGlobalProfitRatio(), 7.5);
  EXPECT_EQ(m_dm->GetProfitRatioCheck()->ThresholdOf("rb"), 2.5);
  ASSERT_EQ(m_dm->GetProductLimitCheck()->GetStore().count("rb"), 1u);
  ASSERT_EQ(dialog.Count(), 1u);
  EXPECT_EQ(dialog.received[0].message, UM_CloseOrderRefused);
  EXPECT_STREQ(dialog.Record<Kelvo_String>(0)->c_str(), "未找到账户");
  ASSERT_EQ(selection.Count(), 1u);
  EXPECT_EQ(selection.received[0].message, UM_PosSelResult);
  EXPECT_EQ(selection.received[0].wParam, 1);

  m_dm->ClearProductLimitToQueue();
  RunQueued();
  EXPECT_TRUE(m_dm->GetProductLimitCheck()->GetStore().empty());
}

TEST_F(DataManagerChecksTest, BeforeInitTheChecksMessagesAreDropped) {
  DataManager fresh;
  fresh.SetGlobalProfitRatioToQueue(3);
  ProductLimitForbidField limit{};
  fresh.ProductLimitToQueue(limit);
  fresh.CloseOrderToQueue(ClosePositionField{}, 1, 0);
  while (std::unique_ptr<AdmMsg> message = fresh.TakeQueued()) fresh.Dispatch(*message);
  // Reaching this line also shows that dispatching without the checks does no harm.
  EXPECT_EQ(fresh.GetProfitRatioCheck(), nullptr);
}

}  // namespace
