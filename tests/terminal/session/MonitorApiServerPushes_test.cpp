// Pushes and the generic request end to end: the scripted risk server sends
// over loopback, the real client library frames and decodes, the wrapper
// stores and batches into the test windows and the recording data manager.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "PushTestRecords.h"
#include "ServerWiredMonitorApiTestSupport.h"

namespace sessiontest {
namespace {

constexpr uint32_t MsgRtnInvestorMoney = 0x40040002;
// The body under this id is one deflated run of InvestorMoneyField records laid end to end, so a
// single frame can carry several accounts; the plain id above is sent with one uncompressed
// record.
constexpr uint32_t MsgRtnInvestorMoneyZip = 0x40040012;

// What came, as "what account/volume ...".
std::string Line(const char* what, const std::vector<InvestorPositionField>& positions) {
  // Line("push", ...) with one position of account a1 and volume 5 gives "push a1/5"; an empty
  // list gives the bare word. The records keep their order, so comparing lines also checks the
  // order of delivery.
  std::string line = what;
  for (const InvestorPositionField& position : positions)
    line += std::string(" ") + position.InvestorID + "/" + std::to_string(position.Volume);
  return line;
}

class ServerPushTest : public ServerWiredMonitorApiTest {
 protected:
  // The base SetUp has to come first because m_api is used right after it. The zero handle leaves
  // the product limit view without a window in these tests.
  void SetUp() override {
    ServerWiredMonitorApiTest::SetUp();
    m_api->RegisterWnd(0, SlotProductLimitView);
  }

  // Runs one batch, then waits for the window to hold count messages. The count is a total since
  // the start of the test, not the number of new ones, so a caller that batches repeatedly passes
  // 1, 2, 3. A failed assertion in here leaves only this helper, not the calling test.
  void BatchUntil(int slot, uint32_t message, size_t count) {
    m_api->PushBatch();
    ASSERT_TRUE(Arrived(m_windows[slot], message, count));
  }
};

TEST_F(ServerPushTest, PlainAndCompressedMoneyReachesTheStoresAndOneBatchCarriesTheLatestOfEach) {
  // One compressed frame mixes both kinds of account, so routing has to be decided per record: the
  // empty broker id sends v1 to the virtual account view, and "b1" sends f2 to the real account
  // view.
  const InvestorMoneyField zipped[] = {Money("", "v1", 1.0, 30.0), Money("b1", "f2", -1.0, 40.0)};
  SendAndSettle({riskpeer::Encode(MsgRtnInvestorMoney, riskpeer::Bytes(Money("b1", "f1", 1.0, 10.0))),
                 riskpeer::Encode(MsgRtnInvestorMoney, riskpeer::Bytes(Money("b1", "f1", 1.0, 20.0))),
                 riskpeer::Encode(MsgRtnInvestorMoneyZip,
                                  riskpeer::Deflate(riskpeer::Bytes(zipped[0]) + riskpeer::Bytes(zipped[1])))});
  BatchUntil(SlotRealAccountView, UM_RtnInvestorMoney, 1);
  ASSERT_TRUE(Arrived(m_windows[SlotVirtualAccountView], UM_RtnInvestorMoney));

  std::map<std::string, InvestorMoneyField> fund;
  const auto batches = m_windows[SlotRealAccountView].Messages(UM_RtnInvestorMoney);
  for (const InvestorMoneyField& money : batches[0].money) {
    // emplace reports false for a key that is already there, which exposes an account listed
    // twice. f1 was pushed with 10.0 and then 20.0, and must appear once with the later balance.
    EXPECT_TRUE(fund.emplace(money.AccountID, money).second) << money.AccountID << " twice in one batch";
  }
  ASSERT_EQ(fund.size(), 2u);
  EXPECT_EQ(fund["f1"].Balance, 20.0);
  EXPECT_EQ(fund["f2"].PreBalance, -1.0);
  EXPECT_EQ(fund["f2"].Balance, 40.0);
  const auto operation = m_windows[SlotVirtualAccountView].Messages(UM_RtnInvestorMoney)[0].money;
  ASSERT_EQ(operation.size(), 1u);
  EXPECT_STREQ(operation[0].AccountID, "v1");
  EXPECT_EQ(operation[0].Balance, 30.0);
  // Of the three accounts pushed, only v1, the one without a broker id, is handed to the data
  // manager through this call.
  const auto queued = m_dataManager.Calls(1);
  ASSERT_EQ(queued.size(), 1u);
  ASSERT_EQ(queued[0].money.size(), 1u);
  EXPECT_STREQ(queued[0].money[0].AccountID, "v1");
}

TEST_F(ServerPushTest, ThousandPushedFundPositionsReachTheViewIn400sInOrderAndTheDataManagerOnce) {
  // Caps the records in one batch to the view, so 1000 waiting positions leave as 400, 400 and
  // 200.
  m_config->m_nRtnPosNum = 400;
  std::vector<std::string> frames;
  char account[16];
  char instrument[16];
  // Both loops count down, so the frames arrive in exactly the reverse of the order expected in
  // the view. The ascending order checked below therefore can't come from the order of arrival.
  for (int a = 99; a >= 0; --a)
    for (int i = 9; i >= 0; --i) {
      std::snprintf(account, sizeof account, "acc%04d", a);
      std::snprintf(instrument, sizeof instrument, "ins%02d", i);
      frames.push_back(riskpeer::Encode(MsgRtnInvestorPosition, riskpeer::Bytes(Position("b1", account, instrument))));
    }
  SendAndSettle(frames);
  for (size_t batch = 1; batch <= 3; ++batch) BatchUntil(SlotRealAccountView, UM_RtnInvestorPosition, batch);

  const auto sent = m_windows[SlotRealAccountView].Messages(UM_RtnInvestorPosition);
  ASSERT_EQ(sent.size(), 3u);
  const size_t sizes[3] = {400, 400, 200};
  // The empty string sorts before every key, so the first comparison holds. The variable is
  // carried across batches, and the strict less-than also rules out a position sent twice. Zero
  // padding makes text order match number order, as in "acc0009/ins09" before "acc0010/ins00".
  std::string last;
  for (size_t b = 0; b < 3; ++b) {
    ASSERT_EQ(sent[b].positions.size(), sizes[b]);
    for (const auto& position : sent[b].positions) {
      const std::string key = std::string(position.InvestorID) + "/" + position.InstrumentID;
      EXPECT_LT(last, key);
      last = key;
    }
  }
  // The cap of 400 doesn't split the fund positions on this path: the data manager gets all 1000
  // in one call.
  const auto copies = m_dataManager.Calls(6);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].positions.size(), 1000u);
}

TEST_F(ServerPushTest, PushedOperationPositionsReachTheDataManagerInBatches) {
  m_config->m_nRtnPosNum = 400;
  std::vector<std::string> frames;
  char account[16];
  for (int a = 0; a < 500; ++a) {
    std::snprintf(account, sizeof account, "v%03d", a);
    frames.push_back(riskpeer::Encode(MsgRtnInvestorPosition, riskpeer::Bytes(Position("", account, "cu2702"))));
  }
  SendAndSettle(frames);
  // 500 positions under the cap of 400 need two batches, and the third call finds nothing left and
  // must not hand over an empty list. The calls are read below without waiting, so each hand-over
  // has to be finished when PushBatch returns.
  m_api->PushBatch();
  m_api->PushBatch();
  m_api->PushBatch();
  const auto batches = m_dataManager.Calls(5);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].positions.size(), 400u);
  EXPECT_EQ(batches[1].positions.size(), 100u);
}

// A push that came before a query of every account's positions is older than
// the answer: it reaches the data manager and the fund-account view first,
// and the answer's list after it. A push during the answer joins the list.
TEST_F(ServerPushTest, APushBeforeAnAllAccountsAnswerIsHandedOverBeforeTheAnswersList) {
  struct Kind {
    const char* name;
    const char* queryBroker;
    const char* rowBroker;
    int pushCall;  // the data manager's call with pushed positions
    int listCall;  // and with the answer's list
  };
  const Kind kinds[] = {{"fund accounts", "1111", "b1", 6, 9}, {"operation accounts", "", "", 5, 8}};
  LogIn();
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // The recorders keep everything since the test began, so each round remembers where it starts
    // and looks only at what was added after that.
    const size_t callsBefore = m_dataManager.Calls().size();
    const size_t messagesBefore = m_windows[SlotRealAccountView].Messages().size();
    // No PushBatch follows, so this record with volume 5 is still waiting to be handed over when
    // the query's answer comes in.
    SendAndSettle({riskpeer::Encode(MsgRtnInvestorPosition, riskpeer::Bytes(Position(kind.rowBroker, "a1", "cu2701", 5)))});
    // The handler takes its own copy of kind because the server keeps it, while the array lives
    // only as long as the test body.
    m_server.OnRequest(MsgQryInvestorPosition, [kind](const riskpeer::Frame& request) {
      std::vector<riskpeer::Frame> frames =
          riskpeer::AnswerFrames(request,
                                 {riskpeer::Bytes(Position(kind.rowBroker, "a1", "cu2701", 3)),
                                  riskpeer::Bytes(Position(kind.rowBroker, "a2", "al2701", 1))},
                                 sizeof(InvestorPositionField));
      riskpeer::Frame push;
      push.header.version = KelvoPdu::VersionMonitor;
      push.header.messageId = MsgRtnInvestorPosition;
      push.body = riskpeer::Bytes(Position(kind.rowBroker, "a3", "zn2701", 2));
      frames.insert(frames.begin() + 1, push);
      return frames;
    });
    // Only the broker id is filled in below; the investor id stays empty, which makes this a query
    // for every account.
    QryInvestorInstrumentField query{};
    std::strcpy(query.BrokerID, kind.queryBroker);
    ASSERT_EQ(m_api->ReqQryInvestorPosition(&query, m_api->GetRequestID()), 0);
    ASSERT_TRUE(m_dataManager.WaitCount(kind.listCall, 1));
    // A batch after the answer would bring out a waiting a1/5 that had not been cleared, and the
    // old volume would then follow the newer list.
    m_api->PushBatch();
    ASSERT_TRUE(Settle());

    // The data manager and the view: the pushed record, then the list; nothing stale after it.
    std::vector<std::string> handed;
    const std::vector<DataManagerCall> calls = m_dataManager.Calls();
    for (size_t k = callsBefore; k < calls.size(); ++k) {
      if (calls[k].type == kind.pushCall || calls[k].type == kind.listCall)
        handed.push_back(Line(calls[k].type == kind.pushCall ? "push" : "list", calls[k].positions));
    }
    // The list keeps the order of arrival: a3 stands before a2 because its push was inserted
    // behind the first answer frame. Sorting by account would give a1, a2, a3.
    EXPECT_EQ(handed, (std::vector<std::string>{"push a1/5", "list a1/3 a3/2 a2/1"}));
    if (kind.listCall != 9) continue;
    std::vector<std::string> shown;
    const std::vector<Received> messages = m_windows[SlotRealAccountView].Messages();
    for (size_t k = messagesBefore; k < messages.size(); ++k) {
      if (messages[k].message == UM_RtnInvestorPosition || messages[k].message == UM_RspQryRealPositions)
        shown.push_back(Line(messages[k].message == UM_RtnInvestorPosition ? "push" : "list", messages[k].positions));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"push a1/5", "list a1/3 a3/2 a2/1"}));
  }
}

TEST_F(ServerPushTest, TheDeliveryVolumeRequestGoesOutAsTextWithItsZeroAndItsAnswerReachesTheMainFrame) {
  ASSERT_TRUE(Arrived(m_windows[SlotLoginDlg], UM_FrontConnected));
  ReqUserLoginField login{};
  std::strcpy(login.UserID, "risk01");
  std::strcpy(login.Password, "secret");
  ASSERT_EQ(m_api->ReqUserLogin(&login, 1), 0);
  ASSERT_TRUE(Arrived(m_windows[SlotLoginDlg], UM_RspUserLoginSuccess));

  m_server.OnRequest(MsgRequest, [](const riskpeer::Frame& request) {
    riskpeer::Frame answer;
    answer.header.version = KelvoPdu::VersionMonitor;
    answer.header.messageId = MsgRequest;
    answer.header.requestId = request.header.requestId;
    answer.header.isLast = 1;
    // The appended zero byte belongs to the body: the text travels with its terminator, in the
    // answer as in the request.
    answer.body = std::string(R"({"fun":30,"Data":[{"ProductID":"cu","MinVolume":5},{"ProductID":"al","MinVolume":2}]})") +
                  '\0';
    return std::vector<riskpeer::Frame>{answer};
  });
  ASSERT_GT(m_api->ReqQryDeliveryVolConfig(), -1);
  riskpeer::Frame request;
  ASSERT_TRUE(m_server.WaitFor(MsgRequest, 1, 5000, &request));
  // The text has 10 characters; the length 11 takes in the literal's terminating zero, which a
  // plain string comparison would drop.
  EXPECT_EQ(request.body, std::string("{\"fun\":30}", 11));
  ASSERT_TRUE(Arrived(m_windows[SlotMainFrame], UM_RspDeliveryVolConfig));
  // Keyed by product, so the answer's order, cu before al, plays no part in the comparison.
  const std::map<std::string, int32_t> expected = {{"al", 2}, {"cu", 5}};
  EXPECT_EQ(m_windows[SlotMainFrame].Messages(UM_RspDeliveryVolConfig)[0].volumes, expected);
}

}  // namespace
}  // namespace sessiontest
