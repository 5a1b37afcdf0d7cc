// The margin, market-value and exposure figures of an operation account
// against tables of positions: the exchanges' single-side rules, the CFFEX
// family rule, products, pools and the delta-adjusted exposure.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FundAccountTestSupport.h"
#include "VirtualAccount.h"

namespace {

// Builds small accounts from hand-written position tables and compares each figure with a total
// that can be worked out from the rows. The fixture first fills an instrument store, and a helper
// turns each row into a position of a fresh account over that store; the rows name only instrument
// ids, so product, exchange and underlying depend on it. Equity and underlying values are not part
// of a row, so tests that need them set them before asking for the figure. Accounts in one test
// share the store and the log, so a count of logged errors covers them together.
struct Held {
  const char* instrumentId;
  // '0' is the long side and '1' the short side.
  char direction;
  double margin;
  // Kept apart from margin because the CFFEX rule compares the hedge sides separately; elsewhere
  // the two add up, as in the INE row where 40 and 5 give 45.
  double hedgeMargin;
  double marketValue;
};

// Supplies the instrument store and the account builder. The expected figures depend on the
// products, exchanges and deltas registered here, so a change to them can shift results in several
// tests.
class VirtualAccountMeasuresTest : public FundAccountTest {
 protected:
  void SetUp() override {
    // An override replaces the base version, so the base fixture has to be set up explicitly
    // before the store is filled.
    FundAccountTest::SetUp();
    // CZCE, SHFE, INE, DCE futures; the CFFEX families and a CFFEX product of neither.
    for (const auto& [id, product, exchange] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"SR409", "SR", "CZCE"},  {"cu2405", "cu", "SHFE"},  {"cu2406", "cu", "SHFE"},
             {"sc2405", "sc", "INE"},  {"m2409", "m", "DCE"},     {"IF2406", "IF", "CFFEX"},
             {"IH2406", "IH", "CFFEX"}, {"IC2406", "IC", "CFFEX"}, {"IM2406", "IM", "CFFEX"},
             {"T2409", "T", "CFFEX"},  {"TF2409", "TF", "CFFEX"}, {"TS2409", "TS", "CFFEX"},
             {"TL2409", "TL", "CFFEX"}, {"XX2409", "XX", "CFFEX"}}) {
      m_instruments.AddInstrument(MakeFutures(id, product, exchange));
    }
    // The fourth argument is the underlying future and the fifth tells a call ('1') from a put
    // ('2'). Options have product ids of their own, such as m_o, so they stay out of the figures
    // for product m.
    m_instruments.AddInstrument(MakeOption("m2409-C-3000", "m_o", "DCE", "m2409", '1', 3000));
    m_instruments.AddInstrument(MakeOption("m2409-P-3000", "m_o", "DCE", "m2409", '2', 3000));
    m_instruments.AddInstrument(MakeOption("SR409C6000", "SR_o", "CZCE", "SR409", '1', 6000));
    m_instruments.AddInstrument(MakeOption("cu2405C70000", "cu_o", "SHFE", "cu2405", '1', 70000));
    m_instruments.AddInstrument(MakeOption("cu2405P70000", "cu_o", "SHFE", "cu2405", '2', 70000));
    // The underlying "absent" is not in the store, which gives a known option whose underlying
    // lookup fails.
    m_instruments.AddInstrument(MakeOption("orphan-C", "x_o", "DCE", "absent", '1', 1));
    // The delta is set on the stored instrument, so this has to follow AddInstrument. The put's
    // delta is negative, which makes a long put lower the exposure and a short put raise it.
    m_instruments.FindInstrument("m2409-C-3000")->SetDelta(0.5);
    m_instruments.FindInstrument("m2409-P-3000")->SetDelta(-0.4);
  }

  // An account over the test's instrument store holding the positions; an
  // instrument id the store does not know keeps product "zz".
  std::unique_ptr<VirtualAccount> Account(const std::vector<Held>& held) {
    auto account = std::make_unique<VirtualAccount>(&m_instruments, m_log.get());
    account->accountId = "V01";
    for (const Held& h : held) {
      PositionInfo* p = Position(h.instrumentId, h.direction, 1, h.margin, h.hedgeMargin, 0, "zz");
      p->BrokerID[0] = '\0';
      // The Position helper takes no market value, so it is set separately, before the account
      // receives the position.
      p->MarketValue = h.marketValue;
      account->AddPosition(p);
    }
    return account;
  }
};

// One table of positions with its expected futures margin: mode1 is the long side, mode2 the short
// side, and mode3 the margin charged once the smaller sides are dropped.
struct MarginCase {
  const char* name;
  std::vector<Held> held;
  double mode1, mode2, mode3;
};

// Modes 1 and 2 report the plain side sums even where a side is dropped; only mode 3 applies the
// exchange rules. In "CZCE long larger" mode 2 is still 100, while mode 3 charges 120 and not 220.
TEST_F(VirtualAccountMeasuresTest, FuturesMarginsUnderTheExchangeRules) {
  const MarginCase cases[] = {
      // CZCE, by instrument: of equal sides the long one is dropped.
      {"CZCE equal", {{"SR409", '0', 100, 0, 0}, {"SR409", '1', 100, 0, 0}}, 100, 100, 100},
      {"CZCE long larger", {{"SR409", '0', 120, 0, 0}, {"SR409", '1', 100, 0, 0}}, 120, 100, 120},
      {"CZCE short larger", {{"SR409", '0', 80, 0, 0}, {"SR409", '1', 100, 0, 0}}, 80, 100, 100},
      {"CZCE one side", {{"SR409", '1', 70, 0, 0}}, 0, 70, 70},
      // SHFE, by product over both instruments: long 80 > short 60.
      {"SHFE product", {{"cu2405", '0', 50, 0, 0}, {"cu2406", '0', 30, 0, 0}, {"cu2405", '1', 60, 0, 0}}, 80, 60, 80},
      {"SHFE equal sums", {{"cu2405", '0', 60, 0, 0}, {"cu2406", '1', 60, 0, 0}}, 60, 60, 60},
      {"INE by product", {{"sc2405", '0', 10, 0, 0}, {"sc2405", '1', 40, 5, 0}}, 10, 45, 45},
      // Other exchanges charge both sides.
      {"DCE never dropped", {{"m2409", '0', 100, 0, 0}, {"m2409", '1', 100, 0, 0}}, 100, 100, 200},
      // CFFEX families: max of each side per family, hedge and speculation apart.
      {"CFFEX families",
       {{"IF2406", '0', 100, 0, 0}, {"IH2406", '1', 70, 0, 0}, {"T2409", '0', 40, 0, 0}, {"TF2409", '1', 50, 0, 0}},
       140, 120, 150},
      {"CFFEX hedge apart", {{"IC2406", '0', 30, 20, 0}, {"IM2406", '1', 10, 40, 0}}, 50, 50, 70},
      {"CFFEX other product", {{"XX2409", '0', 30, 0, 0}, {"XX2409", '1', 20, 0, 0}}, 30, 20, 30},
      // Options and unknown instruments are no futures.
      {"not futures", {{"m2409-C-3000", '0', 500, 0, 0}, {"ab999", '0', 700, 0, 0}}, 0, 0, 0},
  };
  // Each case gets its own account, so no position carries over from the row before.
  for (const MarginCase& c : cases) {
    auto account = Account(c.held);
    EXPECT_DOUBLE_EQ(account->GetFuturesMargin(1, true), c.mode1) << c.name;
    EXPECT_DOUBLE_EQ(account->GetFuturesMargin(2, true), c.mode2) << c.name;
    EXPECT_DOUBLE_EQ(account->GetFuturesMargin(3, true), c.mode3) << c.name;
    // A mode outside 1 to 3 yields 0.
    EXPECT_EQ(account->GetFuturesMargin(4, true), 0) << c.name;
  }
}

// With the flag false the T and TF positions drop out of all three modes. Mode 3 then keeps just
// the index family, the larger of long 100 and short 70, instead of 100 + 50.
TEST_F(VirtualAccountMeasuresTest, BondFuturesAreLeftOutUnlessIncluded) {
  auto account = Account(
      {{"IF2406", '0', 100, 0, 0}, {"IH2406", '1', 70, 0, 0}, {"T2409", '0', 40, 0, 0}, {"TF2409", '1', 50, 0, 0}});
  EXPECT_DOUBLE_EQ(account->GetFuturesMargin(3, false), 100);
  EXPECT_DOUBLE_EQ(account->GetFuturesMargin(1, false), 100);
  EXPECT_DOUBLE_EQ(account->GetFuturesMargin(2, false), 70);
}

// The second argument picks the scope of the comparison: 1 sets the position against the opposite
// side of the same instrument, 2 against the opposite side of the whole product. On a tie the long
// side counts as the smaller, so exactly one side is dropped and never both. Another rule number,
// such as 3, drops nothing.
TEST_F(VirtualAccountMeasuresTest, SmallerSideRules) {
  auto account = Account({{"SR409", '0', 100, 0, 0}, {"SR409", '1', 100, 0, 0}, {"cu2405", '0', 50, 0, 0}});
  const PositionInfo& longSr = *account->FindPosition("SR409", '0');
  const PositionInfo& shortSr = *account->FindPosition("SR409", '1');
  const PositionInfo& longCu = *account->FindPosition("cu2405", '0');
  EXPECT_TRUE(account->IsSmallerSide(longSr, 1));
  EXPECT_FALSE(account->IsSmallerSide(shortSr, 1));
  EXPECT_TRUE(account->IsSmallerSide(longSr, 2));
  EXPECT_FALSE(account->IsSmallerSide(shortSr, 2));
  EXPECT_FALSE(account->IsSmallerSide(longCu, 1)) << "no opposite position";
  EXPECT_FALSE(account->IsSmallerSide(longCu, 2)) << "no opposite side in the product";
  EXPECT_FALSE(account->IsSmallerSide(longSr, 3));
}

// Covers option totals over the account and then the figures of a single product, which handle
// mode 3 differently: the account total adds up the sides that remain, while the product figure is
// the absolute difference of long and short, cut to a whole number.
TEST_F(VirtualAccountMeasuresTest, OptionMarginsAndProductMargins) {
  auto account = Account({{"m2409-C-3000", '0', 100, 0, 0},
                          {"m2409-P-3000", '1', 300, 0, 0},
                          {"SR409C6000", '0', 80, 0, 0},
                          {"cu2405C70000", '0', 55.7, 0, 0},
                          {"cu2405P70000", '1', 20.2, 0, 0},
                          {"SR409", '0', 10, 0, 0},
                          {"orphan-C", '1', 9, 0, 0}});
  EXPECT_DOUBLE_EQ(account->GetOptionMargin(1), 100 + 80 + 55.7);
  // The orphan's 9 counts although its underlying is unknown; the option itself is in the store,
  // and that is enough here.
  EXPECT_DOUBLE_EQ(account->GetOptionMargin(2), 300 + 20.2 + 9);
  // SHFE cu_o: long 55.7 > short 20.2, so the short side is dropped.
  EXPECT_DOUBLE_EQ(account->GetOptionMargin(3), 100 + 300 + 80 + 55.7 + 9);

  EXPECT_DOUBLE_EQ(account->GetProductOptionMargin("cu_o", 1, 1), 55.7);
  EXPECT_DOUBLE_EQ(account->GetProductOptionMargin("cu_o", 1, 2), 20.2);
  EXPECT_DOUBLE_EQ(account->GetProductOptionMargin("cu_o", 1, 3), 55) << "|55.7 - 0| truncated";
  // DCE drops no side, so both enter the difference: |100 - 300| = 200.
  EXPECT_DOUBLE_EQ(account->GetProductOptionMargin("m_o", 1, 3), 200);
  // The second argument must be 1 to get the amount here; 0 and 2 give 0 in this account, where no
  // equity has been set, and so does mode 0.
  EXPECT_EQ(account->GetProductOptionMargin("cu_o", 0, 1), 0);
  EXPECT_EQ(account->GetProductOptionMargin("m_o", 2, 3), 0);
  EXPECT_EQ(account->GetProductOptionMargin("m_o", 1, 0), 0);
  EXPECT_DOUBLE_EQ(account->GetProductFuturesMargin("SR", 1, 3), 10);
  EXPECT_EQ(account->GetProductFuturesMargin("SR", 0, 3), 0);
  EXPECT_EQ(account->GetProductFuturesMargin("m_o", 1, 1), 0) << "options are no futures";

  auto shfe = Account({{"cu2405", '0', 50.5, 0, 0}, {"cu2406", '0', 30, 0, 0}, {"cu2405", '1', 60, 0, 0}});
  EXPECT_DOUBLE_EQ(shfe->GetProductFuturesMargin("cu", 1, 3), 80) << "the short side dropped, 80.5 truncated";
  EXPECT_DOUBLE_EQ(shfe->GetProductFuturesMargin("cu", 1, 1), 80.5);
  EXPECT_DOUBLE_EQ(shfe->GetProductFuturesMargin("cu", 1, 2), 60);
  // These two sums are gross: long and short are added and no exchange rule applies. For the
  // product that is 50.5 + 30 + 60, for the instrument 50.5 + 60.
  EXPECT_DOUBLE_EQ(shfe->GetMarginByProduct("cu"), 140.5);
  EXPECT_DOUBLE_EQ(shfe->GetMarginByInstrument("cu2405"), 110.5);
}

// Separates gross values from net ones. The product value adds both sides, 1000 + 400 + 250, while
// the net value subtracts the short side, 1000 - 650.
TEST_F(VirtualAccountMeasuresTest, MarketValuesByInstrumentProductAndAccount) {
  auto account = Account({{"cu2405", '0', 0, 0, 1000}, {"cu2405", '1', 0, 0, 400}, {"cu2406", '1', 0, 0, 250},
                          {"m2409-C-3000", '0', 0, 0, 70}, {"ab999", '0', 0, 0, 30}});
  EXPECT_DOUBLE_EQ(account->GetLongMarketValue("cu2405"), 1000);
  EXPECT_DOUBLE_EQ(account->GetShortMarketValue("cu2405"), 400);
  EXPECT_DOUBLE_EQ(account->GetMarketValueByProduct("cu"), 1650);
  EXPECT_DOUBLE_EQ(account->GetTotalMarketValue(), 1750);
  // Starting at -1 shows that the call overwrites the outputs, since no expected value here is
  // negative.
  double longValue = -1, shortValue = -1;
  EXPECT_DOUBLE_EQ(account->GetProductNetValue("cu", longValue, shortValue), 350);
  EXPECT_DOUBLE_EQ(longValue, 1000);
  EXPECT_DOUBLE_EQ(shortValue, 650);
  // The option's 70 and the unknown instrument's 30 are left out, so the result equals the net
  // value of cu alone, although the total above counts both.
  EXPECT_DOUBLE_EQ(account->GetFuturesNetValue(longValue, shortValue), 350);
  EXPECT_EQ(LogCount("<error> no find instrument [ab999]"), 1);
}

// The two maps select differently: net values take known futures only, while net margins also take
// options and unknown instruments, the latter under "zz". Long adds, short subtracts, and
// fractions are cut off.
TEST_F(VirtualAccountMeasuresTest, ProductMapsAndExposureMarginTotals) {
  auto account = Account({{"cu2405", '0', 100.9, 0, 1000.7},
                          {"cu2406", '1', 30.5, 0, 400.2},
                          {"m2409", '1', 50, 0, 300},
                          {"m2409-C-3000", '0', 20, 0, 77},
                          {"ab999", '1', 5, 0, 12}});
  // The map starts with an entry to show that the call adds to what it finds, 1 + 1000 - 400 =
  // 601, so a caller wanting fresh totals has to pass an empty map.
  std::map<std::string, double> values{{"cu", 1}};
  account->CollectProductNetValues(values);
  EXPECT_EQ(values, (std::map<std::string, double>{{"cu", 1 + 1000 - 400}, {"m", -300}}));
  std::map<std::string, double> margins;
  account->CollectProductNetMargins(margins);
  EXPECT_EQ(margins, (std::map<std::string, double>{{"cu", 100 - 30}, {"m", -50}, {"m_o", 20}, {"zz", -5}}));
  double positive = -1, negative = -1;
  // Netting happens within a product before the split by sign: cu nets to 70 and joins m_o's 20 as
  // positive, m and zz make up -55. The return value adds the absolute amounts, 90 + 55 = 145.
  EXPECT_DOUBLE_EQ(account->GetExposureMarginTotals(positive, negative), 70 + 50 + 20 + 5);
  EXPECT_DOUBLE_EQ(positive, 90);
  EXPECT_DOUBLE_EQ(negative, -55);
}

// The ratio is the absolute difference of long and short margin over the account's equity, which
// DanimicProfit supplies here.
TEST_F(VirtualAccountMeasuresTest, NetMarginRatio) {
  auto account = Account({{"cu2405", '0', 300, 20, 0}, {"m2409", '1', 100, 0, 0}});
  EXPECT_EQ(account->GetNetMarginRatio(), 1.0) << "equity 0";
  // A tiny equity is treated like zero and gives 1.0, which avoids dividing by almost nothing.
  account->DanimicProfit = 0.000001;
  EXPECT_EQ(account->GetNetMarginRatio(), 1.0);
  account->DanimicProfit = 1100;
  // Hedge margin counts too: 300 + 20 - 100 = 220.
  EXPECT_DOUBLE_EQ(account->GetNetMarginRatio(), 220.0 / 1100);
  auto shortHeavy = Account({{"cu2405", '0', 100, 0, 0}, {"m2409", '1', 300, 0, 0}});
  shortHeavy->DanimicProfit = 1000;
  // More short than long still gives a positive ratio: |100 - 300| / 1000.
  EXPECT_DOUBLE_EQ(shortHeavy->GetNetMarginRatio(), 0.2);
}

// An option contributes its UnderlyingValue times the delta, with the sign turned for a short
// position. A long call gives 10000 * 0.5 = 5000 and a long put 10000 * -0.4 = -4000, so the net
// is 1000 while the futures net stays 0.
TEST_F(VirtualAccountMeasuresTest, ExposureValuesAddTheOptionsDeltas) {
  struct Case {
    const char* name;
    std::vector<Held> held;
    // Matched to held by index, so it must not have more entries than there are positions.
    std::vector<double> underlyingValues;
    double netFutures, deltaNet;
  };
  const Case cases[] = {
      {"long call and long put", {{"m2409-C-3000", '0', 0, 0, 0}, {"m2409-P-3000", '0', 0, 0, 0}}, {10000, 10000},
       0, 5000 - 4000},
      {"short call and short put", {{"m2409-C-3000", '1', 0, 0, 0}, {"m2409-P-3000", '1', 0, 0, 0}}, {10000, 10000},
       0, -5000 + 4000},
      {"futures and an unknown id",
       {{"m2409", '0', 0, 0, 3000}, {"cu2405", '1', 0, 0, 1000}, {"ab999", '0', 0, 0, 9999}},
       {0, 0, 0},
       2000,
       2000},
  };
  for (const Case& c : cases) {
    auto account = Account(c.held);
    for (size_t i = 0; i < c.underlyingValues.size(); ++i) {
      // Relies on GetPositionAt returning positions in the order in which they were added.
      account->GetPositionAt(static_cast<int>(i))->UnderlyingValue = c.underlyingValues[i];
    }
    double netFutures = -1, deltaNet = -1;
    account->GetExposureValues(netFutures, deltaNet);
    EXPECT_DOUBLE_EQ(netFutures, c.netFutures) << c.name;
    EXPECT_DOUBLE_EQ(deltaNet, c.deltaNet) << c.name;
  }
  // One message over all three cases, as only the last table holds the unknown id; its 9999 enters
  // neither figure.
  EXPECT_EQ(LogCount("<error> no find instrument [ab999]"), 1);
}

// A family is compared as a whole only if the pool lists all of its products; otherwise each
// product stands alone. The m2409 position belongs to none of these pools, so its 999 would show
// up in a total that ignored the pool's list.
TEST_F(VirtualAccountMeasuresTest, PoolFuturesMargins) {
  // 1: every index product, not every bond product; 2: all bond products; 3: one product.
  m_pools.Add(1, "index", {{"IF", 1}, {"IH", 1}, {"IC", 1}, {"IM", 1}, {"T", 1}, {"TF", 1}});
  m_pools.Add(2, "bonds", {{"T", 1}, {"TF", 1}, {"TS", 1}, {"TL", 1}});
  // A pool can mix whole products with single instruments: the number beside the key is 1 for the
  // product cu and 0 for the instrument SR409.
  m_pools.Add(3, "cu", {{"cu", 1}, {"SR409", 0}});
  auto account = Account({{"IF2406", '0', 100, 0, 0},
                          {"IH2406", '1', 70, 0, 0},
                          {"T2409", '0', 40, 0, 0},
                          {"TF2409", '1', 50, 0, 0},
                          {"cu2405", '0', 50, 0, 0},
                          {"cu2406", '1', 60, 0, 0},
                          {"SR409", '0', 30, 0, 0},
                          {"m2409", '0', 999, 0, 0}});
  const PoolManager& pools = m_pools.pools;
  // Pool 1: the index family as a whole (100); T and TF under the product rule, each alone in its product.
  EXPECT_DOUBLE_EQ(account->GetPoolFuturesMargin(pools, 1, 1, 3, true), 100 + 40 + 50);
  EXPECT_DOUBLE_EQ(account->GetPoolFuturesMargin(pools, 1, 1, 3, false), 100);
  EXPECT_DOUBLE_EQ(account->GetPoolFuturesMargin(pools, 1, 1, 1, true), 140);
  EXPECT_DOUBLE_EQ(account->GetPoolFuturesMargin(pools, 1, 1, 2, true), 120);
  // Pool 2: the bond family as a whole.
  EXPECT_DOUBLE_EQ(account->GetPoolFuturesMargin(pools, 2, 1, 3, true), 50);
  EXPECT_EQ(account->GetPoolFuturesMargin(pools, 2, 1, 3, false), 0);
  // Pool 3: SHFE cu by product (short 60 larger), CZCE SR409 alone.
  EXPECT_DOUBLE_EQ(account->GetPoolFuturesMargin(pools, 3, 1, 3, true), 60 + 30);
  // The third argument selects the unit: 1 is the amount, 2 the amount divided by equity. With no
  // equity the result is 0, unlike GetNetMarginRatio, which answers 1.0.
  EXPECT_EQ(account->GetPoolFuturesMargin(pools, 3, 2, 3, true), 0) << "over an equity of 0";
  account->DanimicProfit = 900;
  // The pool's 90 over an equity of 900.
  EXPECT_DOUBLE_EQ(account->GetPoolFuturesMargin(pools, 3, 2, 3, true), 0.1);
  EXPECT_EQ(account->GetPoolFuturesMargin(pools, 99, 1, 3, true), 0) << "unknown pool";
}

// Calls and puts on the same underlying are compared together, not per instrument. For m that
// gives max(150, 300) = 300; per instrument it would be 100 for the call plus 300 for the put. The
// SR409 future is ignored, although its option is in the pool.
TEST_F(VirtualAccountMeasuresTest, PoolOptionMarginsChargeTheLargerSidePerUnderlying) {
  // Option products carry 4 and a single option instrument carries 3, where the futures pools use
  // 1 and 0.
  m_pools.Add(5, "options", {{"m_o", 4}, {"cu_o", 4}, {"SR409C6000", 3}});
  auto account = Account({{"m2409-C-3000", '0', 100, 0, 0},
                          {"m2409-P-3000", '1', 300, 0, 0},
                          {"m2409-P-3000", '0', 50, 0, 0},
                          {"cu2405C70000", '0', 55, 0, 0},
                          {"cu2405P70000", '1', 20, 0, 0},
                          {"SR409C6000", '1', 80, 0, 0},
                          {"SR409", '0', 1000, 0, 0}});
  const PoolManager& pools = m_pools.pools;
  EXPECT_DOUBLE_EQ(account->GetPoolOptionMargin(pools, 5, 1, 1), 100 + 50 + 55);
  EXPECT_DOUBLE_EQ(account->GetPoolOptionMargin(pools, 5, 1, 2), 300 + 20 + 80);
  // m: long 150 against short 300; cu: short side dropped by SHFE, long 55; SR: short only, 80.
  EXPECT_DOUBLE_EQ(account->GetPoolOptionMargin(pools, 5, 1, 3), 300 + 55 + 80);
  account->DanimicProfit = 870;
  // The 435 from above over an equity of 870.
  EXPECT_DOUBLE_EQ(account->GetPoolOptionMargin(pools, 5, 2, 3), 0.5);
  EXPECT_EQ(account->GetPoolOptionMargin(pools, 6, 1, 3), 0);
  // The key that groups the options is the underlying's product, so m2409-C-3000 gives "m" and not
  // "m2409" or "m_o".
  EXPECT_EQ(account->GetUnderlyingKey(*account->GetPositionAt(0)), "m");
  EXPECT_EQ(account->GetUnderlyingKey(*account->GetPositionAt(5)), "SR");
  auto orphan = Account({{"orphan-C", '0', 1, 0, 0}, {"ab999", '0', 1, 0, 0}});
  // The key is empty both when the option's underlying is not in the store and when the position's
  // own instrument is not.
  EXPECT_EQ(orphan->GetUnderlyingKey(*orphan->GetPositionAt(0)), "");
  EXPECT_EQ(orphan->GetUnderlyingKey(*orphan->GetPositionAt(1)), "");
}

}  // namespace
