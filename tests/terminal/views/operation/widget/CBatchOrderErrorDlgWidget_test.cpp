// Dialog 237's window, offscreen, as the pane's widget makes it for an
// import with errors: made once, shown with the list centred over the main
// window, hidden by 退出报单 and by 继续报单, whose 1164 reaches the view.
#include "CBatchOrderErrorDlgWidget.h"

#include <QApplication>

#include <fstream>

#include "CBatchOrderErrorDlg.h"
#include "CGradientButton.h"
#include "CVirtualAccountViewWidget.h"
#include "GbkText.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "OperationViewTestSupport.h"
#include "ReportGridModel.h"
#include "ReportGridWidget.h"

using namespace operationtest;

// Drives a faulty import from the view down to real Qt widgets. OnBatchThirdOrder reads the picked
// file and finds errors, the pane's widget shows its dialog while events are processed, and a
// button click ends it. The first round leaves by the quit button and must send nothing; the
// second goes on and must end in one message box. Continuing only posts a message, so its outcome
// is visible after Pump and not right after the click.
TEST_F(OperationViewTest, BatchOrderErrorDialogShowsTheListAndHidesOnEitherButton) {
  AddAccount("v1");
  MakeView();
  // The posted 1164 goes to this handle.
  m_frame.virtualAccountWnd = m_view->GetWnd();
  CVirtualAccountViewWidget pane(m_view.get());
  pane.resize(600, 400);
  pane.show();
  ScriptedPrompt prompt;
  ScriptedFilePicker picker;
  m_view->SetPrompt(&prompt);
  m_view->SetFilePicker(&picker);
  // No instrument store: both lines are 合约非法, and nothing else is checked.
  std::ofstream(At("orders.csv"), std::ios::binary)
      << "header\r\nrb2505,买,开仓,1,3500,投机,否,,否,v1\r\nm2505,卖,开仓,1,3000,投机,否,,否,v2\r\n";
  picker.AddPath(At("orders.csv"));
  m_view->OnBatchThirdOrder();
  QApplication::processEvents();
  // Asked for only after the import, as the dialog doesn't exist before there are errors to show.
  CBatchOrderErrorDlgWidget* dialog = pane.GetBatchErrorDlgWidget();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), FromGbk("批量报单异常信息"));
  EXPECT_EQ(dialog->ContinueButton()->text(), FromGbk("继续报单"));
  EXPECT_EQ(dialog->QuitButton()->text(), FromGbk("退出报单"));
  ReportGridModel* grid = dialog->Grid()->GetModel();
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), FromGbk("错误行号"));
  EXPECT_EQ(grid->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), FromGbk("错误信息"));
  EXPECT_EQ(grid->data(grid->index(1, 0), Qt::DisplayRole).toString(), "2");
  EXPECT_EQ(grid->data(grid->index(1, 1), Qt::DisplayRole).toString(), FromGbk("合约非法,"));
  // Qt's bottom() is the last row inside the rectangle, hence the extra 1 above the button strip.
  EXPECT_EQ(dialog->Grid()->geometry().bottom(), dialog->height() - CBatchOrderErrorDlg::kButtonStrip - 1);
  EXPECT_FALSE(dialog->grab().isNull());
  dialog->QuitButton()->click();
  EXPECT_FALSE(dialog->isVisible());
  // Hiding also empties the list, so the next import starts from nothing.
  EXPECT_EQ(grid->rowCount(), 0);
  WndSystem::Queue().Pump();
  EXPECT_TRUE(prompt.GetAsked().empty()) << "退出报单 sends nothing";

  // The same file is scripted again for the second import.
  picker.AddPath(At("orders.csv"));
  m_view->OnBatchThirdOrder();
  QApplication::processEvents();
  EXPECT_EQ(pane.GetBatchErrorDlgWidget(), dialog) << "made once";
  EXPECT_TRUE(dialog->isVisible());
  dialog->ContinueButton()->click();
  EXPECT_FALSE(dialog->isVisible());
  WndSystem::Queue().Pump();
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(prompt.GetAsked()[0].text, "报单已提交");
}
