// The name input: the typed name is trimmed at both ends, the preset is in
// the edit, and an empty or blank name is refused with the dialog left open.
#include "CNameInputDlg.h"

#include <gtest/gtest.h>

#include <string>

#include "KelvoPrompt.h"

// Only the ends are trimmed: "  \t组 一 \r\n" keeps its inner space and becomes "组 一". Spaces, tabs
// and line ends all count as blank.
TEST(CNameInputDlg, AcceptsTheTypedNameTrimmedAndRefusesAnEmptyOne) {
  struct Case {
    const char* typed;
    bool accepted;
    const char* name;
  };
  const Case cases[] = {
      {"组一", true, "组一"},
      {"  \t组 一 \r\n", true, "组 一"},
      {"a", true, "a"},
      {"", false, ""},
      {"   ", false, ""},
      {" \t\r\n", false, ""},
  };
  for (const Case& c : cases) {
    // A new prompt for each case, so the count of one box below belongs to that case alone.
    ScriptedPrompt prompt;
    CNameInputDlg input(prompt);
    input.OnInitDialog();
    input.SetEditText(c.typed);
    EXPECT_EQ(input.OnOK(), c.accepted) << c.typed;
    // A result of 0 means the dialog has not ended, so the user can type again.
    EXPECT_EQ(input.GetResult(), c.accepted ? CNameInputDlg::kIdOk : 0) << c.typed;
    if (c.accepted) {
      EXPECT_EQ(input.GetName(), c.name);
      EXPECT_TRUE(prompt.GetAsked().empty());
    } else {
      ASSERT_EQ(prompt.GetAsked().size(), 1u) << c.typed;
      EXPECT_EQ(prompt.GetAsked()[0].text, "请输入名称!");
      EXPECT_EQ(prompt.GetAsked()[0].kind, ScriptedPrompt::kInformation);
    }
  }
}

TEST(CNameInputDlg, ShowsThePresetAndCancelsAfterARefusal) {
  ScriptedPrompt prompt;
  CNameInputDlg empty(prompt);
  empty.OnInitDialog();
  EXPECT_EQ(empty.GetEditText(), "");

  CNameInputDlg rename(prompt);
  rename.SetName("旧组");
  rename.OnInitDialog();
  EXPECT_EQ(rename.GetEditText(), "旧组");
  rename.SetEditText("  ");
  EXPECT_FALSE(rename.OnOK());
  EXPECT_EQ(rename.GetResult(), 0);
  rename.SetEditText("新组");
  // Cancel wins although a valid name stands in the edit, and the refusal before it left nothing
  // behind in the result.
  rename.OnCancel();
  EXPECT_EQ(rename.GetResult(), CNameInputDlg::kIdCancel);
  // The captions end in a space. The std::string makes this a comparison of the text rather than
  // of two pointers.
  EXPECT_EQ(CNameInputDlg::kOkCaption, std::string("确认 "));
  EXPECT_EQ(CNameInputDlg::kCancelCaption, std::string("取消 "));
}
