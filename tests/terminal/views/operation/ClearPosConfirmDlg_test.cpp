// The clear-positions dialog over the operation-account pane: its grid, the
// two questions, and the clearing requests of the ticked accounts in record
// order; 批量清仓 runs it through the pane's runner.
#include "CClearPosConfirmDlg.h"

#include <gtest/gtest.h>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRows.h"
#include "CKelvoReportRow.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "OperationViewTestSupport.h"

using namespace operationtest;

namespace {

class ClearPosDlgTest : public OperationViewTest {
 protected:
  void SetUp() override {
    OperationViewTest::SetUp();
    // Added out of order: the store lists them by id.
    for (const char* id : {"8003", "8001", "8004", "8002"}) AddAccount(id);
  }
  // Opens a new dialog over the same store and pane. The view is made on the first call and kept,
  // so a test can open the dialog several times.
  void Open() {
    if (m_view == nullptr) {
      MakeView();
      m_view->SetPrompt(&m_prompt);
    }
    // Drops the calls recorded while the view was made, so that those left come from the dialog.
    m_queue.calls.clear();
    m_dialog = std::make_unique<CClearPosConfirmDlg>(*m_accounts, *m_view, m_prompt);
    m_dialog->OnInitDialog();
  }
  // Ticks the box of the grid's row as a click on it does.
  void Tick(int row) {
    CKelvoReportControl& grid = m_dialog->GetGrid();
    // Goes through the grid's own check handler with column 0, the box's column, instead of
    // setting the item directly.
    grid.OnCheckFromView(grid.GetRows()->GetAt(row), grid.GetColumns()->GetAt(0), true);
  }
  std::vector<std::string> Ids() {
    std::vector<std::string> ids;
    CKelvoReportRecords* records = m_dialog->GetGrid().GetRecords();
    for (int i = 0; i < records->GetCount(); ++i) {
      const CKelvoReportRecord* record = records->GetAt(i);
      // One text per record, with a "+" behind a ticked one: "8002+" is 8002 with its box set.
      ids.push_back(std::string(record->GetItem(1)->GetCaption()) + (CClearPosConfirmDlg::IsTicked(record) ? "+" : ""));
    }
    return ids;
  }
  std::vector<std::string> Asked() {
    std::vector<std::string> texts;
    for (const auto& asked : m_prompt.GetAsked()) texts.push_back(asked.text);
    return texts;
  }

  ScriptedPrompt m_prompt;
  std::unique_ptr<CClearPosConfirmDlg> m_dialog;
};

}  // namespace

// Pins the grid as it opens: two columns, a checkbox with no caption in the first, the ids in the
// second, and no row focused or selected.
TEST_F(ClearPosDlgTest, OneUntickedRowPerAccountInIdOrder) {
  Open();
  CKelvoReportControl& grid = m_dialog->GetGrid();
  EXPECT_EQ(Ids(), (std::vector<std::string>{"8001", "8002", "8003", "8004"}));
  const CKelvoReportRecord* first = grid.GetRecords()->GetAt(0);
  EXPECT_TRUE(first->GetItem(0)->GetHasCheckbox());
  EXPECT_TRUE(first->GetItem(0)->IsEditable());
  EXPECT_EQ(first->GetItem(0)->GetCaption(), "");
  // The record leads back to the store's own account object, not to a copy.
  EXPECT_EQ(CClearPosConfirmDlg::AccountOf(first), m_accounts->GetVirtualAccount("8001"));
  ASSERT_EQ(grid.GetColumns()->GetCount(), 2);
  const CKelvoReportColumn* state = grid.GetColumns()->GetAt(0);
  const CKelvoReportColumn* account = grid.GetColumns()->GetAt(1);
  EXPECT_EQ(state->GetCaption(), "状态");
  EXPECT_EQ(state->GetWidth(), 60);
  EXPECT_EQ(state->GetIconIndex(), 3);
  EXPECT_EQ(account->GetCaption(), "账号");
  EXPECT_EQ(account->GetWidth(), 190);
  EXPECT_EQ(account->GetIconIndex(), -1);
  EXPECT_EQ(grid.GetDragDropKey(), "CleaerPo");
  EXPECT_EQ(grid.GetDragDropFlags(), 7);
  EXPECT_FALSE(grid.IsInitialSelectionEnabled());
  EXPECT_EQ(grid.GetFocusedRow(), nullptr);

  // Ticks do not outlive the dialog: the next one opens with every box empty.
  Tick(1);
  EXPECT_EQ(Ids()[1], "8002+");
  Open();
  EXPECT_EQ(Ids(), (std::vector<std::string>{"8001", "8002", "8003", "8004"}));
}

TEST_F(ClearPosDlgTest, TwoYesesClearSpeculationThenHedgeOfEachTickedAccountInRecordOrder) {
  Open();
  // Ticked as 8004, 8001, 8003, yet the requests come as 8001, 8003, 8004: the dialog walks its
  // records and ignores the order of the clicks. No answer is scripted, so the test leans on the
  // prompt's default reply being yes.
  for (int row : {3, 0, 2}) Tick(row);
  m_dialog->OnOK();
  EXPECT_TRUE(m_dialog->IsEnded());
  EXPECT_EQ(Asked(), (std::vector<std::string>{CClearPosConfirmDlg::kFirstQuestion, CClearPosConfirmDlg::kSecondQuestion}));
  // Both questions have No as the default button, so a hasty Enter clears nothing.
  for (const auto& asked : m_prompt.GetAsked()) EXPECT_EQ(asked.kind, ScriptedPrompt::kQuestionDefaultNo);
  EXPECT_EQ(m_queue.calls, (std::vector<std::string>{"ReqClearSpecPos 8001", "ReqClearHedgePos 8001",
                                                     "ReqClearSpecPos 8003", "ReqClearHedgePos 8003",
                                                     "ReqClearSpecPos 8004", "ReqClearHedgePos 8004"}));
}

// The dialog ends in each case, but a No at either question stops the requests, and a No to the
// first means the second is not asked.
TEST_F(ClearPosDlgTest, ANoInEitherBoxOrCancelSendsNothing) {
  struct Case {
    const char* name;
    std::vector<int> answers;
    size_t questions;
  } cases[] = {
      {"No to the first", {KelvoPrompt::kNo}, 1},
      {"Yes, then No", {KelvoPrompt::kYes, KelvoPrompt::kNo}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned in place, so the view's pointer to m_prompt stays valid while the questions and
    // answers of the case before are dropped.
    m_prompt = ScriptedPrompt();
    for (int answer : c.answers) m_prompt.AddAnswer(answer);
    Open();
    Tick(0);
    m_dialog->OnOK();
    EXPECT_TRUE(m_dialog->IsEnded());
    EXPECT_EQ(m_prompt.GetAsked().size(), c.questions);
    EXPECT_TRUE(m_queue.calls.empty());
  }
  // Cancel is its own path: it ends the dialog without asking anything, even with a row ticked.
  m_prompt = ScriptedPrompt();
  Open();
  Tick(0);
  m_dialog->OnCancel();
  EXPECT_TRUE(m_dialog->IsEnded());
  EXPECT_TRUE(m_prompt.GetAsked().empty());
  EXPECT_TRUE(m_queue.calls.empty());
}

// The right is checked per request and not before the questions. Two accounts with two requests
// each give four refusals after the two questions, and nothing reaches the queue.
TEST_F(ClearPosDlgTest, WithoutTheRightEachTickedAccountGivesTwoBoxes) {
  m_forceCloseRight = false;
  Open();
  Tick(0);
  Tick(1);
  m_dialog->OnOK();
  EXPECT_EQ(Asked(), (std::vector<std::string>{CClearPosConfirmDlg::kFirstQuestion, CClearPosConfirmDlg::kSecondQuestion,
                                               CVirtualAccountView::kNoRightText, CVirtualAccountView::kNoRightText,
                                               CVirtualAccountView::kNoRightText, CVirtualAccountView::kNoRightText}));
  EXPECT_TRUE(m_queue.calls.empty());
}

TEST_F(ClearPosDlgTest, TheBatchClearCommandRunsTheDialogOverTheStoreAndThePane) {
  int runs = 0;
  MakeView([&](VirtualAccountViewContext& context) {
    // Takes the place of the modal run: it initialises the dialog, ticks record 1, which is 8002,
    // and presses OK before it returns. The command therefore has its requests queued when
    // OnCommand comes back.
    context.runClearPosDlg = [&](CClearPosConfirmDlg& dialog) {
      ++runs;
      dialog.OnInitDialog();
      EXPECT_EQ(dialog.GetGrid().GetRecords()->GetCount(), 4);
      dialog.GetGrid().GetRecords()->GetAt(1)->GetItem(0)->SetChecked(true);
      dialog.OnOK();
    };
  });
  // Without a prompt nothing could be asked, so nothing runs.
  m_view->OnBatchClear();
  EXPECT_EQ(runs, 0);
  m_view->SetPrompt(&m_prompt);
  ScriptedFilePicker picker;
  m_view->OnCommand(CVirtualAccountView::CmdBatchClear, picker, m_prompt);
  // Still one run in all, as the attempt without a prompt did not get as far as the runner.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(m_queue.Count("ReqClearSpecPos 8002"), 1);
  EXPECT_EQ(m_queue.Count("ReqClearHedgePos 8002"), 1);
}

// Calls the pane's two requests directly. A null account is ignored, and a real one is sent in the
// order called and without a question, since asking is the dialog's part.
TEST_F(ClearPosDlgTest, TheClearingRequestsOfThePane) {
  Open();
  m_view->ClearSpecPositions(nullptr);
  m_view->ClearHedgePositions(nullptr);
  EXPECT_TRUE(m_queue.calls.empty());
  m_view->ClearHedgePositions(m_accounts->GetVirtualAccount("8004"));
  m_view->ClearSpecPositions(m_accounts->GetVirtualAccount("8004"));
  EXPECT_EQ(m_queue.calls, (std::vector<std::string>{"ReqClearHedgePos 8004", "ReqClearSpecPos 8004"}));
  EXPECT_TRUE(m_prompt.GetAsked().empty());
}
