// A force-close request from the dialog's producer to the risk server: the
// data manager checks and corrects it, the wrapper sends it through the real
// client library to the scripted risk server on loopback.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "CTradeCacheCenter.h"
#include "DataManagerTestSupport.h"
#include "FastMonitorClient.h"
#include "KVMoniterClient.h"
#include "MonitorApi.h"
#include "MonitorTimings.h"
#include "MonitorWndSlot.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "ScriptedRiskServer.h"
#include "SessionObjects.h"
#include "WndMessageIds.h"

namespace {

constexpr uint32_t MsgUserLogin = 0x40009;
constexpr uint32_t MsgOffsetOrder = 0x40008;

RspUserLoginField Login() {
  RspUserLoginField login{};
  std::strcpy(login.UserID, "risk01");
  std::strcpy(login.TradingDay, "20261219");
  std::strcpy(login.LoginTime, "09:30:15");
  return login;
}

// The login dialog: it acknowledges each message to the cache centre, which
// hands it the next one only then.
class LoginDialog : public RecordingWindow {
 public:
  void OnWndMessage(WndMessage& message) override {
    if (CTradeCacheCenter* center = GetAppCacheCenter()) center->SetNeedSend(message.message);
    RecordingWindow::OnWndMessage(message);
  }
};

class CloseOrderEndToEndTest : public DataManagerTest {
 protected:
  void SetUp() override {
    DataManagerTest::SetUp();
    m_center.Start(m_log.get());
    SetAppCacheCenter(&m_center);
    ASSERT_TRUE(m_server.Start());
    m_server.OnRequest(MsgUserLogin, [](const riskpeer::Frame& request) {
      riskpeer::Frame answer;
      answer.header.version = KelvoPdu::VersionMonitor;
      answer.header.messageId = MsgUserLogin | KelvoPdu::AnswerBit;
      answer.header.requestId = request.header.requestId;
      answer.header.isLast = 1;
      answer.body = riskpeer::Bytes(Login()) + riskpeer::ErrorBlock(0, "");
      return std::vector<riskpeer::Frame>{answer};
    });
    m_api = std::make_unique<MonitorApi>(m_log.get(), "127.0.0.1", m_server.Port());
    m_api->SetClientFactory(MakeFastMonitorClient);
    m_api->RegisterWnd(m_loginDlg.Handle(), SlotLoginDlg);
    m_dm = std::make_unique<DataManager>();
    m_dm->Init(m_api.get(), m_log.get(), &m_publicData, m_instruments.get());
  }
  void TearDown() override {
    m_dm.reset();
    m_api.reset();
    m_server.Stop();
    SetAppCacheCenter(nullptr);
    m_center.Stop();
    DataManagerTest::TearDown();
  }
  // Pumps the window queue until the login dialog has count messages.
  bool LoginDialogHas(size_t count) { return m_posts.PumpUntil(m_loginDlg, count); }

  CTradeCacheCenter m_center;
  riskpeer::ScriptedRiskServer m_server;
  PostSignal m_posts;
  LoginDialog m_loginDlg;
  std::unique_ptr<MonitorApi> m_api;
};

TEST_F(CloseOrderEndToEndTest, TheServerReceivesTheWholeVolumeWithTheCorrectedFlag) {
  m_api->Connect();
  ASSERT_TRUE(m_server.WaitForConnections(1, 5000));
  ASSERT_TRUE(LoginDialogHas(1));  // the connection
  ReqUserLoginField login{};
  std::strcpy(login.UserID, "risk01");
  ASSERT_EQ(m_api->ReqUserLogin(&login, 1), 0);
  ASSERT_TRUE(LoginDialogHas(2));
  ASSERT_TRUE(m_api->IsLoggedIn());

  // A long SHFE position of 5 lots, 3 of them today's: a close of it names yesterday's.
  PositionSetup setup{"rb2410", '0', 100, 5};
  AddOperationAccount("v1", {setup}, 1000);
  PositionInfo* held = m_dm->GetVirAccounts()->GetVirtualAccount("v1")->FindPosition("rb2410", '0');
  ASSERT_NE(held, nullptr);
  held->TodayVolume = 3;

  ClosePositionField order{};
  std::strcpy(order.AccountID, "v1");
  std::strcpy(order.InstrumentID, "rb2410");
  order.Direction = '1';
  order.Volume = 9;
  order.Price = 3521;
  order.CombOffsetFlag = '1';
  order.HedgeFlag = '1';
  RecordingWindow dialog;
  m_dm->CloseOrderToQueue(order, 1, dialog.Handle());
  RunQueued();

  riskpeer::Frame sent;
  ASSERT_TRUE(m_server.WaitFor(MsgOffsetOrder, 1, 5000, &sent));
  ASSERT_EQ(sent.body.size(), 88u);
  EXPECT_EQ(sent.body[72], '4');
  int32_t volume = 0;
  std::memcpy(&volume, sent.body.data() + 56, sizeof volume);
  EXPECT_EQ(volume, 9);
  EXPECT_EQ(std::string(sent.body.data(), 2), "v1");
  EXPECT_EQ(dialog.Count(), 0u) << "an accepted request gets no answer from the data manager";
}

}  // namespace
