#pragma once
// The start-up dialogs against the scripted risk server serving the demo
// book on loopback: config.dat from the upgrader in the test's installation
// folder, the configuration object with one trading server (the scripted
// one), the application's stores, the risk-monitor wrapper over the real
// client library, a running cache centre, and a pump on the test's thread.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "CLoginDlg.h"
#include "CQryInfoDlg.h"
#include "CTradeCacheCenter.h"
#include "ConfigTestSupport.h"
#include "DemoBook.h"
#include "InstrumentManager.h"
#include "FastMonitorClient.h"
#include "KVMoniterClient.h"
#include "LoginSharedFields.h"
#include "MonitorApi.h"
#include "MonitorTimings.h"
#include "PostWndMessage.h"
#include "PublicData.h"
#include "RealAccountManager.h"
#include "ScriptedRiskServer.h"
#include "SessionObjects.h"
#include "SessionTestSupport.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"
#include "WndTimers.h"

namespace sessiontest {

// Request message ids of the risk server.
constexpr uint32_t MsgLogin = 0x40009;
constexpr uint32_t MsgInstruments = 0x40006;
constexpr uint32_t MsgInvestors = 0x40007;
constexpr uint32_t MsgGroups = 0x40013;
constexpr uint32_t MsgStatuses = 0x40014;
constexpr uint32_t MsgAmounts = 0x40016;
constexpr uint32_t MsgPositionLimits = 0x40005;
constexpr uint32_t MsgCancelLimits = 0x40004;
constexpr uint32_t MsgGlobalConfig = 0x4000C;
constexpr uint32_t MsgPasswordUpdate = 0x40020;
// The eight queries of the chain, in order.
inline const std::vector<uint32_t>& ChainQueries() {
  static const std::vector<uint32_t> queries = {MsgInstruments, MsgInvestors,      MsgGroups,       MsgStatuses,
                                                MsgAmounts,     MsgPositionLimits, MsgCancelLimits, MsgGlobalConfig};
  return queries;
}

class StartupDialogsTest : public ConfigFolderTest {
 protected:
  void SetUp() override {
    ConfigFolderTest::SetUp();
    std::string error;
    ASSERT_TRUE(m_book.Load(RISK_DEMO_BOOK, &error)) << error;
    m_book.Serve(m_server);
    ASSERT_TRUE(m_server.Start());
    ShippedDatabase();
    ConfigObject& config = LoadedConfig();
    config.m_Servers.clear();
    auto entry = std::make_unique<ServerEntry>();
    entry->m_strName = "演示";
    entry->m_strAddress = "127.0.0.1";
    entry->m_strProtocol = "tcp";
    entry->m_nPort = m_server.Port();
    config.m_Servers.push_back(std::move(entry));

    m_center = std::make_unique<CTradeCacheCenter>();
    m_center->Start(m_log.get());
    SetAppCacheCenter(m_center.get());
    SetAppConfigObject(m_config.get());
    m_instruments = std::make_unique<InstrumentManager>(m_db.get(), m_log.get(), &m_publicData);
    m_virtualAccounts = std::make_unique<VirtualAccountManager>(m_log.get(), m_db.get());
    m_realAccounts = std::make_unique<RealAccountManager>(m_instruments.get(), m_db.get());
    SetApplicationObjects(m_instruments.get(), &m_publicData, nullptr);
    SetAppVirtualAccountManager(m_virtualAccounts.get());
    SetAppRealAccountManager(m_realAccounts.get());
    m_api = std::make_unique<MonitorApi>(m_log.get(), "127.0.0.1", 1);
    m_api->SetClientFactory(MakeFastMonitorClient);
  }
  void TearDown() override {
    m_api.reset();
    m_server.Stop();
    SetAppRealAccountManager(nullptr);
    SetAppVirtualAccountManager(nullptr);
    SetApplicationObjects(nullptr, nullptr, nullptr);
    m_realAccounts.reset();
    m_virtualAccounts.reset();
    m_instruments.reset();
    SetAppConfigObject(nullptr);
    SetAppCacheCenter(nullptr);
    m_center.reset();
    ConfigFolderTest::TearDown();
  }

  CLoginDlg::Services LoginServices() {
    CLoginDlg::Services services;
    services.monitorApi = m_api.get();
    services.configDB = m_db.get();
    services.log = m_log.get();
    services.config = m_config.get();
    services.publicData = &m_publicData;
    services.cacheCenter = m_center.get();
    return services;
  }
  CQryInfoDlg::Services QueryServices() {
    CQryInfoDlg::Services services;
    services.monitorApi = m_api.get();
    services.instruments = m_instruments.get();
    services.virtualAccounts = m_virtualAccounts.get();
    services.realAccounts = m_realAccounts.get();
    services.publicData = &m_publicData;
    services.log = m_log.get();
    services.cacheCenter = m_center.get();
    return services;
  }

  // The login dialog's run with these credentials, as the start-up does it:
  // its result, and on OK the user id and password kept by the application.
  int RunLogin(const char* userId, const char* password) {
    CLoginDlg dialog(LoginServices(), m_fields, m_prompt, m_timers);
    dialog.OnInitDialog();
    dialog.m_strUserID = userId;
    dialog.m_strPassword = password;
    dialog.m_strServerText = "演示";
    dialog.OnBnClickedLogin();
    PumpUntil([&] { return dialog.GetResult() != 0; });
    if (dialog.GetResult() == CLoginDlg::kIdOk) {
      m_fields.m_strUserID = dialog.m_strUserID;
      m_fields.m_strPassword = dialog.m_strPassword;
    }
    return dialog.GetResult();
  }

  // A query dialog whose status texts are recorded as they change.
  struct QueryRun {
    std::unique_ptr<CQryInfoDlg> dialog;
    std::vector<std::string> statuses;
  };
  std::unique_ptr<QueryRun> OpenQueryDialog() {
    auto run = std::make_unique<QueryRun>();
    run->dialog = std::make_unique<CQryInfoDlg>(QueryServices(), m_fields);
    QueryRun* raw = run.get();
    raw->dialog->SetChangeHandler([raw] {
      const std::string& status = raw->dialog->GetStatus();
      if (raw->statuses.empty() || raw->statuses.back() != status) raw->statuses.push_back(status);
    });
    raw->dialog->OnInitDialog();
    return run;
  }
  static bool Ended(const QueryRun& run) { return run.dialog->GetResult() != 0; }

  // The frames of one request id the server received, in order.
  std::vector<riskpeer::Frame> Frames(uint32_t messageId) {
    std::vector<riskpeer::Frame> frames;
    for (const riskpeer::Frame& frame : m_server.Received())
      if (frame.header.messageId == messageId) frames.push_back(frame);
    return frames;
  }
  // The chain's queries the server received, in arrival order.
  std::vector<uint32_t> ChainQueriesReceived() {
    std::vector<uint32_t> ids;
    for (const riskpeer::Frame& frame : m_server.Received())
      for (uint32_t query : ChainQueries())
        if (frame.header.messageId == query) ids.push_back(query);
    return ids;
  }
  // The book's answer to a request, as the demo book gives it.
  std::vector<riskpeer::Frame> BookAnswer(const riskpeer::Frame& request, const char* kind, uint32_t size) {
    return riskpeer::AnswerFrames(request, m_book.Records(kind), size);
  }

  // Called by a responder on the server's thread: wakes the test's pump, so
  // a test can pump until the server has a request that posts nothing.
  void SignalRequest() { PostWndMessage(m_requestSignal.Handle(), UM_ViewReady, 0, 0); }
  bool PumpUntilSignalled(size_t count = 1) {
    return PumpUntil([&] { return m_requestSignal.Count(UM_ViewReady) >= count; });
  }

  TestWindow m_requestSignal{false};
  riskpeer::DemoBook m_book;
  riskpeer::ScriptedRiskServer m_server;
  PublicData m_publicData;
  LoginSharedFields m_fields;
  ManualWndTimers m_timers;
  std::unique_ptr<CTradeCacheCenter> m_center;
  std::unique_ptr<InstrumentManager> m_instruments;
  std::unique_ptr<VirtualAccountManager> m_virtualAccounts;
  std::unique_ptr<RealAccountManager> m_realAccounts;
  std::unique_ptr<MonitorApi> m_api;
};

}  // namespace sessiontest
