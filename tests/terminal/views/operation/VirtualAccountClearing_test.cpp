// The operation-account view's clearing of one account, as the positions
// pane's 全部清仓 asks for it: two questions with No the default, then the
// risk engine is asked for the account's speculation and hedge positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CClearPosConfirmDlg.h"
#include "KelvoPrompt.h"
#include "OperationViewTestSupport.h"

using namespace operationtest;

namespace {

using ClearingTest = OperationViewTest;

TEST_F(ClearingTest, TwoYesAnswersClearBothPartsAndAnyNoStops) {
  struct Case {
    const char* name;
    std::vector<int> answers;
    bool right;
    std::vector<std::string> asked;  // "?" marks a question with No the default
    std::vector<std::string> queued;
  };
  const std::string first = std::string("? ") + CVirtualAccountView::kClearAccountQuestion;
  const std::string second = std::string("? ") + CClearPosConfirmDlg::kSecondQuestion;
  const std::vector<Case> cases = {
      {"Yes twice", {KelvoPrompt::kYes, KelvoPrompt::kYes}, true, {first, second},
       {"ReqClearSpecPos v1", "ReqClearHedgePos v1"}},
      {"No first", {KelvoPrompt::kNo}, true, {first}, {}},
      {"No second", {KelvoPrompt::kYes, KelvoPrompt::kNo}, true, {first, second}, {}},
      {"without the right, a box per part", {KelvoPrompt::kYes, KelvoPrompt::kYes}, false,
       {first, second, "你的权限不能强平", "你的权限不能强平"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_forceCloseRight = c.right;
    MakeView();
    VirtualAccount* account = m_accounts->GetVirtualAccount("v1");
    if (account == nullptr) account = AddAccount("v1");
    ScriptedPrompt prompt;
    for (int answer : c.answers) prompt.AddAnswer(answer);
    m_view->SetPrompt(&prompt);
    m_queue.calls.clear();
    m_view->ClearAccountPositions(account);
    std::vector<std::string> asked;
    for (const ScriptedPrompt::Asked& box : prompt.GetAsked())
      asked.push_back((box.kind == ScriptedPrompt::kQuestionDefaultNo ? "? " : "") + box.text);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(m_queue.calls, c.queued);
    m_view->SetPrompt(nullptr);
  }
  // Without a prompt or an account nothing is asked or queued.
  m_forceCloseRight = true;
  MakeView();
  m_queue.calls.clear();
  m_view->ClearAccountPositions(m_accounts->GetVirtualAccount("v1"));
  ScriptedPrompt prompt;
  m_view->SetPrompt(&prompt);
  m_view->ClearAccountPositions(nullptr);
  EXPECT_TRUE(prompt.GetAsked().empty());
  EXPECT_TRUE(m_queue.calls.empty());
  m_view->SetPrompt(nullptr);
}

}  // namespace
