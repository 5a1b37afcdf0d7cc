// 批量监控设置 of the fund-account pane opens the frame's batch-group
// settings over the fund accounts.
#include "FundViewTestSupport.h"

namespace fundtest {
namespace {

TEST_F(FundViewTest, TheBatchGroupSettingsOpenOverTheFundAccounts) {
  MakeView();
  m_view->RunBatchGroupSettingsDialog();
  EXPECT_EQ(m_frame.CountCalls("RunBatchGroupSettingsDlg 1"), 1);
  EXPECT_EQ(m_frame.CountCalls("RunBatchGroupSettingsDlg 0"), 0);
}

}  // namespace
}  // namespace fundtest
