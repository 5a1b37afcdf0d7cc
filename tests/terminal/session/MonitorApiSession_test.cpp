/*
 * Runs the session wrapper over the real client library against a scripted server on loopback, and
 * checks connecting, login, queued queries, loss of the connection and release. The server's
 * handlers answer the login and the server information query; the answers travel back through the
 * client library and the wrapper, which posts window messages that the tests pump and count. What
 * was sent is checked in two places: the recorded client calls with their times, and the frames
 * the server received. A test connects first and logs in afterwards, since queued queries leave
 * only after an accepted login.
 */
#include <cstring>
#include <mutex>
#include <regex>
#include <string>

#include "FastMonitorClient.h"
#include "KVMoniterClient.h"
#include "MonitorApiTestSupport.h"
#include "MonitorTimings.h"
#include "ScriptedRiskServer.h"
#include "SessionObjects.h"
#include "WndMessageIds.h"

namespace sessiontest {
namespace {

constexpr uint32_t MsgUserLogin = 0x40009;
constexpr uint32_t MsgQryServerInfo = 0x20040042;
constexpr uint32_t MsgQryInvestorMoney = 0x40001;
constexpr uint32_t MsgQryAccountStatus = 0x40014;
constexpr uint32_t MsgQryProductLimitForbid = 0x40025;

// The wrapper over the real client library, connected to a scripted risk
// server on loopback, with the login dialog and the query dialog registered.
class ServerSession : public MonitorApiTest {
 protected:
  void SetUp() override {
    // The server has to be started before the base SetUp and any Connect, because Port() hands out
    // the port it listens on. The handlers are in place before a client can send anything.
    ASSERT_TRUE(m_server.Start());
    m_server.OnRequest(MsgUserLogin, [this](const riskpeer::Frame& request) {
      // RefuseLogins changes m_loginError from the test while this handler may be reading it, so
      // both hold the same lock.
      std::lock_guard<std::mutex> hold(m_answerLock);
      riskpeer::Frame answer;
      answer.header.version = KelvoPdu::VersionMonitor;
      answer.header.messageId = MsgUserLogin | KelvoPdu::AnswerBit;
      answer.header.requestId = request.header.requestId;
      answer.header.isLast = 1;
      // The error block follows the login record directly. A block with id 0 means accepted; a
      // refusal still carries the full record in front, so only the block tells the two apart.
      answer.body = riskpeer::Bytes(LoginAnswer()) + m_loginError;
      return std::vector<riskpeer::Frame>{answer};
    });
    m_server.OnRequest(MsgQryServerInfo, [](const riskpeer::Frame& request) {
      ServerInfoField info{};
      std::strcpy(info.Text, "kv-risk 3.2");
      info.Value = 7;
      riskpeer::Frame answer;
      answer.header.version = KelvoPdu::VersionMonitor;
      // This answer has an id of its own, one above the query's, while the login answer reuses the
      // request's id with AnswerBit set.
      answer.header.messageId = 0x20040043;
      answer.header.requestId = request.header.requestId;
      answer.header.isLast = 1;
      answer.body = riskpeer::Bytes(info) + riskpeer::ErrorBlock(0, "");
      return std::vector<riskpeer::Frame>{answer};
    });
    MonitorApiTest::SetUp();
    m_api->RegisterWnd(m_loginDlg.Handle(), SlotLoginDlg);
    m_api->RegisterWnd(m_queryDlg.Handle(), SlotQryInfoDlg);
  }
  CKVMonitorClientApi* MakeInnerClient() override { return MakeFastMonitorClient(); }
  int Port() override { return m_server.Port(); }

  void RefuseLogins(int errorId, const char* message) {
    // The block stays in force for every later login of the test; an id of 0 would accept logins
    // again.
    std::lock_guard<std::mutex> hold(m_answerLock);
    m_loginError = riskpeer::ErrorBlock(errorId, message);
  }
  // Connects and waits until the login dialog hears of the connection.
  void ConnectAndWait(size_t connections = 1) {
    // The connections argument is the total of announcements since the test began, so a second
    // connect has to pass 2; with 1 the wait would end at once on the first announcement.
    m_api->Connect();
    ASSERT_TRUE(PumpUntil([&] { return m_loginDlg.Count(UM_FrontConnected) >= connections; }));
  }
  // Sends the login request as the login dialog does and waits for its answer.
  void LogIn(int requestId) {
    // Taken before sending, so that a repeated login waits for its own answer and not for an
    // earlier one. Success and refusal both end the wait; the caller checks which it was.
    const size_t answers = m_loginDlg.Count(UM_RspUserLoginSuccess) + m_loginDlg.Count(UM_RspUserLoginFail);
    ReqUserLoginField login{};
    std::strcpy(login.UserID, "risk01");
    std::strcpy(login.Password, "secret");
    ASSERT_EQ(m_api->ReqUserLogin(&login, requestId), 0);
    ASSERT_TRUE(PumpUntil([&] {
      return m_loginDlg.Count(UM_RspUserLoginSuccess) + m_loginDlg.Count(UM_RspUserLoginFail) > answers;
    }));
  }
  // The frames of one message id the server received, in order.
  std::vector<riskpeer::Frame> Frames(uint32_t messageId) {
    std::vector<riskpeer::Frame> frames;
    for (const riskpeer::Frame& frame : m_server.Received())
      if (frame.header.messageId == messageId) frames.push_back(frame);
    return frames;
  }

  riskpeer::ScriptedRiskServer m_server;
  std::mutex m_answerLock;
  std::string m_loginError = riskpeer::ErrorBlock(0, "");
};

TEST_F(ServerSession, AnAcceptedLoginIsAnnouncedAndAsksForTheServerInformation) {
  ConnectAndWait();
  // One message of this road at a time: the query dialog's comes next.
  ASSERT_TRUE(PumpUntil([&] { return m_queryDlg.Count(UM_FrontConnected) == 1; }));
  // -1 stands for no server information yet; it is replaced only after the login, when the query's
  // answer has come in.
  EXPECT_EQ(m_api->GetServerInfo(), -1);
  EXPECT_FALSE(m_api->IsLoggedIn());

  LogIn(5);
  EXPECT_TRUE(m_api->IsLoggedIn());
  ASSERT_EQ(m_loginDlg.Count(UM_RspUserLoginSuccess), 1u);
  const Received success = m_loginDlg.Messages(UM_RspUserLoginSuccess)[0];
  ASSERT_TRUE(success.hasRecord);
  EXPECT_EQ(success.record, riskpeer::Bytes(LoginAnswer()));
  EXPECT_STREQ(reinterpret_cast<const char*>(success.lParam), "09:30:15");
  // The message carries the very address GetLoginTime returns, not a copy of the text, so the
  // receiver reads the wrapper's own buffer.
  EXPECT_EQ(success.lParam, reinterpret_cast<intptr_t>(m_api->GetLoginTime()));
  ASSERT_TRUE(PumpUntil([&] { return m_queryDlg.Count(UM_RspUserLoginSuccess) == 1; }));
  // The query dialog is told of the success only: no login record and no time come with the
  // message.
  const Received toQuery = m_queryDlg.Messages(UM_RspUserLoginSuccess)[0];
  EXPECT_FALSE(toQuery.hasRecord);
  EXPECT_EQ(toQuery.lParam, 0);

  ASSERT_TRUE(m_server.WaitFor(MsgQryServerInfo, 1, 5000));
  // The server having received the query doesn't mean its answer has been processed, so the value
  // is polled until it is the 7 set in the handler.
  ASSERT_TRUE(Eventually([&] { return m_api->GetServerInfo() == 7; }));
  EXPECT_EQ(LogCount("<App> Begin to connect [Address:127.0.0.1][port:" + std::to_string(m_server.Port()) + "]"), 1);
  EXPECT_EQ(LogCount("<App> Monitor front connect"), 1);
  EXPECT_EQ(LogCount("<App> [0x00000005]<Rsp> UserLoginSucess [risk01][priority:0][date:20261219][time:09:30:15]"
                     "[riskManager:1][FondManager:0][InvestManager:1]"),
            1);
  EXPECT_EQ(LogCount("<App> login time: 09:30:15"), 1);
  EXPECT_TRUE(WaitForLog("ServerInfo [kv-risk 3.2][7]"));
}

TEST_F(ServerSession, ALoginAnswerWithoutTimeTakesTheLocalClock) {
  ConnectAndWait();
  AcceptLogin("");
  // Only the shape can be checked, as the value is whatever the clock shows. The seconds pattern
  // also admits 60, which a leap second can give.
  EXPECT_TRUE(std::regex_match(std::string(m_api->GetLoginTime()), std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]")));
  EXPECT_EQ(LogCount(std::string("<App> login time: ") + m_api->GetLoginTime()), 1);
}

TEST_F(ServerSession, ARefusalGivesBothDialogsTheirOwnCopyOfTheErrorBlock) {
  RefuseLogins(3, "用户名或密码错误");
  ConnectAndWait();
  LogIn(5);
  ASSERT_TRUE(PumpUntil([&] { return m_queryDlg.Count(UM_RspUserLoginFail) == 1; }));
  EXPECT_FALSE(m_api->IsLoggedIn());
  for (TestWindow* dialog : {&m_loginDlg, &m_queryDlg}) {
    // Each dialog's record must equal, byte for byte, the block the server appended behind the
    // login record.
    const Received refusal = dialog->Messages(UM_RspUserLoginFail).at(0);
    ASSERT_TRUE(refusal.hasRecord);
    EXPECT_EQ(refusal.record, riskpeer::ErrorBlock(3, "用户名或密码错误"));
  }
  EXPECT_EQ(LogCount("<ERROR> OnRspUserLogin, ErrorID=3,ErrorMsg=用户名或密码错误"), 1);

  // Without any error block: -1 and the standing text.
  m_api->OnRspUserLogin(nullptr, nullptr, 6);
  // The server's refusal was the first message and the direct call above gives the second, hence
  // index 1 below. The call is made by hand because the scripted server appends an error block to
  // every login answer.
  ASSERT_TRUE(PumpUntil([&] { return m_loginDlg.Count(UM_RspUserLoginFail) == 2; }));
  EXPECT_EQ(m_loginDlg.Messages(UM_RspUserLoginFail)[1].record, riskpeer::ErrorBlock(-1, "登录失败"));
  EXPECT_FALSE(m_api->IsLoggedIn());
  // Only an accepted login asks for the server information, so after two refusals the server must
  // have seen no such query.
  EXPECT_EQ(m_server.Count(MsgQryServerInfo), 0u);
}

TEST_F(ServerSession, ASecondConnectReleasesTheFirstClientFirst) {
  ConnectAndWait();
  ConnectAndWait(2);
  ASSERT_EQ(m_clients.size(), 2u);
  EXPECT_TRUE(m_clients[0]->Released());
  EXPECT_FALSE(m_clients[1]->Released());
  EXPECT_EQ(LogCount("<Warn> KelvoMonitorApi already exist, release it first!"), 1);
  EXPECT_TRUE(m_server.WaitForAccepted(2, 5000));
  m_api->Release();
  EXPECT_TRUE(m_clients[1]->Released());
  // Two clients have been released by now, yet this line appears once: replacing a client in
  // Connect logs the warning above, and only the explicit Release logs this one.
  EXPECT_EQ(LogCount("<App> KelvoMonitorApi Release!"), 1);
}

TEST_F(ServerSession, QueriesQueuedBeforeTheLoginGoOutInOrderOnePerTick) {
  QryInvestorField money{};
  std::strcpy(money.InvestorID, "8001");
  std::strcpy(money.BrokerID, "9999");
  QryUserField user{};
  std::strcpy(user.UserID, "risk01");
  QryUserField status{};
  std::strcpy(status.UserID, "risk02");
  // Nothing is connected yet, so a result of 0 means the query was queued, not that it was sent.
  ASSERT_EQ(m_api->ReqQryInvestorMoney(&money, 21), 0);
  ASSERT_EQ(m_api->ReqQryProductLimitForbid(&user, 22), 0);
  std::strcpy(user.UserID, "changed");  // the caller's record after the call
  ASSERT_EQ(m_api->ReqQryAccountStatus(&status, 23), 0);

  ConnectAndWait();
  LogIn(5);
  // Waiting for the last of the three is enough, since the queue is sent in order and the other
  // two must have left before it.
  ASSERT_TRUE(m_server.WaitFor(MsgQryAccountStatus, 1, 5000));
  const std::vector<ClientCall> calls = Client().Calls();
  std::vector<ClientCall> queries;
  for (const ClientCall& call : calls)
    if (call.requestId >= 21 && call.requestId <= 23) queries.push_back(call);
  ASSERT_EQ(queries.size(), 3u);
  EXPECT_EQ(queries[0].name, "ReqQryInvestorMoney");
  EXPECT_EQ(queries[1].name, "ReqQryProductLimitForbid");
  EXPECT_EQ(queries[2].name, "ReqQryAccountStatus");
  // Only a lower bound is checked: a slow machine may stretch the gap, but two queries sent in the
  // same tick would fall below it.
  EXPECT_GE(queries[1].at - queries[0].at, std::chrono::milliseconds(90));
  EXPECT_GE(queries[2].at - queries[1].at, std::chrono::milliseconds(90));

  const std::vector<riskpeer::Frame> forbid = Frames(MsgQryProductLimitForbid);
  ASSERT_EQ(forbid.size(), 1u);
  EXPECT_EQ(forbid[0].header.requestId, 22u);
  QryUserField original{};
  std::strcpy(original.UserID, "risk01");
  // The body must still name risk01 although the caller's record was overwritten after the call,
  // so the wrapper has to queue a copy and not the pointer.
  EXPECT_EQ(forbid[0].body, riskpeer::Bytes(original));
  EXPECT_EQ(Frames(MsgQryInvestorMoney).at(0).body, riskpeer::Bytes(money));
  EXPECT_EQ(Frames(MsgQryAccountStatus).at(0).header.requestId, 23u);
  // The log prints request ids as eight hex digits: 21, 22 and 23 appear as 15, 16 and 17.
  EXPECT_TRUE(WaitForLog("<App>[0x00000017] Call API ReqQryAccountStatus"));
  EXPECT_EQ(LogCount("<App>[0x00000015] Call API ReqQryInvestorMoney"), 1);
  EXPECT_EQ(LogCount("<App>[0x00000016] Call API ReqQryProductLimitForbid"), 1);
  EXPECT_EQ(LogCount("<App> [0x00000015]<Req> QryInvestorMoney [8001]"), 1);

  // A second accepted login starts no second dispatcher: still one per tick.
  LogIn(6);
  for (int id = 31; id <= 33; ++id) ASSERT_EQ(m_api->ReqQryAccountStatus(&status, id), 0);
  // The total of 4 is the one status query from before plus the three just queued.
  ASSERT_TRUE(m_server.WaitFor(MsgQryAccountStatus, 4, 5000));
  std::vector<ClientCall> later;
  for (const ClientCall& call : Client().Calls())
    if (call.requestId >= 31) later.push_back(call);
  ASSERT_EQ(later.size(), 3u);
  // A second dispatcher working on the same queue would send two queries per tick, and these gaps
  // would shrink.
  EXPECT_GE(later[1].at - later[0].at, std::chrono::milliseconds(90));
  EXPECT_GE(later[2].at - later[1].at, std::chrono::milliseconds(90));
}

TEST_F(ServerSession, WhileTheConnectionIsLostNothingIsSentAndQueriesWaitForTheNextLogin) {
  ConnectAndWait();
  LogIn(5);
  // Lets the query that follows every accepted login reach the server before the connection is
  // cut.
  ASSERT_TRUE(m_server.WaitFor(MsgQryServerInfo, 1, 5000));

  m_server.CloseClients();
  ASSERT_TRUE(PumpUntil([&] { return m_loginDlg.Count(UM_FrontDisconnected) == 1; }));
  EXPECT_EQ(m_queryDlg.Count(UM_FrontDisconnected), 1u);
  EXPECT_FALSE(m_api->IsLoggedIn());
  EXPECT_EQ(LogCount("<App> Monitor front connect fail"), 1);

  QryInvestorField money{};
  std::strcpy(money.InvestorID, "8001");
  // A query is accepted and kept while the connection is down, but the order action below is
  // refused with -1 and never reaches the client. An action queued here would otherwise go out at
  // some later login.
  ASSERT_EQ(m_api->ReqQryInvestorMoney(&money, 70), 0);
  InputOrderActionField action{};
  EXPECT_EQ(m_api->ReqOrderAction(&action, 71), -1);
  EXPECT_TRUE(Client().Named("ReqOrderAction").empty());
  EXPECT_EQ(LogCount("<Warn> [0x00000047] ReqOrderAction not sent: not logged in"), 1);

  // The client library reconnects by itself; the query still waits.
  ASSERT_TRUE(PumpUntil([&] { return m_loginDlg.Count(UM_FrontConnected) == 2; }));
  // A new connection alone doesn't release the queue; the query leaves only after the login below,
  // still under its own request id 70.
  EXPECT_EQ(m_api->GetQueuedRequestCount(), 1u);
  EXPECT_TRUE(Client().Named("ReqQryInvestorMoney").empty());
  LogIn(6);
  ASSERT_TRUE(m_server.WaitFor(MsgQryInvestorMoney, 1, 5000));
  EXPECT_EQ(Frames(MsgQryInvestorMoney).at(0).header.requestId, 70u);

  // A second loss: the query dialog heard of the first one only.
  m_server.CloseClients();
  ASSERT_TRUE(PumpUntil([&] { return m_loginDlg.Count(UM_FrontDisconnected) == 2; }));
  EXPECT_EQ(m_queryDlg.Count(UM_FrontDisconnected), 1u);
}

// Once every view is ready (for the rest of the process), the main frame and
// the views of the start-up are told as well.
TEST_F(ServerSession, OnceAllWindowsAreReadyTheMainFrameAndTheViewsAreTold) {
  TestWindow mainFrame, messages, accounts, funds;
  // Empties the query dialog's slot, so the start-up windows registered below are the ones watched
  // beside the login dialog.
  m_api->RegisterWnd(0, SlotQryInfoDlg);
  m_api->RegisterWnd(mainFrame.Handle(), SlotMainFrame);
  m_api->RegisterWnd(messages.Handle(), SlotMessageView);
  m_api->RegisterWnd(accounts.Handle(), SlotVirtualAccountView);
  m_api->RegisterWnd(funds.Handle(), SlotRealAccountView);
  // The switch holds for the whole process, so tests that run later see it too. gtest runs a suite
  // in the order of declaration unless told to shuffle, which puts the other tests of this suite
  // ahead of this call.
  SetAllWindowsReady();
  ConnectAndWait();
  ASSERT_TRUE(PumpUntil([&] { return mainFrame.Count(UM_FrontConnected) == 1; }));
  m_api->RegisterWnd(0, SlotLoginDlg);  // the login dialog has gone

  ReqUserLoginField login{};
  std::strcpy(login.UserID, "risk01");
  // The LogIn helper can't be used here: it waits for a message to the login dialog, whose slot
  // has just been emptied.
  ASSERT_EQ(m_api->ReqUserLogin(&login, 5), 0);
  // The main frame's message is read right after this wait, so it has to be delivered before the
  // message view's; at(0) throws if it is not there.
  ASSERT_TRUE(PumpUntil([&] { return messages.Count(UM_RspUserLoginSuccess) == 1; }));
  const Received toFrame = mainFrame.Messages(UM_RspUserLoginSuccess).at(0);
  EXPECT_EQ(toFrame.record, riskpeer::Bytes(LoginAnswer()));
  EXPECT_EQ(toFrame.lParam, reinterpret_cast<intptr_t>(m_api->GetLoginTime()));
  const Received toMessages = messages.Messages(UM_RspUserLoginSuccess).at(0);
  EXPECT_FALSE(toMessages.hasRecord);
  EXPECT_EQ(toMessages.lParam, reinterpret_cast<intptr_t>(m_api->GetLoginTime()));

  m_server.CloseClients();
  // The real account view serves as the signal that all have been told: the counts for the main
  // frame and the virtual account view are read without a further wait.
  ASSERT_TRUE(PumpUntil([&] { return funds.Count(UM_FrontDisconnected) == 1; }));
  EXPECT_EQ(mainFrame.Count(UM_FrontDisconnected), 1u);
  EXPECT_EQ(accounts.Count(UM_FrontDisconnected), 1u);
  EXPECT_EQ(m_loginDlg.Count(UM_FrontDisconnected), 0u);
}

}  // namespace
}  // namespace sessiontest
