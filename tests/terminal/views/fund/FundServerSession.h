#pragma once
// The session the fund panes' server tests run against: the scripted risk
// server on a free loopback port, accepting every login and answering money
// queries with the records given; the application's config object and cache
// centre; and the wrapper over the real client library with its push batch
// run by the test, the login dialog, the main frame and the operation-account
// pane as windows that record what they are given (money answers go out only
// while that pane is there). The panes under test register themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CTradeCacheCenter.h"
#include "ConfigObject.h"
#include "FastMonitorClient.h"
#include "KVMoniterClient.h"
#include "MonitorApiTestSupport.h"
#include "MonitorWndSlot.h"
#include "ScriptedRiskServer.h"
#include "SessionObjects.h"
#include "WiredMonitorApiTestSupport.h"

namespace fundserver {

constexpr uint32_t MsgUserLogin = 0x40009;
constexpr uint32_t MsgQryInvestorMoney = 0x40001;
constexpr uint32_t MsgRequest = 0x40049;

// A fund account's money as the server answers it.
inline InvestorMoneyField ServerMoney(const char* account, const char* broker, double preBalance, double margin) {
  InvestorMoneyField money{};
  std::strncpy(money.BrokerID, broker, sizeof money.BrokerID - 1);
  std::strncpy(money.AccountID, account, sizeof money.AccountID - 1);
  money.PreBalance = preBalance;
  money.CurrMargin = margin;
  money.Available = preBalance - margin;
  return money;
}

class FundServerSession {
 public:
  // Starts the server answering the money given, the centre and the wrapper.
  void Start(Kelvo_Log* log, const std::vector<InvestorMoneyField>& money) {
    ASSERT_TRUE(server.Start());
    server.OnRequest(MsgUserLogin, [](const riskpeer::Frame& request) {
      return riskpeer::AnswerFrames(request,
                                    {riskpeer::Bytes(sessiontest::LoginAnswer()) + riskpeer::ErrorBlock(0, "")}, 0);
    });
    AnswerMoney(money);
    config = std::make_unique<ConfigObject>(nullptr, nullptr);
    SetAppConfigObject(config.get());
    center = std::make_unique<CTradeCacheCenter>();
    center->Start(log);
    SetAppCacheCenter(center.get());
    api = std::make_unique<sessiontest::BatchingMonitorApi>(log, "127.0.0.1", server.Port());
    api->SetClientFactory(MakeFastMonitorClient);
    api->RegisterWnd(operation.Handle(), SlotVirtualAccountView);
    api->RegisterWnd(loginDlg.Handle(), SlotLoginDlg);
    api->RegisterWnd(mainFrame.Handle(), SlotMainFrame);
  }
  // What the money queries are answered with from now on.
  void AnswerMoney(const std::vector<InvestorMoneyField>& money) {
    std::vector<std::string> answers;
    for (const InvestorMoneyField& record : money) answers.push_back(riskpeer::Bytes(record) + riskpeer::ErrorBlock(0, ""));
    server.AnswerRecords(MsgQryInvestorMoney, answers, sizeof(InvestorMoneyField));
  }
  // Connects and logs in as the login dialog does once the connection is announced.
  void LogIn() {
    api->Connect();
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return loginDlg.Count(UM_FrontConnected) >= 1; }));
    ReqUserLoginField login{};
    std::strcpy(login.UserID, "demo");
    std::strcpy(login.Password, "demo");
    ASSERT_EQ(api->ReqUserLogin(&login, 5), 0);
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return loginDlg.Count(UM_RspUserLoginSuccess) == 1; }));
  }
  // Sends a generic answer as a marker and waits until it reached the main
  // frame: the library hands frames on in the order they came, so every push
  // before it is in the wrapper's stores.
  void Settle() {
    const size_t seen = mainFrame.Count(UM_RspDeliveryVolConfig);
    ASSERT_TRUE(server.Send(MsgRequest, R"({"fun":30,"Data":[]})" + std::string(1, '\0')));
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return mainFrame.Count(UM_RspDeliveryVolConfig) == seen + 1; }));
  }
  // The panes using the wrapper go first.
  void Stop() {
    api.reset();
    SetAppCacheCenter(nullptr);
    center.reset();
    SetAppConfigObject(nullptr);
    server.Stop();
  }

  riskpeer::ScriptedRiskServer server;
  std::unique_ptr<ConfigObject> config;
  std::unique_ptr<CTradeCacheCenter> center;
  std::unique_ptr<sessiontest::BatchingMonitorApi> api;
  sessiontest::TestWindow operation;
  sessiontest::TestWindow loginDlg;
  sessiontest::TestWindow mainFrame;
};

}  // namespace fundserver
