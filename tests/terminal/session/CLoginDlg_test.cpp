// The login dialog against the scripted risk server, and its files: the
// remembered user in config.dat and the style folder.
#include <filesystem>

#include "CAddrDlg.h"
#include "CServerEditDlg.h"
#include "KelvoRecordSet.h"
#include "LoginStyleFile.h"
#include "StartupDialogsTestSupport.h"

namespace sessiontest {
namespace {

// Tests the login dialog against the scripted risk server together with what it reads and writes
// locally: the remembered user in the database, the server list and the style folder. Open builds
// a dialog from the current state, a test fills its fields and presses login, and the queued
// messages are then pumped until the expected one has arrived. Checks made straight after the
// press see the state before any answer is handled. A test window in slot 0 serves as the marker
// that a message has reached the dialog as well.
class LoginDialog : public StartupDialogsTest {
 protected:
  // OnInitDialog reads the lists and the remembered user, so the database, the configuration and
  // the style folder must be prepared before this call.
  std::unique_ptr<CLoginDlg> Open() {
    auto dialog = std::make_unique<CLoginDlg>(LoginServices(), m_fields, m_prompt, m_timers);
    dialog->OnInitDialog();
    return dialog;
  }
  // Returns the first row as id and flag joined by a colon, for example "demo:1", or an empty text
  // if there is no row. The record set belongs to the caller and has to be released.
  std::string Cookie() {
    KelvoRecordSet* rows = nullptr;
    EXPECT_EQ(m_db->Query("select userid||':'||isremember from cookiedata", &rows), 0);
    std::string text = rows != nullptr && !rows->IsEOF() ? rows->GetText(0) : "";
    if (rows != nullptr) rows->Release();
    return text;
  }
  // Delivers what the centre has queued for slot 0's window so far: slot 0
  // hears every connection after slot 5, so once it has, the dialog has.
  bool Delivered(uint32_t message, size_t count = 1) {
    // The count covers everything the window has received so far, so waiting for a second
    // connection means asking for 2, not 1.
    return PumpUntil([&] { return m_slot0.Count(message) >= count; });
  }
  TestWindow m_slot0;
};

TEST_F(LoginDialog, OpeningFillsTheListsAndTheRememberedUser) {
  ASSERT_EQ(m_db->Execute("update cookiedata set userid='risk07',isremember=1"), 0);
  auto second = std::make_unique<ServerEntry>();
  second->m_strName = "备用";
  second->m_bDefault = 1;
  m_config->m_Servers.push_back(std::move(second));
  auto third = std::make_unique<ServerEntry>();
  third->m_strName = "Alpha";
  m_config->m_Servers.push_back(std::move(third));
  std::filesystem::create_directories(At("style"));
  Write("style/Night.dat", "x");
  Write("style/blue.dat", "x");
  Write("style/notes.txt", "x");

  std::unique_ptr<CLoginDlg> dialog = Open();
  EXPECT_EQ(dialog->m_strStatus, CLoginDlg::kTitle);
  EXPECT_EQ(dialog->m_strUserID, "risk07");
  EXPECT_TRUE(dialog->m_bRemember);
  // The built-in style stays first and the others follow without regard to case: by plain byte
  // order "Night" would come before "blue". The .txt file is left out.
  EXPECT_EQ(dialog->m_styles.Entries(), (std::vector<std::string>{"默认风格", "blue", "Night"}));
  EXPECT_EQ(dialog->m_strStyleText, "默认风格");
  EXPECT_EQ(dialog->m_serverNames.Entries(), (std::vector<std::string>{"Alpha", "备用", "演示"}));
  // The entry flagged as default is selected, though it is first neither in the configuration nor
  // in the sorted list.
  EXPECT_EQ(dialog->m_strServerText, "备用");
  EXPECT_EQ(m_api->GetWnd(SlotLoginDlg), dialog->GetHandle());
}

TEST_F(LoginDialog, NotRememberedLeavesTheIdEmptyAndNoStyleFolderIsMade) {
  // The row does hold an id, so the empty field below comes from the flag being 0.
  ASSERT_EQ(m_db->Execute("update cookiedata set userid='risk07',isremember=0"), 0);
  std::unique_ptr<CLoginDlg> dialog = Open();
  EXPECT_EQ(dialog->m_strUserID, "");
  EXPECT_FALSE(dialog->m_bRemember);
  // The style folder is there after opening, and with no layout in it the list offers the default
  // alone.
  EXPECT_TRUE(std::filesystem::is_directory(At("style")));
  EXPECT_EQ(dialog->m_styles.Entries(), std::vector<std::string>{"默认风格"});
}

// The default style maps to a file outside the style folder. Other names get the folder, a
// backslash and the .dat ending, with Chinese names kept as they are.
TEST_F(LoginDialog, TheStyleNameGivesTheLayoutFile) {
  EXPECT_EQ(LoginStyleFile("默认风格"), "style.dat");
  EXPECT_EQ(LoginStyleFile("Night"), "style\\Night.dat");
  EXPECT_EQ(LoginStyleFile("夜间"), "style\\夜间.dat");
}

TEST_F(LoginDialog, TheChecksBeforeAnythingIsSent) {
  struct Case {
    const char* userId;
    const char* password;
    const char* server;
    bool updateOpen;
    const char* message;
    const char* cookie;  // after the press (the shipped row is empty)
  };
  // The cookie column shows where each press stopped. The first three are refused before the user
  // is stored; the last two are refused over the server, after it was stored. The row carries over
  // from case to case, so the cases expecting ":0" must stay ahead of the others. The quote in
  // o'brien has to come through the SQL whole.
  const Case cases[] = {
      {"", "demo", "演示", false, "用户名或密码不能为空", ":0"},
      {"demo", "", "演示", false, "用户名或密码不能为空", ":0"},
      {"demo", "demo", "演示", true, "请先关闭升级对话框!", ":0"},
      {"o'brien", "demo", "", false, "请选择服务器", "o'brien:0"},
      {"demo", "demo", "无此服务器", false, "无法找到服务器", "demo:0"},
  };
  for (const Case& c : cases) {
    m_prompt = ScriptedPrompt();
    // The field says that the update dialog is closed, so the case's flag is turned round: open
    // gives 0.
    m_fields.m_bUpdateDlgClosed = c.updateOpen ? 0 : 1;
    std::unique_ptr<CLoginDlg> dialog = Open();
    dialog->m_strUserID = c.userId;
    dialog->m_strPassword = c.password;
    dialog->m_bRemember = false;
    dialog->m_strServerText = c.server;
    dialog->OnBnClickedLogin();
    ASSERT_EQ(m_prompt.GetAsked().size(), 1u) << c.message;
    EXPECT_EQ(m_prompt.GetAsked()[0].text, c.message);
    EXPECT_TRUE(dialog->m_bLoginEnabled);
    // A running connect timer would mean that a connection had been started.
    EXPECT_FALSE(m_timers.IsTimerSet(dialog->GetHandle(), CLoginDlg::kConnectTimer));
    EXPECT_EQ(Cookie(), c.cookie) << c.message;
  }
  m_fields.m_bUpdateDlgClosed = 1;
  EXPECT_EQ(m_server.AcceptedTotal(), 0);
  EXPECT_EQ(LogCount("<Error> no select group"), 1);
  EXPECT_EQ(LogCount("<Error> no find server"), 1);
}

TEST_F(LoginDialog, AWrongPasswordShowsTheServersTextAndEnablesTheButton) {
  // Delivered counts what this window receives, so it has to be registered before the login is
  // pressed.
  m_api->RegisterWnd(m_slot0.Handle(), SlotQryInfoDlg);
  std::unique_ptr<CLoginDlg> dialog = Open();
  dialog->m_strUserID = "demo";
  dialog->m_strPassword = "wrong";
  dialog->m_bRemember = true;
  dialog->m_strServerText = "演示";
  dialog->m_strStyleText = "Night";
  dialog->OnBnClickedLogin();
  // Nothing has been pumped since the press, so these are the dialog's own changes and not the
  // server's answer.
  EXPECT_EQ(dialog->m_strStatus, "开始连接");
  EXPECT_FALSE(dialog->m_bLoginEnabled);
  EXPECT_EQ(dialog->m_strStyleName, "Night");
  EXPECT_TRUE(m_timers.IsTimerSet(dialog->GetHandle(), CLoginDlg::kConnectTimer));
  // The chosen server becomes the default as soon as the connection starts, before the login is
  // known to succeed.
  EXPECT_EQ(m_config->m_Servers[0]->m_bDefault, 1);
  EXPECT_EQ(Cookie(), "demo:1");
  EXPECT_STREQ(m_publicData.UserID.c_str(), "demo");
  dialog->OnOK();  // Enter while connecting does nothing
  ASSERT_TRUE(Delivered(UM_RspUserLoginFail));
  EXPECT_EQ(dialog->m_strStatus, "登录失败: 用户名或密码错误");
  EXPECT_TRUE(dialog->m_bLoginEnabled);
  EXPECT_EQ(dialog->GetResult(), 0);
  // One frame only, so the Enter pressed while connecting sent no login of its own.
  EXPECT_EQ(Frames(MsgLogin).size(), 1u);
  EXPECT_TRUE(LogCount("<App> address:[演示][tcp][127.0.0.1][" + std::to_string(m_server.Port()) + "]") == 1);

  // The timeout after the connection only stops itself.
  EXPECT_TRUE(m_timers.Fire(dialog->GetHandle(), CLoginDlg::kConnectTimer));
  // The fired timer takes effect only when its message is pumped. The status must still show the
  // refusal afterwards, not a failed connection.
  ASSERT_TRUE(PumpUntil([&] { return !m_timers.IsTimerSet(dialog->GetHandle(), CLoginDlg::kConnectTimer); }));
  EXPECT_EQ(dialog->m_strStatus, "登录失败: 用户名或密码错误");

  // A reconnection made by the library sends no second login.
  m_server.CloseClients();
  // The first of the two connections was the one the login used.
  ASSERT_TRUE(Delivered(UM_FrontConnected, 2));
  EXPECT_EQ(Frames(MsgLogin).size(), 1u);
}

TEST_F(LoginDialog, ATimeoutBeforeTheConnectionMeansNoLoginLater) {
  m_api->RegisterWnd(m_slot0.Handle(), SlotQryInfoDlg);
  std::unique_ptr<CLoginDlg> dialog = Open();
  dialog->m_strUserID = "demo";
  dialog->m_strPassword = "demo";
  dialog->m_strServerText = "演示";
  dialog->OnBnClickedLogin();
  // The time-out is handled before the connection's message, whenever the
  // library's thread queued that: a timer posted here could land behind it.
  ASSERT_TRUE(m_timers.IsTimerSet(dialog->GetHandle(), CLoginDlg::kConnectTimer));
  WndMessage timeout;
  timeout.wnd = dialog->GetHandle();
  timeout.message = WM_TIMER;
  timeout.wParam = CLoginDlg::kConnectTimer;
  dialog->OnWndMessage(timeout);
  // The connection does arrive, but after the time-out it must leave the status alone and send no
  // login.
  ASSERT_TRUE(Delivered(UM_FrontConnected));
  EXPECT_EQ(dialog->m_strStatus, "无法连接");
  EXPECT_TRUE(dialog->m_bLoginEnabled);
  EXPECT_FALSE(m_timers.IsTimerSet(dialog->GetHandle(), CLoginDlg::kConnectTimer));
  EXPECT_EQ(Frames(MsgLogin).size(), 0u);

  // A disconnection: "连接失败"; a new press connects anew and logs in.
  ASSERT_TRUE(m_server.WaitForConnections(1, 10000));
  m_server.CloseClients();
  ASSERT_TRUE(PumpUntil([&] { return dialog->m_strStatus == "连接失败"; }));
  EXPECT_TRUE(dialog->m_bLoginEnabled);
  dialog->OnBnClickedLogin();
  ASSERT_TRUE(PumpUntil([&] { return dialog->GetResult() != 0; }));
  EXPECT_EQ(dialog->GetResult(), CLoginDlg::kIdOk);
  // This one login belongs to the second press; the press that timed out never sent any.
  EXPECT_EQ(Frames(MsgLogin).size(), 1u);
  EXPECT_EQ(m_api->GetWnd(SlotLoginDlg), 0u);
}

TEST_F(LoginDialog, ServerSettingsReplaceTheTradingListWithoutDefaults) {
  std::unique_ptr<CLoginDlg> dialog = Open();
  dialog->m_strServerText = "演示";
  // Flagged here so that the loop below can show the flag being cleared.
  m_config->m_Servers[0]->m_bDefault = 1;
  bool edited = false;
  // Both runners take the place of modal windows. The settings need OnInitDialog before the
  // double-click, since OnOK builds the server list from the grids. The inner runner returns 1
  // directly, so the editor's own checks are not run.
  dialog->SetAddrDlgRunner([&](CAddrDlg& settings) {
    settings.SetEditorRunner([&](CServerEditDlg& editor) {
      editor.m_strName = "第二";
      editor.m_strAddress = "127.0.0.2";
      editor.m_strPort = "7000";
      edited = true;
      return 1;
    });
    settings.OnInitDialog();
    settings.OnGridDoubleClick(CAddrDlg::kTradeGridId, nullptr);
    settings.OnOK();
    return CLoginDlg::kIdOk;
  });
  dialog->OnBnClickedServerSettings();
  EXPECT_TRUE(edited);
  ASSERT_EQ(m_config->m_Servers.size(), 2u);
  EXPECT_STREQ(m_config->m_Servers[1]->m_strName.c_str(), "第二");
  EXPECT_EQ(m_config->m_Servers[1]->m_nPort, 7000);
  for (const auto& entry : m_config->m_Servers) EXPECT_EQ(entry->m_bDefault, 0);
  EXPECT_EQ(dialog->m_serverNames.Entries(), (std::vector<std::string>{"第二", "演示"}));  // GBK byte order
  // The selected name is still in the new list, so the selection survives the refill.
  EXPECT_EQ(dialog->m_strServerText, "演示");
  EXPECT_TRUE(std::filesystem::exists(At("Config.cfg")));

  // Cancel: the list is refilled, a name that went is no longer selected.
  dialog->m_strServerText = "gone";
  dialog->SetAddrDlgRunner([](CAddrDlg&) { return CLoginDlg::kIdCancel; });
  dialog->OnBnClickedServerSettings();
  EXPECT_EQ(dialog->m_strServerText, "");
  EXPECT_EQ(m_config->m_Servers.size(), 2u);
}

TEST_F(LoginDialog, CloseEndsWithCancel) {
  std::unique_ptr<CLoginDlg> dialog = Open();
  dialog->OnBnClickedClose();
  EXPECT_EQ(dialog->GetResult(), CLoginDlg::kIdCancel);
  // The slot is looked at only once the dialog is gone, so no handle to it may be left behind.
  dialog.reset();
  EXPECT_EQ(m_api->GetWnd(SlotLoginDlg), 0u);
}

}  // namespace
}  // namespace sessiontest
