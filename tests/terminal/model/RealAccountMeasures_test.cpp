// The fund account's measures: the exchanges' larger-side margin rules, the
// CFFEX families, product and pool sums, option delta values and pool codes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FundAccountTestSupport.h"
#include "KVMonitorTradingRecords.h"
#include "RealAccount.h"

namespace {

// One position to build, filled by place rather than by name, so the order of the fields matters.
// Anything left out takes its default: {"rb2405", '0', 3000, 2000} is 3000 speculative and 2000
// hedge margin on 1 lot, and a row that needs a market value must spell out hedge margin and
// volume first.
struct P {
  const char* instrument;
  // '0' is long and '1' is short.
  char direction;
  double margin;
  double hedgeMargin = 0;
  int volume = 1;
  double marketValue = 0;
};

// Fixture with one instrument store shared by the account measures. The products are picked so
// that each exchange rule has at least one contract to act on, and zz999 is deliberately absent,
// so a position in it stands for an instrument the store does not know.
class RealAccountMeasuresTest : public FundAccountTest {
 protected:
  void SetUp() override {
    FundAccountTest::SetUp();
    for (const char* id : {"SR405", "SR409"}) m_instruments.AddInstrument(MakeFutures(id, "SR", "CZCE"));
    for (const char* id : {"rb2405", "rb2410"}) m_instruments.AddInstrument(MakeFutures(id, "rb", "SHFE"));
    m_instruments.AddInstrument(MakeFutures("hc2405", "hc", "SHFE"));
    m_instruments.AddInstrument(MakeFutures("EC2406", "EC", "INE"));
    m_instruments.AddInstrument(MakeFutures("sc2406", "sc", "INE"));
    for (const char* id : {"m2409", "m2501"}) m_instruments.AddInstrument(MakeFutures(id, "m", "DCE"));
    m_instruments.AddInstrument(MakeFutures("si2409", "si", "GFEX"));
    // The first four are the index family and the next four the bond family. XX belongs to
    // neither, which makes it the CFFEX product that is netted on its own.
    for (const char* product : {"IF", "IH", "IC", "IM", "T", "TS", "TF", "TL", "XX"}) {
      const std::string id = std::string(product) + "2406";
      m_instruments.AddInstrument(MakeFutures(id.c_str(), product, "CFFEX", 0.2, 300));
    }
    // The fifth argument is '1' for a call and '2' for a put. An option's own product (m_o)
    // differs from the product of its underlying (m), and the measures below do not all look at
    // the same one.
    m_instruments.AddInstrument(MakeOption("m2409-C-3000", "m_o", "DCE", "m2409", '1', 3000));
    m_instruments.AddInstrument(MakeOption("m2409-P-3000", "m_o", "DCE", "m2409", '2', 3000));
    m_instruments.AddInstrument(MakeOption("m2501-C-3000", "m_o", "DCE", "m2501", '1', 3000));
    m_instruments.AddInstrument(MakeOption("SR405C6000", "SR_o", "CZCE", "SR405", '1', 6000));
    m_instruments.AddInstrument(MakeOption("SR405P6000", "SR_o", "CZCE", "SR405", '2', 6000));
    m_instruments.AddInstrument(MakeOption("ZZ-C-1", "zz_o", "DCE", "zz999", '1', 1));  // underlying unknown
    // Linking comes after every contract is in the store. ZZ-C-1 stays unlinked because zz999 is
    // never added.
    m_instruments.LinkOptionUnderlyings();
  }

  // Builds a fresh account on the shared store, so that no margin or volume carries over from one
  // table case to the next. A position the account refuses fails the test with its instrument and
  // direction, instead of showing up later as a wrong sum.
  std::unique_ptr<RealAccount> Account(const std::vector<P>& positions) {
    auto account = std::make_unique<RealAccount>(&m_instruments);
    for (const P& p : positions) {
      // The last argument is the product that a position keeps when the store does not know its
      // instrument: zz999 is summed under "unknown", while rb2405 is summed under rb.
      PositionInfo* position = Position(p.instrument, p.direction, p.volume, p.margin, p.hedgeMargin, 0, "unknown");
      position->MarketValue = p.marketValue;
      // Both values get the same number, so one figure in the row serves the market value sums and
      // the option delta values: 100000 at a delta of -0.4 gives -40000.
      position->UnderlyingValue = p.marketValue;
      EXPECT_TRUE(account->AddPosition(position)) << p.instrument << p.direction;
    }
    return account;
  }
};

// One row of the account-wide table. charged is the margin left after each group has dropped its
// smaller side.
struct LargerSideCase {
  const char* name;
  std::vector<P> positions;
  bool includeBond;
  double charged;  // GetFuturesMargin kind 3
};

// Kind 3 totals each side within a group and charges only the larger one. The group is the
// instrument on CZCE, the product on SHFE and INE, and the family on CFFEX. DCE, GFEX and the INE
// product EC have no such relief, so both their sides are added.
TEST_F(RealAccountMeasuresTest, FuturesMarginChargesTheLargerSidePerExchange) {
  // Worked numbers for the hedge and speculation case: speculation is long 100000 + 10000 = 110000
  // against short 80000, hedge is long 50000 against short 70000, so 110000 + 70000 is charged. On
  // SHFE the two parts are added before comparing: 3000 + 2000 = 5000 beats 4000. On CZCE a long
  // SR405 and a short SR409 do not offset, which gives 5000 + 4000.
  const LargerSideCase cases[] = {
      {"CZCE equal sides: the short one", {{"SR405", '0', 5000}, {"SR405", '1', 5000}}, false, 5000},
      {"CZCE larger long", {{"SR405", '0', 6000}, {"SR405", '1', 5000}}, false, 6000},
      {"CZCE is by instrument", {{"SR405", '0', 5000}, {"SR409", '1', 4000}}, false, 9000},
      {"SHFE is by product", {{"rb2405", '0', 3000}, {"rb2410", '1', 4000}}, false, 4000},
      {"SHFE equal sides: the short one", {{"rb2405", '0', 3000}, {"rb2410", '1', 3000}}, false, 3000},
      {"SHFE sides of other products", {{"rb2405", '0', 3000}, {"hc2405", '1', 4000}}, false, 7000},
      {"SHFE hedge margin counts", {{"rb2405", '0', 3000, 2000}, {"rb2410", '1', 4000}}, false, 5000},
      {"INE EC is always charged", {{"EC2406", '0', 3000}, {"EC2406", '1', 4000}}, false, 7000},
      {"INE other products by product", {{"sc2406", '0', 3000}, {"sc2406", '1', 4000}}, false, 4000},
      {"DCE is always charged", {{"m2409", '0', 3000}, {"m2501", '1', 4000}}, false, 7000},
      {"GFEX is always charged", {{"si2409", '0', 3000}, {"si2409", '1', 4000}}, false, 7000},
      {"CFFEX index family once", {{"IF2406", '0', 100000}, {"IC2406", '1', 120000}}, false, 120000},
      {"CFFEX index family, hedge and speculation apart",
       {{"IF2406", '0', 100000, 50000}, {"IC2406", '1', 80000, 70000}, {"IH2406", '0', 10000}},
       false,
       70000 + 110000},
      {"CFFEX bond family", {{"T2406", '0', 20000}, {"TF2406", '1', 15000}, {"TL2406", '1', 1000}}, true, 20000},
      {"bond futures left out", {{"T2406", '0', 20000}, {"TF2406", '1', 15000}, {"IF2406", '0', 5}}, false, 5},
      {"other CFFEX products by product", {{"XX2406", '0', 1000}, {"XX2406", '1', 2000}}, false, 2000},
      {"options and unknown instruments are no futures",
       {{"m2409-C-3000", '1', 900}, {"zz999", '0', 800}, {"m2409", '0', 100}},
       false,
       100},
      {"every exchange at once",
       {{"SR405", '0', 6000},
        {"SR405", '1', 5000},
        {"rb2405", '0', 3000},
        {"rb2410", '1', 4000},
        {"m2409", '0', 300},
        {"IF2406", '0', 100000},
        {"IM2406", '1', 90000}},
       false,
       6000 + 4000 + 300 + 100000},
  };
  for (const LargerSideCase& c : cases) {
    // Every case fails at the same EXPECT line, so the name is what tells them apart in the
    // output.
    SCOPED_TRACE(c.name);
    auto account = Account(c.positions);
    EXPECT_DOUBLE_EQ(account->GetFuturesMargin(3, c.includeBond), c.charged);
  }
}

// Kinds 1 and 2 add up the long or the short side of futures the store knows, without any netting.
// The plain long and short sums take every position, so the same account gives different totals
// for the two groups of methods.
TEST_F(RealAccountMeasuresTest, FuturesMarginKindsOneAndTwoSumASide) {
  // The bond future, the option and the unknown instrument are each there to be left out of some
  // sums and kept in others.
  auto account = Account({{"rb2405", '0', 3000, 100},
                          {"rb2410", '1', 4000},
                          {"T2406", '0', 20000},
                          {"m2409-P-3000", '1', 900},
                          {"zz999", '0', 800}});
  // 3000 + 100, since hedge margin counts. T2406 is left out as a bond future and zz999 because
  // the store cannot say that it is a future.
  EXPECT_EQ(account->GetFuturesMargin(1, false), 3100);
  EXPECT_EQ(account->GetFuturesMargin(1, true), 23100);
  // The short put's 900 is missing here but is part of GetShortMargin below.
  EXPECT_EQ(account->GetFuturesMargin(2, false), 4000);
  // A kind other than 1, 2 or 3 gives 0 rather than falling back to one of them.
  EXPECT_EQ(account->GetFuturesMargin(4, true), 0);
  EXPECT_EQ(account->GetFuturesMargin(0, true), 0);
  // Long, short and by product over every position, unknown instruments included.
  EXPECT_EQ(account->GetLongMargin(), 3100 + 20000 + 800);
  // 4000 of futures plus 900 of the short option.
  EXPECT_EQ(account->GetShortMargin(), 4900);
  EXPECT_EQ(account->GetLongMarginByProduct("rb"), 3100);
  EXPECT_EQ(account->GetShortMarginByProduct("rb"), 4000);
  // The outputs start at -1 so that a value the call failed to write would be noticed.
  double longMargin = -1, shortMargin = -1;
  // The result is long minus short, and the two sides come back through the references. The flag
  // drops only the bond future's 20000: the option and the unknown instrument still count, unlike
  // in GetFuturesMargin.
  EXPECT_EQ(account->GetMargins(longMargin, shortMargin, false), 3100 + 800 - 4900);
  EXPECT_EQ(longMargin, 3900);
  EXPECT_EQ(account->GetMargins(longMargin, shortMargin, true), 23900 - 4900);
}

// One row of the single-product table. The same positions are asked for kinds 1, 2 and 3, so a row
// shows both sides next to what kind 3 makes of them.
struct ProductMarginCase {
  const char* name;
  std::vector<P> positions;
  const char* product;
  int enabled;
  double kind1, kind2, kind3;
};

// For one product, kind 3 no longer adds the sides where the exchange charges both: EC with 3000
// long and 4000 short gives the difference 1000, although the whole account is charged 7000. IF
// and IC are also looked at separately, so IF gives 100000 here while the family would give
// 120000.
TEST_F(RealAccountMeasuresTest, ProductMarginsHaveNoFamilies) {
  // Only the value 1 enables the measure. The rows with 0 and 2 expect 0 for all kinds, so enabled
  // must not be treated as a plain true or false.
  const ProductMarginCase cases[] = {
      {"SHFE by product", {{"rb2405", '0', 3000}, {"rb2410", '1', 4000}}, "rb", 1, 3000, 4000, 4000},
      {"INE EC: both charged, the difference", {{"EC2406", '0', 3000}, {"EC2406", '1', 4000}}, "EC", 1, 3000, 4000,
       1000},
      {"DCE: the difference", {{"m2409", '0', 3000}, {"m2501", '1', 4000}}, "m", 1, 3000, 4000, 1000},
      {"CZCE equal sides", {{"SR405", '0', 5000}, {"SR405", '1', 5000}}, "SR", 1, 5000, 5000, 5000},
      {"IF alone", {{"IF2406", '0', 100000}, {"IC2406", '1', 120000}}, "IF", 1, 100000, 0, 100000},
      {"IC alone", {{"IF2406", '0', 100000}, {"IC2406", '1', 120000}}, "IC", 1, 0, 120000, 120000},
      {"not enabled", {{"rb2405", '0', 3000}, {"rb2410", '1', 4000}}, "rb", 0, 0, 0, 0},
      {"enabled must be 1", {{"rb2405", '0', 3000}}, "rb", 2, 0, 0, 0},
      {"options are not futures", {{"m2409-C-3000", '1', 900}}, "m_o", 1, 0, 0, 0},
  };
  for (const ProductMarginCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto account = Account(c.positions);
    EXPECT_DOUBLE_EQ(account->GetProductFuturesMargin(c.product, c.enabled, 1), c.kind1);
    EXPECT_DOUBLE_EQ(account->GetProductFuturesMargin(c.product, c.enabled, 2), c.kind2);
    EXPECT_DOUBLE_EQ(account->GetProductFuturesMargin(c.product, c.enabled, 3), c.kind3);
    // As in the account-wide measure, an unknown kind gives 0.
    EXPECT_DOUBLE_EQ(account->GetProductFuturesMargin(c.product, c.enabled, 4), 0);
  }
}

// The option measures use the same kinds as the futures ones, and futures are ignored: the 99999
// on rb2405 must not appear in any of the results.
TEST_F(RealAccountMeasuresTest, OptionMarginsFollowTheExchangeRules) {
  // DCE options are always charged; CZCE options by instrument.
  auto account = Account({{"m2409-C-3000", '0', 0},
                          {"m2409-C-3000", '1', 900},
                          {"m2409-P-3000", '1', 700},
                          {"SR405C6000", '0', 500},
                          {"SR405C6000", '1', 400},
                          {"rb2405", '1', 99999}});
  EXPECT_EQ(account->GetOptionMargin(1), 500);
  // 900 + 700 + 400, each short option in full.
  EXPECT_EQ(account->GetOptionMargin(2), 2000);
  // The DCE shorts count in full, 900 + 700. For SR405C6000 the long 500 beats the short 400, so
  // 400 is dropped.
  EXPECT_EQ(account->GetOptionMargin(3), 900 + 700 + 500);
  EXPECT_EQ(account->GetOptionMargin(0), 0);
  // The product here is the option's own, m_o, and not the underlying's m.
  EXPECT_EQ(account->GetProductOptionMargin("m_o", 1, 3), 1600);
  EXPECT_EQ(account->GetProductOptionMargin("SR_o", 1, 3), 500);
  // The same call with enabled 0 gives 0 instead of 500.
  EXPECT_EQ(account->GetProductOptionMargin("SR_o", 0, 3), 0);
}

// Side A takes long calls and short puts, side B short calls and long puts, and both outputs are
// positive amounts. The result is A minus B, so its sign tells which way the options lean.
TEST_F(RealAccountMeasuresTest, OptionDeltaValuesBySide) {
  // The delta belongs to the instrument in the store and not to a position, so it applies to both
  // the long and the short of that option.
  m_instruments.FindInstrument("m2409-P-3000")->SetDelta(-0.4);
  m_instruments.FindInstrument("m2409-C-3000")->SetDelta(0.5);
  // A long put: side B. A short call: side B. A long call: side A.
  auto account = Account({{"m2409-P-3000", '0', 0, 0, 1, 100000}});
  double a = -1, b = -1;
  // 100000 * 0.4 = 40000 goes to side B, and A - B = 0 - 40000.
  EXPECT_DOUBLE_EQ(account->GetOptionDeltaValue(a, b), -40000);
  EXPECT_EQ(a, 0);
  EXPECT_DOUBLE_EQ(b, 40000);
  // Starting at 5 shows that the method adds to what the map already holds.
  std::map<std::string, double> byUnderlying{{"m", 5}};
  account->AddOptionDeltaByUnderlying(byUnderlying);
  // The sign differs from GetOptionDeltaValue. Here the signed value 100000 * -0.4 = -40000 is
  // negated because a long put is on side B, so the same position that gave -40000 above adds
  // +40000.
  EXPECT_DOUBLE_EQ(byUnderlying["m"], 5 + 40000) << "the signed delta, side B negated";

  // One position for each kind of contribution, plus an option without an underlying, which must
  // not break the sums.
  account = Account({{"m2409-C-3000", '0', 0, 0, 1, 1000},
                     {"m2409-C-3000", '1', 0, 0, 1, 3000},
                     {"m2409-P-3000", '1', 0, 0, 1, 2000},
                     {"ZZ-C-1", '0', 0, 0, 1, 1000}});
  // A: long call 500 + short put 800; B: short call 1500; the unlinked option counts with delta 0.
  EXPECT_DOUBLE_EQ(account->GetOptionDeltaValue(a, b), 1300 - 1500);
  // Matches the account's total because the only option outside m_o has delta 0.
  EXPECT_DOUBLE_EQ(account->GetProductOptionDeltaValue("m_o", a, b), -200);
  EXPECT_DOUBLE_EQ(a, 1300);
  // The method only adds, so the entry from the first account has to be cleared before the map is
  // compared as a whole.
  byUnderlying.clear();
  account->AddOptionDeltaByUnderlying(byUnderlying);
  // Long call +500, short call -1500, short put (side A) -800; no store underlying: key "".
  EXPECT_EQ(byUnderlying, (std::map<std::string, double>{{"", 0}, {"m", 500 - 1500 - 800}}));
}

TEST_F(RealAccountMeasuresTest, SumsOverTheAccountAndOneProduct) {
  // From here the last two numbers of a row, volume and market value, matter most.
  auto account = Account({{"rb2405", '0', 3000, 0, 2, 70000},
                          {"rb2410", '1', 4000, 0, 3, 100000},
                          {"T2406", '0', 20000, 0, 1, 1000000},
                          {"m2409-C-3000", '0', 0, 0, 4, 5000},
                          {"zz999", '1', 10, 0, 5, 7}});
  EXPECT_EQ(account->GetTotalVolume(), 15);
  int longVolume = -1, shortVolume = -1;
  // Long 2 + 1 + 4 = 7 and short 3 + 5 = 8, with options and unknown instruments included.
  EXPECT_EQ(account->GetNetVolume(longVolume, shortVolume), 7 - 8);
  // Long and short values are added, not netted. The flag leaves out only the bond future's
  // 1000000.
  EXPECT_EQ(account->GetMarketValue(false), 70000 + 100000 + 5000 + 7);
  EXPECT_EQ(account->GetMarketValue(true), 70000 + 100000 + 1000000 + 5000 + 7);
  double longValue = -1, shortValue = -1;
  // Narrower than GetMarketValue: the option's 5000 and the 7 of zz999 are left out, and the short
  // side is subtracted.
  EXPECT_EQ(account->GetFuturesMarketValue(longValue, shortValue, false), 70000 - 100000);
  EXPECT_EQ(account->GetFuturesMarketValue(longValue, shortValue, true), 1070000 - 100000);
  EXPECT_EQ(account->GetProductVolume("rb"), 5);
  // 70000 + 100000, again without regard to direction. The futures variant below subtracts and
  // gives -30000.
  EXPECT_EQ(account->GetProductMarketValue("rb"), 170000);
  EXPECT_EQ(account->GetProductNetVolume("rb", longVolume, shortVolume), -1);
  double longMargin = -1, shortMargin = -1;
  EXPECT_EQ(account->GetProductMargins("rb", longMargin, shortMargin), -1000);
  EXPECT_EQ(account->GetProductFuturesMarketValue("rb", longValue, shortValue), -30000);
  EXPECT_EQ(account->GetProductFuturesMarketValue("unknown", longValue, shortValue), 0) << "needs the instrument";
  EXPECT_EQ(account->GetProductVolume("unknown"), 5) << "reads the position alone";
  EXPECT_FALSE(account->IsAllCffex());
  // A position in an instrument the store does not know does not count against the answer.
  EXPECT_TRUE(Account({{"IF2406", '0', 1}, {"zz999", '0', 1}})->IsAllCffex());
  // An account without positions also counts as all CFFEX, so a true result does not prove that
  // anything is held.
  EXPECT_TRUE(Account({})->IsAllCffex());

  account->commission = 50;
  account->closeProfit = 20;
  account->positionProfit = -100;
  // Costs minus both profits: 50 - 20 - (-100) = 130. A loss comes out positive.
  EXPECT_EQ(account->GetNetLoss(), 130);
}

// Each position's value is cut to a whole number toward zero before it is added. Adding first and
// cutting afterwards would give other totals.
TEST_F(RealAccountMeasuresTest, ContributionsByProductAreTruncatedFirst) {
  auto account = Account({{"rb2405", '0', 3000.9, 0, 1, 10.9},
                          {"rb2410", '0', 1000.9, 0, 1, 10.9},
                          {"hc2405", '1', 2000.5, 0, 1, 5.5},
                          {"T2406", '0', 10, 0, 1, 99},
                          {"m2409-C-3000", '0', 7.7, 0, 1, 8.8},
                          {"zz999", '0', 3.3, 0, 1, 1}});
  // With the starting 1, rb becomes 1 + 10 + 10 = 21, where adding first would reach 22.8. The
  // short hc goes from -5.5 to -5, not to -6.
  std::map<std::string, double> values{{"rb", 1}};
  account->AddFuturesMarketValueByProduct(values, false);
  EXPECT_EQ(values, (std::map<std::string, double>{{"hc", -5}, {"rb", 21}}));
  values.clear();
  account->AddFuturesMarketValueByProduct(values, true);
  EXPECT_EQ(values["T"], 99);
  // This exposure is built from margins, not from market values: rb is 3000 + 1000 = 4000. It also
  // keeps the option and the unknown instrument, which the market value map above leaves out.
  std::map<std::string, double> exposure;
  account->AddNetExposureByProduct(exposure, false);
  EXPECT_EQ(exposure, (std::map<std::string, double>{{"hc", -2000}, {"m_o", 7}, {"rb", 4000}, {"unknown", 3}}));
}

TEST_F(RealAccountMeasuresTest, PoolFuturesMarginAppliesAFamilyOnlyWhenThePoolHoldsItWhole) {
  // Pool items pair a code with its type. A product has type 1.
  m_pools.Add(1, "three index", {{"IF", 1}, {"IH", 1}, {"IC", 1}});
  // Holds all four index products, so the family rule can apply. Pool 1 lacks IM and therefore
  // falls back to netting by product.
  m_pools.Add(2, "all index", {{"IF", 1}, {"IH", 1}, {"IC", 1}, {"IM", 1}, {"rb", 1}});
  // All four bond products but only two of the index ones, so within one pool the first family
  // applies and the second does not.
  m_pools.Add(3, "bonds", {{"T", 1}, {"TS", 1}, {"TF", 1}, {"TL", 1}, {"IF", 1}, {"IC", 1}});
  auto account = Account({{"IF2406", '0', 100000},
                          {"IC2406", '1', 120000},
                          {"IF2406", '1', 30000},
                          {"T2406", '0', 20000},
                          {"TF2406", '1', 15000},
                          {"rb2405", '0', 3000},
                          {"rb2410", '1', 4000}});
  // Only used as the divisor when a ratio is asked for.
  account->dinamicProfit = 500000;
  // Pool 1: by product: IF long 100000 vs short 30000 charges the long; IC alone is charged.
  EXPECT_DOUBLE_EQ(account->GetPoolFuturesMargin(1, 1, 3, false), 100000 + 120000);
  // Pool 2: the index family once: max(100000, 150000); rb by product.
  EXPECT_DOUBLE_EQ(account->GetPoolFuturesMargin(2, 1, 3, false), 150000 + 4000);
  // Pool 3: bonds as a family when included, index products by product.
  EXPECT_DOUBLE_EQ(account->GetPoolFuturesMargin(3, 1, 3, true), 20000 + 100000 + 120000);
  EXPECT_DOUBLE_EQ(account->GetPoolFuturesMargin(3, 1, 3, false), 100000 + 120000);
  // Long side only: IF 100000 and rb 3000. The bond futures are not in this pool.
  EXPECT_DOUBLE_EQ(account->GetPoolFuturesMargin(2, 1, 1, false), 103000);
  // 120000 + 30000 + 4000, with both shorts of the index family.
  EXPECT_DOUBLE_EQ(account->GetPoolFuturesMargin(2, 1, 2, false), 154000);
  EXPECT_DOUBLE_EQ(account->GetPoolFuturesMargin(2, 1, 5, false), 0);
  // The second argument chooses the unit: 1 gives the amount, 0 the amount as a share of
  // dinamicProfit.
  EXPECT_DOUBLE_EQ(account->GetPoolFuturesMargin(2, 0, 3, false), 154000 / 500000.0);
  // A zero divisor must give 0 and not infinity.
  account->dinamicProfit = 0;
  EXPECT_EQ(account->GetPoolFuturesMargin(2, 0, 3, false), 0);
  EXPECT_EQ(account->GetPoolFuturesMargin(99, 1, 3, false), 0);
  // The arguments are the other way round from GetPoolFuturesMargin: the kind comes first, then
  // the pool. Kind 3 here is the plain sum of both sides without netting, 257000 for pool 2 where
  // the larger-side rule charged 154000.
  EXPECT_EQ(account->GetPoolMargin(3, 2), 100000 + 120000 + 30000 + 3000 + 4000);
  EXPECT_EQ(account->GetPoolMargin(1, 1), 100000);
  // Kind 4 of the existing pool 1, not a missing pool.
  EXPECT_EQ(account->GetPoolMargin(4, 1), 0);
}

TEST_F(RealAccountMeasuresTest, PoolOptionMarginTakesTheLargerSidePerUnderlyingProduct) {
  // Type 4 selects options by product and type 3 a single option contract. SR405P6000 is not
  // listed, so its 9999 must stay out although it shares the underlying SR405.
  m_pools.Add(1, "options", {{"m_o", 4}, {"SR405C6000", 3}});
  auto account = Account({{"m2409-C-3000", '1', 900},
                          {"m2501-C-3000", '0', 0},
                          {"m2409-P-3000", '0', 1200},
                          {"SR405C6000", '1', 400},
                          {"SR405P6000", '1', 9999},
                          {"m2409", '1', 5000}});
  // m: long 1200 against short 900; SR: short 400 only.
  EXPECT_DOUBLE_EQ(account->GetPoolOptionMargin(1, 1, 3), 1200 + 400);
  // Long side only, and SR has no long.
  EXPECT_DOUBLE_EQ(account->GetPoolOptionMargin(1, 1, 1), 1200);
  // 900 for m and 400 for SR.
  EXPECT_DOUBLE_EQ(account->GetPoolOptionMargin(1, 1, 2), 1300);
  EXPECT_EQ(account->GetPoolOptionMargin(1, 1, 7), 0);
  account->dinamicProfit = 0;
  EXPECT_EQ(account->GetPoolOptionMargin(1, 0, 3), 0);
  account->dinamicProfit = 16000;
  // 1600 / 16000.
  EXPECT_DOUBLE_EQ(account->GetPoolOptionMargin(1, 0, 3), 0.1);
}

TEST_F(RealAccountMeasuresTest, AnUnknownPoolGivesZeroAndLeavesTheOutputs) {
  auto account = Account({{"rb2405", '0', 3000, 0, 2, 70000}});
  // Four different start values, so that an overwritten or swapped output shows.
  int longVolume = -1, shortVolume = -2;
  double longValue = -3, shortValue = -4;
  EXPECT_EQ(account->GetPoolVolume(5), 0);
  EXPECT_EQ(account->GetPoolNetVolume(5, longVolume, shortVolume), 0);
  EXPECT_EQ(account->GetPoolMargins(5, longValue, shortValue, true), 0);
  EXPECT_EQ(account->GetPoolFuturesMarketValue(5, longValue, shortValue, true), 0);
  EXPECT_EQ(account->GetPoolOptionDeltaValue(5, longValue, shortValue), 0);
  EXPECT_EQ(std::make_pair(longVolume, shortVolume), std::make_pair(-1, -2));
  EXPECT_EQ(std::make_pair(longValue, shortValue), std::make_pair(-3.0, -4.0));
  EXPECT_EQ(account->GetPoolAbsExposureValue(5, true, true, true), 0);
  // Without a product-group view no pool exists.
  m_pools.Add(5, "rb", {{"rb", 1}});
  // The account was built before the pool was added, so pools are looked up at each call and not
  // kept in the account.
  EXPECT_EQ(account->GetPoolVolume(5), 2);
  SetAppProductGroupPools(nullptr);
  EXPECT_EQ(account->GetPoolVolume(5), 0);
}

TEST_F(RealAccountMeasuresTest, PoolSumsOverItsFuturesItems) {
  // Mixes products with one instrument, written in upper case to test the comparison. Only hc2405
  // itself is picked by that item, not the hc product.
  m_pools.Add(1, "black", {{"rb", 1}, {"HC2405", 0}, {"T", 1}});
  auto account = Account({{"rb2405", '0', 3000, 0, 2, 70000},
                          {"rb2410", '1', 4000, 0, 3, 100000},
                          {"hc2405", '1', 100, 0, 1, 500},
                          {"T2406", '0', 20000, 0, 1, 1000000},
                          {"m2409", '0', 1, 0, 9, 9}});
  // 2 + 3 + 1 + 1. The 9 lots of m2409 are outside the pool.
  EXPECT_EQ(account->GetPoolVolume(1), 7) << "items compare without case";
  int longVolume = 0, shortVolume = 0;
  EXPECT_EQ(account->GetPoolNetVolume(1, longVolume, shortVolume), 3 - 4);
  EXPECT_EQ(account->GetPoolMarketValue(1, false), 170500);
  EXPECT_EQ(account->GetPoolMarketValue(1, true), 1170500);
  double longMargin = 0, shortMargin = 0;
  // Short is 4000 + 100, and the bond's 20000 long is left out by the flag.
  EXPECT_EQ(account->GetPoolMargins(1, longMargin, shortMargin, false), 3000 - 4100);
  EXPECT_EQ(account->GetPoolFuturesMarketValue(1, longMargin, shortMargin, false), 70000 - 100500);

  // Trade values come from trades, not from positions: 2 lots * 3500 * multiplier 10 = 70000.
  TradeField trade{};
  CopyText(trade.InstrumentID, "rb2410");
  CopyText(trade.OrderSysID, "1");
  CopyText(trade.TradeID, "1");
  trade.Volume = 2;
  trade.Price = 3500;
  account->AddSubTrade(trade);
  CopyText(trade.InstrumentID, "m2409");
  // A new trade ID keeps this trade apart from the first. It has the same volume and price but
  // lies outside the pool, so counting it would double the pool's value.
  CopyText(trade.TradeID, "2");
  account->AddSubTrade(trade);
  EXPECT_EQ(account->GetPoolTradeValue(1), 70000);
  EXPECT_EQ(account->GetProductTradeValue("m"), 70000);
  EXPECT_EQ(account->GetInstrumentTradeValue("rb2410"), 70000);
  // The account holds rb2405 but has not traded it.
  EXPECT_EQ(account->GetInstrumentTradeValue("rb2405"), 0);
}

// Returns the expanded list by value, so that a whole pool can be compared in one line, order
// included.
std::vector<std::string> Codes(const RealAccount& account, int poolId) {
  std::vector<std::string> codes;
  account.ExpandPoolCodes(poolId, codes);
  return codes;
}

TEST_F(RealAccountMeasuresTest, PoolCodesListAProductInsteadOfItsInstruments) {
  auto account = Account({});
  // The product comes last and must replace the two instruments already collected.
  m_pools.Add(1, "instruments first", {{"rb2405", 0}, {"rb2410", 0}, {"rb", 1}});
  // The reverse order: an instrument that follows its own product adds nothing.
  m_pools.Add(2, "product first", {{"rb", 1}, {"rb2405", 0}});
  m_pools.Add(3, "twice", {{"m2409", 0}, {"m2409", 0}, {"hc", 1}});
  // Type 2 names another pool, whose codes are inserted at that place. A name that no pool has is
  // skipped without stopping the expansion.
  m_pools.Add(4, "nested", {{"SR405", 0}, {"product first", 2}, {"no such pool", 2}, {"m", 1}});
  m_pools.Add(5, "unknown codes", {{"zz1", 0}, {"zz2", 0}, {"m2409", 0}, {"zz3", 0}});
  EXPECT_EQ(Codes(*account, 1), (std::vector<std::string>{"rb"}));
  EXPECT_EQ(Codes(*account, 2), (std::vector<std::string>{"rb"}));
  EXPECT_EQ(Codes(*account, 3), (std::vector<std::string>{"m2409", "hc"}));
  EXPECT_EQ(Codes(*account, 4), (std::vector<std::string>{"SR405", "rb", "m"}));
  // A listed code the store does not know decides nothing, so what follows it
  // alone is not appended.
  EXPECT_EQ(Codes(*account, 5), (std::vector<std::string>{"zz1"}));
  EXPECT_TRUE(Codes(*account, 99).empty());
}

// A pool already visited is not entered again, which is what ends the recursion when A names B and
// B names A, or when C names itself.
TEST_F(RealAccountMeasuresTest, PoolsThatNameEachOtherAreExpandedOnce) {
  auto account = Account({});
  m_pools.Add(1, "A", {{"rb", 1}, {"B", 2}});
  m_pools.Add(2, "B", {{"m", 1}, {"A", 2}, {"C", 2}});
  m_pools.Add(3, "C", {{"C", 2}, {"B", 2}, {"SR", 1}});
  EXPECT_EQ(Codes(*account, 1), (std::vector<std::string>{"rb", "m", "SR"}));
  // Starting at C: the item C is skipped, B gives m and then rb through A, and C's own SR comes
  // last. The order follows the nesting, so it depends on where the expansion starts.
  EXPECT_EQ(Codes(*account, 3), (std::vector<std::string>{"m", "rb", "SR"}));
}

TEST_F(RealAccountMeasuresTest, PoolExposureIsTheAbsoluteNetPerCode) {
  m_instruments.FindInstrument("m2409-C-3000")->SetDelta(0.5);
  m_instruments.FindInstrument("m2409-P-3000")->SetDelta(-0.4);
  // Both m and m_o are listed, yet the options must count once. They are found under their
  // underlying's product m, so m_o adds nothing.
  m_pools.Add(1, "m", {{"m", 1}, {"rb2405", 0}, {"m_o", 4}});
  auto account = Account({{"m2409-C-3000", '0', 0, 0, 1, 10000},
                          {"m2409-P-3000", '0', 0, 0, 1, 10000},
                          {"m2409", '0', 0, 0, 1, 30000},
                          {"m2501", '1', 0, 0, 1, 50000},
                          {"rb2405", '1', 0, 0, 1, 7000}});
  // Options under code m: A = long call 5000, B = long put -4000: |5000 - (-4000)|.
  EXPECT_DOUBLE_EQ(account->GetPoolOptionAbsExposure(1), 9000);
  // Futures: m |30000 - 50000| + rb2405 |0 - 7000|.
  EXPECT_DOUBLE_EQ(account->GetPoolAbsExposureValue(1, true, true, false), 20000 + 7000 + 9000);
  // The first flag selects futures and the second options, and the two parts are simply added.
  EXPECT_DOUBLE_EQ(account->GetPoolAbsExposureValue(1, true, false, false), 27000);
  EXPECT_DOUBLE_EQ(account->GetPoolAbsExposureValue(1, false, true, false), 9000);
  EXPECT_DOUBLE_EQ(account->GetPoolAbsExposureValue(1, false, false, false), 0);
  // Options of the pool's option items by their underlying's product: none is "m_o".
  double a = 0, b = 0;
  EXPECT_EQ(account->GetPoolOptionDeltaValue(1, a, b), 0);
  // The pool measures match option items differently. The delta value compares the item with the
  // underlying's product, so it needs m, whereas GetPoolOptionMargin finds the same options
  // through m_o.
  m_pools.Add(2, "m options", {{"m", 4}});
  EXPECT_DOUBLE_EQ(account->GetPoolOptionDeltaValue(2, a, b), 5000 - 4000);
}

TEST_F(RealAccountMeasuresTest, LargerSideTestOfOnePosition) {
  auto account = Account({{"SR405", '0', 5000}, {"SR405", '1', 5000}, {"EC2406", '0', 1}, {"EC2406", '1', 9}});
  // With equal sides the long is the smaller one, so exactly one side is dropped and the short is
  // charged.
  EXPECT_TRUE(account->IsSmallerSide(*account->GetPosition("SR405", '0'), 1));
  EXPECT_FALSE(account->IsSmallerSide(*account->GetPosition("SR405", '1'), 1));
  EXPECT_TRUE(account->IsSmallerSide(*account->GetPosition("SR405", '0'), 2));
  EXPECT_FALSE(account->IsSmallerSide(*account->GetPosition("EC2406", '0'), 2)) << "INE EC is exempt";
  // The exemption of EC belongs to rule 2 alone. Under rule 1 the long 1 is smaller than the short
  // 9.
  EXPECT_TRUE(account->IsSmallerSide(*account->GetPosition("EC2406", '0'), 1));
  // Any position passes under rule 3 here, even the one that rules 1 and 2 drop.
  EXPECT_FALSE(account->IsSmallerSide(*account->GetPosition("SR405", '0'), 3));
  // A future has no underlying, and the answer is an empty text rather than null, which
  // std::string could not be built from.
  EXPECT_EQ(std::string(account->GetUnderlyingProduct(*account->GetPosition("SR405", '0'))), "");
  EXPECT_TRUE(RealAccount::IsExcludedBond("TS", false));
  EXPECT_FALSE(RealAccount::IsExcludedBond("TS", true));
  EXPECT_FALSE(RealAccount::IsExcludedBond("IF", false));
}

TEST_F(RealAccountMeasuresTest, PremiumOfType2Options) {
  InstrumentInfo* typeE = MakeOption("m2409-C-3100", "m_o", "DCE", "m2409", '1', 3100);
  // The type is changed before the instrument is added. It is what keeps this option out of the
  // premium, although it is an m_o call like the one that counts.
  typeE->InstrumentType = 'e';
  m_instruments.AddInstrument(typeE);
  auto account = std::make_unique<RealAccount>(&m_instruments);
  PositionInfo* option = Position("m2409-C-3000", '0', 3, 0);
  // The two parts have different open prices, so the premium needs their average weighted by
  // volume: (2 * 100 + 1 * 130) / 3 = 110. An unweighted average would give 115.
  option->SpecVolume = 2;
  option->HedgeVolume = 1;
  option->OpenPrice = 100;
  option->HedgeOpenPrice = 130;
  account->AddPosition(option);
  account->AddPosition(Position("m2409-C-3100", '0', 3, 0));
  account->AddPosition(Position("m2409", '0', 3, 0));
  EXPECT_DOUBLE_EQ(account->GetOptionPremiumValue(), 3 * 110.0 * 10);
}

}  // namespace
