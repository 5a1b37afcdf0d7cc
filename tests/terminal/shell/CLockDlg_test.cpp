/*
 * Checks the lock's password rule without a window by calling OnOK and OnCancel directly. The
 * password to match sits in LoginSharedFields, which the fixture registers before each test and
 * withdraws afterwards. A refused OnOK asks ScriptedPrompt once, so counting prompts counts
 * refusals.
 */
#include "CLockDlg.h"

#include <gtest/gtest.h>

#include <string>

#include "ApplicationObjects.h"
#include "KelvoPrompt.h"
#include "LoginSharedFields.h"

namespace {

class CLockDlgTest : public ::testing::Test {
 protected:
  void SetUp() override { SetAppLoginSharedFields(&m_fields); }
  void TearDown() override { SetAppLoginSharedFields(nullptr); }
  LoginSharedFields m_fields;
  ScriptedPrompt m_prompt;
};

// The whole length is compared: the row with a zero as seventh byte would pass as a C string but
// must fail here.
TEST_F(CLockDlgTest, OnlyTheExactLoginPasswordUnlocks) {
  const struct {
    const char* password;
    std::string typed;
    bool unlocks;
  } cases[] = {
      {"Abc123", "Abc123", true},
      {"Abc123", "abc123", false},  // case counts
      {"Abc123", "ABC123", false},
      {"Abc123", "", false},
      {"Abc123", "Abc12", false},
      {"Abc123", "Abc1234", false},
      {"Abc123", std::string("Abc123\0", 7), false},
      {"", "", true},
      {"", " ", false},
      {"\xC3\xDC\xC2\xEB", "\xC3\xDC\xC2\xEB", true},  // GBK bytes
      {"\xC3\xDC\xC2\xEB", "\xC3\xDC\xC2", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password + std::string(" / ") + c.typed);
    m_fields.m_strPassword = c.password;
    ScriptedPrompt prompt;
    CLockDlg lock(prompt);
    // OnOK empties the string it is given, whether it unlocks or not, so it gets a copy of the
    // row's text.
    std::string typed = c.typed;
    EXPECT_EQ(lock.OnOK(typed), c.unlocks);
    EXPECT_TRUE(typed.empty());
    if (c.unlocks) {
      EXPECT_TRUE(prompt.GetAsked().empty());
    } else {
      ASSERT_EQ(prompt.GetAsked().size(), 1u);
      EXPECT_EQ(prompt.GetAsked()[0].text, CLockDlg::kWrongText);
    }
  }
}

TEST_F(CLockDlgTest, WrongAttemptsNeverEndAndCancelNeverLeaves) {
  m_fields.m_strPassword = "pw";
  CLockDlg lock(m_prompt);
  for (int i = 0; i < 20; ++i) {
    std::string typed = "x";
    EXPECT_FALSE(lock.OnOK(typed));
    EXPECT_FALSE(lock.OnCancel());
  }
  std::string typed = "pw";
  EXPECT_TRUE(lock.OnOK(typed));
  // One prompt for each of the 20 wrong passwords; neither OnCancel nor the final success adds
  // one.
  EXPECT_EQ(m_prompt.GetAsked().size(), 20u);
}

TEST_F(CLockDlgTest, WithoutALoginNothingUnlocks) {
  // Withdraws the fields that SetUp registered, which leaves OnOK no password to compare with.
  SetAppLoginSharedFields(nullptr);
  CLockDlg lock(m_prompt);
  std::string typed;
  EXPECT_FALSE(lock.OnOK(typed));
}

}  // namespace
