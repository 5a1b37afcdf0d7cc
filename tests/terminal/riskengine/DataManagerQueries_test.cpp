// The views' settings and their questions about accounts, answered from the
// data manager's own stores.
#include <cstdio>
#include <thread>

#include "AccountValueMaps.h"
#include "DataManagerTestSupport.h"
#include "PositionSnapshot.h"
#include "PositionSummary.h"
#include "PositionTree.h"
#include "ProductInstrumentIndex.h"
#include "ProductLimitRisk.h"
#include "PublicData.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

namespace {

// Each test queues requests, lets RunQueued handle them and deliver the window messages, then
// reads the records the windows received. V00 holds nothing, V03 holds three positions and V99 is
// not added, so a request can meet an empty, a filled and an unknown account.
class DataManagerQueriesTest : public DataManagerTest {
 protected:
  void SetUp() override {
    DataManagerTest::SetUp();
    AddOperationAccount("V00");
    // The third figure of a row feeds the ratio test below: the '0' rows give 500 + 200 = 700, the
    // '1' row gives 300, and 10000 is the amount they are divided by.
    AddOperationAccount("V03", {{"rb2410", '0', 500, 2}, {"rb2501", '1', 300, 1}, {"cu2410", '0', 200, 4}}, 10000);
  }
  // The ids keep the snapshot's order, so comparing them with kHeld checks the order of the
  // positions as well as their names.
  std::vector<std::string> Instruments(const PositionSnapshot& snapshot) const {
    std::vector<std::string> ids;
    for (const auto& position : snapshot.Positions) ids.push_back(position->InstrumentID);
    return ids;
  }
  const std::vector<std::string> kHeld = {"rb2410", "rb2501", "cu2410"};

  RecordingWindow m_window;
};

TEST_F(DataManagerQueriesTest, ShownAccountPositionsGoToTheAccountView) {
  struct Case {
    int kind;
    const char* id;
    bool registered;
    bool answered;
    bool errorLine;
  };
  // Kind 0 looks up an operation account: a known id is answered even when it holds nothing (V00),
  // an unknown one leaves an error line. Without a registered window V03 gets no answer. Kinds 1
  // and 2 bring neither an answer nor an error here, even for the id V03, which exists as an
  // operation account.
  const std::vector<Case> cases = {{0, "V03", true, true, false},  {0, "V03", false, false, false},
                                   {0, "V99", true, false, true},  {1, "V03", true, false, false},
                                   {2, "组一", true, false, false}, {0, "V00", true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + c.id + (c.registered ? " registered" : ""));
    RecordingWindow view;
    // Handle 0 stands for no view. It also replaces the handle of the previous case, whose window
    // has already gone out of scope.
    m_dm->SetAccInfoWndToQueue(c.registered ? view.Handle() : 0);
    // The log is kept across the cases, so the count taken before the call is the base for the
    // comparison at the end.
    const int errors = LogCount("<error>[     Adm][          ][ChangeAccInfo] - <Error> no find acc [V99]");
    m_dm->ChangeAccInfo(c.kind, c.id);
    RunQueued();
    // The selection is remembered whether or not the account exists or a view is registered: V99
    // counts as shown although its lookup fails.
    EXPECT_EQ(m_dm->IsShownAccount(c.id), c.kind == 0);
    ASSERT_EQ(view.Count(), c.answered ? 1u : 0u);
    if (c.answered) {
      EXPECT_EQ(view.received[0].message, UM_RspAccountPositions);
      auto* snapshot = view.Record<PositionSnapshot>(0);
      ASSERT_NE(snapshot, nullptr);
      EXPECT_STREQ(snapshot->Text.c_str(), c.id);
      EXPECT_EQ(snapshot->Positions.size(), std::string(c.id) == "V03" ? 3u : 0u);
    }
    EXPECT_EQ(LogCount("<error>[     Adm][          ][ChangeAccInfo] - <Error> no find acc [V99]"),
              errors + (c.errorLine ? 1 : 0));
  }
}

TEST_F(DataManagerQueriesTest, AccountQueriesAnswerACopyOfEachPositionOrAnErrorLine) {
  struct Case {
    const char* what;
    // The three requests share one signature, so a member pointer lets the same loop drive them.
    void (DataManager::*produce)(WndHandle, const char*);
    uint32_t answer;
    const char* tag;
  };
  const std::vector<Case> cases = {
      {"speculation", &DataManager::ReqClearSpecPosToQueue, UM_ClearSpecPosData, "ReqClearSpecPos"},
      {"hedge", &DataManager::ReqClearHedgePosToQueue, UM_ClearHedgePosData, "ReqClearHedgePos"},
      {"stop profit", &DataManager::ReqStopProfitCloseToQueue, UM_StopProfitCloseData, "ReqStopProfitClose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingWindow asker;
    (m_dm.get()->*c.produce)(asker.Handle(), "V99");
    (m_dm.get()->*c.produce)(asker.Handle(), "V00");
    (m_dm.get()->*c.produce)(asker.Handle(), "V03");
    RunQueued();
    char errorLine[128];
    // The widths rebuild the log's columns: "Adm" gets five leading blanks and the empty field
    // becomes ten. The tags are longer than 12 characters, so they are neither padded nor cut.
    std::snprintf(errorLine, sizeof(errorLine), "<error>[%8s][%10s][%12s] - <error> no find acc [V99]", "Adm", "",
                  c.tag);
    EXPECT_EQ(LogCount(errorLine), 1);
    // Three requests give two answers, because V99 ends in the log. Record 0 therefore belongs to
    // V00 and record 1 to V03.
    ASSERT_EQ(asker.Count(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(asker.received[i].message, c.answer);
    // The stop-profit answer carries a ProductLimitRisk instead of a PositionSnapshot, so the
    // record must be read by the type that belongs to its message.
    if (c.answer == UM_StopProfitCloseData) {
      EXPECT_EQ(asker.Record<ProductLimitRisk>(0)->Count, 0);
      EXPECT_STREQ(asker.Record<ProductLimitRisk>(1)->AccountID.c_str(), "V03");
      EXPECT_EQ(asker.Record<ProductLimitRisk>(1)->Count, 3);
    } else {
      EXPECT_TRUE(asker.Record<PositionSnapshot>(0)->Positions.empty());
      EXPECT_EQ(Instruments(*asker.Record<PositionSnapshot>(1)), kHeld);
    }
  }
}

TEST_F(DataManagerQueriesTest, AccountPositionsCarryTheCookieBack) {
  // Only the address matters: the answer must return the same pointer, and the value 5 is not
  // looked at.
  int cookie = 5;
  m_dm->ReqAccountPosToQueue(m_window.Handle(), "V99", &cookie);
  m_dm->ReqAccountPosToQueue(m_window.Handle(), "V03", &cookie);
  RunQueued();
  EXPECT_EQ(LogCount("[ReqAccountPos] - <error> no find acc [V99]"), 1);
  ASSERT_EQ(m_window.Count(), 1u);
  EXPECT_EQ(m_window.received[0].message, UM_RspAccountPositions);
  auto* snapshot = m_window.Record<PositionSnapshot>(0);
  EXPECT_EQ(snapshot->Cookie, &cookie);
  EXPECT_EQ(Instruments(*snapshot), kHeld);
  // The copies are the snapshot's own, not the store's positions.
  EXPECT_NE(snapshot->Positions[0].get(), m_dm->GetVirAccounts()->GetVirtualAccount("V03")->positions[0].get());
}

TEST_F(DataManagerQueriesTest, TheAccountSnapshotHoldsCopiesOfEveryAccountThatGoWithIt) {
  m_dm->ReqAllAccountToQueue(m_window.Handle(), "导出全部");
  RunQueued();
  ASSERT_EQ(m_window.Count(), 1u);
  EXPECT_EQ(m_window.received[0].message, UM_AllAccountSnapshot);
  auto* summary = m_window.Record<PositionSummary>(0);
  EXPECT_STREQ(summary->Name.c_str(), "导出全部");
  ASSERT_EQ(summary->Accounts.size(), 2u);
  // This reference points into the received record, so it must not be used after received.clear()
  // below.
  const VirtualAccount& copy = *summary->Accounts.at("V03");
  EXPECT_STREQ(copy.accountId.c_str(), "V03");
  ASSERT_EQ(copy.GetPositionCount(), 3);
  EXPECT_NE(copy.positions[0].get(), m_dm->GetVirAccounts()->GetVirtualAccount("V03")->positions[0].get());
  EXPECT_EQ(summary->Accounts.at("V00")->GetPositionCount(), 0);
  // Freeing the answer frees every copy (the sanitizer build checks), the store keeps its own.
  m_window.received.clear();
  EXPECT_EQ(m_dm->GetVirAccounts()->GetVirtualAccount("V03")->GetPositionCount(), 3);
}

TEST_F(DataManagerQueriesTest, HeldInstrumentsOfBothStoresAreListedOnceUnderTheirProduct) {
  // F01 holds rb2410 as V03 does, in the other direction. The two merge into one entry, which
  // leaves rb2410 and rb2501 under "rb".
  AddFundAccount("F01", {{"rb2410", '1', 100, 1}});
  m_dm->ReqHeldInstrumentsToQueue(m_window.Handle());
  RunQueued();
  ASSERT_EQ(m_window.Count(), 1u);
  EXPECT_EQ(m_window.received[0].message, UM_HeldInstruments);
  auto* index = m_window.Record<ProductInstrumentIndex>(0);
  ASSERT_EQ(index->Products.size(), 2u);
  EXPECT_EQ(index->Products.at("rb").size(), 2u);
  // The entry is the instrument store's own object, not a copy.
  EXPECT_EQ(index->Products.at("rb").at("rb2410"), m_instruments->FindInstrument("rb2410"));
  EXPECT_EQ(index->Products.at("cu").size(), 1u);
}

TEST_F(DataManagerQueriesTest, RatiosAndExposureAnswerEveryAccount) {
  m_dm->ReqVirAccRatiosToQueue(m_window.Handle());
  m_dm->ReqVirAccDataToQueue(m_window.Handle());
  // The repeated request is not merged with the first: both are answered, which makes three
  // messages in all.
  m_dm->ReqVirAccDataToQueue(m_window.Handle());
  RunQueued();
  ASSERT_EQ(m_window.Count(), 3u);
  EXPECT_EQ(m_window.received[0].message, UM_VirAccRatios);
  auto* ratios = m_window.Record<AccountValueMaps>(0);
  // Long minus short over the account's amount: (700 - 300) / 10000 = 0.04.
  EXPECT_NEAR(ratios->FirstMap.at("V03"), (700.0 - 300.0) / 10000, 1e-12);
  // V00 has no positions to compare and is still listed, with exactly 1.0.
  EXPECT_EQ(ratios->FirstMap.at("V00"), 1.0);
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(m_window.received[i].message, UM_VirAccData);
    auto* exposure = m_window.Record<AccountValueMaps>(i);
    ASSERT_NE(exposure, nullptr);
    EXPECT_EQ(exposure->FirstMap.size(), 2u);
    EXPECT_TRUE(exposure->SecondMap.empty());
  }
}

TEST_F(DataManagerQueriesTest, GroupedPositionsAreAnsweredAndTheFilterFreed) {
  GroupedPositionFilter filter;
  filter[0] = "操作账户";
  filter[1] = "全部";
  filter[2] = "全部";
  filter[3] = "全部";
  m_dm->ReqGroupPosToQueue(m_window.Handle(), filter);
  // The message is taken by hand instead of through RunQueued so that its payload can still be
  // inspected after Dispatch.
  std::unique_ptr<AdmMsg> message = m_dm->TakeQueued();
  m_dm->Dispatch(*message);
  // Handling the request must take the filter record out of the message.
  EXPECT_FALSE(message->Payload.HasRecord());
  // Dispatch puts the answer in the window queue, and it reaches m_window when that queue is
  // pumped.
  WndSystem::Queue().Pump();
  ASSERT_EQ(m_window.Count(), 1u);
  EXPECT_EQ(m_window.received[0].message, UM_GroupPositions);
  EXPECT_NE(m_window.Record<GroupedPositionMap>(0), nullptr);
}

TEST_F(DataManagerQueriesTest, TheServerTimeIsTheSharedDataOwn) {
  m_dm->SetServerTimeToQueue(static_cast<int32_t>(PublicData::ParseTimeOfDay("10:20:30")));
  RunQueued();
  char text[16];
  m_dm->GetSharedData()->GetServerTimeText(text);
  EXPECT_STREQ(text, "10:20:30");
  // The application's shared data is not touched: the engine keeps a copy.
  m_publicData.GetServerTimeText(text);
  EXPECT_STREQ(text, "10:00:00");
}

// The fund-account summary's changed rows are asked for on the
// user-interface thread and answered from the data manager's thread; a store
// without a summary answers nothing.
TEST_F(DataManagerQueriesTest, FundSummaryRowsAreTakenOnTheEngineThread) {
  PostSignal signal;
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached summary" : "no summary");
    // Each round needs a manager of its own, so that the first one starts without a summary and
    // the accounts are in place before Start.
    m_dm = std::make_unique<DataManager>();
    m_dm->Init(nullptr, m_log.get(), &m_publicData, m_instruments.get());
    AddFundAccount("F01", {{"rb2410", '1', 100, 1}});
    if (cached) m_dm->GetRealAccounts()->BuildPositionSummary(false);
    m_dm->Start();
    RecordingWindow pane;
    // Both requests come from a second thread, and the join ensures they are queued before the
    // wait begins.
    std::thread([&] {
      m_dm->PostRealPosProductRefresh(pane.Handle());
      // This request is answered in both rounds and serves as an end marker: if it is the sole
      // message to arrive, the refresh before it was handled without an answer.
      m_dm->ReqAllAccountToQueue(pane.Handle(), "after");
    }).join();
    ASSERT_TRUE(signal.PumpUntil(pane, cached ? 2 : 1));
    if (cached) {
      EXPECT_EQ(pane.received[0].message, UM_RealPosProductRefresh);
      EXPECT_NE(pane.Record<PositionTree>(0), nullptr);
    }
    EXPECT_EQ(pane.received.back().message, UM_AllAccountSnapshot);
    // The manager goes first, while the pane it posts to still exists.
    m_dm.reset();
  }
}

}  // namespace
