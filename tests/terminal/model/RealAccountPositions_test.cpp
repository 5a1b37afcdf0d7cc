// The fund-account store on the risk engine's side: pushed position batches
// against the positions, volume totals, position list, indexes, the cached
// product summary and the messages posted for them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FundAccountTestSupport.h"
#include "KVMonitorTradingRecords.h"
#include "PositionPushTestSupport.h"
#include "RealAccountManager.h"
#include "RecordingDataManager.h"

namespace {

using positionpush::Push;

// Fixes the broker to "0001", the one both test accounts are given, so that a pushed record can
// find its account.
RealAccountManager::PositionBatch BatchOf(const std::vector<Push>& pushes) {
  return positionpush::BatchOf(pushes, "0001");
}

// A store with two accounts, wired to an engine that records posts, index changes and the position
// list. Tests push batches through Apply and then compare what the engine recorded with what the
// store holds.
class FundPositionTest : public FundAccountTest {
 protected:
  // The data manager is set before any push, since the posts under test go through it. The two rb
  // contracts share a product, which lets a long in one and a short in the other meet in the same
  // net volume.
  void SetUp() override {
    FundAccountTest::SetUp();
    m_instruments.AddInstrument(MakeFutures("rb2405", "rb", "SHFE"));
    m_instruments.AddInstrument(MakeFutures("rb2410", "rb", "SHFE"));
    m_instruments.AddInstrument(MakeOption("m2405-C-3000", "m_o", "DCE", "m2405", '1', 3000));
    m_store = std::make_unique<RealAccountManager>(&m_instruments);
    m_store->SetDataManager(&m_engine);
    for (const char* id : {"8001", "8002"}) {
      // Handed to the store as a raw pointer. The fixture keeps no copy and does not delete it.
      auto* account = new RealAccount(&m_instruments);
      account->accountId = id;
      account->brokerId = "0001";
      m_store->AddRealAccount(account);
    }
    // Prices for the market values: 5 lots * 10 * 3500 = 175000.
    m_engine.SetQuote("rb2405", 3500);
    m_engine.SetQuote("rb2410", 3600);
  }
  void TearDown() override {
    // The store points at the base fixture's instruments, so it has to go before the base is torn
    // down.
    m_store.reset();
    FundAccountTest::TearDown();
  }

  // The pane shows the first hundred rows of its list.
  void Apply(const std::vector<Push>& pushes) {
    // Changed positions are only announced for rows in view, so the range is set again before each
    // push unless a test turns this off.
    if (m_paneShowsAll) m_engine.list.SetVisibleRange(0, 99);
    RealAccountManager::PositionBatch batch = BatchOf(pushes);
    m_store->OnRtnPositions(batch);
  }
  // Gives null when the position is not held. The account itself must exist, as its pointer is
  // used unchecked.
  PositionInfo* Held(const char* account, const char* instrument, char direction) {
    return m_store->FindRealAccount(account)->GetPosition(instrument, direction);
  }

  // Declared before m_store and so destroyed after it, because the store keeps a pointer to the
  // engine.
  RecordingDataManager m_engine;
  bool m_paneShowsAll = true;
  std::unique_ptr<RealAccountManager> m_store;
};

// The steps run on one store and build on each other, so their order matters and a wrong step
// spoils those after it.
TEST_F(FundPositionTest, ScriptedPushesPostTheirMessagesAndKeepTheSummary) {
  // Without a cached summary no row messages would be posted. Nothing is held yet, so it starts
  // empty.
  m_store->BuildPositionSummary(false);
  // The two summary volumes and netVolume come from separate counts, one in the cached summary and
  // one in the store's totals, and both must agree after each push.
  struct Step {
    const char* what;
    std::vector<Push> pushes;
    std::vector<std::string> posts;
    int summaryLong, summaryShort, netVolume;  // of product rb
  };
  // Pushed volumes are new levels, not differences: 7 after 5 means 7 held. The hedge part ('3')
  // is kept beside the speculative one, so 7 + 2 = 9. A volume of 0 closes the position, except in
  // a frozen-only record, where volume and margin are ignored. In the expected texts N is the
  // product's net, for example 5 - 2 = 3, and V follows the quote: 7 * 10 * 3500 = 245000.
  const std::vector<Step> steps = {
      {"new long",
       {{"8001", "rb2405", '1', '0', 5, 1000}},
       {"1189", "1233 rb/rb2405+0 P5 I5 N5 M1000/1000 V175000/175000 rb"},
       5, 0, 5},
      {"new short of the same product",
       {{"8002", "rb2410", '1', '1', 2, 800}},
       {"1189", "1233 rb/rb2410+1 P2 I2 N3 M800/800 V72000/72000 rb"},
       5, 2, 3},
      {"changed",
       {{"8001", "rb2405", '1', '0', 7, 1400}},
       {"1047 8001/rb2405+0 l0", "1235 rb/rb2405+0 P7 I7 N5 M1400/1400 V245000/245000"},
       7, 2, 5},
      {"frozen only, volume 0 in the record",
       {{"8001", "rb2405", '1', '0', 0, 9999, 1, 3}},
       {"1047 8001/rb2405+0 l0", "1235 rb/rb2405+0 P7 I7 N5 M1400/1400 V245000/245000"},
       7, 2, 5},
      {"hedge part joins",
       {{"8001", "rb2405", '3', '0', 2, 300}},
       {"1047 8001/rb2405+0 l0", "1235 rb/rb2405+0 P9 I9 N7 M1700/1700 V315000/315000"},
       9, 2, 7},
      {"closed to zero",
       {{"8002", "rb2410", '1', '1', 0, 0}},
       {"1070 8002/rb2410+1 l1", "1234 rb/rb2410+1 P0 I0 N9 M0/0 V0/0"},
       9, 0, 9},
      {"unknown account, unknown instrument, volume 0 for nothing held",
       {{"9999", "rb2405", '1', '0', 5, 1000}, {"8001", "zz999", '1', '0', 5, 1000},
        {"8002", "rb2410", '1', '1', 0, 0}},
       {},
       9, 0, 9},
      {"long option: no margin",
       {{"8002", "m2405-C-3000", '1', '0', 1, 1200}},
       {"1189", "1233 m_o/m2405-C-3000+0 P1 I1 N1 M0/0 V0/0 m_o"},
       9, 0, 9},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Apply(step.pushes);
    EXPECT_EQ(m_engine.TakePosts(), step.posts);
    // Asked for again in each step, so the check does not rely on the cached object staying the
    // same one.
    const PositionSummary* summary = m_store->GetPositionSummary();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->GetProductVolume("rb", '0'), step.summaryLong);
    EXPECT_EQ(summary->GetProductVolume("rb", '1'), step.summaryShort);
    EXPECT_EQ(m_store->GetNetVolume("rb"), step.netVolume);
  }

  const PositionInfo* p = Held("8001", "rb2405", '0');
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->SpecVolume, 7);
  EXPECT_EQ(p->HedgeVolume, 2);
  EXPECT_EQ(p->Volume, 9);
  EXPECT_EQ(p->FrozenVolume, 3);  // from the frozen-only record, which left the margin alone
  EXPECT_DOUBLE_EQ(p->Margin, 1400);
  EXPECT_DOUBLE_EQ(p->HedgeMargin, 300);
  // A position that reaches 0 is removed from the account, not kept as an empty entry.
  EXPECT_EQ(Held("8002", "rb2410", '1'), nullptr);
  // The record carried a margin of 1200, but a long option is stored with none.
  EXPECT_DOUBLE_EQ(Held("8002", "m2405-C-3000", '0')->Margin, 0);

  // The index changes only when a position appears or goes. Volume changes and the joining hedge
  // part leave it alone.
  EXPECT_EQ(m_engine.indexed, (std::vector<std::string>{"+8001/rb2405+0", "+8002/rb2410+1", "-8002/rb2410+1",
                                                         "+8002/m2405-C-3000+0"}));
  EXPECT_EQ(m_engine.list.GetCount(), 2);
  EXPECT_EQ(m_store->GetLongVolumeByInstrument().at("rb2405"), 9);
  EXPECT_EQ(m_store->GetShortVolumeByInstrument().at("rb2410"), 0);  // reached 0 and stays
  EXPECT_EQ(m_engine.failedPosts, 0);
}

TEST_F(FundPositionTest, WithoutASummaryOrTheWindowRowsAreLeftOutOrFreed) {
  // No cached summary: positions, totals and the list follow, no row is made.
  Apply({{"8001", "rb2405", '1', '0', 5, 1000}});
  EXPECT_EQ(m_engine.TakePosts(), std::vector<std::string>{"1189"});

  // The window is gone: changed rows are not posted, added and removed rows
  // fail to post and are freed here (the leak check watches).
  m_store->BuildPositionSummary(false);
  m_engine.totalWindowRegistered = false;
  Apply({{"8001", "rb2405", '1', '0', 6, 1000}});
  // The changed row was held back before posting, so it is not counted as a failed post.
  EXPECT_EQ(m_engine.failedPosts, 0);
  Apply({{"8002", "rb2410", '1', '1', 2, 800}});
  Apply({{"8002", "rb2410", '1', '1', 0, 0}});
  EXPECT_EQ(m_engine.failedPosts, 2);
  // Only the summary rows are lost. The messages about the positions themselves still go out.
  EXPECT_EQ(m_engine.TakePosts(), (std::vector<std::string>{"1047 8001/rb2405+0 l0", "1189", "1070 8002/rb2410+1 l1"}));

  // A position the list does not show is not announced as changed.
  m_paneShowsAll = false;
  m_engine.list.SetVisibleRange(5, 9);
  Apply({{"8001", "rb2405", '1', '0', 7, 1000}});
  EXPECT_TRUE(m_engine.TakePosts().empty());
}

// Compares whole maps, so an entry that holds 0 and a missing entry are different results.
TEST_F(FundPositionTest, VolumeTotals) {
  struct Change {
    const char* instrument;
    const char* product;
    char direction;
    int delta;
  };
  struct Case {
    const char* what;
    std::vector<Change> changes;
    std::map<std::string, int> longProducts, shortProducts, longInstruments, shortInstruments;
    int netRb;
  };
  // Coming back to 0 keeps the entry, while a negative change never creates one. With 4 lots in
  // rb2405, taking 1 from rb2410 lowers the product to 3 but leaves the instruments as they were.
  // A change with a zero delta or an empty text is dropped entirely, even if the other text is
  // filled.
  const std::vector<Case> cases = {
      {"a negative delta on empty maps", {{"rb2405", "rb", '0', -3}}, {}, {}, {}, {}, 0},
      {"up and back to zero", {{"rb2405", "rb", '0', 5}, {"rb2405", "rb", '0', -5}},
       {{"rb", 0}}, {}, {{"rb2405", 0}}, {}, 0},
      {"long 7 short 3", {{"rb2405", "rb", '0', 7}, {"rb2410", "rb", '1', 3}},
       {{"rb", 7}}, {{"rb", 3}}, {{"rb2405", 7}}, {{"rb2410", 3}}, 4},
      {"product held, instrument not: the instrument takes no negative entry",
       {{"rb2405", "rb", '0', 4}, {"rb2410", "rb", '0', -1}},
       {{"rb", 3}}, {}, {{"rb2405", 4}}, {}, 3},
      {"zero delta and missing texts", {{"rb2405", "rb", '0', 0}, {"", "rb", '0', 2}, {"rb2405", "", '1', 2}},
       {}, {}, {}, {}, 0},
      {"every direction but long is short", {{"rb2405", "rb", 'x', 2}}, {}, {{"rb", 2}}, {}, {{"rb2405", 2}}, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RealAccountManager store(&m_instruments);
    for (const Change& change : c.changes) store.AddNetVolume(change.instrument, change.product, change.direction, change.delta);
    // Copies into an ordered map, so that the result can be compared with the expected one and
    // printed on failure.
    auto asMap = [](const RealAccountManager::VolumeMap& m) { return std::map<std::string, int>(m.begin(), m.end()); };
    EXPECT_EQ(asMap(store.GetLongVolumeByProduct()), c.longProducts);
    EXPECT_EQ(asMap(store.GetShortVolumeByProduct()), c.shortProducts);
    EXPECT_EQ(asMap(store.GetLongVolumeByInstrument()), c.longInstruments);
    EXPECT_EQ(asMap(store.GetShortVolumeByInstrument()), c.shortInstruments);
    EXPECT_EQ(store.GetNetVolume("rb"), c.netRb);
  }
}

TEST_F(FundPositionTest, AQueryEndingOnAFilledSummaryCountsEachPositionOnce) {
  Apply({{"8001", "rb2405", '1', '0', 5, 1000}, {"8002", "rb2410", '1', '1', 2, 800}});
  m_store->BuildPositionSummary(false);
  // Pushed during the query: already in the summary when the query ends.
  Apply({{"8002", "rb2405", '1', '0', 3, 600}});
  m_engine.TakePosts();

  // The refresh counts again from the positions held. Adding to the filled summary would give 16
  // long instead of 8.
  m_store->RefreshPositionSummary();
  // One post for each position held, not for each row: two accounts hold rb2405, so its row is
  // posted twice, both times with the combined 5 + 3 = 8 lots.
  EXPECT_EQ(m_engine.TakePosts(), (std::vector<std::string>{
                                      "1233 rb/rb2405+0 P8 I8 N6 M1600/1600 V280000/280000 rb",
                                      "1233 rb/rb2405+0 P8 I8 N6 M1600/1600 V280000/280000 rb",
                                      "1233 rb/rb2410+1 P2 I2 N6 M800/800 V72000/72000 rb",
                                  }));
  EXPECT_EQ(m_store->GetPositionSummary()->GetProductVolume("rb", '0'), 8);
}

TEST_F(FundPositionTest, AReLoginLeavesNothingOfTheOldPositionsInTheSummary) {
  Apply({{"8001", "rb2405", '1', '0', 5, 1000}, {"8002", "rb2410", '1', '1', 2, 800}});
  m_store->BuildPositionSummary(false);
  // The re-login: the engine empties its list, the store its positions.
  m_engine.list.Clear();
  // This has to reset the volume totals too. Otherwise the old 5 long and 2 short would stay under
  // the new 4 and the net would be 7.
  m_store->ClearAllPositions();
  // The query after it brings 8001's long again, now 4 lots.
  Apply({{"8001", "rb2405", '1', '0', 4, 800}});
  m_engine.TakePosts();

  m_store->RefreshPositionSummary();
  EXPECT_EQ(m_engine.TakePosts(),
            std::vector<std::string>{"1233 rb/rb2405+0 P4 I4 N4 M800/800 V140000/140000 rb"});
  const PositionSummary* summary = m_store->GetPositionSummary();
  EXPECT_EQ(summary->GetProductVolume("rb", '0'), 4);
  EXPECT_EQ(summary->GetProductVolume("rb", '1'), 0);
  EXPECT_DOUBLE_EQ(summary->GetProductMargin("rb", '0'), 800);
  // Asking for an instrument that is no longer in the summary gives 0.
  EXPECT_EQ(summary->GetProductInstrumentVolume("rb", "rb2410", '1'), 0);
  // The totals count what the store holds after the re-login: 4 long.
  EXPECT_EQ(m_store->GetNetVolume("rb"), 4);
}

TEST_F(FundPositionTest, BuiltSummariesAreTheCallersAndOnlyKeepFalseCachesOne) {
  Apply({{"8001", "rb2405", '1', '0', 5, 1000}, {"8002", "rb2410", '1', '1', 2, 800}});
  // With true, the caller gets the only summary and the store caches nothing.
  std::unique_ptr<PositionSummary> kept = m_store->BuildPositionSummary(true);
  EXPECT_EQ(m_store->GetPositionSummary(), nullptr);
  EXPECT_EQ(kept->GetProductVolume("rb", '0'), 5);
  EXPECT_EQ(kept->GetProductMap().at("rb")->Name, "rb");

  std::unique_ptr<PositionSummary> built = m_store->BuildPositionSummary(false);
  const PositionSummary* cached = m_store->GetPositionSummary();
  ASSERT_NE(cached, nullptr);
  // Two separate objects, so the store may refresh or delete its own while the caller still uses
  // the returned one.
  EXPECT_NE(cached, built.get());
  EXPECT_EQ(cached->GetProductVolume("rb", '1'), 2);
  EXPECT_DOUBLE_EQ(cached->GetProductMarketValue("rb", '0'), 175000);
  m_store->RefreshPositionSummary();  // a refresh never touches what the caller holds
  EXPECT_EQ(built->GetProductVolume("rb", '0'), 5);
  m_store->DeletePositionSummary();
  EXPECT_EQ(m_store->GetPositionSummary(), nullptr);
  // Without a cached summary the result is null, which callers must tell apart from the empty tree
  // they get when nothing has changed.
  EXPECT_EQ(m_store->TakeChangedSummaryRows(), nullptr);
}

TEST_F(FundPositionTest, QuotesMarkChangedRowsThatAreTakenOnce) {
  Apply({{"8001", "rb2405", '1', '0', 5, 1000}, {"8002", "rb2410", '1', '1', 2, 800}});
  m_store->BuildPositionSummary(false);
  m_engine.TakePosts();
  const InstrumentInfo& rb2405 = *m_instruments.FindInstrument("rb2405");

  m_store->OnSummaryMarketPrice(rb2405, Quote("rb2405", 3550));
  // The post only says that something changed. The rows are fetched separately with
  // TakeChangedSummaryRows.
  EXPECT_EQ(m_engine.TakePosts(), std::vector<std::string>{"1238"});
  std::unique_ptr<PositionTree> tree = m_store->TakeChangedSummaryRows();
  ASSERT_EQ(tree->Products.size(), 1u);
  const ProductNode& node = *tree->Products[0];
  EXPECT_EQ(node.ProductID, "rb");
  EXPECT_DOUBLE_EQ(node.LongMarketValue, 5 * 10 * 3550);
  // The product carries its full totals on both sides, 2 * 10 * 3600 for the short, although only
  // the instrument whose price moved is listed under it.
  EXPECT_DOUBLE_EQ(node.ShortMarketValue, 72000);
  ASSERT_EQ(node.LongInstruments.size(), 1u);
  EXPECT_EQ(node.LongInstruments[0].InstrumentID, "rb2405");
  EXPECT_DOUBLE_EQ(node.LongInstruments[0].MarketValue, 177500);
  EXPECT_TRUE(node.ShortInstruments.empty());

  // Taking the rows clears the change marks, so a second call gives a tree without products.
  EXPECT_TRUE(m_store->TakeChangedSummaryRows()->Products.empty());
  m_store->OnSummaryMarketPrice(rb2405, Quote("rb2405", 3550));  // the same price changes nothing
  EXPECT_TRUE(m_engine.TakePosts().empty());
}

TEST_F(FundPositionTest, DroppingAnAccountsPositionsBeforeItsReQuery) {
  Apply({{"8001", "rb2405", '1', '0', 5, 1000}, {"8001", "rb2410", '1', '1', 2, 800},
         {"8002", "rb2405", '1', '0', 1, 200}});
  m_store->BuildPositionSummary(false);
  m_engine.TakePosts();
  m_engine.indexed.clear();
  m_engine.list.Clear();  // the engine unlists the account first

  // The rb2405 row is shared with 8002, so it is reduced to that account's 1 lot and not dropped.
  m_store->RemoveAccountPositions("8001");
  // An account the store does not know is ignored without a post.
  m_store->RemoveAccountPositions("9999");
  // The positions go one at a time. After the long is gone the net is 1 - 2 = -1, and it reaches 1
  // only once the short has been removed as well.
  EXPECT_EQ(m_engine.TakePosts(), (std::vector<std::string>{"1234 rb/rb2405+0 P1 I1 N-1 M200/200 V35000/35000",
                                                            "1234 rb/rb2410+1 P0 I0 N1 M0/0 V0/0"}));
  EXPECT_EQ(m_engine.indexed, (std::vector<std::string>{"-8001/rb2405+0", "-8001/rb2410+1"}));
  EXPECT_EQ(m_store->FindRealAccount("8001")->GetPositionCount(), 0);
  EXPECT_EQ(m_store->FindRealAccount("8002")->GetPositionCount(), 1);
  EXPECT_EQ(m_store->GetNetVolume("rb"), 1);  // only what 8002 still holds
}

}  // namespace
