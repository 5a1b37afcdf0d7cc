#pragma once
// The real session in front of a data manager, for end-to-end tests: the
// scripted risk server serves a demo book on loopback, the wrapper connects
// through the real client library and logs in, and what the server answers
// and pushes comes through the wrapper (and, for windows, the real cache
// centre) into the data manager's queue, which the test runs on its own
// thread. Pushes reach the data manager with the wrapper's own 500 ms batch.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "CTradeCacheCenter.h"
#include "DataManager.h"
#include "DemoBook.h"
#include "FastMonitorClient.h"
#include "KVMoniterClient.h"
#include "KVMonitorRecords.h"
#include "MonitorApi.h"
#include "MonitorTimings.h"
#include "MonitorWndSlot.h"
#include "ScriptedRiskServer.h"
#include "SessionObjects.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace riskserversession {

constexpr uint32_t kMsgRtnInvestorMoney = 0x40040002;
constexpr uint32_t kMsgRtnInvestorPosition = 0x40040003;

// A view's window on the session's road: it acknowledges each message to the
// cache centre, which hands it the next one only then, and counts them by id.
class SessionWindow : public WndReceiver {
 public:
  SessionWindow() : m_registration(this) {}
  WndHandle Handle() const { return m_registration.GetHandle(); }
  void OnWndMessage(WndMessage& message) override {
    if (CTradeCacheCenter* center = GetAppCacheCenter()) center->SetNeedSend(message.message);
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts[message.message];
    message.record.Reset();
  }
  size_t Count(uint32_t id) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_counts.find(id);
    return found == m_counts.end() ? 0 : found->second;
  }

 private:
  mutable std::mutex m_mutex;
  std::map<uint32_t, size_t> m_counts;
  WndRegistration m_registration;
};

class RiskServerSession {
 public:
  RiskServerSession() = default;
  ~RiskServerSession() { Stop(); }
  RiskServerSession(const RiskServerSession&) = delete;
  RiskServerSession& operator=(const RiskServerSession&) = delete;

  // Serves the book on a free port, starts the cache centre and makes the
  // wrapper, with the login dialog and both account views registered. False
  // (with the reason in error) when the book cannot be read or the server
  // cannot listen. The log is borrowed and must outlive the session.
  bool Start(Kelvo_Log* log, const std::string& bookText, std::string* error) {
    riskpeer::DemoBook book;
    if (!book.Parse(bookText, error)) return false;
    if (book.Users().empty()) {
      *error = "the book has no user";
      return false;
    }
    m_user = book.Users().front();
    book.Serve(m_server);
    if (!m_server.Start()) {
      *error = "the server cannot listen";
      return false;
    }
    m_center = std::make_unique<CTradeCacheCenter>();
    m_center->Start(log);
    SetAppCacheCenter(m_center.get());
    m_api = std::make_unique<MonitorApi>(log, "127.0.0.1", m_server.Port());
    m_api->SetClientFactory(MakeFastMonitorClient);
    m_api->RegisterWnd(m_login.Handle(), SlotLoginDlg);
    m_api->RegisterWnd(m_virtualView.Handle(), SlotVirtualAccountView);
    m_api->RegisterWnd(m_realView.Handle(), SlotRealAccountView);
    return true;
  }

  // The whole start-up of a test: Start, a new data manager over the wrapper
  // in dm, and LogIn, with every window ready (the push batches wait for it).
  // The data manager must go before Stop.
  bool StartWithDataManager(Kelvo_Log* log, const std::string& bookText, const PublicData* publicData,
                            InstrumentManager* instruments, std::unique_ptr<DataManager>& dm, std::string* error) {
    SetAllWindowsReady();
    if (!Start(log, bookText, error)) return false;
    dm = std::make_unique<DataManager>();
    dm->Init(m_api.get(), log, publicData, instruments);
    if (LogIn(*dm)) return true;
    *error = "the login did not come through";
    return false;
  }

  // Connects and logs in as the book's first user, as the login dialog does
  // once the connection is announced; then starts the push batches.
  bool LogIn(DataManager& dm) {
    m_api->Connect();
    if (!m_server.WaitForConnections(1, 10000)) return false;
    if (!RunUntil(dm, [&] { return m_login.Count(UM_FrontConnected) >= 1; })) return false;
    if (!SendLogin(dm)) return false;
    m_api->StartPushTimer();
    return true;
  }

  // The server drops the link; once the library has connected again, logs in
  // as the login dialog does. What the main frame does on the new login is
  // the test's.
  bool Reconnect(DataManager& dm) {
    const size_t connects = ConnectionsSeen();
    m_server.CloseClients();
    return LogInAfterDrop(dm, connects);
  }
  // The same after a drop the server made itself (a hang-up inside an
  // answer): connects is ConnectionsSeen() from before the drop.
  bool LogInAfterDrop(DataManager& dm, size_t connects) {
    if (!RunUntil(dm, [&] { return m_login.Count(UM_FrontConnected) > connects; })) return false;
    return SendLogin(dm);
  }
  // The connections the login dialog has been told of.
  size_t ConnectionsSeen() const { return m_login.Count(UM_FrontConnected); }

  // Runs the data manager's messages and delivers the windows' until done()
  // holds; each wait is on the data manager's queue, which wakes as soon as a
  // message is queued. False after 30 s without.
  template <class Done>
  bool RunUntil(DataManager& dm, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (std::unique_ptr<AdmMsg> message = dm.WaitQueued(50)) dm.Dispatch(*message);
      WndSystem::Queue().Pump();
    }
    return true;
  }

  // The queries the start-up sends for every operation account: positions
  // and money (both answered from the book).
  bool QueryOperationAccounts() {
    QryInvestorInstrumentField positions{};
    QryInvestorField money{};
    return m_api->ReqQryInvestorPosition(&positions, m_api->GetRequestID()) == 0 &&
           m_api->ReqQryInvestorMoney(&money, m_api->GetRequestID()) == 0;
  }

  // Server pushes, taken into the wrapper's stores and sent on by its next batch.
  bool PushPosition(const InvestorPositionField& position) {
    return m_server.Send(kMsgRtnInvestorPosition, riskpeer::Bytes(position));
  }
  bool PushMoney(const InvestorMoneyField& money) { return m_server.Send(kMsgRtnInvestorMoney, riskpeer::Bytes(money)); }

  // The wrapper and the client go before the server and the cache centre.
  // The data manager using the wrapper must be gone first.
  void Stop() {
    m_api.reset();
    m_server.Stop();
    if (m_center) {
      SetAppCacheCenter(nullptr);
      m_center->Stop();
      m_center.reset();
    }
  }

  MonitorApi* Api() const { return m_api.get(); }
  riskpeer::ScriptedRiskServer& Server() { return m_server; }

 private:
  // The book's first user; done with the wrapper's next login answer.
  bool SendLogin(DataManager& dm) {
    const size_t logins = m_login.Count(UM_RspUserLoginSuccess);
    ReqUserLoginField login{};
    std::snprintf(login.UserID, sizeof login.UserID, "%s", m_user.userId.c_str());
    std::snprintf(login.Password, sizeof login.Password, "%s", m_user.password.c_str());
    if (m_api->ReqUserLogin(&login, m_api->GetRequestID()) != 0) return false;
    return RunUntil(dm, [&] { return m_login.Count(UM_RspUserLoginSuccess) > logins && m_api->IsLoggedIn(); });
  }

  riskpeer::DemoUser m_user;
  riskpeer::ScriptedRiskServer m_server;
  std::unique_ptr<CTradeCacheCenter> m_center;
  std::unique_ptr<MonitorApi> m_api;
  SessionWindow m_login;
  SessionWindow m_virtualView;
  SessionWindow m_realView;
};

// A position record as the server sends it: one part (speculation when
// hedgeFlag is '1') of an operation account's position.
inline InvestorPositionField OperationPosition(const char* accountId, const char* productId,
                                               const char* instrumentId, char direction, int volume,
                                               double margin, double openPrice, double positionPrice) {
  InvestorPositionField record{};
  std::snprintf(record.InvestorID, sizeof record.InvestorID, "%s", accountId);
  std::snprintf(record.ProductID, sizeof record.ProductID, "%s", productId);
  std::snprintf(record.InstrumentID, sizeof record.InstrumentID, "%s", instrumentId);
  record.HedgeFlag = '1';
  record.Direction = direction;
  record.Volume = volume;
  record.Margin = margin;
  record.priceByVol = openPrice;
  record.price = positionPrice;
  return record;
}

}  // namespace riskserversession
