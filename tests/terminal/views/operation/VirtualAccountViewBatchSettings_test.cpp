// 批量监控设置 (command 32857) of the operation-account pane opens the
// frame's batch-group settings over the operation accounts.
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "OperationViewTestSupport.h"

using namespace operationtest;

TEST_F(OperationViewTest, TheBatchSettingsCommandOpensTheBatchGroupSettingsOverTheOperationAccounts) {
  AddAccount("8001");
  MakeView();
  ScriptedFilePicker picker;
  ScriptedPrompt prompt;
  m_view->OnCommand(CVirtualAccountView::CmdBatchSettings, picker, prompt);
  EXPECT_EQ(m_frame.CountCalls("RunBatchGroupSettingsDlg 0"), 1);
  EXPECT_EQ(m_frame.CountCalls("RunBatchGroupSettingsDlg 1"), 0);
}
