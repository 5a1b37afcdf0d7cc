// One smoke test per dialog widget over its model, without a server.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "CAddrDlg.h"
#include "CAddrDlgWidget.h"
#include "CChangePasswordDlg.h"
#include "CChangePasswordDlgWidget.h"
#include "CKelvoButton.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRows.h"
#include "CLoginDlg.h"
#include "CLoginDlgWidget.h"
#include "CQryInfoDlg.h"
#include "CQryInfoDlgWidget.h"
#include "CServerEditDlg.h"
#include "CServerEditDlgWidget.h"
#include "ConfigObject.h"
#include "GbkText.h"
#include "InstrumentManager.h"
#include "KelvoBitmaps.h"
#include "KelvoPrompt.h"
#include "Kelvo_Log.h"
#include "LoginSharedFields.h"
#include "MdServerGroup.h"
#include "MonitorApi.h"
#include "OsFiles.h"
#include "PublicData.h"
#include "RealAccountManager.h"
#include "ReportGridWidget.h"
#include "ServerEntry.h"
#include "TempFolderTestSupport.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndTimers.h"

namespace {

// Drives five dialogs as real Qt widgets, each built over its model object, and checks both sides
// after an input. The fixture supplies a config with one trade server and one market server group,
// both default, plus a log in a temporary folder and scripted prompts. Tests set text, press keys
// and click, or hand messages straight to a model, then read labels, button states, dialog results
// and the prompts recorded. Every server entry built by this helper uses tcp and port 9000.
std::unique_ptr<ServerEntry> Entry(const char* name, const char* address) {
  auto entry = std::make_unique<ServerEntry>();
  entry->m_strName = name;
  entry->m_strProtocol = "tcp";
  entry->m_strAddress = address;
  entry->m_nPort = 9000;
  return entry;
}

// Members are destroyed in reverse order, so m_api, which is given the log's address, is declared
// after m_log and would go before it even without the reset in TearDown.
class LoginWidgets : public TempFolderTest {
 protected:
  // The base set-up has to come first: root_ and At(), used just below, are inherited from it.
  void SetUp() override {
    TempFolderTest::SetUp();
    OsLayer::SetProgramFolder(root_.c_str());
    m_log.Init("widgets", 4);
    m_log.SetMainDir(At("log_files").c_str());
    m_config.m_Servers.push_back(Entry("主站", "127.0.0.1"));
    m_config.m_Servers.back()->m_bDefault = 1;
    auto group = std::make_unique<MdServerGroup>();
    group->m_strBrokerId = "9999";
    group->m_bDefault = 1;
    // AddServer takes a raw pointer. release() gives up the unique_ptr's ownership; with get() the
    // temporary would delete the entry at the end of this statement and leave the group with a
    // dangling pointer.
    group->AddServer(Entry("", "127.0.0.2").release());
    m_config.m_MdServerGroups.push_back(std::move(group));
    m_api = std::make_unique<MonitorApi>(&m_log, "127.0.0.1", 1);
  }
  void TearDown() override {
    // The api goes before the folder that holds its log. The program folder is set through OsLayer
    // rather than in a fixture member, so it has to be put back by hand or it would still name
    // this test's folder afterwards.
    m_api.reset();
    OsLayer::SetProgramFolder(nullptr);
    TempFolderTest::TearDown();
  }

  Kelvo_Log m_log;
  ConfigObject m_config{nullptr, nullptr};
  PublicData m_publicData;
  LoginSharedFields m_fields;
  ScriptedPrompt m_prompt;
  ManualWndTimers m_timers;
  std::unique_ptr<MonitorApi> m_api;
};

TEST_F(LoginWidgets, TheLoginDialog) {
  CLoginDlg::Services services;
  services.monitorApi = m_api.get();
  services.log = &m_log;
  services.config = &m_config;
  services.publicData = &m_publicData;
  // The widget is given a reference to the model, so the model is declared first and outlives it.
  // The other dialog tests keep the same order.
  CLoginDlg model(services, m_fields, m_prompt, m_timers);
  CLoginDlgWidget dialog(model);
  EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(dialog.size(), QSize(417, 269));
  EXPECT_EQ(dialog.focusWidget(), dialog.GetPasswordEdit());
  EXPECT_EQ(dialog.GetPasswordEdit()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(dialog.GetStatusLabel()->text(), FromGbk(CLoginDlg::kTitle));
  // The fixture's only trade server is already selected, without any choice by the user.
  EXPECT_EQ(dialog.GetServerList()->currentText(), FromGbk("主站"));
  EXPECT_EQ(dialog.GetStyleList()->itemText(0), FromGbk("默认风格"));
  EXPECT_TRUE(dialog.GetLoginButton()->HasBitmap());
  // The id is streamed into the failure message, since the loop alone would not tell which bitmap
  // failed to load.
  for (int id : {178, 179, 180, 181, 182, 183, 162}) EXPECT_FALSE(KelvoBitmaps::Load(id).isNull()) << id;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The rounded corners: the region leaves out the corner pixels.
  EXPECT_TRUE(dialog.mask().contains(QPoint(200, 100)));
  EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0)));

  // An empty password is refused by the model's message box.
  dialog.GetUserEdit()->setText("demo");
  QTest::mouseClick(dialog.GetLoginButton(), Qt::LeftButton);
  // An ASSERT, because indexing the first prompt would be out of range if none had been recorded.
  ASSERT_EQ(m_prompt.GetAsked().size(), 1u);
  EXPECT_EQ(m_prompt.GetAsked()[0].text, "用户名或密码不能为空");
  // A press with both: connecting, the button disabled.
  dialog.GetPasswordEdit()->setText("demo");
  // The click is delivered synchronously, so the status text, the disabled button and the copied
  // user id are all checked at once, with no wait for a connection to succeed or fail.
  QTest::mouseClick(dialog.GetLoginButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.GetStatusLabel()->text(), FromGbk("开始连接"));
  EXPECT_FALSE(dialog.GetLoginButton()->isEnabled());
  EXPECT_EQ(model.m_strUserID, "demo");
  // Cancelling while connecting must leave the same result code in the widget and in the model.
  dialog.reject();
  EXPECT_EQ(dialog.result(), CLoginDlg::kIdCancel);
  EXPECT_EQ(model.GetResult(), CLoginDlg::kIdCancel);
}

TEST_F(LoginWidgets, TheQueryDialog) {
  InstrumentManager instruments(nullptr, &m_log, &m_publicData);
  VirtualAccountManager virtualAccounts(&m_log);
  RealAccountManager realAccounts(&instruments);
  CQryInfoDlg::Services services;
  services.monitorApi = m_api.get();
  services.instruments = &instruments;
  services.virtualAccounts = &virtualAccounts;
  services.realAccounts = &realAccounts;
  services.publicData = &m_publicData;
  services.log = &m_log;
  CQryInfoDlg model(services, m_fields);
  CQryInfoDlgWidget dialog(model);
  EXPECT_EQ(dialog.GetStatusLabel()->text(), FromGbk("正在查合约信息..."));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_FALSE(dialog.GetRetryButton()->isVisible());
  // Enter and Esc do nothing; closing is refused.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_FALSE(dialog.close());
  EXPECT_TRUE(dialog.isVisible());

  // The failure is followed by the finish message, both with the request id the model gives for
  // its instruments step. After the pair the label must still show the failure and the retry
  // button must have appeared.
  for (uint32_t number : {uint32_t(UM_RspQryInstrumentFail), uint32_t(UM_RspQryInstrumentFinish)}) {
    WndMessage message;
    message.message = number;
    message.lParam = model.GetStepRequestId(CQryInfoDlg::StepInstruments);
    model.OnWndMessage(message);
  }
  EXPECT_EQ(dialog.GetStatusLabel()->text(), FromGbk("查询所有合约失败"));
  EXPECT_TRUE(dialog.GetRetryButton()->isVisible());
  // Unlike close(), which was refused above, the exit button does end the dialog.
  QTest::mouseClick(dialog.GetExitButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), CQryInfoDlg::kIdCancel);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(LoginWidgets, TheChangePasswordDialog) {
  // The stored password equals the old one typed below, so the refusal can only come from the two
  // new passwords, "a" and "b", being different.
  m_publicData.Password = "old";
  CChangePasswordDlg model(*m_api, m_publicData, m_fields, m_prompt, nullptr);
  CChangePasswordDlgWidget dialog(model);
  EXPECT_EQ(dialog.windowTitle(), FromGbk("修改密码"));
  // Slot 13 of the api holds the model's window handle while the dialog is in use. The last line
  // of the test checks that reject sets it back to 0, so no handle of a finished dialog stays
  // registered.
  EXPECT_EQ(m_api->GetWnd(13), model.GetHandle());
  for (int id : {1146, 1077, 1078}) EXPECT_EQ(dialog.GetEdit(id)->echoMode(), QLineEdit::Password);
  dialog.GetEdit(1146)->setText("old");
  dialog.GetEdit(1077)->setText("a");
  dialog.GetEdit(1078)->setText("b");
  dialog.accept();
  ASSERT_EQ(m_prompt.GetAsked().size(), 1u);
  EXPECT_EQ(m_prompt.GetAsked()[0].text, "两次输入的新密码不匹配");
  dialog.reject();
  EXPECT_EQ(dialog.result(), CChangePasswordDlg::kIdCancel);
  EXPECT_EQ(m_api->GetWnd(13), 0u);
}

TEST_F(LoginWidgets, TheServerSettingsAndTheRowEditor) {
  CAddrDlg model(m_config, nullptr, &m_log, m_prompt);
  CAddrDlgWidget dialog(model);
  EXPECT_EQ(dialog.windowTitle(), FromGbk("服务器设置"));
  EXPECT_EQ(dialog.GetBrokerCombo()->currentText(), "9999");
  ReportGridWidget* trade = dialog.GetGridWidget(CAddrDlg::kTradeGridId);
  ASSERT_NE(trade, nullptr);
  EXPECT_EQ(trade->GetTreeView()->model()->rowCount(), 1);
  EXPECT_EQ(dialog.GetGridWidget(CAddrDlg::kMarketGridId)->GetTreeView()->model()->rowCount(), 1);
  // The Delete key reaches the model, which removes the focused row.
  CKelvoReportControl& grid = model.GetGrid(CAddrDlg::kTradeGridId);
  grid.SetFocusedRow(grid.GetRows()->GetAt(0));
  QTest::keyClick(trade->GetTreeView(), Qt::Key_Delete);
  // The first count is the model's, the second the Qt tree's. Both must drop from 1 to 0, which
  // shows that the widget follows a removal made in the model.
  EXPECT_EQ(grid.GetRecords()->GetCount(), 0);
  EXPECT_EQ(trade->GetTreeView()->model()->rowCount(), 0);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(model.GetServers().empty());

  CServerEditDlg editor(m_prompt);
  // The flag is set before OnInitDialog, and both come before the widget is built, which then
  // shows edit 1079 disabled and the protocol filled in.
  editor.m_bWithoutName = true;
  editor.OnInitDialog();
  CServerEditDlgWidget edit(editor);
  EXPECT_EQ(edit.windowTitle(), FromGbk("修改"));
  EXPECT_FALSE(edit.GetEdit(1079)->isEnabled());
  EXPECT_TRUE(edit.GetEdit(1076)->isReadOnly());
  EXPECT_EQ(edit.GetEdit(1076)->text(), "tcp");
  // Typed key by key because QLineEdit does not validate text given to setText. The letter is
  // dropped, so "8a0" arrives as "80".
  QTest::keyClicks(edit.GetEdit(1045), "8a0");
  EXPECT_EQ(edit.GetEdit(1045)->text(), "80");
  edit.accept();
  EXPECT_EQ(m_prompt.GetAsked().back().text, "地址不能为空");
  // A refused accept leaves the dialog usable: once an address is entered, the same object
  // accepts.
  EXPECT_NE(edit.result(), QDialog::Accepted);
  edit.GetEdit(1044)->setText("10.0.0.1");
  edit.accept();
  EXPECT_EQ(edit.result(), QDialog::Accepted);
  EXPECT_EQ(editor.m_strPort, "80");
}

}  // namespace
