// The exchanges' margin rules as both account kinds apply them: one table of
// positions held by a fund account and by an operation account gives the same
// figure in every measure, except where the two kinds differ on purpose.
#include "ExchangeMarginRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FundAccountTestSupport.h"
#include "RealAccount.h"
#include "VirtualAccount.h"

namespace {

struct Held {
  const char* instrument;
  char direction;
  double margin;
  double hedgeMargin;
};

// Margins with fractions, so a cut to whole amounts shows; every exchange
// rule and both CFFEX families have a pair that decides something.
const std::vector<Held> kTable = {
    {"SR409", '0', 100.4, 0},        {"SR409", '1', 80.2, 0},          // CZCE: the short one is smaller
    {"cu2405", '0', 300.7, 0},       {"cu2406", '1', 200.2, 0},        // SHFE by product: short smaller
    {"sc2405", '0', 50.5, 0},                                          // INE, no other side
    {"EC2406", '0', 40.25, 0},       {"EC2406", '1', 60.5, 0},         // INE EC: long smaller by the rule
    {"m2409", '0', 70.9, 0},                                           // DCE charges everything
    {"IF2406", '0', 120.3, 5.5},     {"IH2406", '1', 90.1, 7.25},      // stock-index family
    {"T2409", '0', 33.3, 10},        {"TF2409", '1', 20.6, 0},         // bond family
    {"XX2409", '0', 11.1, 0},        {"XX2409", '1', 12.2, 0},         // CFFEX, neither family
    {"m2409-C-3000", '0', 15.5, 0},  {"m2409-P-3000", '1', 25.75, 0},  // DCE options
    {"cu2405C70000", '0', 12.2, 0},  {"cu2405P70000", '1', 30.3, 0},   // SHFE options: long smaller
    {"SR409C6000", '1', 8.8, 0},
};
constexpr double kEcSmallerMargin = 40.25;

class ExchangeMarginRulesTest : public FundAccountTest {
 protected:
  void SetUp() override {
    FundAccountTest::SetUp();
    for (const auto& [id, product, exchange] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"SR409", "SR", "CZCE"},   {"cu2405", "cu", "SHFE"},  {"cu2406", "cu", "SHFE"},
             {"sc2405", "sc", "INE"},   {"EC2406", "EC", "INE"},   {"m2409", "m", "DCE"},
             {"IF2406", "IF", "CFFEX"}, {"IH2406", "IH", "CFFEX"}, {"IC2406", "IC", "CFFEX"},
             {"IM2406", "IM", "CFFEX"}, {"T2409", "T", "CFFEX"},   {"TF2409", "TF", "CFFEX"},
             {"TS2409", "TS", "CFFEX"}, {"TL2409", "TL", "CFFEX"}, {"XX2409", "XX", "CFFEX"}}) {
      m_instruments.AddInstrument(MakeFutures(id, product, exchange));
    }
    m_instruments.AddInstrument(MakeOption("m2409-C-3000", "m_o", "DCE", "m2409", '1', 3000));
    m_instruments.AddInstrument(MakeOption("m2409-P-3000", "m_o", "DCE", "m2409", '2', 3000));
    m_instruments.AddInstrument(MakeOption("cu2405C70000", "cu_o", "SHFE", "cu2405", '1', 70000));
    m_instruments.AddInstrument(MakeOption("cu2405P70000", "cu_o", "SHFE", "cu2405", '2', 70000));
    m_instruments.AddInstrument(MakeOption("SR409C6000", "SR_o", "CZCE", "SR409", '1', 6000));
    m_instruments.LinkOptionUnderlyings();
    m_pools.Add(1, "futures", {{"SR", 1}, {"cu", 1}, {"EC", 1}, {"IF", 1}, {"IH", 1}, {"IC", 1}, {"IM", 1}});
    m_pools.Add(2, "bonds", {{"T", 1}, {"TS", 1}, {"TF", 1}, {"TL", 1}, {"XX2409", 0}});
    m_pools.Add(3, "options", {{"m_o", 4}, {"cu_o", 4}, {"SR409C6000", 3}});

    m_fund = std::make_unique<RealAccount>(&m_instruments);
    m_operation = std::make_unique<VirtualAccount>(&m_instruments, m_log.get());
    for (const Held& h : kTable) {
      m_fund->AddPosition(MakePosition(m_instruments, "8001", h.instrument, h.direction, 1, h.margin, h.hedgeMargin));
      m_operation->AddPosition(
          MakePosition(m_instruments, "V01", h.instrument, h.direction, 1, h.margin, h.hedgeMargin));
    }
    m_fund->dinamicProfit = 1000;
    m_operation->DanimicProfit = 1000;
  }

  std::unique_ptr<RealAccount> m_fund;
  std::unique_ptr<VirtualAccount> m_operation;
};

// How the operation account's figure relates to the fund account's.
enum class Difference {
  None,
  Truncated,        // cut to a whole amount
  EcChargedInFull,  // the fund account also charges the smaller INE EC side
};

TEST_F(ExchangeMarginRulesTest, BothAccountKindsGiveTheSameFiguresSaveTheIntendedDifferences) {
  struct Measure {
    std::string name;
    std::function<double(const RealAccount&)> fund;
    std::function<double(const VirtualAccount&)> operation;
    Difference difference;
  };
  std::vector<Measure> measures;
  const PoolManager& pools = m_pools.pools;
  for (int kind = 0; kind <= 4; ++kind) {
    const bool rules = kind == 3;
    for (bool bond : {true, false}) {
      measures.push_back({"futures " + std::to_string(kind) + (bond ? " with bonds" : ""),
                          [=](const RealAccount& a) { return a.GetFuturesMargin(kind, bond); },
                          [=](const VirtualAccount& a) { return a.GetFuturesMargin(kind, bond); },
                          rules ? Difference::EcChargedInFull : Difference::None});
      for (int pool : {1, 2, 9}) {
        for (int absolute : {1, 0}) {
          measures.push_back(
              {"pool futures " + std::to_string(pool) + "/" + std::to_string(kind) + "/" + std::to_string(absolute),
               [=](const RealAccount& a) { return a.GetPoolFuturesMargin(pool, absolute, kind, bond); },
               [=, &pools](const VirtualAccount& a) {
                 return a.GetPoolFuturesMargin(pools, pool, absolute, kind, bond);
               },
               rules && pool == 1 ? Difference::EcChargedInFull : Difference::None});
        }
      }
    }
    measures.push_back({"options " + std::to_string(kind),
                        [=](const RealAccount& a) { return a.GetOptionMargin(kind); },
                        [=](const VirtualAccount& a) { return a.GetOptionMargin(kind); }, Difference::None});
    for (int pool : {3, 1, 9}) {
      for (int absolute : {1, 0}) {
        measures.push_back(
            {"pool options " + std::to_string(pool) + "/" + std::to_string(kind) + "/" + std::to_string(absolute),
             [=](const RealAccount& a) { return a.GetPoolOptionMargin(pool, absolute, kind); },
             [=, &pools](const VirtualAccount& a) { return a.GetPoolOptionMargin(pools, pool, absolute, kind); },
             Difference::None});
      }
    }
    for (const char* product : {"SR", "cu", "sc", "m", "IF", "IH", "T", "TF", "XX"}) {
      for (int enabled : {1, 0}) {
        measures.push_back({std::string("product futures ") + product + "/" + std::to_string(kind) + "/" +
                                std::to_string(enabled),
                            [=](const RealAccount& a) { return a.GetProductFuturesMargin(product, enabled, kind); },
                            [=](const VirtualAccount& a) { return a.GetProductFuturesMargin(product, enabled, kind); },
                            rules && enabled == 1 ? Difference::Truncated : Difference::None});
      }
    }
    for (const char* product : {"m_o", "cu_o", "SR_o"}) {
      measures.push_back({std::string("product options ") + product + "/" + std::to_string(kind),
                          [=](const RealAccount& a) { return a.GetProductOptionMargin(product, 1, kind); },
                          [=](const VirtualAccount& a) { return a.GetProductOptionMargin(product, 1, kind); },
                          rules ? Difference::Truncated : Difference::None});
    }
  }

  int truncations = 0;
  for (const Measure& measure : measures) {
    SCOPED_TRACE(measure.name);
    const double fund = measure.fund(*m_fund);
    const double operation = measure.operation(*m_operation);
    switch (measure.difference) {
      case Difference::None:
        // The fund account sums in key order, the operation account in arrival order.
        EXPECT_DOUBLE_EQ(operation, fund);
        break;
      case Difference::Truncated:
        EXPECT_EQ(operation, std::trunc(fund));
        if (fund != std::trunc(fund)) ++truncations;
        break;
      case Difference::EcChargedInFull: {
        // A ratio divides the amount by the equity of 1000.
        const bool ratio = measure.name.back() == '0' && measure.name.find("pool") == 0;
        EXPECT_NEAR(fund - operation, ratio ? kEcSmallerMargin / 1000 : kEcSmallerMargin, 1e-9);
        break;
      }
    }
  }
  EXPECT_GT(truncations, 3) << "the table must give fractions for the cut to show";

  // The EC product itself: the fund account charges both sides, the
  // operation account the larger one, cut to a whole amount.
  EXPECT_DOUBLE_EQ(m_fund->GetProductFuturesMargin("EC", 1, 3), 60.5 - 40.25);
  EXPECT_EQ(m_operation->GetProductFuturesMargin("EC", 1, 3), 60);
}

TEST_F(ExchangeMarginRulesTest, TheSmallerSideDiffersOnlyForTheIneEcProduct) {
  for (size_t i = 0; i < kTable.size(); ++i) {
    const PositionInfo& fundPosition = *m_fund->GetPosition(kTable[i].instrument, kTable[i].direction);
    const PositionInfo& operationPosition = *m_operation->GetPositionAt(static_cast<int>(i));
    for (int rule : {1, 2, 3}) {
      SCOPED_TRACE(std::string(kTable[i].instrument) + kTable[i].direction + " rule " + std::to_string(rule));
      const bool ecLong = std::string(kTable[i].instrument) == "EC2406" && kTable[i].direction == '0' && rule == 2;
      const bool operation = m_operation->IsSmallerSide(operationPosition, rule);
      EXPECT_EQ(m_fund->IsSmallerSide(fundPosition, rule), ecLong ? false : operation);
      if (ecLong) {
        EXPECT_TRUE(operation) << "the rule itself finds the long EC position smaller";
      }
    }
  }
}

// A fund account holds one position per instrument and direction and finds
// the other direction by its key; an operation account may hold an
// instrument and direction twice, and any opposite position counts.
TEST_F(ExchangeMarginRulesTest, RuleOneReadsEveryOppositePositionOfAnOperationAccount) {
  VirtualAccount operation(&m_instruments, m_log.get());
  for (double margin : {60.0, 120.0})
    operation.AddPosition(MakePosition(m_instruments, "V02", "SR409", '1', 1, margin));
  operation.AddPosition(MakePosition(m_instruments, "V02", "SR409", '0', 1, 100));
  // The long one is smaller than the second short one; the first short one is smaller than the long one.
  EXPECT_TRUE(operation.IsSmallerSide(*operation.GetPositionAt(2), 1));
  EXPECT_TRUE(operation.IsSmallerSide(*operation.GetPositionAt(0), 1));
  EXPECT_FALSE(operation.IsSmallerSide(*operation.GetPositionAt(1), 1));
  EXPECT_EQ(operation.GetFuturesMargin(3, true), 120);

  RealAccount fund(&m_instruments);
  EXPECT_TRUE(fund.AddPosition(MakePosition(m_instruments, "8002", "SR409", '1', 1, 120)));
  EXPECT_FALSE(fund.AddPosition(MakePosition(m_instruments, "8002", "SR409", '1', 1, 60))) << "one per key";
  EXPECT_TRUE(fund.AddPosition(MakePosition(m_instruments, "8002", "SR409", '0', 1, 100)));
  EXPECT_EQ(fund.GetFuturesMargin(3, true), 120);
}

}  // namespace
