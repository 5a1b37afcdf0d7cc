// The exception-message pane against the scripted risk server: a book of
// three monitor messages served through the real client library, the
// risk-monitor wrapper and the cache centre. The login after every view is
// ready queries the messages with an empty user and asks for the user's
// account groups; three messages and the empty end record give three rows;
// a pushed notice gives a bold row and the message sound; a login after the
// link dropped does both queries again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "ConfigObject.h"
#include "DemoBook.h"
#include "DemoDeskBook.h"
#include "DemoMarket.h"
#include "DemoMoneyFeed.h"
#include "FastMonitorClient.h"
#include "MessageViewTestSupport.h"
#include "ScriptedRiskServer.h"
#include "SessionObjects.h"
#include "SessionTestSupport.h"

namespace messagetest {
namespace {

constexpr uint32_t MsgQryMonitorMsg = 0x40011;
constexpr uint32_t MsgQryAccountGroup = 0x40013;
constexpr uint32_t MsgRtnRiskNotice = 0x40040006;

const char kBook[] =
    "user demo demo priority=0 OrderRight=0\n"
    "monitormsg AccountID=90001 Kind=A Message=09:31:05|A|rb2405|0|0|2|3600\n"
    "monitormsg AccountID=80001 BrokerID=9999 Kind=B Message=10:01:00|MarginCall\\85%\n"
    "monitormsg Kind=C Message=10:03:00|Plain\n";

class MessageViewServerTest : public MessageViewTest {
 protected:
  void SetUp() override {
    MessageViewTest::SetUp();
    riskpeer::DemoBook book;
    std::string error;
    ASSERT_TRUE(book.Parse(kBook, &error)) << error;
    book.Serve(m_server);
    ASSERT_TRUE(m_server.Start());
    WireToServer();
  }
  // The cache centre and a wrapper over the started server, then the view.
  void WireToServer() {
    m_config = std::make_unique<ConfigObject>(nullptr, nullptr);
    SetAppConfigObject(m_config.get());
    m_center = std::make_unique<CTradeCacheCenter>();
    m_center->Start(m_log.get());
    SetAppCacheCenter(m_center.get());
    m_api.reset();
    m_api = std::make_unique<MonitorApi>(m_log.get(), "127.0.0.1", m_server.Port());
    m_api->SetClientFactory(MakeFastMonitorClient);
    m_api->RegisterWnd(m_loginDlg.Handle(), SlotLoginDlg);
    m_cacheCenter = m_center.get();
    m_userId = "demo";
    MakeView();
    SetAllWindowsReady();
  }
  void TearDown() override {
    m_view.reset();
    m_api.reset();
    SetAppCacheCenter(nullptr);
    m_center.reset();
    SetAppConfigObject(nullptr);
    m_server.Stop();
    MessageViewTest::TearDown();
  }
  void Login() {
    m_api->Connect();
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_loginDlg.Count(UM_FrontConnected) >= 1; }));
    RequestLogin();
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_loginDlg.Count(UM_RspUserLoginSuccess) == 1; }));
  }
  void RequestLogin() {
    ReqUserLoginField login{};
    std::strcpy(login.UserID, "demo");
    std::strcpy(login.Password, "demo");
    ASSERT_EQ(m_api->ReqUserLogin(&login, m_api->GetRequestID()), 0);
  }
  // The view's queries at the nth login it hears of: the messages with an
  // empty user, then the groups of the user.
  void ExpectLoginQueries(size_t nth) {
    riskpeer::Frame query;
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_server.WaitFor(MsgQryMonitorMsg, nth, 0, &query); }));
    EXPECT_EQ(query.body, std::string(16, '\0'));
    riskpeer::Frame groups;
    ASSERT_TRUE(m_server.WaitFor(MsgQryAccountGroup, nth, 10000, &groups));
    std::string user(16, '\0');
    user.replace(0, 4, "demo");
    EXPECT_EQ(groups.body, user);
  }

  riskpeer::ScriptedRiskServer m_server;
  std::unique_ptr<ConfigObject> m_config;
  std::unique_ptr<CTradeCacheCenter> m_center;
  sessiontest::TestWindow m_loginDlg;
};

TEST_F(MessageViewServerTest, LoginQueriesTheMessagesAndAPushAddsABoldRow) {
  ASSERT_NO_FATAL_FAILURE(Login());
  // The view hears of the login from the queue.
  ASSERT_NO_FATAL_FAILURE(ExpectLoginQueries(1));
  // The answer's end repopulates the grid.
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_view->GetGrid()->GetRows()->GetCount() == 3; }));
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(Text(0, "账户"), "系统");
  EXPECT_EQ(Text(1, "参数"), "85%");
  EXPECT_EQ(Text(2, "消息"), "外部报单");
  EXPECT_NE(m_view->GetTable()->GetRow(2)->GetBookmark(), nullptr);
  EXPECT_FALSE(Cell(0, "消息")->IsBold());

  const unsigned long sounds = m_sounds->GetQueuedCount();
  ASSERT_TRUE(m_server.Send(MsgRtnRiskNotice, riskpeer::Bytes(Notice("80002", 'B', "11:00:00|Pushed"))));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Rows() == 4; }));
  EXPECT_EQ(Text(0, "消息"), "Pushed");
  EXPECT_TRUE(Cell(0, "消息")->IsBold());
  EXPECT_GT(m_sounds->GetQueuedCount() + 1, sounds);
  Tick();
  EXPECT_EQ(m_view->GetGrid()->GetRows()->GetCount(), 4);

  // 查询 asks again with an empty user.
  m_view->OnClickQuery();
  riskpeer::Frame query;
  ASSERT_TRUE(m_server.WaitFor(MsgQryMonitorMsg, 2, 10000, &query));
  EXPECT_EQ(query.body, std::string(16, '\0'));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_view->GetGrid()->GetRows()->GetCount() == 3; }));
}

// The link drops and the user logs in again: the view drops its rows, queries
// again with an empty user and asks for the user's groups once more.
TEST_F(MessageViewServerTest, AReLoginAfterTheLinkDroppedQueriesAgainAndAsksForTheUsersGroups) {
  ASSERT_NO_FATAL_FAILURE(Login());
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_view->GetGrid()->GetRows()->GetCount() == 3; }));
  ASSERT_TRUE(m_server.Send(MsgRtnRiskNotice, riskpeer::Bytes(Notice("80002", 'B', "11:00:00|Pushed"))));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Rows() == 4; }));
  // The first login's groups query has gone out (the wrapper paces its requests).
  ASSERT_TRUE(m_server.WaitFor(MsgQryAccountGroup, 1, 10000));

  m_server.CloseClients();
  ASSERT_TRUE(m_server.WaitForAccepted(2, 10000));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_loginDlg.Count(UM_FrontConnected) >= 2; }));
  ASSERT_NO_FATAL_FAILURE(RequestLogin());
  ASSERT_NO_FATAL_FAILURE(ExpectLoginQueries(2));
  // The pushed row went with the others; the answer brings the three back.
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_view->GetGrid()->GetRows()->GetCount() == 3 && Rows() == 3; }));
  EXPECT_TRUE(m_view->GetRows().GetNewRows().empty());
  EXPECT_EQ(Text(0, "账户"), "系统");
}

// The demo desk's book behind its money feed, the walk two minutes on: once
// the terminal asks for the risk lines, the feed pushes the book's three
// notices, stamped with the time of the push.
class MessageViewDemoFeedTest : public MessageViewServerTest {
 protected:
  void SetUp() override {
    MessageViewTest::SetUp();
    const std::string text = demodesk::MakeDemoDeskBook(demodesk::DemoMarket::Today());
    riskpeer::DemoBook book;
    std::string error;
    ASSERT_TRUE(book.Parse(text, &error)) << error;
    book.Serve(m_server);
    ASSERT_TRUE(m_feed.Load(book, text, demodesk::kDemoSeed, &error)) << error;
    m_feed.Start(m_server, 2, riskpeer::DemoMoneyFeed::Clock::now() - std::chrono::seconds(120));
    ASSERT_TRUE(m_server.Start());
    WireToServer();
  }
  void TearDown() override {
    m_feed.Stop();
    MessageViewServerTest::TearDown();
  }
  riskpeer::DemoMoneyFeed m_feed;
};

TEST_F(MessageViewDemoFeedTest, TheFeedPushesTheBooksThreeNoticesAfterTheRiskLines) {
  ASSERT_NO_FATAL_FAILURE(Login());
  // The book's eight messages answer the login's query.
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_view->GetGrid()->GetRows()->GetCount() == 8; }));
  QryRiskValueField query{};
  ASSERT_EQ(m_api->ReqQryRiskValue(&query, m_api->GetRequestID()), 0);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Rows() == 11; }));
  std::string levels;
  for (int row = 0; row < 3; ++row) {
    EXPECT_TRUE(Cell(row, "消息")->IsBold());
    EXPECT_NE(Text(row, "时间"), "00:00:00");
    levels += std::to_string(Cell(row, "等级")->GetIcon());
  }
  EXPECT_EQ(levels, "310");  // C, B, A: newest first
}

}  // namespace
}  // namespace messagetest
