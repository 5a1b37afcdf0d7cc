// The clear-positions dialog's window, offscreen: the grid with a tick box
// per account, ticking by the grid's own check state, 确定 with both answers
// Yes, and 取消.
#include "CClearPosConfirmDlgWidget.h"

#include <QApplication>
#include <QTreeView>

#include "CClearPosConfirmDlg.h"
#include "CGradientButton.h"
#include "GbkText.h"
#include "KelvoPrompt.h"
#include "OperationViewTestSupport.h"
#include "ReportGridModel.h"
#include "ReportGridWidget.h"

using namespace operationtest;

// Works through the dialog twice with one scripted prompt. The first pass ticks an account in the
// grid, confirms, and must lead to two questions and two clear requests for that account. The
// second pass cancels and must leave both counts as they were. The window only passes on ticks and
// clicks to its model, which holds the store, the view and the prompt.
TEST_F(OperationViewTest, ClearDialogWidgetTicksByTheGridAndClearsOnOk) {
  AddAccount("8001");
  AddAccount("8002");
  MakeView();
  ScriptedPrompt prompt;
  m_view->SetPrompt(&prompt);
  m_queue.calls.clear();
  {
    // Model before window: the window keeps a reference to it and so has to be destroyed first.
    CClearPosConfirmDlg model(*m_accounts, *m_view, prompt);
    CClearPosConfirmDlgWidget dialog(model);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), FromGbk("账号选择"));
    ReportGridModel* grid = dialog.Grid()->GetModel();
    ASSERT_EQ(grid->rowCount(), 2);
    // Column 0 is the tick box and column 1 the account id.
    EXPECT_EQ(grid->data(grid->index(1, 1), Qt::DisplayRole).toString(), "8002");
    EXPECT_EQ(grid->data(grid->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(dialog.Grid()->geometry().bottom(), dialog.height() - CClearPosConfirmDlg::kButtonStrip - 1);
    // Ticks row 1 only, so 8001 must not appear in the requests.
    ASSERT_TRUE(grid->setData(grid->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(dialog.grab().isNull());
    dialog.OkButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(prompt.GetAsked().size(), 2u);
  // A confirmed tick gives two requests, the speculative one before the hedge one.
  EXPECT_EQ(m_queue.calls, (std::vector<std::string>{"ReqClearSpecPos 8002", "ReqClearHedgePos 8002"}));

  CClearPosConfirmDlg model(*m_accounts, *m_view, prompt);
  CClearPosConfirmDlgWidget dialog(model);
  dialog.show();
  dialog.CancelButton()->click();
  EXPECT_TRUE(model.IsEnded());
  // Still two from the first pass, so cancelling asks nothing.
  EXPECT_EQ(prompt.GetAsked().size(), 2u);
  EXPECT_EQ(m_queue.calls.size(), 2u);
}
