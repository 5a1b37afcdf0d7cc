// The demo desk's book and market: what the book holds adds up at its own
// prices, its dates are after the day it is made for, its rules name what
// exists, and the accounts it places start or end where it says, as the
// risk server revalues them while the walk runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ctime>
#include <map>
#include <set>
#include <string>

#include "DemoBook.h"
#include "DemoDeskBook.h"
#include "DemoMarket.h"
#include "DemoMoneyFeed.h"
#include "KVMonitorRecords.h"

namespace {

// Reads a fixed-size char field up to its first zero byte. N is taken from the array type, so a
// field filled to its last byte, with no terminator, still ends at the field's edge instead of
// running into the next one.
template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Turns the book's raw records of one kind into typed ones, in the book's order. T has to be the
// struct that the kind is stored as, because the bytes are copied over it without any check of the
// type.
template <class T>
std::vector<T> RecordsOf(const riskpeer::DemoBook& book, const char* kind) {
  std::vector<T> records;
  for (const std::string& bytes : book.Records(kind)) {
    // The zeroed record and the smaller of the two sizes go together: a record shorter than T
    // leaves the remaining fields at zero, and a longer one loses its tail. The notice records
    // have such a tail, so their test reads the raw bytes instead.
    T record{};
    std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
    records.push_back(record);
  }
  return records;
}

std::string Today() { return demodesk::DemoMarket::Today(); }

// One book in its three forms: the text as generated, the generator's own account of what it
// placed where, and the parsed records. The tests compare the records with the summary and hand
// the text to the market and the money feed.
struct Made {
  std::string text;
  demodesk::DemoDeskSummary summary;
  riskpeer::DemoBook book;
};

// Makes and parses the book for a yyyymmdd day. A parse error is reported with EXPECT, since
// gtest's ASSERT macros return without a value and can't be used in a function that returns one;
// the test then goes on with whatever was parsed.
Made MakeBook(const std::string& day) {
  Made made;
  // The tests that replay the walk pass this same seed to the market and the feed. With another
  // seed there, the prices would take another path and the placed accounts need not cross their
  // lines.
  made.text = demodesk::MakeDemoDeskBook(day, demodesk::kDemoSeed, &made.summary);
  std::string error;
  EXPECT_TRUE(made.book.Parse(made.text, &error)) << error;
  return made;
}

TEST(DemoDeskBook, HoldsADeskOnTheFiveExchanges) {
  const Made made = MakeBook(Today());
  const auto instruments = RecordsOf<InstrumentField>(made.book, "instrument");
  EXPECT_EQ(made.summary.instruments, static_cast<int>(instruments.size()));
  EXPECT_GE(instruments.size(), 28u);
  std::set<std::string> exchanges;
  std::map<std::string, char> classes;
  for (const InstrumentField& i : instruments) {
    exchanges.insert(Text(i.ExchangeID));
    // The classes are collected in a full pass before the options are looked at, so an option may
    // stand before its underlying in the book.
    classes[Text(i.InstrumentID)] = i.ProductClass;
  }
  EXPECT_EQ(exchanges, (std::set<std::string>{"SHFE", "DCE", "CZCE", "CFFEX", "INE"}));
  int options = 0;
  for (const InstrumentField& i : instruments) {
    if (i.ProductClass != '2') continue;
    ++options;
    // An underlying that isn't in the book gets a zero char from the map's operator[], which
    // differs from '1' and fails here just as an underlying of the wrong class does.
    EXPECT_EQ(classes[Text(i.UnderlyinginstrID)], '1') << Text(i.InstrumentID) << " has no futures underlying";
  }
  EXPECT_GE(options, 8);

  const auto investors = RecordsOf<InvestorField>(made.book, "investor");
  int fund = 0;
  int operation = 0;
  // An empty broker id is what marks an operation account; fund accounts carry one. The other
  // tests tell the two kinds apart in the same way.
  for (const InvestorField& i : investors) (Text(i.BrokerID).empty() ? operation : fund)++;
  EXPECT_EQ(fund, 60);
  EXPECT_EQ(operation, 20);
  EXPECT_EQ(made.book.Records("monitoraccount").size(), investors.size());
  EXPECT_EQ(made.book.Records("accountgroup").size(), investors.size());
  EXPECT_EQ(made.book.Records("accountamount").size(), investors.size());
  EXPECT_EQ(made.book.Records("money").size(), investors.size());
  std::set<int> groups;
  for (const AccountGroupField& g : RecordsOf<AccountGroupField>(made.book, "accountgroup")) groups.insert(g.GroupID);
  EXPECT_GE(groups.size(), 4u);

  // Every instrument is held, so the market view has a row for each.
  std::set<std::string> held;
  for (const InvestorPositionField& p : RecordsOf<InvestorPositionField>(made.book, "position"))
    held.insert(Text(p.InstrumentID));
  EXPECT_EQ(held.size(), instruments.size());
  // The second call relies on the default seed, which is the one MakeBook passes, and gives no
  // summary. Equal texts therefore also show that asking for the summary doesn't change the book.
  EXPECT_EQ(made.text, demodesk::MakeDemoDeskBook(Today())) << "the same day and seed make the same book";
}

TEST(DemoDeskBook, ExpiresAfterTheDayItIsMadeFor) {
  // Days where date arithmetic tends to slip: a Saturday in December, the last day of a year, a
  // Sunday at the end of January, a leap day and a Saturday in June.
  for (const char* day : {"20261219", "20261231", "20270131", "20280229", "20300615"}) {
    const Made made = MakeBook(day);
    const int64_t today = demodesk::DemoMarket::DayNumber(day);
    for (const InstrumentField& i : RecordsOf<InstrumentField>(made.book, "instrument")) {
      const int64_t expiry = demodesk::DemoMarket::DayNumber(Text(i.ExpireDate));
      // Strictly later: an instrument expiring on the book's own day fails, as it would have no
      // time left to trade after it.
      EXPECT_GT(expiry, today) << day << " " << Text(i.InstrumentID) << " expires " << Text(i.ExpireDate);
      if (i.ProductClass == '1') {
        // A future's delivery month is the month of its expiry, with the year in four digits: 2027
        // and 3 give 202703, the first six characters of an expiry such as 20270315.
        EXPECT_EQ(i.DeliveryYear * 100 + i.DeliveryMonth, std::stoi(Text(i.ExpireDate).substr(0, 6)));
      }
    }
  }
}

// Recomputes margin and profit position by position from the market's figures, sums them by
// account, and then checks the account's money against the sums. An error in one position shows up
// in both places.
TEST(DemoDeskBook, MoneyAndMarginAddUpAtTheBooksPrices) {
  const Made made = MakeBook(Today());
  demodesk::DemoMarket market;
  std::string error;
  ASSERT_TRUE(demodesk::DemoMarket::FromBook(made.text, demodesk::kDemoSeed, &market, &error)) << error;
  std::map<std::string, double> margins;
  std::map<std::string, double> profits;
  for (const InvestorPositionField& p : RecordsOf<InvestorPositionField>(made.book, "position")) {
    const int k = market.Find(Text(p.InstrumentID));
    // Find gives a negative index for an unknown instrument. The check has to stop the test here,
    // because the cast to size_t below would turn it into a huge index.
    ASSERT_GE(k, 0) << Text(p.InstrumentID);
    const demodesk::DemoInstrument& i = market.At(static_cast<size_t>(k));
    // Options carry no margin in this book, whichever side is held. For a future with a settlement
    // of 3000, a multiple of 10, 2 lots and a ratio of 0.1, the margin is 3000 * 10 * 2 * 0.1 =
    // 6000.
    const double margin = i.productClass == '2' ? 0 : i.preSettlement * i.multiple * p.Volume * i.marginRatio;
    // A tolerance of 0.006 accepts an amount rounded to cents, which is off by at most 0.005, and
    // still catches a whole cent.
    EXPECT_NEAR(p.Margin, margin, 0.006) << Text(p.InvestorID) << " " << i.id;
    EXPECT_DOUBLE_EQ(p.price, i.preSettlement);
    margins[Text(p.InvestorID)] += p.Margin;
    // Profit runs from the position's price, the previous settlement, to the start price, with the
    // sign turned for shorts. A short of 2 lots with multiple 10, price 3000 and start 2990 gives
    // -1 * -10 * 10 * 2 = 200.
    profits[Text(p.InvestorID)] += (p.Direction == '0' ? 1 : -1) * (i.start - p.price) * i.multiple * p.Volume;
  }
  for (const InvestorMoneyField& m : RecordsOf<InvestorMoneyField>(made.book, "money")) {
    const std::string id = Text(m.AccountID);
    // The tolerance is wider than for the other amounts, 0.05, because the margins added up are
    // themselves rounded amounts and their differences can accumulate over an account's positions.
    EXPECT_NEAR(m.CurrMargin, margins[id], 0.01 * 5) << id;
    EXPECT_NEAR(m.PositionProfit, profits[id], 0.006) << id;
    // Profit on open positions counts towards the balance, so the balance moves with the prices,
    // while the available money is what remains of it after margin.
    EXPECT_NEAR(m.Balance, m.PreBalance + m.CloseProfit + m.PositionProfit - m.Commission, 0.006) << id;
    EXPECT_NEAR(m.Available, m.Balance - m.CurrMargin, 0.006) << id;
    EXPECT_GT(m.PreBalance, 0) << id;
  }
  // Quotes start inside the day's limits; options at their Black-76 price.
  for (size_t k = 0; k < market.Count(); ++k) {
    const demodesk::DemoInstrument& i = market.At(k);
    // Strict on both sides, so that each instrument has room to move either way from its first
    // quote.
    EXPECT_LT(i.start, i.upper) << i.id;
    EXPECT_GT(i.start, i.lower) << i.id;
    if (i.productClass == '2') {
      const int u = market.Find(i.underlying);
      ASSERT_GE(u, 0);
      // An option's start price isn't free: it has to be what the market computes from the
      // underlying's start price. Otherwise the option would jump at the first step without any
      // move of the underlying.
      EXPECT_DOUBLE_EQ(i.start, demodesk::DemoMarket::OptionPrice(i, market.At(static_cast<size_t>(u)).start)) << i.id;
    }
  }
}

TEST(DemoDeskBook, RulesBandsAndLimitsNameWhatExists) {
  const Made made = MakeBook(Today());
  std::set<std::string> instruments;
  std::set<std::string> products;
  for (const InstrumentField& i : RecordsOf<InstrumentField>(made.book, "instrument")) {
    instruments.insert(Text(i.InstrumentID));
    products.insert(Text(i.ProductID));
  }
  std::set<int> pools;
  for (const PoolInfoField& p : RecordsOf<PoolInfoField>(made.book, "pool")) {
    pools.insert(p.PoolId);
    // The pool's Instrument field holds a product id, not an instrument id, so it is looked up
    // among the products.
    EXPECT_EQ(products.count(Text(p.Instrument)), 1u) << p.PoolId;
  }
  std::set<int> plans;
  std::set<int> ruleTypes;
  for (const RiskPlanField& r : RecordsOf<RiskPlanField>(made.book, "plan")) {
    plans.insert(r.RiskPlanId);
    ruleTypes.insert(r.RiskRuleType);
    const std::string object = Text(r.InstrumentID);
    EXPECT_LT(r.WarningAmount, r.ForceCloseAmount) << r.RiskPlanId << "/" << r.RiskRuleType;
    // The object type decides how the InstrumentID field is to be read: 1 is an instrument id, 2 a
    // product id or "all", 3 the number of a pool written as text, and 4 accepts nothing but
    // "all".
    switch (r.RiskObjType) {
      case 1: EXPECT_EQ(instruments.count(object), 1u) << object; break;
      case 2: EXPECT_TRUE(object == "all" || products.count(object) == 1) << object; break;
      // std::stoi throws on text that isn't a number, so a malformed pool id ends this test with
      // an exception rather than a failed comparison.
      case 3: EXPECT_EQ(pools.count(std::stoi(object)), 1u) << object; break;
      case 4: EXPECT_EQ(object, "all"); break;
      default: ADD_FAILURE() << "object type " << r.RiskObjType;
    }
  }
  // Single-instrument, summed and account-level rules.
  for (int type : {1, 2, 5, 8, 11, 14, 16, 19}) EXPECT_EQ(ruleTypes.count(type), 1u) << type;
  std::set<std::string> operation;
  for (const InvestorField& i : RecordsOf<InvestorField>(made.book, "investor"))
    if (Text(i.BrokerID).empty()) operation.insert(Text(i.InvestorID));
  std::map<std::string, int> bands;
  for (const NetValue2RiskPlanField& b : RecordsOf<NetValue2RiskPlanField>(made.book, "band")) {
    // A band refers to its plan by id, so a plan that is renumbered or dropped from the book has
    // to take its bands along.
    EXPECT_EQ(plans.count(b.RiskPlanId), 1u) << b.RiskPlanId;
    bands[Text(b.InvestorID)]++;
  }
  std::set<std::string> lined;
  for (const RiskValueField& v : RecordsOf<RiskValueField>(made.book, "riskvalue")) {
    EXPECT_EQ(v.AccountType, '0');
    EXPECT_LT(v.WarningLine, v.ForceCloseLine) << Text(v.InvestorID);
    lined.insert(Text(v.InvestorID));
  }
  // Comparing whole sets checks both directions: every operation account has its risk lines, and
  // no fund account has any.
  EXPECT_EQ(lined, operation);
  // An account without bands reads as 0 from the map and fails, so four bands are required of each
  // operation account.
  for (const std::string& id : operation) EXPECT_EQ(bands[id], 4) << id;
  std::map<std::string, std::set<std::string>> heldProducts;
  for (const InvestorPositionField& p : RecordsOf<InvestorPositionField>(made.book, "position"))
    heldProducts[Text(p.InvestorID)].insert(Text(p.ProductID));
  // A limit on a product the account doesn't hold fails, since there would be no position for it
  // to apply to. An account without positions yields an empty set here and fails as well.
  for (const PositionLimitField& l : RecordsOf<PositionLimitField>(made.book, "positionlimit"))
    EXPECT_EQ(heldProducts[Text(l.AccountID)].count(Text(l.Product)), 1u) << Text(l.AccountID) << " " << Text(l.Product);
}

// The placed accounts, as the risk server revalues them step by step.
TEST(DemoDeskBook, PlacedAccountsStartAtRiskOrCrossALine) {
  // Runs the feed over the crossing window and compares what each account does with the lists in
  // the summary. The start is checked in both directions; the crossings are checked for the listed
  // accounts.
  const Made made = MakeBook(Today());
  riskpeer::DemoMoneyFeed feed;
  std::string error;
  ASSERT_TRUE(feed.Load(made.book, made.text, demodesk::kDemoSeed, &error)) << error;
  // By operation account, the warning line first and the force-close line second. Both are
  // compared with margin divided by balance, so they are fractions in the same unit.
  std::map<std::string, std::pair<double, double>> lines;
  for (const RiskValueField& v : RecordsOf<RiskValueField>(made.book, "riskvalue"))
    lines[Text(v.InvestorID)] = {v.WarningLine, v.ForceCloseLine};
  const demodesk::DemoDeskSummary& s = made.summary;
  ASSERT_EQ(s.fundStartAtRisk.size(), 3u);
  ASSERT_EQ(s.fundCrossing.size(), 3u);
  ASSERT_EQ(s.operationAtWarning.size(), 3u);
  ASSERT_EQ(s.operationCrossing.size(), 3u);
  auto in = [](const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  std::set<std::string> fundCrossed;
  std::set<std::string> operationCrossed;
  // The last step is included, 241 rounds in all, and the steps are asked for in rising order, as
  // a running peer would do.
  for (int step = 0; step <= demodesk::kCrossingSteps; ++step) {
    for (const InvestorMoneyField& m : feed.MoneyAt(static_cast<uint64_t>(step))) {
      const std::string id = Text(m.AccountID);
      // The identity has to hold at each step and not only in the stored book, because the feed
      // recomputes the balance as prices move.
      ASSERT_NEAR(m.Available, m.Balance - m.CurrMargin, 0.006);
      const bool fund = !Text(m.BrokerID).empty();
      // The risk degree: a margin of 80 against a balance of 100 gives 0.8. It rises when the
      // balance falls, even if the margin stays as it is.
      const double degree = m.CurrMargin / m.Balance;
      if (step == 0) {
        if (fund) {
          // Comparing the two booleans fails both for a listed account that starts healthy and for
          // an unlisted one that starts with its equity below its margin.
          EXPECT_EQ(m.Balance < m.CurrMargin, in(s.fundStartAtRisk, id)) << id;
        } else {
          // Both ends are open: an account exactly on its warning line doesn't count as at
          // warning, and one on its force-close line is already past it.
          const bool atWarning = degree > lines[id].first && degree < lines[id].second;
          EXPECT_EQ(atWarning, in(s.operationAtWarning, id)) << id << " " << degree;
          // The others start below the force-close line; those not placed clear of the warning line's half.
          if (!in(s.operationAtWarning, id)) {
            EXPECT_LT(degree, lines[id].second) << id;
          }
          // The crossing accounts are left out because they have to start close enough to reach
          // their line in time. All others keep a wide distance: with a warning line of 0.8 they
          // must start below 0.4, so small moves don't raise alerts that the summary doesn't
          // mention.
          if (!in(s.operationAtWarning, id) && !in(s.operationCrossing, id)) {
            EXPECT_LT(degree, lines[id].first * 0.5) << id;
          }
        }
      }
      // Collected over all steps, step 0 included, so an account that crosses and recovers still
      // counts. For fund accounts the line is equity below margin; for operation accounts below,
      // reaching the force-close line is enough.
      if (fund && m.Balance < m.CurrMargin) fundCrossed.insert(id);
      if (!fund && degree >= lines[id].second) operationCrossed.insert(id);
    }
  }
  // Only the listed accounts are required to cross. Others may get into these sets too, such as
  // the fund accounts that start at risk.
  for (const std::string& id : s.fundCrossing) EXPECT_EQ(fundCrossed.count(id), 1u) << id;
  for (const std::string& id : s.operationCrossing) EXPECT_EQ(operationCrossed.count(id), 1u) << id;
}

// Finds the placed position among the account's futures, confirms that it is the largest at the
// start, and then follows its loss since opening as a share of the balance. The feed supplies the
// balance and a separate market the price.
TEST(DemoDeskBook, AFundAccountsLargestPositionLosesOverTheDemosPerTradeThresholdWithinTheFirstSteps) {
  const Made made = MakeBook(Today());
  const demodesk::DemoDeskPosition& placed = made.summary.profitRatioLoss;
  ASSERT_FALSE(placed.account.empty());
  riskpeer::DemoMoneyFeed feed;
  demodesk::DemoMarket market;
  std::string error;
  ASSERT_TRUE(feed.Load(made.book, made.text, demodesk::kDemoSeed, &error)) << error;
  // The market and the feed are built from the same text and seed, which is what makes a price
  // here belong to the balance the feed gives for the same step.
  ASSERT_TRUE(demodesk::DemoMarket::FromBook(made.text, demodesk::kDemoSeed, &market, &error)) << error;
  std::map<std::string, int> multiples;
  std::set<std::string> futures;
  for (const InstrumentField& i : RecordsOf<InstrumentField>(made.book, "instrument")) {
    multiples[Text(i.InstrumentID)] = i.VolumeMultiple;
    if (i.ProductClass == '1') futures.insert(Text(i.InstrumentID));
  }
  // The account's futures positions as the server answers them: the placed one is the largest at the start.
  const InvestorPositionField* loser = nullptr;
  double largest = 0;
  std::string largestId;
  const auto positions = RecordsOf<InvestorPositionField>(made.book, "position");
  for (const InvestorPositionField& p : positions) {
    if (Text(p.InvestorID) != placed.account || futures.count(Text(p.InstrumentID)) == 0) continue;
    // With no hedge part among this account's futures, one record is the whole position, and its
    // volume can be compared directly with the summary's.
    EXPECT_EQ(p.HedgeFlag, '1');
    const int k = market.Find(Text(p.InstrumentID));
    ASSERT_GE(k, 0);
    // The contract value at the start price, without regard to direction. The market hasn't been
    // advanced yet, and At(k).start stays the start price in any case.
    const double value = market.At(static_cast<size_t>(k)).start * multiples[Text(p.InstrumentID)] * p.Volume;
    // Strictly greater, so of two equally large positions the earlier one in the book would be
    // taken as the largest.
    if (value > largest) {
      largest = value;
      largestId = Text(p.InstrumentID);
    }
    if (Text(p.InstrumentID) == placed.instrument && p.Direction == placed.direction) loser = &p;
  }
  ASSERT_NE(loser, nullptr);
  EXPECT_EQ(largestId, placed.instrument);
  EXPECT_EQ(loser->Volume, placed.volume);
  // Its per-trade profit, from its open price, over the account's balance as the server pushes it.
  const size_t k = static_cast<size_t>(market.Find(placed.instrument));
  // A long loses when the price falls and a short when it rises; the sign makes a loss negative
  // for both.
  const double side = placed.direction == '0' ? 1 : -1;
  double lowest = 0;
  for (int step = 0; step <= demodesk::kCrossingSteps; ++step) {
    // The market has to be moved to the step before its price is read, or the profit would be set
    // against the balance of another moment.
    market.AdvanceTo(static_cast<uint64_t>(step));
    for (const InvestorMoneyField& m : feed.MoneyAt(static_cast<uint64_t>(step))) {
      if (Text(m.AccountID) != placed.account) continue;
      // The balance is the divisor below. At zero the ratio would be meaningless, and a negative
      // balance would turn a loss into a gain.
      ASSERT_GT(m.Balance, 0);
      // Measured from the average open price and not from the previous settlement used for the
      // account's money, so losses from before the book's day count as well.
      const double profit = side * (market.Price(k) - loser->priceByVol) * multiples[placed.instrument] * loser->Volume;
      lowest = std::min(lowest, profit / m.Balance);
    }
  }
  // Asks for a full percentage point beyond the threshold of 3, so the alert doesn't hang on
  // rounding: a lowest value of -4.2 percent passes, while -3.5 fails although it is over the
  // threshold.
  EXPECT_LT(lowest * 100, -std::atof(demodesk::kDemoProfitRatioPercent) - 1) << "at most " << lowest * 100 << " %";
}

// Walks three markets side by side over the same book: two with one seed, which must agree
// exactly, and one with another seed, which must part from them somewhere.
TEST(DemoMarket, WalksInsideTheLimitsTheSameWayForTheSameSeed) {
  const Made made = MakeBook(Today());
  demodesk::DemoMarket a;
  demodesk::DemoMarket b;
  demodesk::DemoMarket other;
  std::string error;
  ASSERT_TRUE(demodesk::DemoMarket::FromBook(made.text, 7, &a, &error)) << error;
  ASSERT_TRUE(demodesk::DemoMarket::FromBook(made.text, 7, &b, &error)) << error;
  ASSERT_TRUE(demodesk::DemoMarket::FromBook(made.text, 8, &other, &error)) << error;
  // An instrument added later leaves the others' walks as they were.
  demodesk::DemoInstrument index = a.At(0);
  index.id = "SH 000300";
  // The copy goes to b alone, behind the book's instruments. If the walks shared one sequence of
  // random numbers, the extra instrument would shift it and b would drift away from a.
  b.Add(index);
  bool differs = false;
  bool moved = false;
  // Moves in strides of 7, so AdvanceTo has to make up the skipped steps itself. The loop below
  // uses a's count, which leaves b's added instrument out of the comparison.
  for (uint64_t step = 1; step <= 20000; step += 7) {
    a.AdvanceTo(step);
    b.AdvanceTo(step);
    other.AdvanceTo(step);
    for (size_t k = 0; k < a.Count(); ++k) {
      const demodesk::DemoInstrument& i = a.At(k);
      ASSERT_EQ(a.Price(k), b.Price(k)) << i.id << " at " << step;
      ASSERT_LE(a.Price(k), i.upper) << i.id << " at " << step;
      ASSERT_GE(a.Price(k), i.lower) << i.id << " at " << step;
      // Distance to the nearest whole number of ticks. Division can land just below a whole number
      // as well as just above: a remainder of 0.9999999 is 0.0000001 away, not 0.9999999, hence
      // the two branches.
      ASSERT_NEAR(std::fmod(std::fabs(a.Price(k) / i.tick), 1.0) < 0.5 ? std::fmod(a.Price(k) / i.tick, 1.0)
                                                                         : 1 - std::fmod(a.Price(k) / i.tick, 1.0),
                  0, 1e-6)
          << i.id << " off its tick";
      if (i.productClass == '2') {
        const size_t u = static_cast<size_t>(a.Find(i.underlying));
        // Options don't walk on their own. At each step the price is derived from the underlying's
        // price at that same step, so the two can't move apart.
        ASSERT_EQ(a.Price(k), demodesk::DemoMarket::OptionPrice(i, a.Price(u))) << i.id;
      }
      // One difference at some instrument and step is enough. Asking for it everywhere would fail,
      // since two walks on the same tick grid may meet by chance.
      differs = differs || a.Price(k) != other.Price(k);
      moved = moved || a.Price(k) != i.start;
    }
  }
  EXPECT_TRUE(differs);
  EXPECT_TRUE(moved);
}

TEST(DemoMarket, BlackSeventySixKeepsPutCallParity) {
  struct Case {
    double forward, strike, years;
  } cases[] = {{3000, 3000, 0.25}, {3100, 3000, 0.1}, {520, 600, 1.0}, {75000, 70000, 0.02}};
  for (const Case& c : cases) {
    const double call = demodesk::DemoMarket::Black76(true, c.forward, c.strike, c.years, 0.25);
    const double put = demodesk::DemoMarket::Black76(false, c.forward, c.strike, c.years, 0.25);
    // Call minus put equals forward minus strike with no discount factor, so the function prices
    // without an interest rate. For 3100 and 3000 the difference is 100. The tolerance grows with
    // the forward, so it means the same for 520 as for 75000.
    EXPECT_NEAR(call - put, c.forward - c.strike, 1e-6 * c.forward);
    // An option is worth at least what exercising it would bring: the call at 75000 against a
    // strike of 70000 must come to 5000 or more. The small allowance absorbs floating-point error
    // when little time is left.
    EXPECT_GT(call, std::max(0.0, c.forward - c.strike) - 1e-9);
    EXPECT_GT(put, std::max(0.0, c.strike - c.forward) - 1e-9);
  }
  // Parity alone would also hold for a wrong volatility term, so one value is fixed. At the money,
  // with one year and 20 percent, the price is 100 * (2 * N(0.1) - 1), about 7.9656.
  EXPECT_NEAR(demodesk::DemoMarket::Black76(true, 100, 100, 1, 0.2), 7.965567, 1e-5);
}

// The trading day's order of a "hh:mm:ss": the night session from 21:00
// first, past midnight, then the day session.
int TimeKey(const std::string& time) {
  const int hour = std::stoi(time.substr(0, 2));
  // Evening hours become negative: 21:05:30 gives -30000 + 500 + 30 = -29470, 00:30:00 gives 3000
  // and 09:00:00 gives 90000. The keys are for comparing only; their differences aren't seconds.
  return (hour >= 20 ? hour - 24 : hour) * 10000 + std::stoi(time.substr(3, 2)) * 100 + std::stoi(time.substr(6, 2));
}
// Anything before 03:00:00 in trading-day order counts as night, which takes in the negative keys
// of the evening and the hours after midnight.
bool AtNight(const std::string& time) { return TimeKey(time) < 30000; }

// Days the book is made for: a Monday (its night session is Friday's evening
// and Saturday's early morning), mid-week, and today.
const char* const kDays[] = {"20261228", "20270310"};

// Two fixed days keep the calendar cases covered on whatever date the tests run; the current day
// is the one the demo itself is started with.
std::vector<std::string> DaysToCheck() {
  std::vector<std::string> days(std::begin(kDays), std::end(kDays));
  days.push_back(Today());
  return days;
}

// Replays each account's trades in trading-day order and keeps count of what is open. At the end
// nothing may remain but the lots that the positions report as opened today, so the rest of the
// day leaves positions untouched.
TEST(DemoDeskDay, EveryOpeningTradeButTodaysLotsIsClosedTheSameDayAtItsPriceSoPositionsAndMoneyStand) {
  for (const std::string& day : DaysToCheck()) {
    SCOPED_TRACE(day);
    const Made made = MakeBook(day);
    // The lots positions hold from today, by account, instrument and direction.
    std::map<std::string, std::map<std::string, int>> heldToday;
    for (const InvestorPositionField& p : RecordsOf<InvestorPositionField>(made.book, "position"))
      if (p.todayvol != 0) heldToday[Text(p.InvestorID)][Text(p.InstrumentID) + " " + p.Direction] = p.todayvol;
    std::map<std::string, std::vector<TradeField>> byAccount;
    for (const TradeField& t : RecordsOf<TradeField>(made.book, "trade")) byAccount[Text(t.InvestorID)].push_back(t);
    // Accounts enter the map through their trades, so an account without any makes the map smaller
    // than the list of investors.
    EXPECT_EQ(byAccount.size(), made.book.Records("investor").size()) << "every account trades";
    bool midnight = false;
    for (auto& [account, trades] : byAccount) {
      SCOPED_TRACE(account);
      // The order that opens today's lots comes on top of the day.
      const size_t todayOrders = heldToday[account].size();
      EXPECT_GE(trades.size(), 3u);
      EXPECT_LE(trades.size(), 8u + todayOrders);
      std::set<std::string> orders;
      std::map<std::string, std::set<double>> prices;
      bool night = false;
      bool daytime = false;
      // The sort is stable so that trades of the same second keep the book's order; an opening
      // trade and its close must not change places.
      std::stable_sort(trades.begin(), trades.end(), [](const TradeField& a, const TradeField& b) {
        return TimeKey(Text(a.TradeTime)) < TimeKey(Text(b.TradeTime));
      });
      // What the day's trades hold at each moment, by instrument, direction,
      // price and volume: never less than nothing; at the end, by instrument
      // and direction, the positions' lots from today.
      std::map<std::string, int> open;
      std::map<std::string, int> left;
      for (const TradeField& t : trades) {
        orders.insert(Text(t.OrderSysID));
        prices[Text(t.OrderSysID)].insert(t.Price);
        const std::string time = Text(t.TradeTime);
        night = night || AtNight(time);
        daytime = daytime || !AtNight(time);
        // Keys from 0 up to 30000 are the hours after midnight. The flag is gathered over all
        // accounts of the day, as a single account needn't trade that late.
        midnight = midnight || (TimeKey(time) >= 0 && AtNight(time));
        EXPECT_EQ(Text(t.TradingDay), day);
        // Night trades fall on the evening of the weekday before (a Monday's
        // on Friday's) and past its midnight.
        const int64_t date = demodesk::DemoMarket::DayNumber(Text(t.TradeDate));
        const int64_t today = demodesk::DemoMarket::DayNumber(day);
        // Steps back over the weekend to the evening the night session began. For Monday 20261228
        // it passes Sunday and Saturday and stops at Friday 20261225; trades after midnight are
        // then dated Saturday 20261226, the evening plus one, and not the Monday.
        int64_t evening = today - 1;
        while ((evening % 7 + 10) % 7 >= 5) --evening;  // 0 is Monday
        if (!AtNight(time)) {
          EXPECT_EQ(date, today) << time;
        } else {
          EXPECT_EQ(date, TimeKey(time) < 0 ? evening : evening + 1) << time;
        }
        ASSERT_TRUE(t.OffsetFlag == '0' || t.OffsetFlag == '3') << t.OffsetFlag;
        const bool opening = t.OffsetFlag == '0';
        // A closing trade has the opposite direction to the position it reduces: a sell that
        // closes takes lots from a long. Both kinds of trade are thus booked under the direction
        // of the position.
        const char held = opening ? t.Direction : (t.Direction == '0' ? '1' : '0');
        char key[128];
        // Price and volume are part of the key, so a close matches only an opening trade of the
        // same price and size. The day's closed trades therefore bring no profit or loss from
        // price.
        std::snprintf(key, sizeof key, "%s %c %.6f %d", t.InstrumentID, held, t.Price, t.Volume);
        open[key] += opening ? 1 : -1;
        // This works because the trades are sorted: a count below zero means that the close came
        // before its opening trade.
        EXPECT_GE(open[key], 0) << key << " closed before it was opened";
        left[Text(t.InstrumentID) + " " + held] += opening ? t.Volume : -t.Volume;
      }
      // Instruments opened and fully closed again remain in the map with zero lots. They have to
      // go, since the expected map holds only entries with lots.
      std::erase_if(left, [](const auto& entry) { return entry.second == 0; });
      EXPECT_EQ(left, heldToday[account]) << "what stays open";
      EXPECT_GE(orders.size(), 2u);
      EXPECT_LE(orders.size(), 4u + todayOrders);
      // At least one order per account must have fills at two different prices, so that views
      // averaging an order's trades have something to average.
      EXPECT_TRUE(std::any_of(prices.begin(), prices.end(), [](const auto& order) { return order.second.size() == 2; }))
          << "an order filled at two prices";
      EXPECT_TRUE(daytime);
      // Index futures trade only by day; the others at night too.
      const bool dayOnly = std::any_of(trades.begin(), trades.end(),
                                       [](const TradeField& t) { return Text(t.ExchangeID) == "CFFEX"; });
      EXPECT_TRUE(night || dayOnly);
    }
    EXPECT_TRUE(midnight) << "trades after midnight";
  }
}

// An SHFE position of an operation account and an INE one of a fund account
// hold lots of today beside yesterday's, the case where a close names which
// lots it closes.
TEST(DemoDeskDay, AnSHFEAndAnINEFuturesPositionHoldLotsOpenedTodayBesideOlderOnes) {
  for (const std::string& day : DaysToCheck()) {
    SCOPED_TRACE(day);
    const Made made = MakeBook(day);
    std::map<std::string, InstrumentField> instruments;
    for (const InstrumentField& i : RecordsOf<InstrumentField>(made.book, "instrument"))
      instruments[Text(i.InstrumentID)] = i;
    std::set<std::string> operation;
    for (const InvestorField& i : RecordsOf<InvestorField>(made.book, "investor"))
      if (Text(i.BrokerID).empty()) operation.insert(Text(i.InvestorID));
    std::map<std::string, std::string> withToday;  // exchange: account and instrument
    for (const InvestorPositionField& p : RecordsOf<InvestorPositionField>(made.book, "position")) {
      if (p.todayvol == 0) continue;
      const InstrumentField& instrument = instruments[Text(p.InstrumentID)];
      EXPECT_EQ(instrument.ProductClass, '1');
      EXPECT_EQ(p.HedgeFlag, '1');
      EXPECT_EQ(p.todayvol, 2);
      // Strictly more than today's lots, so that older lots remain beside them and a close has to
      // choose between the two.
      EXPECT_GT(p.Volume, p.todayvol);
      // Ties the exchange to the kind of account: the SHFE position must belong to an operation
      // account, and one on any other exchange must not.
      EXPECT_EQ(operation.count(Text(p.InvestorID)), Text(instrument.ExchangeID) == "SHFE" ? 1u : 0u);
      // emplace leaves an existing entry alone and reports false, so a second position with
      // today's lots on the same exchange fails here.
      EXPECT_TRUE(withToday.emplace(Text(instrument.ExchangeID), Text(p.InvestorID) + " " + Text(p.InstrumentID)).second);
    }
    EXPECT_EQ(withToday.size(), 2u);
    EXPECT_EQ(withToday.count("SHFE"), 1u);
    EXPECT_EQ(withToday.count("INE"), 1u);
    std::set<std::string> summarized;
    for (const demodesk::DemoDeskPosition& p : made.summary.todayLots) {
      EXPECT_EQ(p.volume, 2);
      summarized.insert(p.account + " " + p.instrument);
    }
    std::set<std::string> found;
    for (const auto& entry : withToday) found.insert(entry.second);
    EXPECT_EQ(summarized, found);
  }
}

// A hedge part is a second line of a held position (same account,
// instrument and direction) with hedge flag 3; in accounts of both kinds.
TEST(DemoDeskBook, SomePositionsHaveAHedgePartBesideTheirSpeculationLots) {
  const Made made = MakeBook(Today());
  std::set<std::string> funds;
  for (const InvestorField& i : RecordsOf<InvestorField>(made.book, "investor"))
    if (!Text(i.BrokerID).empty()) funds.insert(Text(i.InvestorID));
  std::map<std::string, int> speculation;
  std::map<std::string, int> hedge;
  for (const InvestorPositionField& p : RecordsOf<InvestorPositionField>(made.book, "position")) {
    const std::string key = Text(p.InvestorID) + " " + Text(p.InstrumentID) + " " + p.Direction;
    ASSERT_TRUE(p.HedgeFlag == '1' || p.HedgeFlag == '3') << key;
    // The flag is kept out of the key on purpose. The two parts of a position then have the same
    // key in separate maps, and a hedge part can be matched to its speculation line by a plain
    // lookup.
    auto& lines = p.HedgeFlag == '1' ? speculation : hedge;
    EXPECT_EQ(lines.count(key), 0u) << key << " twice";
    lines[key] = p.Volume;
  }
  std::set<std::string> summarized;
  for (const demodesk::DemoDeskPosition& p : made.summary.hedgeParts)
    summarized.insert(p.account + " " + p.instrument + " " + p.direction);
  std::set<std::string> hedged;
  bool fund = false;
  bool operation = false;
  // The account is cut from the front of the key, up to the first space, to see which kind it is.
  // This needs account ids without spaces.
  for (const auto& [key, volume] : hedge) {
    EXPECT_EQ(speculation.count(key), 1u) << key << " has no speculation lots";
    EXPECT_GT(volume, 0);
    hedged.insert(key);
    (funds.count(key.substr(0, key.find(' '))) ? fund : operation) = true;
  }
  EXPECT_GE(hedged.size(), 3u);
  EXPECT_EQ(summarized, hedged);
  EXPECT_TRUE(fund);
  EXPECT_TRUE(operation);
}

// Cancel counts are the day's cancelled orders of the account by instrument,
// for some accounts of both kinds, with the fund accounts' broker id.
TEST(DemoDeskDay, CancelCountsAreTheDaysCancelledOrdersOfSomeAccounts) {
  for (const std::string& day : DaysToCheck()) {
    SCOPED_TRACE(day);
    const Made made = MakeBook(day);
    std::map<std::string, std::string> brokers;
    for (const InvestorField& i : RecordsOf<InvestorField>(made.book, "investor"))
      brokers[Text(i.InvestorID)] = Text(i.BrokerID);
    std::map<std::string, int> cancelled;  // account and instrument
    for (const OrderField& o : RecordsOf<OrderField>(made.book, "order"))
      if (o.OrderStatus == '5') ++cancelled[Text(o.InvestorID) + " " + Text(o.InstrumentID)];
    std::set<std::string> counted;
    int funds = 0;
    for (const CancelTimesField& c : RecordsOf<CancelTimesField>(made.book, "canceltimes")) {
      const std::string key = Text(c.InvestorID) + " " + Text(c.InstrumentID);
      SCOPED_TRACE(key);
      ASSERT_EQ(brokers.count(Text(c.InvestorID)), 1u);
      EXPECT_EQ(Text(c.BrokerID), brokers[Text(c.InvestorID)]);
      // The count is derived from the orders with status '5'. A pair with no cancelled order reads
      // as 0, and the next check then rejects a record that claims 0 as well.
      EXPECT_EQ(c.Times, cancelled[key]);
      EXPECT_GT(c.Times, 0);
      // An account may have records for several instruments. The insert succeeds only for its
      // first one, so each fund account is counted once.
      if (counted.insert(Text(c.InvestorID)).second && !Text(c.BrokerID).empty()) ++funds;
    }
    EXPECT_EQ(counted, std::set<std::string>(made.summary.cancelCounted.begin(), made.summary.cancelCounted.end()));
    EXPECT_GE(funds, 2);
    EXPECT_GE(static_cast<int>(counted.size()) - funds, 2);
    EXPECT_LT(counted.size(), brokers.size()) << "only some accounts";
  }
}

// Goes from the orders to their trades: each order's volumes, status, prices and times must follow
// from its fills. A total at the end makes sure that no trade is without an order.
TEST(DemoDeskDay, OrdersAgreeWithTheirTradesAndEachAccountHasOneQueued) {
  for (const std::string& day : DaysToCheck()) {
    SCOPED_TRACE(day);
    const Made made = MakeBook(day);
    std::map<std::string, std::vector<TradeField>> tradesOf;  // by account and OrderSysID
    for (const TradeField& t : RecordsOf<TradeField>(made.book, "trade"))
      tradesOf[Text(t.InvestorID) + "/" + Text(t.OrderSysID)].push_back(t);
    std::set<std::string> funds;
    for (const InvestorField& i : RecordsOf<InvestorField>(made.book, "investor"))
      if (!Text(i.BrokerID).empty()) funds.insert(Text(i.InvestorID));
    std::set<std::string> sysIds;
    std::set<char> statuses;
    std::map<std::string, int> queued;
    size_t matched = 0;
    for (const OrderField& o : RecordsOf<OrderField>(made.book, "order")) {
      const std::string account = Text(o.InvestorID);
      SCOPED_TRACE(account + " " + Text(o.OrderSysID));
      // Unique over the whole book, not only within an account. This also keeps an order's trades
      // from being counted twice in the total below.
      EXPECT_TRUE(sysIds.insert(Text(o.OrderSysID)).second) << "OrderSysID used twice";
      statuses.insert(o.OrderStatus);
      EXPECT_EQ(Text(o.BrokerID), funds.count(account) ? "9999" : "");
      EXPECT_EQ(Text(o.TradingDay), day);
      // An order without fills gets an empty list from the lookup, which the checks on queued and
      // cancelled orders expect.
      const std::vector<TradeField> trades = tradesOf[account + "/" + Text(o.OrderSysID)];
      matched += trades.size();
      int traded = 0;
      for (const TradeField& t : trades) {
        traded += t.Volume;
        EXPECT_EQ(t.Direction, o.Direction);
        EXPECT_EQ(t.OffsetFlag, o.CombOffsetFlag[0]);
        EXPECT_EQ(Text(t.InstrumentID), Text(o.InstrumentID));
        EXPECT_EQ(Text(t.ExchangeID), Text(o.ExchangeID));
        EXPECT_EQ(Text(t.OrderRef), Text(o.OrderRef));
        EXPECT_EQ(Text(t.BrokerID), Text(o.BrokerID));
        // A limit is the worst price accepted: a buy limited to 3000 may fill at 2999 but not at
        // 3001, and a sell the other way round.
        EXPECT_TRUE(o.Direction == '0' ? t.Price <= o.LimitPrice : t.Price >= o.LimitPrice) << "traded past its limit";
        // Compared by trading-day order, not by clock: an order entered at 21:00 can be filled at
        // 09:00, because the evening comes first.
        EXPECT_GE(TimeKey(Text(t.TradeTime)), TimeKey(Text(o.InsertTime)));
      }
      EXPECT_EQ(o.VolumeTraded, traded);
      EXPECT_EQ(o.VolumeTotal, o.VolumeTotalOriginal - traded);
      // The status has to agree with the filled volume: '0' is filled completely, '1' in part, '3'
      // not at all. Cancelled orders, '5', have no fills in this book, and their cancel time lies
      // after the insert time.
      switch (o.OrderStatus) {
        case '0': EXPECT_EQ(traded, o.VolumeTotalOriginal); break;
        case '1':
          EXPECT_GT(traded, 0);
          EXPECT_LT(traded, o.VolumeTotalOriginal);
          break;
        case '3': EXPECT_EQ(traded, 0); break;
        case '5':
          EXPECT_EQ(traded, 0);
          EXPECT_GT(TimeKey(Text(o.CancelTime)), TimeKey(Text(o.InsertTime)));
          break;
        default: ADD_FAILURE() << "status " << o.OrderStatus;
      }
      // A partly filled order is still waiting for its remainder, so it counts as queued just like
      // an untouched one.
      if (o.OrderStatus == '1' || o.OrderStatus == '3') queued[account]++;
      EXPECT_FALSE(Text(o.UpdateTime).empty());
    }
    // Together with the unique ids this accounts for each trade exactly once. A trade with an
    // unknown order id or another account's would be left over, and the totals would differ.
    EXPECT_EQ(matched, made.book.Records("trade").size()) << "every trade is of an order of its account";
    EXPECT_EQ(statuses, (std::set<char>{'0', '1', '3', '5'}));
    EXPECT_EQ(queued.size(), made.book.Records("investor").size());
    bool nightOrder = false;
    for (const OrderField& o : RecordsOf<OrderField>(made.book, "order"))
      nightOrder = nightOrder || AtNight(Text(o.InsertTime));
    EXPECT_TRUE(nightOrder);
  }
}

TEST(DemoDeskDay, ExerciseOrdersAreOfTheOptionsOperationAccountsHold) {
  for (const std::string& day : DaysToCheck()) {
    SCOPED_TRACE(day);
    const Made made = MakeBook(day);
    std::map<std::string, char> classes;
    for (const InstrumentField& i : RecordsOf<InstrumentField>(made.book, "instrument"))
      classes[Text(i.InstrumentID)] = i.ProductClass;
    std::set<std::string> operation;
    for (const InvestorField& i : RecordsOf<InvestorField>(made.book, "investor"))
      if (Text(i.BrokerID).empty()) operation.insert(Text(i.InvestorID));
    std::map<std::string, int> heldOptions;  // account and instrument: volume
    // A sold option is entered with volume 0, because only the holder can exercise. An exercise
    // order for one would then fail the volume checks below, which ask for more than 0 and at most
    // the held volume.
    for (const InvestorPositionField& p : RecordsOf<InvestorPositionField>(made.book, "position"))
      if (classes[Text(p.InstrumentID)] == '2' && operation.count(Text(p.InvestorID)))
        heldOptions[Text(p.InvestorID) + " " + Text(p.InstrumentID)] = p.Direction == '0' ? p.Volume : 0;
    std::set<std::string> exercised;
    for (const ExecOrderField& e : RecordsOf<ExecOrderField>(made.book, "execorder")) {
      const std::string key = Text(e.InvestorID) + " " + Text(e.InstrumentID);
      SCOPED_TRACE(key);
      ASSERT_EQ(heldOptions.count(key), 1u) << "not an option the operation account holds";
      EXPECT_GT(e.Volume, 0);
      EXPECT_LE(e.Volume, heldOptions[key]);
      EXPECT_EQ(e.ActionType, '1');
      EXPECT_EQ(e.PosiDirection, '0');
      EXPECT_FALSE(Text(e.InsertTime).empty());
      EXPECT_TRUE(Text(e.BrokerID).empty());
      exercised.insert(key);
    }
    EXPECT_FALSE(exercised.empty());
    // Equal sizes mean that each option in the map has an exercise order, since every exercised
    // key was found there. With the volume checks, this also rules out sold options in the
    // operation accounts.
    EXPECT_EQ(exercised.size(), heldOptions.size());
  }
}

// A position detail's fields after its volume, at their offsets in the record.
double DetailNumber(const InvestorPositionDetailField& d, size_t offset) {
  double value = 0;
  std::memcpy(&value, reinterpret_cast<const char*>(&d) + offset, sizeof value);
  return value;
}
// Byte offsets from the start of the detail record; three are read as doubles and the exchange id
// as text. They are tied to the record's layout: if a field before them changes size, these reads
// silently pick up other bytes.
constexpr size_t kOpenPriceAt = 96;
constexpr size_t kExchangeIdAt = 152;
constexpr size_t kMarginAt = 200;
constexpr size_t kLastSettlementAt = 232;

TEST(DemoDeskDay, EachPositionsDetailsAreItsOpeningTradesSummingToIt) {
  for (const std::string& day : DaysToCheck()) {
    SCOPED_TRACE(day);
    const Made made = MakeBook(day);
    std::map<std::string, std::string> exchanges;
    for (const InstrumentField& i : RecordsOf<InstrumentField>(made.book, "instrument"))
      exchanges[Text(i.InstrumentID)] = Text(i.ExchangeID);
    // The day's opening trades, by trade id.
    std::map<std::string, TradeField> openedToday;
    for (const TradeField& t : RecordsOf<TradeField>(made.book, "trade"))
      if (t.OffsetFlag == '0') openedToday[Text(t.TradeID)] = t;
    std::map<std::string, std::vector<InvestorPositionDetailField>> details;
    std::set<std::string> tradeIds;
    for (const InvestorPositionDetailField& d : RecordsOf<InvestorPositionDetailField>(made.book, "posdetail")) {
      // The hedge flag belongs to the key here, so a hedge part and the speculation lots of the
      // same position each have to be covered by details of their own.
      details[Text(d.InvestorID) + " " + Text(d.InstrumentID) + " " + d.Direction + d.HedgeFlag].push_back(d);
      EXPECT_TRUE(tradeIds.insert(Text(d.TradeID)).second) << Text(d.TradeID);
    }
    const auto positions = RecordsOf<InvestorPositionField>(made.book, "position");
    // Checked before the loop, because looking up a position without details there would add an
    // empty entry and hide the difference in size.
    EXPECT_EQ(details.size(), positions.size()) << "details only of positions";
    const int64_t today = demodesk::DemoMarket::DayNumber(day);
    for (const InvestorPositionField& p : positions) {
      const std::string key = Text(p.InvestorID) + " " + Text(p.InstrumentID) + " " + p.Direction + p.HedgeFlag;
      SCOPED_TRACE(key);
      int volume = 0;
      int todayVolume = 0;
      double cost = 0;
      double margin = 0;
      for (const InvestorPositionDetailField& d : details[key]) {
        volume += d.Volume;
        // Weighted by lots for the average open price: 2 lots at 3000 and 3 at 3010 cost 15030,
        // which over 5 lots gives 3006.
        cost += DetailNumber(d, kOpenPriceAt) * d.Volume;
        margin += DetailNumber(d, kMarginAt);
        EXPECT_EQ(Text(d.BrokerID), Text(p.BrokerID));
        EXPECT_EQ(d.HedgeFlag, p.HedgeFlag);
        EXPECT_EQ(DetailNumber(d, kLastSettlementAt), p.price);
        EXPECT_STREQ(reinterpret_cast<const char*>(&d) + kExchangeIdAt, exchanges[Text(p.InstrumentID)].c_str());
        const int64_t opened = demodesk::DemoMarket::DayNumber(Text(d.OpenDate));
        // The day number modulo 7, shifted so that Monday is 0 and Saturday 5; day 0 gives 3, a
        // Thursday. Adding 10 also keeps the result from going negative.
        EXPECT_LT((opened % 7 + 10) % 7, 5) << Text(d.OpenDate) << " is a weekend";
        // Older lots are done at this point, as their opening trades belong to earlier days and
        // aren't in the book's list of trades.
        if (opened < today) continue;
        // Lots of today: opened by one of the day's trades, at its price and volume.
        EXPECT_EQ(opened, today) << Text(d.OpenDate);
        todayVolume += d.Volume;
        const auto trade = openedToday.find(Text(d.TradeID));
        ASSERT_NE(trade, openedToday.end()) << "no opening trade " << Text(d.TradeID) << " today";
        EXPECT_EQ(Text(trade->second.InvestorID), Text(p.InvestorID));
        EXPECT_EQ(Text(trade->second.InstrumentID), Text(p.InstrumentID));
        EXPECT_EQ(trade->second.Direction, p.Direction);
        EXPECT_EQ(trade->second.Volume, d.Volume);
        // Exact equality, because the detail must carry the trade's price itself and not one that
        // was computed again.
        EXPECT_EQ(trade->second.Price, DetailNumber(d, kOpenPriceAt));
      }
      EXPECT_EQ(volume, p.Volume);
      EXPECT_EQ(todayVolume, p.todayvol);
      EXPECT_NEAR(cost / volume, p.priceByVol, 1e-6 * p.priceByVol) << "the open price is the details' average";
      // The tolerance is larger than for a single amount, as the margins of several details, each
      // possibly rounded, are added up here.
      EXPECT_NEAR(margin, p.Margin, 0.015);
    }
  }
}

}  // namespace

namespace {

TEST(DemoDeskBook, EightMonitorMessagesOfTheBooksAccountsAndInstruments) {
  const Made made = MakeBook(Today());
  const auto messages = RecordsOf<RiskNoticeField>(made.book, "monitormsg");
  ASSERT_EQ(messages.size(), 8u);
  std::string codes;
  for (const RiskNoticeField& m : messages) {
    const std::string text(m.Message);
    const size_t bar = text.find('|');
    ASSERT_NE(bar, std::string::npos) << text;
    // The character after the first bar is the message's code. Only messages of kind A add to the
    // string, so the comparison below fixes their number, four, and their order.
    if (m.Kind == 'A') codes += text.substr(bar + 1, 1);
  }
  EXPECT_EQ(codes, "ABCD");
  // The last message names no account. The index is valid because the test has already stopped
  // unless there are exactly eight messages.
  EXPECT_EQ(messages[7].AccountID[0], '\0');
  EXPECT_NE(std::string(messages[2].Message).find("|1|1|2"), std::string::npos);
  // Three pushed notices at the levels A, B and C within the first two minutes.
  const std::vector<std::string> notices = made.book.Records("notice");
  ASSERT_EQ(notices.size(), 3u);
  std::string levels;
  for (const std::string& record : notices) {
    // A notice record is the struct followed by a 4-byte step number. RecordsOf would cut that
    // tail off, so the bytes are read directly, and the size is checked before anything is read
    // from them.
    ASSERT_EQ(record.size(), sizeof(RiskNoticeField) + 4);
    levels += record[offsetof(RiskNoticeField, Kind)];
    int32_t step = 0;
    std::memcpy(&step, record.data() + sizeof(RiskNoticeField), sizeof step);
    // 240 steps at two quotes a second are two minutes, the same window in which the placed
    // accounts cross their lines.
    EXPECT_LE(step, 240);
  }
  EXPECT_EQ(levels, "ABC");
}

}  // namespace

// The product groups' money the risk server pushes: one record per fund group
// of the book's links (as the terminal makes its product groups: fund
// accounts only, one group per name), the members' sums at each step.
TEST(DemoDeskBook, GroupMoneySumsEachProductGroupsMembersAtTheStep) {
  const Made made = MakeBook(Today());
  riskpeer::DemoMoneyFeed feed;
  demodesk::DemoMarket market;
  std::string error;
  ASSERT_TRUE(feed.Load(made.book, made.text, demodesk::kDemoSeed, &error)) << error;
  ASSERT_TRUE(demodesk::DemoMarket::FromBook(made.text, demodesk::kDemoSeed, &market, &error)) << error;
  struct Links {
    int32_t id = 0;
    std::set<std::string> members;
  };
  // Keeps the groups in the order they first appear in the book, which is the order the feed must
  // report them in. The map beside it sorts by name and would lose that.
  std::vector<std::string> names;
  std::map<std::string, Links> links;
  for (const AccountGroupField& g : RecordsOf<AccountGroupField>(made.book, "accountgroup")) {
    // Links without a broker id belong to operation accounts, which aren't part of the product
    // groups.
    if (Text(g.BrokerID).empty()) continue;
    const std::string name = Text(g.GroupName);
    if (links.count(name) == 0) names.push_back(name);
    links[name].id = g.GroupID;
    links[name].members.insert(Text(g.InvestorID));
  }
  ASSERT_EQ(names.size(), 4u);
  std::map<std::string, int> shares;
  for (const AccountAmountField& a : RecordsOf<AccountAmountField>(made.book, "accountamount"))
    shares[Text(a.AccountID)] = a.shar;
  std::map<std::string, int> multiples;
  for (const InstrumentField& i : RecordsOf<InstrumentField>(made.book, "instrument"))
    multiples[Text(i.InstrumentID)] = i.VolumeMultiple;
  const auto positions = RecordsOf<InvestorPositionField>(made.book, "position");

  std::map<std::string, double> first;
  std::map<std::string, double> highest;
  bool rose = false;
  // Step 0 has to come first, since it sets the values the later steps are compared with, and the
  // steps must rise because the market is only moved forward.
  for (uint64_t step : {0, 1, 2, 40, 120, 240}) {
    SCOPED_TRACE(step);
    market.AdvanceTo(step);
    std::map<std::string, InvestorMoneyField> money;
    for (const InvestorMoneyField& m : feed.MoneyAt(step)) money[Text(m.AccountID)] = m;
    const std::vector<AccountGroupMoneyField> groups = feed.GroupMoneyAt(step);
    ASSERT_EQ(groups.size(), names.size());
    for (size_t k = 0; k < groups.size(); ++k) {
      const AccountGroupMoneyField& g = groups[k];
      const std::string name = Text(g.GroupKey);
      ASSERT_EQ(name, names[k]);
      EXPECT_EQ(g.GroupID, links[name].id);
      double equity = 0;
      double margin = 0;
      double value = 0;
      int shareCount = 0;
      for (const std::string& id : links[name].members) {
        equity += money[id].Balance;
        margin += money[id].CurrMargin;
        shareCount += shares[id];
      }
      for (const InvestorPositionField& p : positions) {
        const int i = market.Find(Text(p.InstrumentID));
        if (links[name].members.count(Text(p.InvestorID)) == 0 || i < 0) continue;
        // The gross value: longs and shorts both add to it, so opposite positions don't cancel
        // out. Options count at their own price, not at their underlying's.
        value += market.Price(static_cast<size_t>(i)) * multiples[Text(p.InstrumentID)] * p.Volume;
      }
      ASSERT_GT(shareCount, 0);
      EXPECT_NEAR(g.totalnet, equity, 0.006) << name;
      EXPECT_NEAR(g.R1, margin, 0.006) << name;
      EXPECT_NEAR(g.totalVa, value, 0.006) << name;
      EXPECT_EQ(g.shares, shareCount);
      // Net value per share: an equity of 3000000 over 2000000 shares gives 1.5. The check above
      // keeps the divisor from being zero.
      EXPECT_DOUBLE_EQ(g.Net, g.totalnet / shareCount);
      if (step == 0) first[name] = highest[name] = g.totalnet;
      highest[name] = std::max(highest[name], g.totalnet);
      rose = rose || g.totalnet > first[name];
      // The reference values stay at the totals of step 0 for the whole walk and must not move
      // along with the current total.
      EXPECT_EQ(g.PreTotalNet, first[name]);
      EXPECT_EQ(g.Premium, first[name]);  // the previous day's net value
      EXPECT_EQ(g.GIA, first[name]);
      EXPECT_DOUBLE_EQ(g.PreNet, first[name] / shareCount);
      // The expected maximum is built only from the steps this test asks for, so a higher total at
      // a step in between, such as 80, isn't part of it.
      EXPECT_EQ(g.Max, highest[name]);
      EXPECT_EQ(g.A, 0);
      EXPECT_EQ(g.B, 0);
    }
  }
  // The walk took some group above its start, so Max followed it.
  EXPECT_TRUE(rose);
}
