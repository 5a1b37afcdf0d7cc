// The operation-account store on the risk engine's side: pushed position
// batches against the positions, the engine's notices, re-checks and alerts,
// the end of the position query, the product and instrument summaries with
// their rows and quotes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FundAccountTestSupport.h"
#include "KVMonitorTradingRecords.h"
#include "PositionPushTestSupport.h"
#include "RecordingPositionEvents.h"
#include "VirtualAccountManager.h"

namespace {

using positionpush::Push;

VirtualAccountManager::PositionBatch BatchOf(const std::vector<Push>& pushes) {
  return positionpush::BatchOf(pushes, "");
}

using Lines = std::vector<std::string>;

// Every test gets a store with the accounts 7001 and 7002, two futures of product rb and one
// option of product m_o. The store reports to m_engine, a recorder, so a test pushes positions in
// and then reads back what the store asked of the engine, as text lines in call order.
class OperationPositionTest : public FundAccountTest {
 protected:
  void SetUp() override {
    FundAccountTest::SetUp();
    m_instruments.AddInstrument(MakeFutures("rb2405", "rb", "SHFE"));
    m_instruments.AddInstrument(MakeFutures("rb2410", "rb", "SHFE"));
    m_instruments.AddInstrument(MakeOption("m2405-C-3000", "m_o", "DCE", "m2405", '1', 3000));
    m_store = std::make_unique<VirtualAccountManager>(m_log.get());
    m_store->SetPositionEvents(&m_engine);
    for (const char* id : {"7001", "7002"}) {
      // Handed over with AddVirtualAccount; nothing in the fixture deletes it, and tests reach it
      // again through Account().
      auto* account = new VirtualAccount(&m_instruments, m_log.get());
      account->accountId = id;
      account->investorName = id;
      m_store->AddVirtualAccount(account);
    }
    // The expected values rest on these quotes and a contract factor of 10: 5 lots of rb2405 are
    // worth 5 x 3500 x 10 = 175000, and 2 lots of rb2410 are worth 2 x 3600 x 10 = 72000.
    m_engine.SetQuote("rb2405", 3500);
    m_engine.SetQuote("rb2410", 3600);
  }
  void TearDown() override {
    // The store and its accounts were given the log and the instruments by address, so they go
    // before the base fixture is torn down. Left to the member destructors, the store would still
    // exist while the base TearDown runs.
    m_store.reset();
    FundAccountTest::TearDown();
  }

  // One call is one batch. How pushes are grouped matters to the expected calls, because the risk
  // pass runs once per account after the batch and not once per record.
  void Apply(const std::vector<Push>& pushes) {
    VirtualAccountManager::PositionBatch batch = BatchOf(pushes);
    m_store->OnRtnPositions(batch, &m_instruments);
  }
  VirtualAccount* Account(const char* id) { return m_store->GetVirtualAccount(id); }
  // Dereferences the account unchecked, so it is only for accounts added in SetUp. The result is
  // null when the account holds nothing in that instrument and direction.
  PositionInfo* Held(const char* account, const char* instrument, char direction) {
    return Account(account)->FindPosition(instrument, direction);
  }

  // Declared before m_store, which keeps its address, so that it is destroyed after the store.
  RecordingPositionEvents m_engine;
  std::unique_ptr<VirtualAccountManager> m_store;
};

// The steps run on one store and each starts from the positions the last one left, so moving or
// changing a step shifts the expected figures of those after it.
TEST_F(OperationPositionTest, ScriptedPushesPostTheirNoticesAndKeepTheSummaries) {
  // The 1198, 1200 and 1202 rows are posted only while a product summary is cached. The returned
  // summary is dropped here; the store keeps its own.
  m_store->BuildProductSummary(&m_instruments, false);
  // Makes the "shown" lines appear for pushes of 7001, while those of 7002 produce none.
  m_engine.shownAccount = "7001";
  struct Step {
    const char* what;
    std::vector<Push> pushes;
    // The complete sequence for the batch; it is compared in order, so an extra, missing or moved
    // call fails the step.
    Lines calls;
    int productLong, productShort;  // of product rb in the cached summary
    int instrumentLong;             // of rb2405 in the engine's instrument summary
  };
  // A push gives account, instrument, '1' for the speculation or '3' for the hedge part, direction
  // ('0' long, '1' short), volume and margin, then optionally the frozen-only mark and the frozen
  // volume. Both parts share one position: 7 lots with 1400 plus 2 hedge lots with 300 give 9
  // lots, margin 1700 and value 9 x 3500 x 10 = 315000. An unknown account still gets its volume
  // check but no risk pass, an unknown instrument leaves no call, and a long option's pushed
  // margin of 1200 is held as 0.
  const std::vector<Step> steps = {
      {"new long", {{"7001", "rb2405", '1', '0', 5, 1000}},
       {"1197 7001/rb2405+0 v5",
        "1198 rb/rb2405+0 P5 I5 N0 M1000/1000 V175000/175000 rb",
        "1047 shown 7001/rb2405+0 v5",
        "1189 pane",
        "check-volume 7001 rb2405",
        "1047 pane l2",
        "risk 7001",
        "cost 7001",
        "1190 7001",
        "check-value 7001 rb2405"},
       5, 0, 5},
      {"new short of another account", {{"7002", "rb2410", '1', '1', 2, 800}},
       {"1197 7002/rb2410+1 v2",
        "1198 rb/rb2410+1 P2 I2 N0 M800/800 V72000/72000 rb",
        "1189 pane",
        "check-volume 7002 rb2410",
        "1047 pane l2",
        "risk 7002",
        "cost 7002",
        "1190 7002",
        "check-value 7002 rb2410"},
       5, 2, 5},
      {"changed", {{"7001", "rb2405", '1', '0', 7, 1400}},
       {"1047 shown 7001/rb2405+0 v7",
        "1201 7001/rb2405+0 v7",
        "1202 rb/rb2405+0 P7 I7 N0 M1400/1400 V245000/245000",
        "check-volume 7001 rb2405",
        "1047 pane l1",
        "risk 7001",
        "cost 7001",
        "1190 7001",
        "check-value 7001 rb2405"},
       7, 2, 7},
      {"frozen only, volume 0 in the record", {{"7001", "rb2405", '1', '0', 0, 9999, 1, 3}},
       {"1047 shown 7001/rb2405+0 v7",
        "1201 7001/rb2405+0 v7",
        "1202 rb/rb2405+0 P7 I7 N0 M1400/1400 V245000/245000",
        "end-ratio 7001 rb2405+0",
        "check-volume 7001 rb2405",
        "1047 pane l1",
        "risk 7001",
        "cost 7001",
        "1190 7001",
        "check-value 7001 rb2405"},
       7, 2, 7},
      {"hedge part joins", {{"7001", "rb2405", '3', '0', 2, 300}},
       {"1047 shown 7001/rb2405+0 v9",
        "1201 7001/rb2405+0 v9",
        "1202 rb/rb2405+0 P9 I9 N0 M1700/1700 V315000/315000",
        "check-volume 7001 rb2405",
        "1047 pane l1",
        "risk 7001",
        "cost 7001",
        "1190 7001",
        "check-value 7001 rb2405"},
       9, 2, 9},
      {"closed to zero", {{"7002", "rb2410", '1', '1', 0, 0}},
       {"1070 pane 7002/rb2410+1 v0 l1",
        "1199 7002/rb2410+1 v0",
        "1200 rb/rb2410+1 P0 I0 N0 M0/0 V0/0",
        "end-ratio 7002 rb2410+1",
        "check-volume 7002 rb2410",
        "1047 pane l2",
        "risk 7002",
        "cost 7002",
        "1190 7002",
        "check-value 7002 rb2410"},
       9, 0, 9},
      {"unknown account, unknown instrument, volume 0 for nothing held",
       {{"9999", "rb2405", '1', '0', 5, 1000}, {"7001", "zz999", '1', '0', 5, 1000},
        {"7002", "rb2410", '1', '1', 0, 0}},

       {"check-volume 7002 rb2410",
        "check-volume 9999 rb2405",
        "risk 7002",
        "cost 7002",
        "1190 7002",
        "check-value 7002 rb2410"},
       9, 0, 9},
      {"long option: no margin", {{"7002", "m2405-C-3000", '1', '0', 1, 1200}},
       {"1197 7002/m2405-C-3000+0 v1",
        "1198 m_o/m2405-C-3000+0 P1 I1 N0 M0/0 V0/0 m_o",
        "1189 pane",
        "check-volume 7002 m2405-C-3000",
        "1047 pane l2",
        "risk 7002",
        "cost 7002",
        "1190 7002",
        "check-value 7002 m2405-C-3000"},
       9, 0, 9},
  };
  // Kept apart from the first script because the checks between the two need both parts still
  // held. Emptying the 7 speculation lots leaves 2 hedge lots, worth 2 x 3500 x 10 = 70000 with
  // margin 300. Only when the second part is emptied as well is the position removed, with 1199
  // and 1200 in place of 1201 and 1202.
  const std::vector<Step> emptying = {
      {"speculation part emptied: the hedge lots keep it",
       {{"7001", "rb2405", '1', '0', 0, 0}},
       {"1047 shown 7001/rb2405+0 v2", "1201 7001/rb2405+0 v2", "1202 rb/rb2405+0 P2 I2 N0 M300/300 V70000/70000",
        "end-ratio 7001 rb2405+0", "check-volume 7001 rb2405", "1047 pane l1", "risk 7001", "cost 7001", "1190 7001",
        "check-value 7001 rb2405"},
       2, 0, 2},
      {"hedge part emptied: the shown account's position goes, no ratio alerts end",
       {{"7001", "rb2405", '3', '0', 0, 0}},
       {"1070 shown 7001/rb2405+0 v0", "1070 pane 7001/rb2405+0 v0 l1", "1199 7001/rb2405+0 v0",
        "1200 rb/rb2405+0 P0 I0 N0 M0/0 V0/0", "check-volume 7001 rb2405", "1047 pane l2", "risk 7001", "cost 7001",
        "1190 7001", "check-value 7001 rb2405"},
       0, 0, 0},
  };
  auto run = [&](const std::vector<Step>& script) {
    for (const Step& step : script) {
      SCOPED_TRACE(step.what);
      Apply(step.pushes);
      // Taking the calls also empties the recorder, so each step sees its own calls alone.
      Lines calls = m_engine.TakeCalls();
      EXPECT_EQ(calls, step.calls);
      const PositionSummary* summary = m_store->GetCachedSummary();
      // A failed ASSERT leaves only the lambda: the rest of this script is skipped, but the test
      // body goes on after run().
      ASSERT_NE(summary, nullptr);
      EXPECT_EQ(summary->GetProductVolume("rb", '0'), step.productLong);
      EXPECT_EQ(summary->GetProductVolume("rb", '1'), step.productShort);
      // This summary belongs to the engine and is kept up along with the store's cached product
      // summary, so both are checked after each batch.
      EXPECT_EQ(m_engine.instrumentSummary.GetInstrumentVolume("rb2405", '0'), step.instrumentLong);
    }
  };
  run(steps);

  const PositionInfo* p = Held("7001", "rb2405", '0');
  ASSERT_NE(p, nullptr);
  // The 7 lots come from the "changed" step. The later frozen-only record carried volume 0 and
  // margin 9999, and neither replaced the held figures.
  EXPECT_EQ(p->SpecVolume, 7);
  EXPECT_EQ(p->HedgeVolume, 2);
  EXPECT_EQ(p->Volume, 9);
  EXPECT_EQ(p->FrozenVolume, 3);  // from the frozen-only record, which left the margin alone
  EXPECT_DOUBLE_EQ(p->Margin, 1400);
  EXPECT_DOUBLE_EQ(p->HedgeMargin, 300);
  EXPECT_EQ(Held("7002", "rb2410", '1'), nullptr);
  EXPECT_DOUBLE_EQ(Held("7002", "m2405-C-3000", '0')->Margin, 0);
  EXPECT_EQ(Account("9999"), nullptr);
  // The index hears of a position when it is added and when it is removed. Changes of volume,
  // frozen records and a volume of 0 for nothing held add no entry.
  EXPECT_EQ(m_engine.indexed, (Lines{"+7001/rb2405+0 v5", "+7002/rb2410+1 v2", "-7002/rb2410+1 v0",
                                     "+7002/m2405-C-3000+0 v1"}));
  // Left are the rb2405 long of 7001 and the option of 7002; rb2410 was closed on the way.
  EXPECT_EQ(m_engine.list.GetCount(), 2);

  run(emptying);
  EXPECT_EQ(Held("7001", "rb2405", '0'), nullptr);
  EXPECT_EQ(m_engine.indexed.back(), "-7001/rb2405+0 v0");
  EXPECT_EQ(m_engine.list.GetCount(), 1);
  EXPECT_EQ(m_engine.failedPosts, 0);
}

TEST_F(OperationPositionTest, FrozenOnlyRecordsNeverDeleteAndAListWithoutFilterTakesNothing) {
  // A default-constructed filter accepts no position, so the list stays empty although the store
  // holds the new one.
  m_engine.list.SetFilter(PositionFilter());
  Apply({{"7001", "rb2405", '3', '0', 2, 300}});
  EXPECT_EQ(m_engine.list.GetCount(), 0);
  m_engine.TakeCalls();
  // The hedge part is emptied by a frozen-only record: the position stays,
  // and hedge records end no profit-ratio alerts.
  Apply({{"7001", "rb2405", '3', '0', 0, 0, 1, 2}});
  const PositionInfo* p = Held("7001", "rb2405", '0');
  ASSERT_NE(p, nullptr);
  // The frozen volume is taken from the record's last field, while the held 2 lots outlive the
  // record's volume of 0.
  EXPECT_EQ(p->HedgeFrozenVolume, 2);
  EXPECT_EQ(p->HedgeVolume, 2);
  // Without a cached product summary no product row is posted.
  EXPECT_EQ(m_store->GetCachedSummary(), nullptr);
  // There is no "shown" line either, since this test names no shown account.
  EXPECT_EQ(m_engine.TakeCalls(), (Lines{"1201 7001/rb2405+0 v2", "check-volume 7001 rb2405", "1047 pane l1",
                                         "risk 7001", "cost 7001", "1190 7001", "check-value 7001 rb2405"}));
}

// Covers two levels at once: product alerts follow the flags of the limit state, and account
// alerts compare the total lots with positionVolume. Each must be reported on a change only, by a
// 1066 line when it begins and a 1068 line when it ends.
TEST_F(OperationPositionTest, ProductAndAccountAlertsAreRaisedOnceAndClearedOnce) {
  VirtualAccount* account = Account("7001");
  account->positionVolume = 10;  // near at 8 lots with the notice percentage 80
  // The account takes the state over; the pointer is kept so that the test can set the flags the
  // recorder does not work out itself.
  auto* limit = new PositionLimitState;
  CopyText(limit->ProductID, "rb");
  account->AddPositionLimit(limit);

  struct Step {
    const char* what;
    std::vector<Push> pushes;
    bool volumeWarning, marginExceeded;  // as the engine last evaluated them
    Lines alerts;
  };
  // The rb2410 short stays at 4 lots throughout, so the account totals are 8, 9, 10 and 5. That is
  // near (kind14) at 8 and 9, reached (kind12) at 10, and neither at 5. Near and reached exclude
  // each other, so at 10 lots kind14 ends in the same pass that raises kind12.
  const std::vector<Step> steps = {
      {"two records of one account: one pass after the batch",
       {{"7001", "rb2405", '1', '0', 4, 100}, {"7001", "rb2410", '1', '1', 4, 100}},
       true, false,
       {"1066 kind8 [rb] 7001", "1066 kind14 [] 7001"}},
      {"unchanged flags raise nothing again", {{"7001", "rb2405", '1', '0', 5, 100}}, true, true,
       {"1066 kind3 [rb] 7001"}},
      {"reached: near ends", {{"7001", "rb2405", '1', '0', 6, 100}}, false, true,
       {"1068 kind8 [rb] 7001", "1068 kind14 [] 7001", "1066 kind12 [] 7001"}},
      {"back below both", {{"7001", "rb2405", '1', '0', 1, 100}}, false, false,
       {"1068 kind3 [rb] 7001", "1068 kind12 [] 7001"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Set before the push, because the pass at the end of the batch compares these flags with what
    // was reported earlier.
    limit->VolumeWarning = step.volumeWarning;
    limit->MarginExceeded = step.marginExceeded;
    Apply(step.pushes);
    Lines alerts, risks;
    // Only the alert and risk lines are kept; rfind with position 0 tests whether the line starts
    // with the text.
    for (const std::string& line : m_engine.TakeCalls()) {
      if (line.rfind("1066", 0) == 0 || line.rfind("1068", 0) == 0) alerts.push_back(line);
      if (line.rfind("risk", 0) == 0) risks.push_back(line);
    }
    EXPECT_EQ(alerts, step.alerts);
    // One risk pass per batch, also for the first step with its two records of the same account.
    EXPECT_EQ(risks, Lines{"risk 7001"});
  }
  // The last rb2405 push left 1 lot beside the 4 short ones, each side with margin 100.
  EXPECT_EQ(limit->GetVolume(), 5);
  EXPECT_DOUBLE_EQ(limit->Margin, 200);
  // The other account's states: one empty state made for the product it touched.
  Apply({{"7002", "rb2405", '1', '0', 1, 50}});
  ASSERT_NE(Account("7002")->FindPositionLimit("rb"), nullptr);
  EXPECT_EQ(Account("7002")->FindPositionLimit("rb")->GetVolume(), 1);
}

// Positions pushed during the query are already in the cached totals when the query ends. Adding
// them again would make the 2 short lots 4, and keeping the totals from before the re-login would
// leave 7001's 5 long lots in.
TEST_F(OperationPositionTest, AQueryEndingOnAFilledSummaryCountsEachPositionOnce) {
  // Before a re-login: two positions, the product summary cached.
  Apply({{"7001", "rb2405", '1', '0', 5, 1000}, {"7002", "rb2410", '1', '1', 3, 600}});
  m_store->BuildProductSummary(&m_instruments, false);
  // The re-login drops every position; the query pushes them again, the one
  // of 7002 now at 2 lots and 7001's not at all until the query ends.
  m_store->ClearAllPositions();
  Apply({{"7002", "rb2410", '1', '1', 2, 400}});
  // Drops the calls and index entries made by the pushes, so that what follows comes from the end
  // of the query alone.
  m_engine.TakeCalls();
  m_engine.indexed.clear();

  m_store->OnQryPositionsFinish(&m_instruments);
  // The end of the query posts the product row again but runs no risk or cost pass for the
  // account.
  EXPECT_EQ(m_engine.TakeCalls(), (Lines{"1065", "limit-price",
                                         "1198 rb/rb2410+1 P2 I2 N0 M400/400 V72000/72000 rb",
                                         "check-volume 7002 rb2410", "1047 pane l0"}));
  const PositionSummary* summary = m_store->GetCachedSummary();
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->GetProductVolume("rb", '0'), 0);  // 7001's old lots are gone
  EXPECT_EQ(summary->GetProductVolume("rb", '1'), 2);  // counted once
  EXPECT_DOUBLE_EQ(summary->GetProductMargin("rb", '1'), 400);
  EXPECT_EQ(m_engine.instrumentSummary.GetInstrumentVolume("rb2410", '1'), 2);
  EXPECT_EQ(m_engine.instrumentSummary.GetInstrumentVolume("rb2405", '0'), 0);
  EXPECT_EQ(m_engine.indexed, Lines{"+7002/rb2410+1 v2"});

  // A second end of query changes nothing in the totals.
  m_store->OnQryPositionsFinish(&m_instruments);
  // Still 2 and not 4: ending a query works the totals out afresh, so it can be repeated.
  EXPECT_EQ(m_store->GetCachedSummary()->GetProductVolume("rb", '1'), 2);
  EXPECT_EQ(m_engine.instrumentSummary.GetInstrumentVolume("rb2410", '1'), 2);
}

TEST_F(OperationPositionTest, RowsThatAreNotPostedAreFreedByTheStore) {
  // Without a cached summary no product row would be due, and neither case would have a row to
  // refuse.
  m_store->BuildProductSummary(&m_instruments, false);
  struct Case {
    const char* what;
    bool registered, postsFail;
    int failed;
  };
  // The second case counts 3 failures, one for each push: the added, the changed and the removed
  // row.
  const Case cases[] = {{"dialog not registered: no row made", false, false, 0},
                        {"post refused: the row freed here", true, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_engine.dialogRegistered = c.registered;
    m_engine.rowPostsFail = c.postsFail;
    // The recorder's counter runs on between cases, so it is set back to make c.failed a count per
    // case.
    m_engine.failedPosts = 0;
    Apply({{"7001", "rb2405", '1', '0', 5, 1000}});  // added
    Apply({{"7001", "rb2405", '1', '0', 6, 1000}});  // changed
    // Also leaves nothing held, so the next case's first push is an addition again.
    Apply({{"7001", "rb2405", '1', '0', 0, 0}});     // removed
    EXPECT_EQ(m_engine.failedPosts, c.failed);
    EXPECT_TRUE(m_engine.taken.empty());
    // The summary follows the positions whether rows go out or not.
    EXPECT_EQ(m_store->GetCachedSummary()->GetProductVolume("rb", '0'), 0);
  }
}

// The flag passed to the builders decides whether the store changes: with true the caller just
// gets a summary, with false the store also switches its mode and its cache. The mode is -1 before
// the first such build, 1 for products and 0 for instruments.
TEST_F(OperationPositionTest, BuiltSummariesAreTheCallersAndOnlyWithoutKeepChangeTheMode) {
  Apply({{"7001", "rb2405", '1', '0', 5, 1000}, {"7002", "rb2405", '3', '0', 2, 300}});
  EXPECT_EQ(m_store->GetSummaryMode(), -1);

  std::unique_ptr<PositionSummary> kept = m_store->BuildProductSummary(&m_instruments, true);
  // Adds up over accounts and over both parts: 5 speculation lots of 7001 and 2 hedge lots of
  // 7002, with margins 1000 and 300.
  EXPECT_EQ(kept->GetProductVolume("rb", '0'), 7);
  EXPECT_DOUBLE_EQ(kept->GetProductMargin("rb", '0'), 1300);
  EXPECT_EQ(m_store->GetCachedSummary(), nullptr);
  EXPECT_EQ(m_store->GetSummaryMode(), -1);

  std::unique_ptr<PositionSummary> product = m_store->BuildProductSummary(&m_instruments, false);
  ASSERT_NE(m_store->GetCachedSummary(), nullptr);
  // The cache is a separate object, so the caller may change or destroy its summary without
  // touching the store's.
  EXPECT_NE(m_store->GetCachedSummary(), product.get());
  EXPECT_EQ(m_store->GetCachedSummary()->GetProductVolume("rb", '0'), 7);
  EXPECT_EQ(m_store->GetSummaryMode(), 1);

  std::unique_ptr<PositionSummary> byInstrument = m_store->BuildInstrumentSummary(false);
  EXPECT_EQ(byInstrument->GetInstrumentVolume("rb2405", '0'), 7);
  ASSERT_NE(byInstrument->FindInstrument("rb2405"), nullptr);
  EXPECT_EQ(byInstrument->FindInstrument("rb2405")->LongAccounts.size(), 2u);
  // Switching to instrument mode drops the cached product summary, so pointers from
  // GetCachedSummary must not be kept across a build.
  EXPECT_EQ(m_store->GetCachedSummary(), nullptr);
  EXPECT_EQ(m_store->GetSummaryMode(), 0);
}

// A quote goes to whichever summary the current mode uses and marks the rows whose value it
// changed; the Take functions then return the marked rows.
TEST_F(OperationPositionTest, QuotesMarkChangedRowsOfTheSummaryInUse) {
  Apply({{"7001", "rb2405", '1', '0', 5, 1000}, {"7002", "rb2405", '1', '1', 2, 400}});
  m_store->BuildProductSummary(&m_instruments, false);
  const InstrumentInfo* rb2405 = m_instruments.FindInstrument("rb2405");
  m_engine.TakeCalls();

  // Product mode: the cached summary takes the quote, the dialog refreshes.
  m_store->OnSummaryMarketPrice(rb2405, Quote("rb2405", 3600));
  EXPECT_EQ(m_engine.TakeCalls(), Lines{"1236"});
  std::unique_ptr<PositionTree> rows = m_store->TakeChangedProductRows();
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->Products.size(), 1u);
  const ProductNode& node = *rows->Products[0];
  EXPECT_STREQ(node.ProductID.c_str(), "rb");
  // At 3600 the 5 long lots are worth 5 x 3600 x 10 = 180000 and the 2 short lots 72000.
  EXPECT_DOUBLE_EQ(node.LongMarketValue, 180000);
  EXPECT_DOUBLE_EQ(node.ShortMarketValue, 72000);
  ASSERT_EQ(node.LongInstruments.size(), 1u);
  EXPECT_DOUBLE_EQ(node.LongInstruments[0].MarketValue, 180000);
  ASSERT_EQ(node.ShortInstruments.size(), 1u);
  EXPECT_DOUBLE_EQ(node.ShortInstruments[0].MarketValue, 72000);
  EXPECT_TRUE(m_store->TakeChangedProductRows()->Products.empty());  // marks cleared
  // In product mode the engine's summary gets no marks. The result is an empty tree, not null,
  // since the summary itself exists.
  EXPECT_EQ(m_store->TakeChangedInstrumentRows()->Instruments.size(), 0u);

  // Instrument mode: the engine's summary, refreshed only on a change.
  m_store->BuildInstrumentSummary(false);
  // Null here means that no product summary is cached any more, unlike the empty tree above, which
  // means nothing changed.
  EXPECT_EQ(m_store->TakeChangedProductRows(), nullptr);
  m_store->OnSummaryMarketPrice(rb2405, Quote("rb2405", 3700));
  EXPECT_EQ(m_engine.TakeCalls(), Lines{"1237"});
  // The same price again changes no value, so no refresh is sent.
  m_store->OnSummaryMarketPrice(rb2405, Quote("rb2405", 3700));
  EXPECT_TRUE(m_engine.TakeCalls().empty());
  for (int take = 0; take < 2; ++take) {  // the marks stay set
    SCOPED_TRACE(take);
    std::unique_ptr<PositionTree> instrumentRows = m_store->TakeChangedInstrumentRows();
    ASSERT_NE(instrumentRows, nullptr);
    // One row per direction, long before short: 5 x 3700 x 10 = 185000 and 2 x 3700 x 10 = 74000.
    ASSERT_EQ(instrumentRows->Instruments.size(), 2u);
    const InstrumentNode& longSide = *instrumentRows->Instruments[0];
    const InstrumentNode& shortSide = *instrumentRows->Instruments[1];
    EXPECT_EQ(longSide.Direction, '0');
    EXPECT_DOUBLE_EQ(longSide.MarketValue, 185000);
    ASSERT_EQ(longSide.Accounts.size(), 1u);
    EXPECT_STREQ(longSide.Accounts[0].AccountID.c_str(), "7001");
    EXPECT_DOUBLE_EQ(longSide.Accounts[0].Value, 185000);
    EXPECT_EQ(shortSide.Direction, '1');
    EXPECT_DOUBLE_EQ(shortSide.MarketValue, 74000);
    ASSERT_EQ(shortSide.Accounts.size(), 1u);
    EXPECT_STREQ(shortSide.Accounts[0].AccountID.c_str(), "7002");
  }
  // With no summary to be had from the engine the store returns null and not an empty tree.
  m_engine.hasInstrumentSummary = false;
  EXPECT_EQ(m_store->TakeChangedInstrumentRows(), nullptr);
}

}  // namespace
