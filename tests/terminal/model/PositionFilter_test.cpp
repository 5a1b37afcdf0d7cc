/*
 * Tests which positions a filter lets through when its texts for instrument, product, side, hedge
 * and exchange are set. The fixture turns each row of kHeld into an instrument and a position
 * linked to it, and Passing returns the row numbers that Matches accepts, so the expected lists
 * can be read against that table. A position has to meet every text that is set, and an empty text
 * or 全部 demands nothing. The last test checks the static MatchText by itself.
 */
#include "PositionFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommonHelpers.h"
#include "InstrumentTestSupport.h"
#include "PositionInfo.h"

namespace {

// One row describes both the instrument and the position in it. The last two fields are lots, and
// their sum becomes the position's volume.
struct Held {
  const char* instrument;
  const char* product;
  const char* exchange;
  char kind;  // 'f' futures, 'o' option, 'c' combination
  char direction;
  int speculation;
  int hedge;
};

// One position of each kind the tests tell apart.
const Held kHeld[] = {
    {"RB2405", "RB", "SHFE", 'f', '0', 2, 0},          // 0
    {"XRB2405", "XRB", "SHFE", 'f', '1', 0, 1},        // 1
    {"rb2405", "rb", "SHFE", 'f', '1', 1, 1},          // 2
    {"sc2409", "sc", "INE", 'f', '0', 1, 0},           // 3
    {"m2409-C-3000", "m", "DCE", 'o', '0', 0, 2},      // 4
    {"SP m2409&m2501", "m", "DCE", 'c', '1', 3, 0},    // 5
    {"IF2406", "IF", "CFFEX", 'f', '0', 1, 0},         // 6
    {"FEF2406", "FEF", "SGX", 'f', '1', 1, 0},         // 7: an exchange outside the six
    {"ag2406", "ag", "shfe", 'f', '0', 1, 0},          // 8: a code in another case has no short name
};

class PositionFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Held& h : kHeld) {
      InstrumentInfo* instrument = h.kind == 'o' ? MakeOption(h.instrument, h.product, h.exchange, "m2409", '1', 3000)
                                                 : MakeFutures(h.instrument, h.product, h.exchange);
      // A combination is built as futures and then given its own type, which is why 期货, leaving
      // out options only, still lets row 5 pass.
      if (h.kind == 'c') instrument->InstrumentType = '3';
      m_instruments.emplace_back(instrument);
      auto p = std::make_unique<PositionInfo>();
      CopyText(p->AccountID, "A");
      CopyText(p->InstrumentID, h.instrument);
      CopyText(p->ProductID, h.product);
      p->Direction = h.direction;
      p->SpecVolume = h.speculation;
      p->HedgeVolume = h.hedge;
      p->Volume = h.speculation + h.hedge;
      // The position gets no exchange or instrument type of its own here, so the filter can learn
      // them only through this link.
      p->Instrument = instrument;
      m_positions.push_back(std::move(p));
    }
  }

  std::vector<int> Passing(const PositionFilter& filter) const {
    std::vector<int> passing;
    for (size_t i = 0; i < m_positions.size(); ++i) {
      if (filter.Matches(*m_positions[i])) passing.push_back(static_cast<int>(i));
    }
    return passing;
  }

  // Owns the instruments the positions point to. Members are destroyed in reverse order, so
  // declaring this first lets the instruments outlive the positions.
  std::vector<std::unique_ptr<InstrumentInfo>> m_instruments;
  std::vector<std::unique_ptr<PositionInfo>> m_positions;
};

TEST_F(PositionFilterTest, StartsWithNothingSet) {
  PositionFilter filter;
  EXPECT_EQ(filter.accountKind, 0);
  EXPECT_EQ(filter.sortMode, 0);
  for (const Kelvo_String* text : {&filter.account, &filter.instrument, &filter.product, &filter.side, &filter.hedge,
                                   &filter.exchange}) {
    EXPECT_EQ(text->length(), 0u);
  }
  // The predicate alone lets every position through.
  EXPECT_EQ(Passing(filter), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(PositionFilterTest, EachTestOnItsOwnAndTogether) {
  struct Case {
    const char* name;
    const char* instrument;
    const char* product;
    const char* side;
    const char* hedge;
    const char* exchange;
    std::vector<int> passing;
  };
  const std::vector<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8};
  // With a star, letter case is ignored and rb* finds rows 0, 1 and 2; plain rb is case-sensitive
  // and finds only row 2. Rows 7 and 8 have an exchange code without a short name and so pass
  // every exchange text, even SGX. In the last case rb* leaves 0, 1 and 2, the product rb drops 1,
  // 卖 drops 0, and row 2 stays because it has one hedge lot and is on SHFE.
  const Case cases[] = {
      {"every text 全部", "全部", "全部", "全部", "全部", "全部", all},
      {"rb* matches anywhere, letter case ignored", "rb*", "", "", "", "", {0, 1, 2}},
      {"RB* the same", "RB*", "", "", "", "", {0, 1, 2}},
      {"a star inside the text matches nothing", "r*b", "", "", "", "", {}},
      {"a second star matches nothing", "rb**", "", "", "", "", {}},
      {"a lone star matches everything", "*", "", "", "", "", all},
      {"期权 only options", "期权", "", "", "", "", {4}},
      {"期货 everything but options, combinations included", "期货", "", "", "", "", {0, 1, 2, 3, 5, 6, 7, 8}},
      {"any other text is a case-sensitive part of the id", "rb", "", "", "", "", {2}},
      {"RB2405 is also a part of XRB2405", "RB2405", "", "", "", "", {0, 1}},
      {"product, letter case ignored", "", "rb", "", "", "", {0, 2}},
      {"product of options and combinations", "", "M", "", "", "", {4, 5}},
      {"买 only long", "", "", "买", "", "", {0, 3, 4, 6, 8}},
      {"卖 only short", "", "", "卖", "", "", {1, 2, 5, 7}},
      {"another side text lets all through", "", "", "多", "", "", all},
      {"投机 needs speculation lots", "", "", "", "投机", "", {0, 2, 3, 5, 6, 7, 8}},
      {"套保 needs hedge lots", "", "", "", "套保", "", {1, 2, 4}},
      {"another hedge text lets all through", "", "", "", "备兑", "", all},
      {"能源 is part of INE's name; outside exchanges pass", "", "", "", "", "能源", {3, 7, 8}},
      {"上期所 SHFE", "", "", "", "", "上期所", {0, 1, 2, 7, 8}},
      {"a part of 上期所", "", "", "", "", "上期", {0, 1, 2, 7, 8}},
      {"大商所 DCE", "", "", "", "", "大商所", {4, 5, 7, 8}},
      {"中金所 CFFEX", "", "", "", "", "中金所", {6, 7, 8}},
      {"a text no exchange name holds", "", "", "", "", "SGX", {7, 8}},
      {"tests together", "rb*", "rb", "卖", "套保", "上期所", {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new filter for each case, so no text is carried over from the case before.
    PositionFilter filter;
    filter.instrument = c.instrument;
    filter.product = c.product;
    filter.side = c.side;
    filter.hedge = c.hedge;
    filter.exchange = c.exchange;
    EXPECT_EQ(Passing(filter), c.passing);
  }
}

// Upper-cased and cut to 31 bytes on both sides before the part is looked for.
TEST_F(PositionFilterTest, StarPatternsAreCutTo31Bytes) {
  // No instrument is linked: a star pattern needs nothing but the position's id.
  PositionInfo p;
  const std::string id(31, 'a');
  CopyText(p.InstrumentID, id.c_str());
  PositionFilter filter;
  // The star is the 34th character, so it has to be recognised before the cut. What remains, 31 A
  // and zz, is cut to 31 A and equals the upper-cased id.
  filter.instrument = (std::string(31, 'A') + "zz*").c_str();
  EXPECT_TRUE(filter.Matches(p));
  // Without its star this pattern is exactly 31 bytes long, so the z survives the cut, and the id
  // has none.
  filter.instrument = (std::string(30, 'A') + "z*").c_str();
  EXPECT_FALSE(filter.Matches(p));
}

// Unlike the instrument text, which may be a part of the id, this text has to equal the whole
// value: 800 does not match 8001, and a trailing blank counts as a difference.
TEST(PositionFilterMatchTextTest, EmptyAllOrEqual) {
  struct Case {
    const char* filterText;
    const char* value;
    bool matches;
  };
  const Case cases[] = {
      {"", "8001", true},       {"全部", "8001", true},   {"8001", "8001", true},
      {"8001", "80011", false}, {"800", "8001", false}, {"8001", "8001 ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PositionFilter::MatchText(c.filterText, c.value), c.matches) << c.filterText << " " << c.value;
  }
}

}  // namespace
