// The price-limit risk of operation-account positions: the product limit
// store and the checks against the limit prices on every quote.
#include <gtest/gtest.h>

#include <algorithm>

#include "ProductLimitRisk.h"
#include "ProductLimitRiskCheck.h"
#include "QuoteChecksTestSupport.h"
#include "WndMessageIds.h"

namespace quotechecks {
namespace {

// Feeds limit records, positions and quotes to ProductLimitRiskCheck and reads the risk and cancel
// messages that reach one registered window. A record built here applies to an account and a
// product, with type 0 giving its limits in ticks and type 1 as fractions of the way from the
// pre-settlement price to the limit price. A check needs a stored record, a position in the
// instrument's index and a quote with usable limit prices. Long positions are measured against the
// lower limit price and short ones against the upper. The update type decides whether a record is
// added (0), deleted (1) or modified (2).
std::unique_ptr<ProductLimitForbidField> Limit(const char* account, const char* product, int type, double forceLow,
                                               double warnLow, double forceHigh = 0, double warnHigh = 0,
                                               int updateType = 0) {
  auto record = std::make_unique<ProductLimitForbidField>();
  *record = ProductLimitForbidField{};
  CopyText(record->AccountID, account);
  CopyText(record->ProductID, product);
  record->Direction = '1';
  record->type = type;
  record->ForceLowLimit = forceLow;
  record->WarnLowLimit = warnLow;
  record->ForceHighLimit = forceHigh;
  record->WarnHighLimit = warnHigh;
  record->UpdateType = updateType;
  return record;
}

// Registers a single view and builds a fresh check for each test, so limit records do not carry
// over from one test to the next.
class ProductLimitTest : public QuoteChecksTest {
 protected:
  void SetUp() override {
    QuoteChecksTest::SetUp();
    m_services.productLimit = m_view.handle;
    m_check = std::make_unique<ProductLimitRiskCheck>(m_virtual, m_services, m_log.get());
  }
  // The level the view hears of for one quote of m2705 (tick 1): 2, 1 at
  // warning level, 0 for a cancel, -1 for nothing.
  int LevelAt(double last, double pre = 3200, double upper = 3500, double lower = 3000) {
    // Comparing the count before and after lets a test call this repeatedly without clearing the
    // window first.
    const size_t before = m_view.received.size();
    m_check->CheckProductLimit(Quote("m2705", last, pre, upper, lower), *m_instruments.FindInstrument("m2705"));
    Pump();
    if (m_view.received.size() == before) return -1;
    // Looks at the newest message alone. With several positions in m2705 the result is the level
    // of the one posted last.
    const Got& got = m_view.received.back();
    if (got.message == UM_ProductLimitRiskCancel) return 0;
    // The message is the same for both levels; lParam tells them apart, 0 for force and anything
    // else for warning.
    return got.lParam == 0 ? 2 : 1;
  }

  Window m_view;
  std::unique_ptr<ProductLimitRiskCheck> m_check;
};

TEST_F(ProductLimitTest, LongPositionsAgainstTheLowerLimitInTicksAndFractions) {
  VirtualAccount& account = OperationAccount("v1", 1000);
  Hold(account, "m2705", '0', 4);
  m_check->OnProductLimit(Limit("v1", "m", 0, 5, 10));
  struct Case {
    double last;
    int level;
  };
  // 3005 is on the force line and counts as reached, 3008 lies between the two lines, 3011 is
  // above both and cancels, and 3000 is the limit price itself.
  for (const Case& c : {Case{3005, 2}, Case{3008, 1}, Case{3011, 0}, Case{3000, 2}}) {
    EXPECT_EQ(LevelAt(c.last), c.level) << c.last;
  }
  // The force-level message: a level row and a position copy.
  m_view.received.clear();
  ASSERT_EQ(LevelAt(3005), 2);
  const ProductLimitRisk& force = *m_view.received.back().As<ProductLimitRisk>();
  ASSERT_TRUE(force.RiskRow && force.Position);
  EXPECT_STREQ(force.RiskRow->AccountID.c_str(), "v1");
  EXPECT_STREQ(force.RiskRow->InstrumentID.c_str(), "m2705");
  EXPECT_STREQ(force.RiskRow->ProductID.c_str(), "m");
  EXPECT_EQ(force.RiskRow->Direction, '0');
  EXPECT_EQ(force.RiskRow->LastPrice, 3005);
  EXPECT_EQ(force.RiskRow->UpperLimitPrice, 3500);
  EXPECT_EQ(force.RiskRow->LowerLimitPrice, 3000);
  EXPECT_EQ(force.RiskRow->Level, 2);
  EXPECT_EQ(force.RiskRow->WarnLimit, 10);
  EXPECT_EQ(force.RiskRow->ForceLimit, 5);
  EXPECT_EQ(force.RiskRow->Volume, 4);
  EXPECT_STREQ(force.Position->AccountID, "v1");
  // The outer ids stay empty at force level because the row already names the position. A cancel
  // does the reverse: it has no row and fills them.
  EXPECT_STREQ(force.AccountID.c_str(), "");
  ASSERT_EQ(LevelAt(3008), 1);
  // A warning brings the row but no position copy, so a receiver has to test the pointer before
  // using it.
  EXPECT_FALSE(m_view.received.back().As<ProductLimitRisk>()->Position);
  ASSERT_EQ(LevelAt(3011), 0);
  const ProductLimitRisk& cancel = *m_view.received.back().As<ProductLimitRisk>();
  EXPECT_STREQ(cancel.AccountID.c_str(), "v1");
  EXPECT_STREQ(cancel.InstrumentID.c_str(), "m2705");
  EXPECT_EQ(cancel.Direction, '0');
  EXPECT_FALSE(cancel.RiskRow);
  // 3005 was quoted twice, once in the loop and once after the clearing. The force level at 3000
  // logs a different last price and does not count here.
  EXPECT_EQ(Logged("<App> <ProductLimit> CheckDownLimitRisk : [instrument:m2705][LastPrice:3005.00]"
                   "[UpperLimitPrice:3500.00][LowerLimitPrice:3000.00][ForceLowLimit:5.00]"),
            2);

  // Fractions of the way from the pre-settlement price: 3200 - 200 x 0.9 = 3020.
  m_check->OnProductLimit(Limit("v1", "m", 1, 0.9, 0, 0, 0, 2));
  // The line itself counts as reached: 3020 is force level, and one tick higher is a cancel
  // because this record has no warning limit.
  EXPECT_EQ(LevelAt(3020), 2);
  EXPECT_EQ(LevelAt(3021), 0);
  EXPECT_EQ(Logged("<App> <ProductLimit> CheckDownLimitRisk : [instrument:m2705][LastPrice:3020.00]"
                   "[UpperLimitPrice:3500.00][LowerLimitPrice:3000.00][fPreSettlePrice:3200.00]"
                   "[ForceLowLimit:0.90]"),
            1);
  // Without a force limit only the warning counts.
  m_check->OnProductLimit(Limit("v1", "m", 0, 0, 10, 0, 0, 2));
  // 3001 would be within a force limit of 5 ticks. With a force limit of 0 that level is skipped
  // and the price falls to the warning line at 3010.
  EXPECT_EQ(LevelAt(3001), 1);
}

TEST_F(ProductLimitTest, ShortPositionsAgainstTheUpperLimitWhateverTheRecordsDirection) {
  VirtualAccount& account = OperationAccount("v1", 1000);
  Hold(account, "m2705", '1');
  auto record = Limit("v1", "m", 0, 5, 10, 5, 10);
  // The record says '0' while the position held is '1'. The result below still comes from the
  // upper limit, so the position's direction picks the side.
  record->Direction = '0';
  m_check->OnProductLimit(std::move(record));
  // The upper side mirrors the lower: 3500 - 5 = 3495 is the force line and 3500 - 10 = 3490 the
  // warning line, so 3491 warns and 3489 cancels.
  EXPECT_EQ(LevelAt(3495), 2);
  const ProductLimitRisk& force = *m_view.received.back().As<ProductLimitRisk>();
  EXPECT_EQ(force.RiskRow->WarnLimit, 10);
  EXPECT_EQ(force.RiskRow->ForceLimit, 5);
  EXPECT_EQ(LevelAt(3491), 1);
  EXPECT_EQ(LevelAt(3489), 0);
  EXPECT_EQ(Logged("<APP> <ProductLimit> CheckUpLimitRisk : [instrument:m2705][LastPrice:3495.00]"
                   "[UpperLimitPrice:3500.00][LowerLimitPrice:3000.00][ForceHighLimit:5.00]"),
            1);
  // The modify replaces the whole record, so the tick limits above no longer apply, and with no
  // warning limit only the force line is left.
  m_check->OnProductLimit(Limit("v1", "m", 1, 0, 0, 0.5, 0, 2));  // 3200 + 300 x 0.5
  EXPECT_EQ(LevelAt(3350), 2);
  EXPECT_EQ(Logged("<App><ProductLimit> CheckUpLimitRisk : [instrument:m2705][LastPrice:3350.00]"
                   "[UpperLimitPrice:3500.00][LowerLimitPrice:3000.00][fPreSettlePrice:3200.00]"
                   "[ForceHighLimit:0.50]"),
            1);
}

TEST_F(ProductLimitTest, AnUnusableQuoteIsLoggedAndPostsNothing) {
  VirtualAccount& account = OperationAccount("v1", 1000);
  Hold(account, "m2705", '0');
  m_check->OnProductLimit(Limit("v1", "m", 0, 5, 10));
  // With good limit prices 3005 would be at force level, so -1 shows that the quote was dropped. A
  // lower limit price of 0 and an upper one of 20000000 each make it unusable.
  EXPECT_EQ(LevelAt(3005, 3200, 3500, 0), -1);
  EXPECT_EQ(LevelAt(3005, 3200, 20000000, 3000), -1);
  EXPECT_EQ(Logged("<Error> Markinfo is error"), 2);
  // Other instruments, products without records and unknown accounts cost nothing.
  m_check->OnProductLimit(Limit("ghost", "m", 0, 5, 10));
  Hold(account, "cu2702", '0');
  // The product of cu2702 has no record, so the check ends without a message even though the
  // account holds a position.
  m_check->CheckProductLimit(Quote("cu2702", 1), *m_instruments.FindInstrument("cu2702"));
  Pump();
  EXPECT_TRUE(m_view.received.empty());
}

TEST_F(ProductLimitTest, TheStoreTakesAddsModifiesAndDeletesByAccount) {
  m_check->OnProductLimit(Limit("v1", "m", 0, 5, 10, 0, 0, 1));  // a delete of nothing
  EXPECT_TRUE(m_check->GetStore().empty());
  m_check->OnProductLimit(Limit("v1", "m", 0, 5, 10, 0, 0, 2));  // a modify of an unknown account adds it
  m_check->OnProductLimit(Limit("v1", "m", 0, 7, 10, 0, 0, 0));  // another add leaves it
  // Still the 5 of the first record and not the 7: an add for an account that is already stored
  // changes nothing.
  ASSERT_EQ(m_check->GetStore().at("m").at("v1")->ForceLowLimit, 5);
  m_check->OnProductLimit(Limit("v1", "m", 0, 8, 10, 0, 0, 2));
  EXPECT_EQ(m_check->GetStore().at("m").at("v1")->ForceLowLimit, 8);
  m_check->OnProductLimit(Limit("v2", "m", 0, 1, 1, 0, 0, 1));  // unknown account of a known product
  // A delete finds its record by product and account; the limits in the message are zero and play
  // no part.
  m_check->OnProductLimit(Limit("v1", "m", 0, 0, 0, 0, 0, 1));
  ASSERT_EQ(m_check->GetStore().count("m"), 1u);  // the node stays, empty
  EXPECT_TRUE(m_check->GetStore().at("m").empty());
  m_check->OnProductLimit(Limit("v1", "cu", 0, 1, 1));
  // Clearing also removes the product nodes, which a delete of the last account leaves behind.
  m_check->OnClearProductLimit();
  EXPECT_TRUE(m_check->GetStore().empty());
}

TEST_F(ProductLimitTest, ARecheckUsesEachPositionsLatestQuote) {
  VirtualAccount& account = OperationAccount("v1", 1000);
  Hold(account, "m2705", '0');
  Hold(account, "cu2702", '1');
  m_check->OnProductLimit(Limit("v1", "m", 0, 5, 10));
  m_check->OnProductLimit(Limit("v1", "cu", 0, 0, 0, 2, 0));
  m_check->OnReCheckProductLimit();
  Pump();
  EXPECT_TRUE(m_view.received.empty()) << "no quotes yet";
  // Quote only stores the price here; CheckProductLimit is not called. The messages therefore come
  // from the recheck, which looks up the latest quote of each position's instrument.
  Quote("m2705", 3005);
  Quote("cu2702", 3490, 3200, 3500, 3000);  // tick 10: 3500 - 20 = 3480
  m_check->OnReCheckProductLimit();
  Pump();
  ASSERT_EQ(m_view.Of(UM_ProductLimitRisk).size(), 2u);
  // Both are at force level: m2705 at 3005 is on its lower line, and cu2702 at 3490 is past its
  // upper line of 3480.
  for (const Got& got : m_view.Of(UM_ProductLimitRisk)) EXPECT_EQ(got.lParam, 0);
}

TEST_F(ProductLimitTest, PositionsAreCheckedByAccountIdThenTheAccountsOrderWhateverTheIndexOrder) {
  // v2 is created before v1 on purpose, so creation order and account id order disagree and the
  // expected order can only come from the id.
  VirtualAccount& second = OperationAccount("v2", 1000);
  VirtualAccount& first = OperationAccount("v1", 1000);
  Hold(second, "m2705", '1');
  Hold(first, "m2705", '1');
  Hold(first, "m2705", '0');
  // Turns the index round as well, so a check that simply walked it would report v1's long before
  // its short.
  std::reverse(m_services.index["m2705"].begin(), m_services.index["m2705"].end());
  for (const char* id : {"v1", "v2"}) m_check->OnProductLimit(Limit(id, "m", 0, 5, 10, 5, 10));
  // A fund position of the same id in the index is not the operation account's.
  m_services.index["m2705"].push_back(NewPosition("v1", "b1", "m2705", '1', 1));
  // 3300 is far from both lines, 3010 for longs and 3490 for shorts, so each of the three
  // positions gets a cancel that shows its place in the order.
  EXPECT_EQ(LevelAt(3300), 0);
  // No account holds this extra position, so the test frees it once the check is done with it.
  delete m_services.index["m2705"].back();
  std::vector<std::string> order;
  for (const Got& got : m_view.received) {
    const ProductLimitRisk& risk = *got.As<ProductLimitRisk>();
    order.push_back(std::string(risk.AccountID.c_str()) + risk.Direction);
  }
  // Each entry is the account id followed by the direction: v1 short, v1 long, v2 short. Within v1
  // the short was held first. The extra position would have shown up as a fourth entry.
  EXPECT_EQ(order, (std::vector<std::string>{"v11", "v10", "v21"}));
}

TEST_F(ProductLimitTest, AFailedPostFreesTheRowAndThePositionCopy) {
  VirtualAccount& account = OperationAccount("v1", 1000);
  Hold(account, "m2705", '0');
  m_check->OnProductLimit(Limit("v1", "m", 0, 5, 10));
  // The handle stays registered, so the check still tries to post and has to clean up when that
  // fails.
  m_view.Close();
  // The sanitizer's leak check sees what a failed post would keep.
  EXPECT_EQ(LevelAt(3005), -1);
  // The force message at 3005 owns a row and a position copy, the warning at 3008 a row alone, so
  // both shapes go through the failure path.
  EXPECT_EQ(LevelAt(3008), -1);
  EXPECT_EQ(Logged("<error> Msg fail"), 2);
}

}  // namespace
}  // namespace quotechecks
