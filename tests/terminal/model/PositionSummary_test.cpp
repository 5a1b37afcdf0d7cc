/*
 * Checks PositionSummary, which adds up volume, margin and market value for the long ('0') and
 * short ('1') side in two separate trees: one keyed by instrument, one by product with its
 * instruments below. The table tests write a scenario as Step rows, which RunInstrumentTree or
 * RunProductTree turns into calls on the fixture's one summary, and then read the totals back. The
 * two trees value updates and removals by different rules, so expected numbers must not be carried
 * over from one to the other. Each table case starts with Clear(), because all cases of a test
 * share that summary.
 */
#include "PositionSummary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommonHelpers.h"
#include "InstrumentTestSupport.h"
#include "PositionInfo.h"

namespace {

// One operation on a summary. Add passes margin as the caller's sum; change and
// remove pass a pushed position whose margin is split into Margin and HedgeMargin.
struct Step {
  // Selects the call in the two runners; a letter other than these four matches no case there and
  // the step is skipped silently.
  char op;  // 'A' add, 'C' change, 'R' remove, 'P' quote
  const char* account;
  const char* instrument;
  char side;
  // For a change this is the entry's new total, not a difference: 3 lots followed by a change with
  // 1 leave 1 lot. Removal steps pass 0, since the whole entry goes.
  int volume;
  double margin;
  double price;  // the caller's last price, or the quote's
};

// Expected sums of one side over the accounts holding it. The value is volume * price * multiple,
// so 3 lots at 100 with multiple 10 give 3000.
struct SideTotals {
  const char* instrument;
  char side;
  int volume;
  double margin;
  double value;
};

class PositionSummaryTest : public ::testing::Test {
 protected:
  // The raw pointers from MakeFutures are owned by the vector's unique_ptrs for the length of one
  // test. Ids left out here, such as "xx", are how the cases get a position without an instrument.
  void SetUp() override {
    m_instruments.emplace_back(MakeFutures("rb2410", "rb", "SHFE", 1, 10));
    m_instruments.emplace_back(MakeFutures("rb2501", "rb", "SHFE", 1, 10));
    m_instruments.emplace_back(MakeFutures("IF2406", "IF", "CFFEX", 0.2, 300));
  }

  // The fixture keeps ownership of the result. An unknown id gives null, which the runners pass on
  // to the add calls on purpose.
  InstrumentInfo* Instrument(const char* id) const {
    for (const auto& instrument : m_instruments) {
      if (std::string(instrument->InstrumentID) == id) return instrument.get();
    }
    return nullptr;
  }

  // A pushed position; the margin is split so that the sum is what counts.
  std::unique_ptr<PositionInfo> Pushed(const Step& s) const {
    auto p = std::make_unique<PositionInfo>();
    CopyText(p->AccountID, s.account);
    CopyText(p->InstrumentID, s.instrument);
    p->Direction = s.side;
    p->Volume = s.volume;
    // A step margin of 300 becomes 290 plus 10, so reading Margin alone would come out 10 short. A
    // removal step with margin 0 becomes -10 plus 10, which still sums to 0.
    p->Margin = s.margin - 10;
    p->HedgeMargin = 10;
    p->Instrument = Instrument(s.instrument);
    // The product tree finds its row by product, so the id has to be filled in here; a push for an
    // unknown instrument goes out without one being copied.
    if (p->Instrument != nullptr) CopyText(p->ProductID, p->Instrument->ProductID);
    return p;
  }

  // Plays the steps in order against the instrument tree. Order matters, because a change or
  // removal acts only on an entry that an earlier add has made.
  void RunInstrumentTree(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      InstrumentInfo* instrument = Instrument(s.instrument);
      switch (s.op) {
        case 'A':
          // This add takes the price before the margin, while AddProductPosition takes the margin
          // first. Both are doubles, so a swap would compile and show up only as wrong totals.
          m_summary.AddInstrumentPosition(s.account, "name", s.instrument, instrument, s.side, s.volume, s.price,
                                          s.margin);
          break;
        // The pushed position is a temporary that is destroyed at the end of this statement, so
        // nothing may hold on to its address after the call.
        case 'C': m_summary.ChangeInstrumentPosition(*Pushed(s), s.price); break;
        case 'R': m_summary.RemoveInstrumentPosition(*Pushed(s), s.price); break;
        case 'P': m_summary.OnInstrumentMarketPrice(s.instrument, s.price, MultipleOf(instrument)); break;
      }
    }
  }

  // The same step language for the product tree, with the fixed product name "螺纹" for every add,
  // even one of IF2406.
  void RunProductTree(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      InstrumentInfo* instrument = Instrument(s.instrument);
      switch (s.op) {
        case 'A': m_summary.AddProductPosition(s.account, instrument, "螺纹", s.side, s.volume, s.margin, s.price); break;
        case 'C': m_summary.ChangeProductPosition(*Pushed(s), s.price); break;
        case 'R': m_summary.RemoveProductPosition(*Pushed(s), s.price); break;
        case 'P':
          // The product id is read through the instrument pointer, so a 'P' step here needs an id
          // that SetUp created; "xx" would dereference null.
          m_summary.OnProductMarketPrice(instrument->ProductID, s.instrument, s.price, MultipleOf(instrument));
          break;
      }
    }
  }

  // Declared before m_summary, so it is destroyed after it: the instruments outlive the summary
  // that was given pointers to them.
  std::vector<std::unique_ptr<InstrumentInfo>> m_instruments;
  PositionSummary m_summary;
};

// Instrument tree: rb2410, multiple 10.
TEST_F(PositionSummaryTest, InstrumentTreeTotals) {
  // A's long entry is checked next to the side totals because the two can differ: the totals move
  // by differences, while an update values the entry afresh from all its lots.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<SideTotals> totals;
    int entryVolumeOfA;  // A's long entry; -1 when it has none
    double entryValueOfA;
  };
  // With multiple 10, an add of 3 lots at 100 is worth 3000. A removal subtracts the lots at the
  // price passed with it: 5000 - 3 * 110 * 10 leaves 1700, although B's 2 lots came in at 2000. An
  // update from 3 to 4 lots at 110 adds one lot to the side, giving 4100, but sets the entry to 4
  // * 110 * 10 = 4400. Without an instrument, 2 lots at 50 are worth 2 * 50 * 1 = 100.
  const Case cases[] = {
      {"two accounts sum up",
       {{'A', "A", "rb2410", '0', 3, 300, 100}, {'A', "B", "rb2410", '0', 2, 200, 100}},
       {{"rb2410", '0', 5, 500, 5000}, {"rb2410", '1', 0, 0, 0}},
       3, 3000},
      {"one account's update to 1 lot",
       {{'A', "A", "rb2410", '0', 3, 300, 100}, {'A', "B", "rb2410", '0', 2, 200, 100},
        {'C', "A", "rb2410", '0', 1, 100, 100}},
       {{"rb2410", '0', 3, 300, 3000}},
       1, 1000},
      {"a second add of one account joins its entry",
       {{'A', "A", "rb2410", '0', 3, 300, 100}, {'A', "A", "rb2410", '0', 2, 200, 100}},
       {{"rb2410", '0', 5, 500, 5000}},
       5, 5000},
      {"an update of an account without entry changes nothing",
       {{'A', "A", "rb2410", '0', 3, 300, 100}, {'C', "Z", "rb2410", '0', 9, 900, 100},
        {'C', "A", "rb2410", '1', 9, 900, 100}},
       {{"rb2410", '0', 3, 300, 3000}, {"rb2410", '1', 0, 0, 0}},
       3, 3000},
      {"a removal of an account without entry changes nothing",
       {{'A', "A", "rb2410", '0', 3, 300, 100}, {'R', "Z", "rb2410", '0', 0, 0, 100},
        {'R', "A", "IF2406", '0', 0, 0, 100}},
       {{"rb2410", '0', 3, 300, 3000}},
       3, 3000},
      {"a short side next to a long one",
       {{'A', "A", "rb2410", '0', 3, 300, 100}, {'A', "A", "rb2410", '1', 2, 250, 100}},
       {{"rb2410", '0', 3, 300, 3000}, {"rb2410", '1', 2, 250, 2000}},
       3, 3000},
      {"a removal takes lots at the passed price",
       {{'A', "A", "rb2410", '0', 3, 300, 100}, {'A', "B", "rb2410", '0', 2, 200, 100},
        {'R', "A", "rb2410", '0', 0, 0, 110}},
       {{"rb2410", '0', 2, 200, 5000 - 3 * 110 * 10}},
       -1, 0},
      {"an update adds the difference at the passed price",
       {{'A', "A", "rb2410", '0', 3, 300, 100}, {'C', "A", "rb2410", '0', 4, 420, 110}},
       {{"rb2410", '0', 4, 420, 3000 + 1 * 110 * 10}},
       4, 4 * 110 * 10},
      {"no quote: value 0; without instrument the multiple is 1",
       {{'A', "A", "rb2410", '0', 3, 300, 0}, {'A', "A", "xx", '0', 2, 20, 50}},
       {{"rb2410", '0', 3, 300, 0}, {"xx", '0', 2, 20, 100}},
       3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_summary.Clear();
    RunInstrumentTree(c.steps);
    for (const SideTotals& t : c.totals) {
      EXPECT_EQ(m_summary.GetInstrumentVolume(t.instrument, t.side), t.volume) << t.instrument << t.side;
      EXPECT_DOUBLE_EQ(m_summary.GetInstrumentMargin(t.instrument, t.side), t.margin) << t.instrument << t.side;
      EXPECT_DOUBLE_EQ(m_summary.GetInstrumentMarketValue(t.instrument, t.side), t.value) << t.instrument << t.side;
    }
    // The row is dereferenced unchecked, so every case has to add rb2410 and a new case must do so
    // too. In the removal case A's entry is gone while B's keeps the side at 2 lots.
    const AccountPositionSummary* a = m_summary.FindInstrument("rb2410")->FindAccount("A", '0');
    if (c.entryVolumeOfA < 0) {
      EXPECT_EQ(a, nullptr);
    } else {
      // A failed ASSERT returns from the whole test, so the cases after this one would not run; it
      // guards the two reads through the pointer below.
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->Volume, c.entryVolumeOfA);
      EXPECT_DOUBLE_EQ(a->MarketValue, c.entryValueOfA);
    }
    // The product tree is not touched.
    EXPECT_TRUE(m_summary.GetProductMap().empty());
  }
}

// Both adds go to the same account on the short side, so they must meet in one entry, and that
// entry shows which of the two names won.
TEST_F(PositionSummaryTest, InstrumentRowTakesNameExpiryAndAccountName) {
  m_summary.AddInstrumentPosition("A", "张三", "rb2410", Instrument("rb2410"), '1', 2, 100, 50);
  m_summary.AddInstrumentPosition("A", "other", "rb2410", Instrument("rb2410"), '1', 1, 100, 50);
  const InstrumentPositionSummary* row = m_summary.FindInstrument("rb2410");
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->Name == "rb2410");
  // The test sets no date itself, so 20240913 can only come with the instrument record passed to
  // the add.
  EXPECT_EQ(row->ExpireDate, 20240913);
  ASSERT_EQ(row->ShortAccounts.size(), 1u);
  EXPECT_TRUE(row->ShortAccounts.at("A")->Name == "张三");  // the first name stays
  EXPECT_TRUE(row->LongAccounts.empty());
  // Unknown ids read as 0.
  EXPECT_EQ(m_summary.GetInstrumentVolume("IF2406", '1'), 0);
  // IF2406 exists in the fixture but was never added to the summary; the getters answer 0 instead
  // of failing on the missing row.
  EXPECT_EQ(m_summary.GetInstrumentMarketValue("IF2406", '1'), 0);
}

// Product tree: rb2410 and rb2501 in product rb, multiple 10; IF2406 in IF.
TEST_F(PositionSummaryTest, ProductTreeTotals) {
  // Two levels are checked for each case, since an update reaches the instrument side and the
  // product side by different arithmetic and the sums need not agree.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<SideTotals> instrumentTotals;  // inside product rb
    SideTotals productTotals;                  // product rb ('instrument' unused)
  };
  // When A goes from 3 to 4 lots at 120, the rb2410 side becomes 4 * 120 * 10 = 4800, but the
  // product gets only the extra lot: 5000 + 1200 = 6200, not 4800 + 2000. A removal ignores its
  // passed price and subtracts what the entry stored at its add, so 5000 - 3000 = 2000 even at
  // 130. In the quote case 5 lots at 110 are 5500, the removal leaves 2500, and the quote at 120
  // sets 2 * 120 * 10 = 2400.
  const Case cases[] = {
      {"two instruments of one product",
       {{'A', "A", "rb2410", '0', 3, 300, 100}, {'A', "B", "rb2501", '0', 2, 200, 110}},
       {{"rb2410", '0', 3, 300, 3000}, {"rb2501", '0', 2, 200, 2200}},
       {"", '0', 5, 500, 5200}},
      {"an update of one entry",
       {{'A', "A", "rb2410", '0', 3, 300, 100}, {'A', "B", "rb2410", '0', 2, 200, 100},
        {'C', "A", "rb2410", '0', 1, 80, 100}},
       {{"rb2410", '0', 3, 280, 3000}},
       {"", '0', 3, 280, 3000}},
      {"an update sets the instrument side from its lots, the product by the difference",
       {{'A', "A", "rb2410", '0', 3, 300, 100}, {'A', "B", "rb2501", '0', 2, 200, 100},
        {'C', "A", "rb2410", '0', 4, 400, 120}},
       {{"rb2410", '0', 4, 400, 4 * 120 * 10}, {"rb2501", '0', 2, 200, 2000}},
       {"", '0', 6, 600, 5000 + 1 * 120 * 10}},
      {"a removal takes the entry's stored value",
       {{'A', "A", "rb2410", '0', 3, 300, 100}, {'A', "B", "rb2410", '0', 2, 200, 100},
        {'R', "A", "rb2410", '0', 0, 0, 130}},
       {{"rb2410", '0', 2, 200, 2000}},
       {"", '0', 2, 200, 2000}},
      {"after a quote a removal takes the value from before it; the next quote recomputes",
       {{'A', "A", "rb2410", '0', 3, 300, 100}, {'A', "B", "rb2410", '0', 2, 200, 100},
        {'P', "", "rb2410", '0', 0, 0, 110}, {'R', "A", "rb2410", '0', 0, 0, 110},
        {'P', "", "rb2410", '0', 0, 0, 120}},
       {{"rb2410", '0', 2, 200, 2 * 120 * 10}},
       {"", '0', 2, 200, 2 * 120 * 10}},
      {"a short position of an instrument held long",
       {{'A', "A", "rb2410", '0', 3, 300, 100}, {'A', "A", "rb2410", '1', 1, 90, 100}},
       {{"rb2410", '0', 3, 300, 3000}, {"rb2410", '1', 1, 90, 1000}},
       {"", '1', 1, 90, 1000}},
      {"pushes for missing entries, sides and products change nothing",
       {{'A', "A", "rb2410", '0', 3, 300, 100}, {'C', "Z", "rb2410", '0', 5, 500, 100},
        {'R', "A", "rb2410", '1', 0, 0, 100}, {'C', "A", "rb2501", '0', 5, 500, 100},
        {'R', "A", "IF2406", '0', 0, 0, 100}, {'C', "A", "xx", '0', 5, 500, 100}},
       {{"rb2410", '0', 3, 300, 3000}, {"rb2410", '1', 0, 0, 0}},
       {"", '0', 3, 300, 3000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_summary.Clear();
    RunProductTree(c.steps);
    for (const SideTotals& t : c.instrumentTotals) {
      // The getters are always asked for product "rb", so a case can touch IF2406 only to show
      // that rb stays as it was.
      EXPECT_EQ(m_summary.GetProductInstrumentVolume("rb", t.instrument, t.side), t.volume) << t.instrument << t.side;
      EXPECT_DOUBLE_EQ(m_summary.GetProductInstrumentMargin("rb", t.instrument, t.side), t.margin)
          << t.instrument << t.side;
      EXPECT_DOUBLE_EQ(m_summary.GetProductInstrumentMarketValue("rb", t.instrument, t.side), t.value)
          << t.instrument << t.side;
    }
    const SideTotals& p = c.productTotals;
    EXPECT_EQ(m_summary.GetProductVolume("rb", p.side), p.volume);
    EXPECT_DOUBLE_EQ(m_summary.GetProductMargin("rb", p.side), p.margin);
    EXPECT_DOUBLE_EQ(m_summary.GetProductMarketValue("rb", p.side), p.value);
    // The trees are filled by separate calls; a product add must leave no row in the instrument
    // map.
    EXPECT_TRUE(m_summary.GetInstrumentMap().empty());
  }
}

// Uses the pointer returned by the add to look at the row itself, where the other product tests go
// through totals.
TEST_F(PositionSummaryTest, ProductRowsAndTheirLookUps) {
  ProductPositionSummary* rb = m_summary.AddProductPosition("A", Instrument("rb2410"), "螺纹", '0', 3, 300, 100);
  ASSERT_NE(rb, nullptr);
  // The name of the first add stays; each side keeps its own instrument summary.
  EXPECT_EQ(m_summary.AddProductPosition("B", Instrument("rb2410"), "other", '1', 1, 100, 100), rb);
  EXPECT_TRUE(rb->Name == "螺纹");
  EXPECT_TRUE(rb->ProductID == "rb");
  InstrumentPositionSummary* longSide = rb->FindInstrument("rb2410", '0');
  InstrumentPositionSummary* shortSide = rb->FindInstrument("rb2410", '1');
  ASSERT_NE(longSide, nullptr);
  ASSERT_NE(shortSide, nullptr);
  // Below a product, each side has a summary of its own with just that side's account map filled.
  // In the instrument tree one row holds both maps.
  EXPECT_NE(longSide, shortSide);
  EXPECT_EQ(longSide->ShortAccounts.size(), 0u);
  ASSERT_EQ(longSide->LongAccounts.size(), 1u);
  // AddProductPosition takes no account name, so the entry carries a dash as its name.
  EXPECT_TRUE(longSide->LongAccounts.at("A")->Name == "-");
  EXPECT_EQ(shortSide->LongAccounts.size(), 0u);
  EXPECT_TRUE(longSide->Name == "rb2410");
  EXPECT_EQ(longSide->ExpireDate, 20240913);
  EXPECT_EQ(rb->FindInstrument("rb2501", '0'), nullptr);

  // No instrument: nothing is added.
  EXPECT_EQ(m_summary.AddProductPosition("A", nullptr, "x", '0', 3, 300, 100), nullptr);
  EXPECT_EQ(m_summary.GetProductMap().size(), 1u);
  // Missing products and instruments read as 0.
  EXPECT_EQ(m_summary.GetProductVolume("IF", '0'), 0);
  EXPECT_EQ(m_summary.GetProductInstrumentVolume("IF", "rb2410", '0'), 0);
  EXPECT_EQ(m_summary.GetProductInstrumentMarketValue("rb", "rb2501", '0'), 0);
}

// Instrument tree, A long 3 and B short 2 of rb2410 at 100 (values 3000 and
// 2000); each case quotes some prices, clears the mark, then quotes once more.
TEST_F(PositionSummaryTest, InstrumentRevaluationAndChangeMarks) {
  struct Case {
    const char* name;
    std::vector<double> before;
    bool removeAll;  // both entries removed before the last quote
    // A negative price is a switch, not a quote: the loop then sends a quote for IF2406, which has
    // no row, and expects rb2410 to stay untouched.
    double price;
    bool changed;
    double longValue;
    double shortValue;
  };
  // At 110 the long side is 3 * 110 * 10 = 3300 and the short side 2200. A second quote counts as
  // a move once it is 0.00001 away: 110.000009 is dropped and the stored price stays 110, while
  // 110.00001 is taken and both sides are valued again.
  const Case cases[] = {
      {"a first quote", {}, false, 110, true, 3300, 2200},
      {"the same price within 0.00001", {110}, false, 110.000009, false, 3300, 2200},
      {"a move of 0.00001", {110}, false, 110.00001, true, 3 * 110.00001 * 10, 2 * 110.00001 * 10},
      {"a row without lots is marked all the same", {}, true, 110, true, 0, 0},
      {"an unknown instrument", {}, false, -1, false, 3000, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_summary.Clear();
    RunInstrumentTree({{'A', "A", "rb2410", '0', 3, 300, 100}, {'A', "B", "rb2410", '1', 2, 200, 100}});
    // The pointer is taken once and used after the removals, which works because a row stays in
    // the map when its last entry is gone.
    InstrumentPositionSummary* row = m_summary.FindInstrument("rb2410");
    for (double price : c.before) m_summary.OnInstrumentMarketPrice("rb2410", price, 10);
    if (c.removeAll) {
      RunInstrumentTree({{'R', "A", "rb2410", '0', 0, 0, 100}, {'R', "B", "rb2410", '1', 0, 0, 100}});
    }
    // The earlier quotes have set the mark and nothing in a quote clears it, so it is reset here
    // to make the check below speak for the last quote only.
    row->Changed = false;
    const double lastBefore = row->LastPrice;
    const bool result = c.price < 0 ? m_summary.OnInstrumentMarketPrice("IF2406", 100, 300)
                                    : m_summary.OnInstrumentMarketPrice("rb2410", c.price, 10);
    EXPECT_EQ(result, c.changed);
    EXPECT_EQ(row->Changed, c.changed);
    // A quote that is not taken must leave the old price too; otherwise many tiny moves could add
    // up without ever being noticed.
    EXPECT_DOUBLE_EQ(row->LastPrice, c.changed ? c.price : lastBefore);
    EXPECT_DOUBLE_EQ(row->LongMarketValue, c.longValue);
    EXPECT_DOUBLE_EQ(row->ShortMarketValue, c.shortValue);
    // After removeAll there are no entries left to look up. Otherwise each account's entry must be
    // revalued together with its side, which the product tree does not do.
    if (!c.removeAll) {
      EXPECT_DOUBLE_EQ(row->FindAccount("A", '0')->MarketValue, c.longValue);
      EXPECT_DOUBLE_EQ(row->FindAccount("B", '1')->MarketValue, c.shortValue);
    }
  }
}

// Product tree, A long 3 of rb2410 and B long 2 of rb2501 at 100; the short
// side of rb2410 once held lots that are gone.
TEST_F(PositionSummaryTest, ProductRevaluationAndChangeMarks) {
  struct Case {
    const char* name;
    const char* product;
    const char* instrument;
    std::vector<double> before;
    double price;
    // Expected twice: as the return value of the quote and as the mark on the product row.
    bool changed;
    bool longMarked;   // the long rb2410 summary and the product
    double rb2410Long;
    double productLong;
    double shortLastPrice;  // rb2410's short summary takes the price, lots or not
  };
  // A quote of 110 for rb2410 gives 3300, and with the 2000 of rb2501 the product reaches 5300. A
  // quote for rb2501 gives 3000 + 2200 = 5200 and marks the product, but not the rb2410 summary.
  const Case cases[] = {
      {"a side with lots", "rb", "rb2410", {}, 110, true, true, 3300, 5300, 110},
      {"the same price within 0.00001", "rb", "rb2410", {110}, 110.000005, false, false, 3300, 5300, 110},
      {"another instrument of the product", "rb", "rb2501", {}, 110, true, false, 3000, 5200, 0},
      {"an instrument the product does not hold", "rb", "IF2406", {}, 110, false, false, 3000, 5000, 0},
      {"an unknown product", "IF", "rb2410", {}, 110, false, false, 3000, 5000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_summary.Clear();
    // C's add and removal leave a short rb2410 summary with 0 lots in the tree, which the checks
    // at the end of the loop rely on finding.
    RunProductTree({{'A', "A", "rb2410", '0', 3, 300, 100},
                    {'A', "B", "rb2501", '0', 2, 200, 100},
                    {'A', "C", "rb2410", '1', 1, 100, 100},
                    {'R', "C", "rb2410", '1', 0, 0, 100}});
    ProductPositionSummary* rb = m_summary.FindProduct("rb");
    for (double price : c.before) m_summary.OnProductMarketPrice("rb", "rb2410", price, 10);
    rb->Changed = false;
    // The short summaries are not reset, because no quote in this test may mark them in the first
    // place.
    for (auto& [id, row] : rb->LongInstruments) row->Changed = false;

    EXPECT_EQ(m_summary.OnProductMarketPrice(c.product, c.instrument, c.price, 10), c.changed);
    EXPECT_EQ(rb->FindInstrument("rb2410", '0')->Changed, c.longMarked);
    EXPECT_EQ(rb->Changed, c.changed);
    EXPECT_DOUBLE_EQ(m_summary.GetProductInstrumentMarketValue("rb", "rb2410", '0'), c.rb2410Long);
    EXPECT_DOUBLE_EQ(m_summary.GetProductMarketValue("rb", '0'), c.productLong);
    // A side without lots is not marked and keeps its value.
    InstrumentPositionSummary* shortSide = rb->FindInstrument("rb2410", '1');
    EXPECT_FALSE(shortSide->Changed);
    // An empty side still takes the price of a quote for its instrument, so a later check against
    // the last price starts from 110 and not from 0.
    EXPECT_DOUBLE_EQ(shortSide->LastPrice, c.shortLastPrice);
    EXPECT_DOUBLE_EQ(shortSide->ShortMarketValue, 0);
    // Entries keep the value of their add.
    EXPECT_DOUBLE_EQ(rb->FindInstrument("rb2410", '0')->FindAccount("A", '0')->MarketValue, 3000);
  }
}

// Only quotes mark rows: adds, updates and removals never do.
TEST_F(PositionSummaryTest, ChangesOfPositionsLeaveMarksAlone) {
  // Each step passes another price, from 100 to 140, so that one wrongly stored as a quote would
  // show up as a LastPrice other than 0.
  RunInstrumentTree({{'A', "A", "rb2410", '0', 3, 300, 100},
                     {'A', "B", "rb2410", '0', 2, 200, 120},
                     {'C', "A", "rb2410", '0', 5, 500, 130},
                     {'R', "B", "rb2410", '0', 0, 0, 140}});
  RunProductTree({{'A', "A", "rb2410", '0', 3, 300, 100},
                  {'A', "B", "rb2410", '1', 2, 200, 120},
                  {'C', "A", "rb2410", '0', 5, 500, 130},
                  {'R', "B", "rb2410", '1', 0, 0, 140}});
  EXPECT_FALSE(m_summary.FindInstrument("rb2410")->Changed);
  EXPECT_EQ(m_summary.FindInstrument("rb2410")->LastPrice, 0);
  ProductPositionSummary* rb = m_summary.FindProduct("rb");
  EXPECT_FALSE(rb->Changed);
  EXPECT_FALSE(rb->FindInstrument("rb2410", '0')->Changed);
  EXPECT_FALSE(rb->FindInstrument("rb2410", '1')->Changed);
}

// Fills both trees, quotes them so that the original has marks and last prices, and copies.
// Without the quotes, the checks for cleared marks and prices would hold for any copy.
TEST_F(PositionSummaryTest, CopyIsDeepWithoutMarksAndPrices) {
  m_summary.Name = "operation accounts";
  RunInstrumentTree({{'A', "A", "rb2410", '0', 3, 300, 100}, {'A', "B", "rb2410", '1', 2, 200, 100}});
  // One lot of IF2406 at 4000 with multiple 300 is worth 1200000, the value expected for the short
  // side of product IF.
  RunProductTree({{'A', "A", "rb2410", '0', 3, 300, 100}, {'A', "B", "IF2406", '1', 1, 150, 4000}});
  m_summary.OnInstrumentMarketPrice("rb2410", 110, 10);
  m_summary.OnProductMarketPrice("rb", "rb2410", 110, 10);

  PositionSummary copy;
  // Gives the target a row the source does not have, so the map size of 1 below proves that
  // CopyFrom replaces the content and does not merge.
  copy.AddInstrumentPosition("old", "old", "IF2406", Instrument("IF2406"), '0', 1, 1, 1);  // replaced
  copy.CopyFrom(m_summary);
  EXPECT_TRUE(copy.Name == "operation accounts");
  EXPECT_EQ(copy.GetInstrumentMap().size(), 1u);
  EXPECT_EQ(copy.GetInstrumentVolume("rb2410", '0'), 3);
  // The copy has the values after the quote, 3 * 110 * 10, even though the price behind them is
  // not copied.
  EXPECT_DOUBLE_EQ(copy.GetInstrumentMarketValue("rb2410", '0'), 3300);
  EXPECT_DOUBLE_EQ(copy.GetInstrumentMarketValue("rb2410", '1'), 2200);
  EXPECT_DOUBLE_EQ(copy.GetInstrumentMargin("rb2410", '1'), 200);
  EXPECT_DOUBLE_EQ(copy.GetProductMarketValue("rb", '0'), 3300);
  EXPECT_DOUBLE_EQ(copy.GetProductInstrumentMarketValue("rb", "rb2410", '0'), 3300);
  EXPECT_DOUBLE_EQ(copy.GetProductMarketValue("IF", '1'), 1200000);
  EXPECT_TRUE(copy.FindProduct("rb")->Name == "螺纹");

  const InstrumentPositionSummary* row = copy.FindInstrument("rb2410");
  EXPECT_FALSE(row->Changed);
  EXPECT_EQ(row->LastPrice, 0);
  EXPECT_TRUE(row->Name == "rb2410");
  EXPECT_EQ(row->ExpireDate, 20240913);
  EXPECT_DOUBLE_EQ(row->FindAccount("A", '0')->MarketValue, 3300);
  EXPECT_TRUE(row->FindAccount("A", '0')->Name == "name");
  const ProductPositionSummary* rb = copy.FindProduct("rb");
  EXPECT_FALSE(rb->Changed);
  EXPECT_FALSE(rb->FindInstrument("rb2410", '0')->Changed);
  EXPECT_EQ(rb->FindInstrument("rb2410", '0')->LastPrice, 0);

  // The copy owns its own objects: changing the original leaves it as it was.
  EXPECT_NE(row, m_summary.FindInstrument("rb2410"));
  // The accounts below a row have to be new objects as well; a shared entry would pass the check
  // on the row pointer above.
  EXPECT_NE(row->FindAccount("A", '0'), m_summary.FindInstrument("rb2410")->FindAccount("A", '0'));
  // Clearing the source empties both trees, so totals still read from the copy show that it does
  // not depend on the source's rows.
  m_summary.Clear();
  EXPECT_EQ(copy.GetInstrumentVolume("rb2410", '0'), 3);
  EXPECT_EQ(copy.GetProductVolume("rb", '0'), 3);
  EXPECT_EQ(m_summary.GetInstrumentVolume("rb2410", '0'), 0);
  EXPECT_TRUE(m_summary.GetProductMap().empty());
}

}  // namespace
