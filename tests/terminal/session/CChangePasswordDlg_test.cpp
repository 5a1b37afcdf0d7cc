// The change-password dialog against the scripted risk server's password
// update, after a login of the demo user.
#include <cstring>

#include "CChangePasswordDlg.h"
#include "StartupDialogsTestSupport.h"

namespace sessiontest {
namespace {

// Runs the change-password dialog for a user who has logged in to the scripted risk server, from
// the local checks to the request on the wire and the server's answer. The fixture logs in and
// opens the dialog, Type fills the three fields, and SendAndWait presses OK and pumps messages
// until a new prompt appears. The tests then compare the session's copy of the password, the
// application's copy, the dialog's window slot and the frames the server received.
class ChangePassword : public StartupDialogsTest {
 protected:
  // The login has to come first, because the dialog compares the old password with the one the
  // session stored.
  void SetUp() override {
    StartupDialogsTest::SetUp();
    ASSERT_EQ(RunLogin("demo", "demo"), CLoginDlg::kIdOk);
    // A test window takes the login slot, so the result of a later login made directly through the
    // API can be counted.
    m_api->RegisterWnd(m_loginSlot.Handle(), SlotLoginDlg);
    m_dialog = std::make_unique<CChangePasswordDlg>(*m_api, m_publicData, m_fields, m_prompt, m_center.get());
    m_dialog->SetChangeHandler([this] { ++m_changes; });
    m_dialog->OnInitDialog();
  }
  void TearDown() override {
    m_dialog.reset();
    StartupDialogsTest::TearDown();
  }
  void Type(const char* oldPassword, const char* newPassword, const char* confirmation) {
    m_dialog->m_strOldPassword = oldPassword;
    m_dialog->m_strNewPassword = newPassword;
    m_dialog->m_strConfirmPassword = confirmation;
  }
  // Presses OK and pumps until the server's answer has been shown.
  void SendAndWait() {
    // Counted before OK is pressed, so that a message shown earlier does not end the wait.
    const size_t asked = m_prompt.GetAsked().size();
    m_dialog->OnOK();
    ASSERT_TRUE(PumpUntil([&] { return m_prompt.GetAsked().size() > asked; }));
  }

  TestWindow m_loginSlot;
  std::unique_ptr<CChangePasswordDlg> m_dialog;
  int m_changes = 0;
};

TEST_F(ChangePassword, TheLocalChecksSendNothing) {
  struct Case {
    const char* oldPassword;
    const char* newPassword;
    const char* confirmation;
    const char* message;
  };
  // The third pair differs only in the case of one letter, so the comparison of the new password
  // with its confirmation must be exact.
  const Case cases[] = {
      {"Demo", "new1", "new1", "原来密码不正确"},  // compared with the session's, case counts
      {"demo", "", "", "请输入新密码"},
      {"demo", "Secret", "secret", "两次输入的新密码不匹配"},
  };
  for (const Case& c : cases) {
    m_prompt = ScriptedPrompt();
    Type(c.oldPassword, c.newPassword, c.confirmation);
    m_dialog->OnOK();
    ASSERT_EQ(m_prompt.GetAsked().size(), 1u);
    EXPECT_EQ(m_prompt.GetAsked()[0].text, c.message);
  }
  // An id the request cannot hold whole is refused rather than cut.
  m_prompt = ScriptedPrompt();
  // Thirteen characters, one more than the limit named in the message.
  m_publicData.UserID = "abcdefghijklm";
  Type("demo", "new1", "new1");
  m_dialog->OnOK();
  ASSERT_EQ(m_prompt.GetAsked().size(), 1u);
  EXPECT_EQ(m_prompt.GetAsked()[0].text, "用户名超过12个字符，无法修改密码");
  // A result of 0 means the dialog is still open, as after each of the refusals above.
  EXPECT_EQ(m_dialog->GetResult(), 0);
  EXPECT_EQ(Frames(MsgPasswordUpdate).size(), 0u);
}

TEST_F(ChangePassword, AnAcceptedChangeUpdatesBothCopiesAndTheNextLoginUsesIt) {
  EXPECT_EQ(m_api->GetWnd(SlotChangePasswordDlg), m_dialog->GetHandle());
  Type("demo", "n3w-pass", "n3w-pass");
  SendAndWait();
  EXPECT_EQ(m_prompt.GetAsked().back().text, "密码修改成功");
  EXPECT_EQ(m_dialog->GetResult(), CChangePasswordDlg::kIdOk);
  EXPECT_EQ(m_api->GetWnd(SlotChangePasswordDlg), 0u);
  EXPECT_STREQ(m_publicData.Password.c_str(), "n3w-pass");
  EXPECT_EQ(m_fields.m_strPassword, "n3w-pass");

  const std::vector<riskpeer::Frame> sent = Frames(MsgPasswordUpdate);
  ASSERT_EQ(sent.size(), 1u);
  TradingAccountPasswordUpdateField update{};
  // The size is checked first, so that the copy below cannot read past the end of the body.
  ASSERT_EQ(sent[0].body.size(), sizeof update);
  std::memcpy(&update, sent[0].body.data(), sizeof update);
  EXPECT_STREQ(update.AccountID, "demo");
  EXPECT_STREQ(update.OldPassword, "demo");
  EXPECT_STREQ(update.NewPassword, "n3w-pass");
  // The request names no broker and no currency; both fields start with the terminator.
  EXPECT_EQ(update.BrokerID[0], '\0');
  EXPECT_EQ(update.CurrencyID[0], '\0');

  // The server now takes a login built from the application's copy.
  ReqUserLoginField login{};
  std::strcpy(login.UserID, m_fields.m_strUserID.c_str());
  std::strcpy(login.Password, m_fields.m_strPassword.c_str());
  ASSERT_EQ(m_api->ReqUserLogin(&login, m_api->GetRequestID()), 0);
  // Waits for either outcome, so a refused login fails at the count below and not by running out
  // of time.
  ASSERT_TRUE(PumpUntil([&] { return m_loginSlot.Count(UM_RspUserLoginSuccess) + m_loginSlot.Count(UM_RspUserLoginFail) > 0; }));
  EXPECT_EQ(m_loginSlot.Count(UM_RspUserLoginSuccess), 1u);
}

TEST_F(ChangePassword, ARefusalKeepsTheDialogOpenAndChangesNothing) {
  // The session's password no longer matches the server's.
  m_publicData.Password = "stale";
  // The old password matches the session's altered copy and passes the local check, so the refusal
  // can come only from the server, which still holds "demo".
  Type("stale", "n3w", "n3w");
  SendAndWait();
  EXPECT_EQ(m_prompt.GetAsked().back().text, "密码修改失败");
  EXPECT_EQ(m_dialog->GetResult(), 0);
  EXPECT_STREQ(m_publicData.Password.c_str(), "stale");
  EXPECT_EQ(m_fields.m_strPassword, "demo");
  EXPECT_EQ(m_api->GetWnd(SlotChangePasswordDlg), m_dialog->GetHandle());

  // The refused dialog kept its window slot, and cancelling gives it back. The single frame
  // counted below is the refused request.
  m_dialog->OnCancel();
  EXPECT_EQ(m_dialog->GetResult(), CChangePasswordDlg::kIdCancel);
  EXPECT_EQ(m_api->GetWnd(SlotChangePasswordDlg), 0u);
  EXPECT_EQ(Frames(MsgPasswordUpdate).size(), 1u);
}

}  // namespace
}  // namespace sessiontest
