// The data manager's thread and dispatch: order, log lines, stopping, the
// process-wide handles and who frees what a message carries.
#include <atomic>
#include <stdexcept>
#include <thread>

#include "AppDataManager.h"
#include "CommonHelpers.h"
#include "DataManagerTestSupport.h"
#include "MarketInfo.h"
#include "PositionList.h"
#include "PositionSummary.h"
#include "SessionObjects.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

namespace {

// The name is right-aligned in a field of twelve, so AdmMsg (6 characters) gets six spaces in
// front. The pad length is computed unsigned, so a name may have at most twelve characters.
std::string AdmLine(const char* name, const std::string& text) {
  return std::string("<app>[     Adm][          ][") + std::string(12 - std::strlen(name), ' ') + name + "] - " +
         text;
}

// Messages whose record is not a PositionSummary are skipped, so the result can be shorter than
// the window's Count(). It reads received without the window's lock, so call it only when nothing
// is being delivered to the window.
std::vector<std::string> SnapshotNames(RecordingWindow& window) {
  std::vector<std::string> names;
  for (size_t i = 0; i < window.received.size(); ++i)
    if (auto* summary = window.Record<PositionSummary>(i)) names.push_back(summary->Name.c_str());
  return names;
}

// Dispatch runs on the test's own thread, so the log can be read as soon as it returns. Types 0
// and 66 are the two that must leave no Begin or End line; -3 stands for a type without a handler.
TEST_F(DataManagerTest, BeginAndEndSurroundEveryHandlerButThePerQuoteTypes) {
  struct Case {
    int type;
    bool logged;
  };
  for (const Case& c : std::vector<Case>{{1, true}, {0, false}, {66, false}, {75, true}, {51, true}, {-3, true}}) {
    SCOPED_TRACE(c.type);
    AdmMsg message(static_cast<AdmMsgType>(c.type));
    m_dm->Dispatch(message);
    const int expected = c.logged ? 1 : 0;
    EXPECT_EQ(LogCount(AdmLine("AdmMsg", "Begin [" + std::to_string(c.type) + "]")), expected);
    EXPECT_EQ(LogCount(AdmLine("AdmMsg", "End [" + std::to_string(c.type) + "]")), expected);
  }
  // An unknown type leaves only those two lines; type 1's handler writes its own.
  EXPECT_EQ(LogCount("[     Adm]["), 2 + 2 + 2 + 2 + 1);
  // Spelled out as a literal so that the padding AdmLine computes is itself checked: six spaces
  // before AdmMsg.
  EXPECT_EQ(LogCount("<app>[     Adm][          ][      AdmMsg] - Begin [1]"), 1);
}

TEST_F(DataManagerTest, ALogLineKeepsThreeHundredCharactersAndErrorsAreLevelOne) {
  // Of 400 characters, a run of 300 must be found and a run of 301 must not, which pins the cut to
  // exactly 300.
  m_dm->LogApp("long", "%s", std::string(400, 'x').c_str());
  EXPECT_EQ(LogCount(std::string(300, 'x')), 1);
  EXPECT_EQ(LogCount(std::string(301, 'x')), 0);
  // At level 1 the LogApp line is dropped while the LogError line still gets through.
  m_log->changeLevel(1);
  m_dm->LogApp("quiet", "not written");
  m_dm->LogError("loud", "written %d", 5);
  EXPECT_EQ(LogCount("not written"), 0);
  EXPECT_EQ(LogCount("<error>[     Adm][          ][        loud] - written 5"), 1);
}

// A second data manager is built beside the fixture's, with a null log but the same instruments.
// The last check reads the fixture's log, which must not have received the lines of the silent
// one.
TEST_F(DataManagerTest, WithoutALogEveryHandlerStillRuns) {
  DataManager silent;
  silent.Init(nullptr, nullptr, &m_publicData, m_instruments.get());
  RecordingWindow window;
  silent.SetGlConfigToQueue(80, 90);
  silent.ReqAllAccountToQueue(window.Handle(), "silent");
  while (std::unique_ptr<AdmMsg> message = silent.TakeQueued()) silent.Dispatch(*message);
  WndSystem::Queue().Pump();
  EXPECT_EQ(SnapshotNames(window), std::vector<std::string>{"silent"});
  EXPECT_EQ(silent.GetTotalVolumeNoticePercent(), 80);
  EXPECT_EQ(LogCount("silent"), 0);
}

TEST_F(DataManagerTest, AHandlerThatThrowsIsLoggedAndTheNextMessageRuns) {
  RecordingWindow window;
  bool thrown = false;
  // The wake-up is called from inside the handler's post, so throwing here makes the exception
  // come out of the handler itself. It throws once only; the second message must run undisturbed.
  WndSystem::Queue().SetWakeUp([&thrown] {
    if (!thrown) {
      thrown = true;
      throw std::runtime_error("boom");
    }
  });
  m_dm->ReqAllAccountToQueue(window.Handle(), "first");
  m_dm->ReqAllAccountToQueue(window.Handle(), "second");
  RunQueued();
  EXPECT_EQ(LogCount("<error>[     Adm][          ][      AdmMsg] - <error> handler of [42] failed: boom"), 1);
  // Two End lines for two messages: the line is written for the handler that threw as well. The
  // first snapshot still arrives below, because it was already queued when the wake-up threw.
  EXPECT_EQ(LogCount("End [42]"), 2);
  EXPECT_EQ(SnapshotNames(window), (std::vector<std::string>{"first", "second"}));
}

TEST_F(DataManagerTest, MessagesQueuedBeforeStartRunAfterItInOrder) {
  RecordingWindow window;
  PostSignal signal;
  for (int i = 0; i < 5; ++i) m_dm->ReqAllAccountToQueue(window.Handle(), std::to_string(i).c_str());
  // Pumping before Start shows that queueing alone runs no handler: had one run, its snapshot
  // would be delivered here and the count would not be 0.
  WndSystem::Queue().Pump();
  EXPECT_EQ(window.Count(), 0u);
  m_dm->Start();
  ASSERT_TRUE(signal.PumpUntil(window, 5));
  EXPECT_EQ(SnapshotNames(window), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

TEST_F(DataManagerTest, EachProducerThreadKeepsItsOwnOrder) {
  constexpr int kThreads = 3;
  constexpr int kEach = 200;
  // One window per producer, so that each thread's order can be checked apart. How the threads
  // interleave with one another is left open.
  RecordingWindow windows[kThreads];
  PostSignal signal;
  m_dm->Start();
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([this, &windows, t] {
      for (int i = 0; i < kEach; ++i) m_dm->ReqAllAccountToQueue(windows[t].Handle(), std::to_string(i).c_str());
    });
  }
  for (std::thread& producer : producers) producer.join();
  for (int t = 0; t < kThreads; ++t) {
    // Pump delivers to all windows, so waiting for the first may already fill the others;
    // PumpUntil then returns at once for those.
    ASSERT_TRUE(signal.PumpUntil(windows[t], kEach));
    std::vector<std::string> names = SnapshotNames(windows[t]);
    ASSERT_EQ(names.size(), static_cast<size_t>(kEach));
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(names[i], std::to_string(i));
  }
}

TEST_F(DataManagerTest, TheHandlesNameItFromConstructionUntilItGoes) {
  SetAppDataManager(m_dm.get());
  EXPECT_EQ(GetAppDataManager(), m_dm.get());
  {
    // The inner block ends this handle's life before the data manager is reset below. No call in
    // this test registers the queue handle, unlike the pointer set with SetAppDataManager.
    DataManagerQueueHandle queue = GetAppDataManagerQueue();
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue.operator->(), static_cast<DataManagerQueue*>(m_dm.get()));
  }
  m_dm.reset();
  EXPECT_EQ(GetAppDataManager(), nullptr);
  EXPECT_FALSE(GetAppDataManagerQueue());
}

// What every owning payload type looks like, queued through its producer.
void QueueOneOfEachPayload(DataManager& dm, int* cookie) {
  MarketInfo quote;
  dm.RtnMarketToQueue(&quote);
  dm.RtnMarketPriceToQueue(&quote);
  InvestorMoneyList money;
  money.UpsertMoney(InvestorMoneyField{});
  dm.RtnMonToQueue(money);
  dm.SendRspQryMon(InvestorMoneyField{});
  // The map is handed over by unique_ptr, so from here on the message is responsible for it; the
  // fund positions below are passed as an object of this function instead.
  auto pushed = std::make_unique<InvestorPositionMap>();
  pushed->Add(InvestorPositionField{});
  dm.RtnVirPosToQueue(std::move(pushed));
  InvestorPositionMap fund;
  fund.Add(InvestorPositionField{});
  dm.RtnRealPosToQueue(fund);
  dm.RtnAmoToQueue(AccountAmountField{});
  dm.RspQryposToQueue({InvestorPositionField{}, InvestorPositionField{}});
  dm.RspQryRealPosToQueue({InvestorPositionField{}});
  dm.RspPoolFin(PoolInfoField{});
  dm.RspPoolToQueue(PoolInfoField{});
  dm.RspPlanToQueue(RiskPlanField{}, 3);
  dm.RspPlanFin(RiskPlanField{}, 3);
  dm.RtnPlanUpdateToQueue(RiskPlanUpdateField{});
  dm.RtnNet2PlanUpdateToQueue(QryNetValue2RiskPlanField{});
  dm.RspNet2PlanToQueue(NetValue2RiskPlanField{});
  dm.RspNet2PlanFinToQueue(NetValue2RiskPlanField{});
  dm.RspSinglePosToQueue(InvestorPositionField{});
  dm.RspSingleRealPosToQueue(InvestorPositionField{});
  auto account = std::make_unique<VirtualAccount>(nullptr, nullptr);
  account->accountId = "Q01";
  dm.VirAccToQueue(std::move(account));
  dm.RealAccToQueue(RealAccount(nullptr));
  dm.ReqCuurrTm(36000);
  dm.ReqSetTradingDay(20240606);
  dm.ReqSelectPosToQueue(PositionFilter());
  dm.SetSelectPosFilterToQueue(PositionFilter());
  dm.ProductLimitToQueue(ProductLimitForbidField{});
  dm.CloseOrderToQueue(ClosePositionField{}, 1, 0);
  dm.ReqGroupPosToQueue(0, GroupedPositionFilter{});
  // The cookie points at a local variable of the calling test, so neither a message nor a handler
  // may delete it.
  dm.ReqAccountPosToQueue(0, "Q01", cookie);
  dm.ReqPosSelExportToQueue(cookie);
}

// The sanitizer build tells whether each payload is freed once and no cookie at all.
TEST_F(DataManagerTest, PayloadsQueuedAtDestructionBeforeStartAreFreedWithTheirMessages) {
  int cookie = 7;
  QueueOneOfEachPayload(*m_dm, &cookie);
  // Neither Start nor RunQueued was called, so the destructor is the only place left where the
  // queued payloads can be freed.
  m_dm.reset();
  EXPECT_EQ(cookie, 7);
}

TEST_F(DataManagerTest, PayloadsAreFreedWhenHandledOrTakenByAStore) {
  int cookie = 7;
  QueueOneOfEachPayload(*m_dm, &cookie);
  RunQueued();
  // The operation account of type 2 now belongs to the store and outlives its message.
  VirtualAccount* held = m_dm->GetVirAccounts()->GetVirtualAccount("Q01");
  ASSERT_NE(held, nullptr);
  EXPECT_STREQ(held->accountId.c_str(), "Q01");
  EXPECT_EQ(m_dm->GetRealAccounts()->GetAccountCount(), 1);
  EXPECT_EQ(cookie, 7);
}

// A handler blocks in a post while destruction begins and three threads keep
// queueing quotes and money through the session's handle. Destruction must
// wait for the handler before a store goes, and free what is still queued.
TEST_F(DataManagerTest, DestructionWaitsForABlockedHandlerWhileOthersQueue) {
  RecordingWindow window;
  DataManager* dm = m_dm.get();
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
  std::atomic<bool> handlerReturned{false};
  std::atomic<int> listedAfterRelease{-1};
  // Runs on the data manager's thread, inside the handler's post. The first call reports that it
  // has entered and then blocks until released; later calls return at once because entered is
  // already set.
  WndSystem::Queue().SetWakeUp([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (entered) return;
    entered = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
    // Still inside the handler: the stores must still be there.
    listedAfterRelease = dm->GetPositionList().GetCount() + dm->GetVirAccounts()->GetAccountCount();
    handlerReturned = true;
  });
  m_dm->Start();
  m_dm->ReqVirAccDataToQueue(window.Handle());
  {
    std::unique_lock<std::mutex> lock(mutex);
    // Destruction may begin only once the handler is known to be blocked, otherwise the test could
    // pass without the two ever overlapping.
    changed.wait(lock, [&] { return entered; });
  }

  MarketInfo quote;
  std::atomic<bool> producersStop{false};
  std::vector<std::thread> producers;
  for (int t = 0; t < 3; ++t) {
    producers.emplace_back([&] {
      InvestorMoneyList money;
      money.UpsertMoney(InvestorMoneyField{});
      while (!producersStop) {
        // A new handle is taken on each round and given up at its end. An empty one means that
        // destruction has begun, and it is what ends the loop here, since producersStop is still
        // false while the producers are joined.
        DataManagerQueueHandle queue = GetAppDataManagerQueue();
        if (!queue) break;
        queue->RtnMarketToQueue(&quote);
        queue->RtnMarketPriceToQueue(&quote);
        queue->RtnMonToQueue(money);
      }
    });
  }
  std::atomic<bool> destroyedBeforeHandlerReturned{false};
  std::thread destroyer([&] {
    m_dm.reset();
    // Evaluated after reset() has returned, so it turns true only if the data manager was gone
    // while the handler was still blocked.
    destroyedBeforeHandlerReturned = !handlerReturned;
  });
  // The handle is cleared first of all; every producer then stops by itself.
  for (std::thread& producer : producers) producer.join();
  // The handler is still blocked at this point, so the handle must have been cleared before the
  // destructor waits for its thread.
  EXPECT_FALSE(GetAppDataManagerQueue());
  {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
  }
  destroyer.join();
  producersStop = true;
  EXPECT_FALSE(destroyedBeforeHandlerReturned);
  // The initial -1 would mean that the blocked call never got as far as reading the stores; 0
  // means it read them and found them empty.
  EXPECT_EQ(listedAfterRelease, 0);
}

}  // namespace
