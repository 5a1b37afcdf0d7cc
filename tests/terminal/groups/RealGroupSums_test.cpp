// The group's sums over small books: scopes with their largest-product rule,
// open interest, exposure, margins with the exchanges' netting, and the
// single-rule sums.
#include <gtest/gtest.h>

#include "GroupTestSupport.h"

namespace {

// Calls the group's sum methods on books small enough to add up by hand, without plans or quotes.
// SetUp registers instruments on five exchanges, because margin netting differs by exchange, and
// two options whose sums are kept under their underlying's product CU. Most scopes do not return a
// total: they sum by product or instrument and return the largest entry. Some methods also write
// long and short output arguments or leave results in m_InstrumentSums, which the next sum
// overwrites, so the tests check these right after the call.
class GroupSums : public GroupTest {
 protected:
  void SetUp() override {
    GroupTest::SetUp();
    Futures("SR001", "SR", "CZCE");
    Futures("CF001", "CF", "CZCE");
    Futures("A001", "A", "DCE");
    Futures("B001", "B", "DCE");
    Futures("CU01", "CU", "SHFE");
    Futures("CU02", "CU", "SHFE");
    Futures("SC01", "SC", "INE");
    Futures("EC01", "EC", "INE");
    Futures("EC02", "EC", "INE");
    Futures("T01", "T", "CFFEX");
    Futures("TF01", "TF", "CFFEX");
    Futures("IF01", "IF", "CFFEX");
    m_instruments.AddInstrument(MakeOption("CU01C", "CU_O", "SHFE", "CU01", '1', 70000));
    m_instruments.AddInstrument(MakeOption("CU01P", "CU_O", "SHFE", "CU01", '2', 70000));
  }
  // Takes the collecting method as a member pointer and starts from an empty map, since the
  // collectors write into the map they are given.
  RealGroup::ProductMap Collected(void (RealGroup::*collect)(RealGroup::ProductMap&, bool)) {
    RealGroup::ProductMap out;
    (m_group.*collect)(out, true);
    return out;
  }
};

TEST_F(GroupSums, AGroupWithoutMembersSumsToZero) {
  // The outputs start at 7 so that a method returning 0 without resetting them would be noticed.
  int l = 7, s = 7;
  double dl = 7, ds = 7;
  EXPECT_EQ(m_group.GetPositionVolume("all"), 0);
  EXPECT_EQ(m_group.GetNetVolume("all", l, s), 0);
  EXPECT_EQ(l + s, 0);
  EXPECT_EQ(m_group.GetProductNettedExposureValue(dl, ds, true, true, true), 0);
  EXPECT_EQ(dl + ds, 0);
  EXPECT_EQ(m_group.GetPositionMargin("all", 1, 3, true, true, true), 0);
  EXPECT_EQ(m_group.GetTotalOpenInterestRatio(), 0);
  // With no positions nothing contradicts the condition, so an empty group counts as being wholly
  // on CFFEX.
  EXPECT_TRUE(m_group.AllPositionsOnCffex());
  auto rule = Rule(1, "all");
  EXPECT_EQ(m_group.GetMaxPositionMargin(*rule), 0);
  EXPECT_EQ(m_group.GetMaxNetVolume(*rule), 0);
}

// CZCE holds 30 SR and 50 CF, and its volume is the larger 50, not the sum of 80. Exchange and
// product codes must match in case, while "all" may be written either way for the position volume.
TEST_F(GroupSums, ScopesTakeTheLargestProductAndCompareCodesAsTheyShould) {
  RealAccount& a = Member();
  Hold(a, "SR001", '0', 30, 0, 300);
  Hold(a, "CF001", '1', 50, 0, 500);
  // An empty last member must not reset what the first one contributed.
  Member();
  struct Case {
    const char* code;
    int volume;
  };
  const Case cases[] = {{"CZCE", 50}, {"SR", 30}, {"all", 50}, {"ALL", 50}, {"czce", 0}, {"cf", 0}};
  for (const Case& c : cases) EXPECT_EQ(m_group.GetPositionVolume(c.code), c.volume) << c.code;
  EXPECT_DOUBLE_EQ(m_group.GetPositionValue("CZCE"), 500);
  int l = 0, s = 0;
  EXPECT_EQ(m_group.GetNetVolume("ALL", l, s), 0);  // a product code here
  // The largest net is chosen by size and returned with its sign: -50 outweighs +30.
  EXPECT_EQ(m_group.GetNetVolume("all", l, s), -50);
  EXPECT_FALSE(m_group.AllPositionsOnCffex());
}

// A nets 10 - 2 = 8 and B nets 1 - 9 = -8, equal in size, so the first product supplies the result
// and both outputs. Open interest belongs to the market, not to an account, so the 1000 reported
// by both holders of A001 enters once and the total is 1000 + 500.
TEST_F(GroupSums, NetVolumeTieKeepsTheFirstProductAndOpenInterestCountsOnce) {
  RealAccount& a = Member();
  RealAccount& b = Member();
  Hold(a, "A001", '0', 10, 0)->MarketOpenInterest = 1000;
  Hold(b, "A001", '1', 2, 0)->MarketOpenInterest = 1000;
  Hold(a, "B001", '0', 1, 0)->MarketOpenInterest = 500;
  Hold(b, "B001", '1', 9, 0)->MarketOpenInterest = 500;
  int l = 0, s = 0;
  EXPECT_EQ(m_group.GetNetVolume("DCE", l, s), 8);
  EXPECT_EQ(l, 10);
  EXPECT_EQ(s, 2);
  EXPECT_DOUBLE_EQ(m_group.GetTotalOpenInterest(), 1500);
  EXPECT_DOUBLE_EQ(m_group.GetTotalOpenInterestRatio(), 22.0 / 1500);
  EXPECT_DOUBLE_EQ(m_group.GetOpenInterestRatio("A"), 12.0 / 1000);
  // The ratio picks the product by its share and not by its volume: 10 / 500 = 0.02 is above 12 /
  // 1000 = 0.012.
  EXPECT_DOUBLE_EQ(m_group.GetOpenInterestRatio("DCE"), 10.0 / 500);  // B's share is the larger
  m_group.SumInstrumentPositions("A001", "A");
  EXPECT_EQ(m_group.m_InstrumentSums.m_nLongVolume, 10);
  EXPECT_EQ(m_group.m_InstrumentSums.m_nShortVolume, 2);
  EXPECT_DOUBLE_EQ(m_group.m_InstrumentSums.m_dOpenInterest, 1000);
}

// An option counts with underlying value times delta: the long put gives 400 x -0.5 = -200 and the
// long call 400 x 0.25 = 100.
TEST_F(GroupSums, NettedExposureCutsFuturesValuesAndTakesAPutOnTheShortSide) {
  m_instruments.FindInstrument("CU01P")->SetDelta(-0.5);
  m_instruments.FindInstrument("CU01C")->SetDelta(0.25);
  RealAccount& a = Member();
  RealAccount& b = Member();
  Hold(a, "CU01", '0', 1, 0, 1000.6);
  Hold(b, "CU01", '1', 1, 0, 300.9);
  Hold(a, "CU01P", '0', 1, 0)->UnderlyingValue = 400;  // a long put: 200 short
  Hold(b, "CU01C", '0', 1, 0)->UnderlyingValue = 400;  // a long call: 100 long
  double l = 0, s = 0;
  // Futures values lose their fractions before netting, so 1000 - 300 = 700 and not 699.7. The
  // option net of -100 is added by its size, which makes 800.
  EXPECT_DOUBLE_EQ(m_group.GetProductNettedExposureValue(l, s, true, true, true), 700 + 100);
  EXPECT_DOUBLE_EQ(l, 700);
  EXPECT_DOUBLE_EQ(s, -100);
  EXPECT_EQ(LogCount("<Debug> [0x00000000][GROUP][G1] Product[CU] MaketValue"), 2);
  EXPECT_DOUBLE_EQ(m_group.GetProductNettedExposureValue(l, s, false, true, true), 100);
  EXPECT_DOUBLE_EQ(m_group.GetOptionDeltaExposure("all", l, s), 100 - 200);
  EXPECT_DOUBLE_EQ(l, 100);
  EXPECT_DOUBLE_EQ(s, 200);
  // Without futures only the option outputs remain; "all" leaves the option part out of the result.
  EXPECT_EQ(m_group.GetExposureValue("SHFE", l, s, false, true), 0);
  EXPECT_DOUBLE_EQ(l, 100);
  // This method keeps the fractions, and its long output includes the 100 from the call although
  // the returned value does not.
  EXPECT_NEAR(m_group.GetExposureValue("all", l, s, true, true), 1000.6 - 300.9, 1e-9);
  EXPECT_DOUBLE_EQ(l, 1000.6 + 100);
}

// The total is cut after each addition: 10.7 becomes 10, then 10 + 20.6 = 30.6 becomes 30, where
// the plain sum of 31.3 would give 31. A001 is not in the pool and must not show up in any result.
TEST_F(GroupSums, PoolSumsCutTheRunningTotalAndAMissingPoolGivesZero) {
  m_frame.pools.Add(1, {{"CU01", 0}});
  RealAccount& a = Member();
  RealAccount& b = Member();
  Hold(a, "CU01", '0', 2, 0, 10.7)->MarketOpenInterest = 100;
  Hold(b, "CU01", '0', 3, 0, 20.6)->MarketOpenInterest = 100;
  Hold(b, "A001", '0', 3, 0, 5);
  EXPECT_DOUBLE_EQ(m_group.GetPoolAbsExposureValue(1, true, false, true), 30);
  EXPECT_EQ(m_group.GetPoolVolume(1), 5);
  EXPECT_DOUBLE_EQ(m_group.GetPoolOpenInterest(1), 100);
  // Both members report the same open interest of 100, so the ratio is (2 + 3) / 100.
  EXPECT_DOUBLE_EQ(m_group.GetPoolOpenInterestRatio(1), 0.05);
  int l = 7, s = 7;
  double dl = 7, ds = 7;
  EXPECT_EQ(m_group.GetPoolLongShortVolume(9, l, s), 0);
  EXPECT_EQ(l + s, 0);
  EXPECT_EQ(m_group.GetPoolExposureValue(9, dl, ds, true, true, true), 0);
  EXPECT_EQ(dl + ds, 0);
  EXPECT_EQ(m_group.GetPoolAbsMargin(9, dl, ds, true), 0);
  EXPECT_EQ(m_group.GetPoolAbsExposureValue(9, true, true, true), 0);
  auto rule = Rule(3, "9");
  EXPECT_EQ(m_group.GetMaxInstrumentValue(*rule), 0);
  EXPECT_EQ(m_group.GetMaxTradeValue(*rule), 0);
  // Six calls met the missing pool 9, but the log holds two lines.
  EXPECT_EQ(LogCount("<Error> can't get poolinfo. [9]"), 2);
  auto inPool = Rule(3, "1");
  // The instrument sum keeps its fractions, unlike the pool sum above.
  EXPECT_DOUBLE_EQ(m_group.GetMaxInstrumentValue(*inPool), 10.7 + 20.6);
}

// SHFE compares the sides over the whole group and keeps 100 of 100 and 60, while DCE charges
// both, 160. CZCE compares within each account, so 50 against 50 costs 50 in one account but 50 +
// 50 = 100 when the sides lie in two. For INE the 30 long of the second member adds nothing to the
// 70.
TEST_F(GroupSums, LargerSideRulesOfEachExchange) {
  struct Holding {
    int member;
    const char* instrument;
    char direction;
    double margin;
  };
  struct Case {
    const char* name;
    std::vector<Holding> book;
    const char* key;
    double entry;
  };
  const Case cases[] = {
      {"SHFE over the group", {{0, "CU01", '0', 100}, {1, "CU01", '1', 60}}, "CU", 100},
      {"DCE both sides", {{0, "A001", '0', 100}, {1, "A001", '1', 60}}, "A", 160},
      {"CZCE in one account", {{0, "SR001", '0', 50}, {0, "SR001", '1', 50}}, "SR", 50},
      {"CZCE in two accounts", {{0, "SR001", '0', 50}, {1, "SR001", '1', 50}}, "SR", 100},
      {"INE within the account", {{0, "SC01", '0', 40}, {0, "SC01", '1', 70}, {1, "SC01", '0', 30}}, "SC", 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_group.m_vecMembers.clear();
    m_accounts.clear();
    // Two members are made in every case because the book addresses them by index, even where it
    // uses only the first.
    Member();
    Member();
    for (const Holding& h : c.book) Hold(*m_accounts[h.member], h.instrument, h.direction, 1, h.margin);
    const RealGroup::ProductMap entries = Collected(&RealGroup::CollectProductMargins);
    ASSERT_EQ(entries.count(c.key), 1u);
    EXPECT_DOUBLE_EQ(entries.at(c.key), c.entry);
  }
}

// The option sides of 10 and 12 net to 2 under the exchange scope, but the "all" scope yields 12.
// The futures sides of 100 and 60 count as 100, and T01 with 80 shows up only where bond futures
// are admitted or where it is the largest entry.
TEST_F(GroupSums, ExchangeNettingAndMeasuresByScope) {
  RealAccount& a = Member();
  RealAccount& b = Member();
  Hold(a, "CU01C", '0', 1, 10);
  Hold(b, "CU01C", '1', 1, 12);
  Hold(a, "CU01", '0', 1, 100);
  Hold(b, "CU01", '1', 1, 60);
  Hold(a, "T01", '0', 1, 80);
  RealGroup::ProductMap net;
  m_group.CollectExchangeOptionNetMargins(net, "SHFE");
  EXPECT_DOUBLE_EQ(net.at("CU"), 2);
  EXPECT_DOUBLE_EQ(m_group.GetOptionMargin("SHFE", 1, 3), 2);
  EXPECT_EQ(m_group.GetOptionMargin("shfe", 1, 3), 0);  // nets by the code, but no instrument is on "shfe"
  EXPECT_DOUBLE_EQ(m_group.GetPositionMargin("SHFE", 1, 3, true, false, true), 100);
  EXPECT_DOUBLE_EQ(m_group.GetPositionMargin("all", 1, 3, false, true, true), 12);  // the option part only
  EXPECT_DOUBLE_EQ(m_group.GetPositionMargin("all", 1, 1, true, false, false), 100);
  EXPECT_DOUBLE_EQ(m_group.GetPositionMargin("all", 1, 1, true, false, true), 100);
  // A product in ratio mode with no total net value is 0, option part and all.
  EXPECT_EQ(m_group.GetPositionMargin("CU", 2, 1, true, true, true), 0);
  m_group.m_dTotalNetValue = 1000;
  // In ratio mode the 100 is divided by the total net value of 1000; the next line asks for the
  // same margin undivided.
  EXPECT_DOUBLE_EQ(m_group.GetPositionMargin("CU", 2, 1, true, true, true), 0.1);
  EXPECT_DOUBLE_EQ(m_group.GetPositionMargin("CU", 1, 1, true, true, true), 100);
  double l = 7, s = 7;
  EXPECT_EQ(m_group.GetExposureMargin("T", l, s, false), 0);
  // With bond futures excluded the method still has to overwrite the 7s in its outputs.
  EXPECT_EQ(l + s, 0);
  EXPECT_DOUBLE_EQ(m_group.GetExposureMargin("T", l, s, true), 80);
  // T01 nets to 80, more than the 100 - 60 = 40 of the CU futures, so it decides the result for
  // "all".
  EXPECT_DOUBLE_EQ(m_group.GetExposureMargin("all", l, s, true), 80);
  EXPECT_DOUBLE_EQ(m_group.GetAbsMargin(l, s, true), (100 + 80 + 10) - (60 + 12));

  // The total over futures is read from the accounts' own margin fields, not from the positions,
  // which is why 500 and 300 appear without any matching holding. Both option sides are then added
  // in full.
  a.margin = 500;
  b.margin = 300;
  EXPECT_DOUBLE_EQ(m_group.GetPositionMarginTotal(3, true, true, true), 500 + 300 + 10 + 12);
  EXPECT_DOUBLE_EQ(m_group.GetPositionMarginTotal(1, true, false, false), 100);  // T01 left out

  RealAccount& c = Member();
  Hold(c, "CU02", '0', 1, 10);
  RealGroup::ProductMap equal;
  Hold(a, "SR001", '0', 1, 10);
  Hold(b, "SR001", '1', 1, 10);
  // Equal sides in two accounts count once here, 10 and not 20, because this collector compares
  // them over the whole group.
  m_group.CollectLargerSideMargins(equal, "CZCE");
  EXPECT_DOUBLE_EQ(equal.at("SR"), 10);
  // The map is reused, so the SR entry is removed before the next collector writes to it.
  equal.clear();
  m_group.CollectExchangeOptionNetMargins(equal, "SHFE");
  EXPECT_DOUBLE_EQ(equal.at("CU"), 2);
}

// The long of 40 is the smaller side against the short of 70. The group leaves it out and charges
// 70, while the account does not treat it as smaller and nets both sides to 70 - 40 = 30. The two
// classes must not be made to share one test without changing one of these results.
TEST_F(GroupSums, TheGroupsSmallerSideTestHasNoIneEcException) {
  RealAccount& a = Member();
  PositionInfo* longEc = Hold(a, "EC01", '0', 1, 40);
  Hold(a, "EC02", '1', 1, 70);
  EXPECT_TRUE(m_group.IsSmallerMarginSide(a, *longEc, 2));
  EXPECT_FALSE(a.IsSmallerSide(*longEc, 2));
  RealGroup::ProductMap entries;
  m_group.CollectExchangeProductMargins(entries, "INE");
  EXPECT_DOUBLE_EQ(entries.at("EC"), 70);  // the group leaves the smaller long out
  EXPECT_DOUBLE_EQ(a.GetProductFuturesMargin("EC", 1, 3), 30);  // the account counts both sides
}

// On equal margins the long side counts as the smaller one, so exactly one side is charged and the
// pair neither vanishes nor counts twice. Kind 1 compares within the instrument; kind 2 compares
// within the product, which is why CU01 long meets CU02 short.
TEST_F(GroupSums, SmallerSideTies) {
  RealAccount& a = Member();
  PositionInfo* srLong = Hold(a, "SR001", '0', 1, 50);
  PositionInfo* srShort = Hold(a, "SR001", '1', 1, 50);
  PositionInfo* cuLong = Hold(a, "CU01", '0', 1, 100);
  PositionInfo* cuShort = Hold(a, "CU02", '1', 1, 100);
  EXPECT_TRUE(m_group.IsSmallerMarginSide(a, *srLong, 1));
  EXPECT_FALSE(m_group.IsSmallerMarginSide(a, *srShort, 1));
  EXPECT_TRUE(m_group.IsSmallerMarginSide(a, *cuLong, 2));
  EXPECT_FALSE(m_group.IsSmallerMarginSide(a, *cuShort, 2));
  // Kind 3 leaves no side out, even where kind 2 does.
  EXPECT_FALSE(m_group.IsSmallerMarginSide(a, *cuLong, 3));
  // The bound itself still counts as zero, and the sign does not matter.
  EXPECT_FALSE(RealGroup::IsNonZeroAmount(0.0001));
  EXPECT_TRUE(RealGroup::IsNonZeroAmount(0.00011));
  EXPECT_TRUE(RealGroup::IsNonZeroAmount(-0.00011));
}

// The scope kinds used here are 1 for "all", 2 for an exchange, 3 for an instrument and 4 for a
// product, which is not the numbering of the rule object types. T01 and TF01 are compared as one
// family, so the long T01 carries 100 and the short TF01 nothing. DCE ignores the account asked
// for and adds both members, 30 + 20 = 50.
TEST_F(GroupSums, NettedMarginOfOneAccount) {
  RealAccount& a = Member();
  RealAccount& b = Member();
  Hold(a, "SR001", '0', 1, 50);
  Hold(a, "SR001", '1', 1, 50);
  Hold(a, "CU01", '0', 1, 100);
  Hold(a, "CU02", '1', 1, 100);
  Hold(a, "A001", '0', 1, 30);
  Hold(b, "A001", '0', 1, 20);
  Hold(a, "T01", '0', 1, 100);
  Hold(a, "TF01", '1', 1, 100);
  Hold(a, "IF01", '1', 1, 45)->HedgeMargin = 5;
  Hold(a, "IF01", '0', 1, 20, 0, true);  // hedge only
  struct Case {
    const char* code;
    int scopeKind;
    double result;
  };
  const Case cases[] = {
      {"CZCE", 2, 50},  // the short of equal margins counts
      {"CU02", 3, 100},
      {"CU01", 3, 0},   // the long of equal product sides is left out
      {"DCE", 2, 50},   // the group's two-sided margin of the instrument
      {"T01", 3, 100},  // equal speculation sums charge the long side
      {"TF01", 3, 0},
      {"IF01", 3, 45},  // its own family: long charged in hedge (20), short in speculation (45, replaces)
      {"CU", 4, 100},
      {"all", 1, 100},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(m_group.GetNettedMargin(a, c.code, c.scopeKind, 1, 1), c.result) << c.code;
  // The call for "DCE" summed A001 over both members, 1 + 1 = 2, and the later cases did not
  // overwrite it.
  EXPECT_EQ(m_group.m_InstrumentSums.m_nLongVolume, 2);  // A001's sums stay behind
  // Unlike GetPositionMargin, which gives 0 in ratio mode without a total net value, this method
  // returns the plain margin. With 1000 it divides, 100 / 1000 = 0.1, and divisor code 4 leaves
  // the margin undivided.
  EXPECT_DOUBLE_EQ(m_group.GetNettedMargin(a, "all", 1, 2, 1), 100);  // undivided at total net value 0
  m_group.m_dTotalNetValue = 1000;
  EXPECT_DOUBLE_EQ(m_group.GetNettedMargin(a, "all", 1, 2, 1), 0.1);
  EXPECT_DOUBLE_EQ(m_group.GetNettedMargin(a, "all", 1, 2, 4), 100);
}

// A001 has 10 long and 4 short: volume 14, net 6. Its trades are worth (1 x 4000 + 2 x 4100) x 10
// = 122000. B001 has a long position of volume 0 with margin 50, so its exposure margin beats
// A001's difference of 30 while its volume stays 3.
TEST_F(GroupSums, SingleRuleSumsOfTradesAndPositions) {
  RealAccount& a = Member();
  RealAccount& b = Member();
  Hold(a, "A001", '0', 10, 100);
  Hold(b, "A001", '1', 4, 130);
  Hold(b, "B001", '1', 3, 0);
  Hold(a, "B001", '0', 0, 50);
  Trade(a, "A001", 1, 4000);
  Trade(b, "A001", 2, 4100);
  struct Case {
    const char* object;
    int type;
    double volume;
    double exposureMargin;
    double tradeValue;
    double netVolume;
  };
  const Case cases[] = {
      {"all", 1, 14, 50, 122000, 6},
      {"ALL", 1, 0, 0, 122000, 0},  // "all" without case only for trades
      {"DCE", 2, 14, 50, 122000, 6},
      {"dce", 1, 0, 0, 0, 0},
      {"A001", 1, 14, 30, 122000, 6},
      {"B", 2, 3, 50, 0, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    auto rule = Rule(c.type, c.object);
    EXPECT_DOUBLE_EQ(m_group.GetMaxPositionVolume(*rule), c.volume);
    EXPECT_DOUBLE_EQ(m_group.GetMaxExposureMargin(*rule), c.exposureMargin);
    EXPECT_DOUBLE_EQ(m_group.GetMaxTradeValue(*rule), c.tradeValue);
    EXPECT_DOUBLE_EQ(m_group.GetMaxNetVolume(*rule), c.netVolume);
  }
  EXPECT_EQ(LogCount("<App> A001,122000.000000"), 2);  // "all" and "ALL"
  // A001 now differs by 150 - 100 = 50, the same as B001, and the result has to stay at 50
  // whichever instrument supplies it.
  m_accounts[1]->GetPosition("A001", '1')->Margin = 150;
  EXPECT_DOUBLE_EQ(m_group.GetMaxExposureMargin(*Rule(1, "all")), 50);
  // A rule of object type 4 has no single-instrument sum, even with the text "all".
  EXPECT_EQ(m_group.GetMaxPositionVolume(*Rule(4, "all")), 0);
}

// With nets of +5 and -5 the first instrument wins, so the sign of the result depends on the order
// of the entries: +5 for the first book, and -5 for DCE in the second.
TEST_F(GroupSums, NetVolumeTiesAndUnknownInstruments) {
  RealAccount& a = Member();
  Hold(a, "A001", '0', 5, 0);
  Hold(a, "B001", '1', 5, 0);
  EXPECT_DOUBLE_EQ(m_group.GetMaxNetVolume(*Rule(1, "all")), 5);
  a.GetPosition("A001", '0')->Direction = '1';
  m_accounts.clear();
  m_group.m_vecMembers.clear();
  RealAccount& b = Member();
  Hold(b, "A001", '1', 5, 0);
  Hold(b, "B001", '0', 5, 0);
  // An instrument missing from the store still counts under "all", where its code alone is enough,
  // but a rule naming it gives 0. Three sums run over this book, and the error is logged once.
  Hold(b, "ZZ9", '0', 9, 0);  // not in the store
  EXPECT_DOUBLE_EQ(m_group.GetMaxNetVolume(*Rule(1, "all")), 9);
  EXPECT_DOUBLE_EQ(m_group.GetMaxNetVolume(*Rule(1, "ZZ9")), 0);
  EXPECT_DOUBLE_EQ(m_group.GetMaxNetVolume(*Rule(2, "DCE")), -5);
  EXPECT_EQ(LogCount("<Error> no find instrument. [ZZ9]"), 1);
}

// A001 nets to 300 - 100 = 200 and B001 to -500, so B001 decides the exposure with its sign kept:
// -500, or -500 / 1000 = -0.5 against the dynamic equity.
TEST_F(GroupSums, ExposureAndMarketShareSums) {
  m_frame.pools.Add(1, {{"A", 1}});
  RealAccount& a = Member();
  RealAccount& b = Member();
  Hold(a, "A001", '0', 2, 0, 300)->MarketOpenInterest = 0.05;
  Hold(b, "A001", '1', 1, 0, 100)->MarketOpenInterest = 0.05;
  Hold(b, "B001", '1', 4, 0, 500)->MarketOpenInterest = 0;
  EXPECT_EQ(m_group.GetMaxExposureRatio(*Rule(1, "all")), 0);  // no dynamic equity
  m_group.m_dDynamicEquity = 1000;
  EXPECT_DOUBLE_EQ(m_group.GetMaxExposureRatio(*Rule(1, "all")), -0.5);
  EXPECT_DOUBLE_EQ(m_group.GetMaxExposureValue(*Rule(1, "all")), -500);
  EXPECT_DOUBLE_EQ(m_group.GetMaxExposureValue(*Rule(1, "all", 2, 2)), -0.5);
  EXPECT_EQ(m_group.GetMaxExposureValue(*Rule(1, "all", 2, 4)), 0);  // not a code of these sums
  EXPECT_EQ(m_group.m_InstrumentSums.m_nShortVolume, 4);                // B001 summed last
  EXPECT_EQ(m_group.GetMaxMarketShare(*Rule(1, "all")), 0);
  // The last argument selects the side: 3 takes both, (2 + 1) / 0.05 = 60, 1 takes the long side,
  // 2 / 0.05 = 40, and 0 takes neither.
  EXPECT_DOUBLE_EQ(m_group.GetMaxMarketShare(*Rule(3, "1", 1, 0, 3)), 3 / 0.05);
  EXPECT_DOUBLE_EQ(m_group.GetMaxMarketShare(*Rule(3, "1", 1, 0, 1)), 2 / 0.05);
  EXPECT_EQ(m_group.GetMaxMarketShare(*Rule(3, "1", 1, 0, 0)), 0);
}

// With one member the larger side of 100 and 60 counts, and with two the sides are added to 160.
// The number of members decides, not their holdings: the second member added below is empty. A
// pool adds both sides in either case.
TEST_F(GroupSums, PositionMarginSumOfOneMemberNetsAndOfTwoAddsBothSides) {
  m_frame.pools.Add(1, {{"CU", 1}});
  RealAccount& a = Member();
  Hold(a, "CU01", '0', 1, 100);
  Hold(a, "CU01", '1', 1, 60);
  struct Case {
    int type;
    const char* object;
    double oneMember;
    double twoMembers;
  };
  const Case cases[] = {{1, "SHFE", 100, 160}, {2, "CU", 100, 160}, {1, "CU01", 100, 160}, {3, "1", 160, 160}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(m_group.GetMaxPositionMargin(*Rule(c.type, c.object)), c.oneMember);
  Member();
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(m_group.GetMaxPositionMargin(*Rule(c.type, c.object)), c.twoMembers);
  // A ratio without a total net value gives 0; with 1600 it becomes 160 / 1600 = 0.1.
  EXPECT_EQ(m_group.GetMaxPositionMargin(*Rule(1, "SHFE", 2, 1)), 0);  // no usable total net value
  m_group.m_dTotalNetValue = 1600;
  EXPECT_DOUBLE_EQ(m_group.GetMaxPositionMargin(*Rule(1, "SHFE", 2, 1)), 0.1);
}

}  // namespace
