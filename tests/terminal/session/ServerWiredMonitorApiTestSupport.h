#pragma once
// The wired wrapper of WiredMonitorApiTestSupport.h over the real client
// library, connected to a scripted risk server on loopback, with every window
// ready. The server accepts every login and answers the position queries
// with the records the test gives it; a test logs in as the login dialog does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FastMonitorClient.h"
#include "KVMoniterClient.h"
#include "MonitorApiTestSupport.h"
#include "MonitorTimings.h"
#include "RecordingClient.h"
#include "ScriptedRiskServer.h"
#include "WiredMonitorApiTestSupport.h"

namespace sessiontest {

constexpr uint32_t MsgUserLogin = 0x40009;
constexpr uint32_t MsgQryInvestorPosition = 0x40002;
constexpr uint32_t MsgRtnInvestorPosition = 0x40040003;
constexpr uint32_t MsgRequest = 0x40049;

class ServerWiredMonitorApiTest : public WiredMonitorApiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_server.OnRequest(MsgUserLogin, [this](const riskpeer::Frame& request) {
      std::lock_guard<std::mutex> hold(m_scriptLock);
      return riskpeer::AnswerFrames(request, {riskpeer::Bytes(LoginAnswer(m_loginTime.c_str())) + riskpeer::ErrorBlock(0, "")},
                                    0);
    });
    m_server.OnRequest(MsgQryInvestorPosition, [this](const riskpeer::Frame& request) {
      std::lock_guard<std::mutex> hold(m_scriptLock);
      std::vector<std::string> records;
      for (const InvestorPositionField& position : m_positions) records.push_back(riskpeer::Bytes(position));
      return riskpeer::AnswerFrames(request, records, sizeof(InvestorPositionField));
    });
    WiredMonitorApiTest::SetUp();
    SetAllWindowsReady();
    m_api->SetServerAddress("127.0.0.1", m_server.Port());
    m_api->SetClientFactory([this] {
      m_client = std::make_unique<RecordingClient>(MakeFastMonitorClient());
      return m_client.get();
    });
    m_api->Connect();
    ASSERT_TRUE(m_server.WaitForConnections(1, 5000));
  }

  // What the server answers from now on.
  void AnswerPositions(std::vector<InvestorPositionField> positions) {
    std::lock_guard<std::mutex> hold(m_scriptLock);
    m_positions = std::move(positions);
  }
  void AnswerLoginTime(const char* loginTime) {
    std::lock_guard<std::mutex> hold(m_scriptLock);
    m_loginTime = loginTime;
  }

  // Waits for the connection's announcement (the count-th to the login
  // dialog's slot), then logs in as the dialog does and waits for the answer.
  void LogIn(size_t connection = 1) {
    TestWindow& dialog = m_windows[SlotLoginDlg];
    ASSERT_TRUE(Arrived(dialog, UM_FrontConnected, connection));
    const size_t answers = dialog.Count(UM_RspUserLoginSuccess);
    ReqUserLoginField login{};
    std::strcpy(login.UserID, "risk01");
    std::strcpy(login.Password, "secret");
    ASSERT_EQ(m_api->ReqUserLogin(&login, m_api->GetRequestID()), 0);
    ASSERT_TRUE(Arrived(dialog, UM_RspUserLoginSuccess, answers + 1));
    ASSERT_TRUE(m_api->IsLoggedIn());
  }
  // Waits until the wrapper heard of the count-th loss of the connection.
  void WaitForLoss(size_t count = 1) { ASSERT_TRUE(Arrived(m_windows[SlotLoginDlg], UM_FrontDisconnected, count)); }

  // Sends the frames, then a generic answer as a marker: the library hands
  // frames to the wrapper in the order they came, so once the marker's
  // message reaches the main frame's window every push before it was taken.
  void SendAndSettle(const std::vector<std::string>& frames) {
    for (const std::string& frame : frames) ASSERT_TRUE(m_server.SendRaw(frame));
    const size_t seen = m_windows[SlotMainFrame].Count(UM_RspDeliveryVolConfig);
    ASSERT_TRUE(m_server.Send(MsgRequest, R"({"fun":30,"Data":[]})" + std::string(1, '\0')));
    ASSERT_TRUE(Arrived(m_windows[SlotMainFrame], UM_RspDeliveryVolConfig, seen + 1));
  }

  riskpeer::ScriptedRiskServer m_server;
  // The client the wrapper made, which passes every request on to the real one.
  std::unique_ptr<RecordingClient> m_client;
  std::mutex m_scriptLock;
  std::string m_loginTime = "09:30:15";
  std::vector<InvestorPositionField> m_positions;
};

}  // namespace sessiontest
