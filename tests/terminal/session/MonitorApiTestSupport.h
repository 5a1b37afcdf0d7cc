#pragma once
// A risk-monitor wrapper wired as the program wires it: the application's
// shared data, a running cache centre, test windows in its slots, and a
// client object made by a factory that records every request (passing them
// on to a real client when the test connects to a scripted server).
#include <cstring>
#include <memory>
#include <vector>

#include "ApplicationObjects.h"
#include "CTradeCacheCenter.h"
#include "MonitorApi.h"
#include "PublicData.h"
#include "RecordingClient.h"
#include "SessionObjects.h"
#include "SessionTestSupport.h"

namespace sessiontest {

// An accepted login answer of user risk01.
inline RspUserLoginField LoginAnswer(const char* loginTime = "09:30:15") {
  RspUserLoginField login{};
  std::strcpy(login.UserID, "risk01");
  login.priority = '0';
  login.riskManager = '1';
  login.FondManager = '0';
  login.InvestManager = '1';
  std::strcpy(login.TradingDay, "20261219");
  std::strcpy(login.LoginTime, loginTime);
  return login;
}

class MonitorApiTest : public SessionFolderTest {
 protected:
  void SetUp() override {
    SessionFolderTest::SetUp();
    SetApplicationObjects(nullptr, &m_publicData, nullptr);
    m_center = std::make_unique<CTradeCacheCenter>();
    m_center->Start(m_log.get());
    SetAppCacheCenter(m_center.get());
    m_api = std::make_unique<MonitorApi>(m_log.get(), "127.0.0.1", Port());
    m_api->SetClientFactory([this] {
      m_clients.push_back(std::make_unique<RecordingClient>(MakeInnerClient()));
      return m_clients.back().get();
    });
  }
  void TearDown() override {
    m_api.reset();
    SetAppCacheCenter(nullptr);
    m_center.reset();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    SessionFolderTest::TearDown();
  }
  // No real client and no server unless a test says otherwise.
  virtual CKVMonitorClientApi* MakeInnerClient() { return nullptr; }
  virtual int Port() { return 1; }

  RecordingClient& Client() { return *m_clients.back(); }
  // The accepted login answer as the client library would deliver it.
  void AcceptLogin(const char* loginTime = "09:30:15") {
    RspUserLoginField login = LoginAnswer(loginTime);
    RspInfoField ok{};
    m_api->OnRspUserLogin(&login, &ok, 2);
  }

  PublicData m_publicData;
  TestWindow m_loginDlg;
  TestWindow m_queryDlg;
  std::unique_ptr<CTradeCacheCenter> m_center;
  std::vector<std::unique_ptr<RecordingClient>> m_clients;
  std::unique_ptr<MonitorApi> m_api;
};

}  // namespace sessiontest
