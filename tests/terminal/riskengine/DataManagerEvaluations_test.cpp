// When the operation accounts' plans are evaluated: a quote evaluates the
// accounts that hold its instrument and no other, a position change shows at
// once in the account's values, and the closing window opens for every
// account with the second that opens it, without a quote. Everything goes
// through the producers and the real handlers, run on the test's thread.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "DataManagerTestSupport.h"
#include "InvestorMoneyList.h"
#include "InvestorPositionMap.h"
#include "MarketInfo.h"
#include "PublicData.h"
#include "TwentyFourRulePlan.h"
#include "VirtualAccountRisk.h"
#include "VirtualNetValue2RiskPlan.h"
#include "VirtualRiskPlanManager.h"

namespace {

// The closing windows the configuration starts with.
constexpr const char* kShfxWindow = "14:50:00-15:00:00";
constexpr const char* kCffeWindow = "14:50:00-15:15:00";
constexpr const char* kNightWindow = "00:50:00-02:30:00";
// A value no evaluation records.
constexpr double kUntouched = -123456.0;

std::string Numbered(const char* prefix, int i) {
  char id[16];
  std::snprintf(id, sizeof id, "%s%04d", prefix, i);
  return id;
}

InvestorPositionField PositionRecord(const std::string& account, const char* instrumentId, const char* productId,
                                     char direction, int volume, double margin) {
  InvestorPositionField r{};
  CopyText(r.InvestorID, account.c_str());
  CopyText(r.InstrumentID, instrumentId);
  CopyText(r.ProductID, productId);
  r.HedgeFlag = '1';
  r.Direction = direction;
  r.Volume = volume;
  r.Margin = margin;
  r.price = r.priceByVol = 3000;
  return r;
}

class PlanEvaluationTest : public DataManagerTest {
 protected:
  void SetUp() override {
    DataManagerTest::SetUp();
    m_instruments->AddInstrument(MakeFutures("cu2401", "cu", "SHFE"));
    m_dm->SetNames(kShfxWindow, kCffeWindow, kNightWindow);
    SetTime("10:00:00");
  }

  // The application's clock and the engine's, as the main frame moves them.
  void SetTime(const char* time) {
    m_publicData.StoreServerTime(PublicData::ParseTimeOfDay(time));
    m_dm->SetServerTimeToQueue(static_cast<int32_t>(m_publicData.LoadServerTime()));
    RunQueued();
  }

  void AddPlan(const std::vector<RiskPlanField>& rules) {
    for (const RiskPlanField& rule : rules) m_dm->GetPlanStore()->AddRiskPlan(rule);
  }

  // Operation accounts on plan planId by day and by night, with shares and
  // money: a net value of 1 and an equity of 1,000,000.
  void AddAccounts(const std::vector<std::string>& ids, int planId) {
    for (const std::string& id : ids) {
      AddOperationAccount(id.c_str());
      for (PlanDayType list : {PlanDayType::Day, PlanDayType::Night}) {
        m_dm->GetPlanStore()->AddRiskPlanApplyInfo(
            BandRow('0', id.c_str(), 0, 2, 0, 100, planId, static_cast<int>(list)), list);
      }
      AccountAmountField amount{};
      CopyText(amount.AccountID, id.c_str());
      amount.shar = 1000000;
      m_dm->RtnAmoToQueue(amount);
    }
    InvestorMoneyList money;
    for (const std::string& id : ids) {
      InvestorMoneyField record{};
      CopyText(record.AccountID, id.c_str());
      record.PreBalance = 1000000;
      record.Balance = 1000000;
      record.MarketValue = 1000000;
      money.UpsertMoney(record);
    }
    m_dm->RtnMonToQueue(money);
    RunQueued();
  }

  void PushPositions(const std::vector<InvestorPositionField>& records) {
    auto map = std::make_unique<InvestorPositionMap>();
    for (const InvestorPositionField& record : records) map->Add(record);
    m_dm->RtnVirPosToQueue(std::move(map));
    RunQueued();
  }

  void QueueQuote(const char* instrumentId, double price, const char* time) {
    MarketInfo quote;
    CopyText(quote.m_DepthMarketData.InstrumentID, instrumentId);
    CopyText(quote.m_DepthMarketData.UpdateTime, time);
    quote.m_DepthMarketData.LastPrice = price;
    m_dm->RtnMarketToQueue(&quote);
  }
  void Quote(const char* instrumentId, double price, const char* time) {
    QueueQuote(instrumentId, price, time);
    RunQueued();
  }
  // A rule of the futures and options classes.
  static RiskPlanField Rule(int planId, int type, int objectId, const char* code, int objType, double warning,
                            double forceClose) {
    RiskPlanField rule = PlanRecord(planId, "方案", type, objectId, code, objType, warning, forceClose);
    CopyText(rule.ClassArray, "12");
    return rule;
  }

  VirtualAccountRisk& Risk(const std::string& id) {
    VirtualAccountRisk* risk = m_dm->FindRiskState(id.c_str());
    EXPECT_NE(risk, nullptr) << id;
    return *risk;
  }

  // The account's value of the rule; null when it has none.
  const VirtualRuleValue* ValueOf(const std::string& id, int32_t type, int32_t objectId) {
    for (const auto& value : Risk(id).GetRuleValues())
      if (value->ruleType == type && value->objectId == objectId) return value.get();
    return nullptr;
  }
};

// 5,000 accounts on the 24-rule plan, two positions each over 50 instruments;
// 100 of them hold i0008 (long and short by turns), which every rule of the
// plan on an instrument or product scope names.
TEST_F(PlanEvaluationTest, AQuoteEvaluatesTheHoldersOfItsInstrumentAndNoOtherAccount) {
  constexpr int kAccounts = 5000;
  constexpr int kHolders = 100;
  for (int i = 0; i < 50; ++i)
    m_instruments->AddInstrument(MakeFutures(Numbered("i", i).c_str(), Numbered("p", i % 10).c_str(), "SHFE"));
  AddPlan(TwentyFourRulePlan(1, "i0008", "p0008"));
  std::vector<std::string> ids;
  for (int a = 0; a < kAccounts; ++a) ids.push_back(Numbered("v", a));
  AddAccounts(ids, 1);
  std::vector<InvestorPositionField> records;
  for (int a = 0; a < kAccounts; ++a) {
    const bool holder = a % (kAccounts / kHolders) == 0;
    const int other = 10 + a % 40;
    const int held = holder ? 8 : (a % 9 == 8 ? 9 : a % 9);
    records.push_back(PositionRecord(ids[a], Numbered("i", held).c_str(), Numbered("p", held % 10).c_str(),
                                     (a / 50) % 2 != 0 ? '1' : '0', 2, 1000.0 + a));
    records.push_back(PositionRecord(ids[a], Numbered("i", other).c_str(), Numbered("p", other % 10).c_str(), '0', 1,
                                     500.0 + a));
  }
  PushPositions(records);
  for (int i = 0; i < 50; ++i) QueueQuote(Numbered("i", i).c_str(), 3000 + i, "10:00:00");
  RunQueued();

  std::map<std::string, size_t> entries;
  for (const std::string& id : ids) {
    entries[id] = Risk(id).GetRuleValues().size();
    ASSERT_GT(entries[id], 0u) << id;
    for (const auto& value : Risk(id).RuleValues) value->value = kUntouched;
  }
  Quote("i0008", 3100, "10:00:01");

  int evaluated = 0;
  for (const std::string& id : ids) {
    const bool holder = std::stoi(id.substr(1)) % (kAccounts / kHolders) == 0;
    EXPECT_EQ(Risk(id).GetRuleValues().size(), entries[id]) << id;
    int recorded = 0;
    for (const auto& value : Risk(id).GetRuleValues()) {
      if (value->value == kUntouched) continue;
      ++recorded;
      // The quote's rules: the summed ones and those that select i0008.
      EXPECT_TRUE(holder) << id << " type " << value->ruleType << " object " << value->objectId;
    }
    if (!holder) continue;
    ++evaluated;
    for (const auto& value : Risk(id).GetRuleValues()) {
      if (value->ruleType == 11 || value->ruleType == 16) {
        EXPECT_NE(value->value, kUntouched) << id << " type " << value->ruleType << " object " << value->objectId;
      }
    }
    EXPECT_GT(recorded, 0) << id;
  }
  EXPECT_EQ(evaluated, kHolders);
}

// Types 8 and 5 on cu2401: the exposure and the margin of the account's
// cu2401 positions.
TEST_F(PlanEvaluationTest, ClosingTheLastPositionOfAnInstrumentZeroesItsRulesAtOnce) {
  AddPlan({Rule(1, 8, 81, "cu2401", 1, 1e5, 2e5), Rule(1, 5, 51, "cu2401", 1, 1e5, 2e5)});
  AddAccounts({"A"}, 1);
  PushPositions({PositionRecord("A", "cu2401", "cu", '0', 5, 40000), PositionRecord("A", "rb2410", "rb", '0', 3, 9000)});
  Quote("cu2401", 70000, "10:00:00");
  Quote("rb2410", 3500, "10:00:00");
  ASSERT_NE(ValueOf("A", 8, 81), nullptr);
  ASSERT_NE(ValueOf("A", 5, 51), nullptr);
  EXPECT_DOUBLE_EQ(ValueOf("A", 8, 81)->value, 70000.0 * 10 * 5);
  EXPECT_DOUBLE_EQ(ValueOf("A", 5, 51)->value, 40000);
  ASSERT_GT(Risk("A").DynamicEquity, 0);

  // Closed, with no quote of cu2401 after it; rb2410 still moves.
  PushPositions({PositionRecord("A", "cu2401", "cu", '0', 0, 0)});
  EXPECT_EQ(ValueOf("A", 8, 81)->value, 0);
  EXPECT_EQ(ValueOf("A", 5, 51)->value, 0);
  Quote("rb2410", 3600, "10:00:01");
  EXPECT_EQ(ValueOf("A", 8, 81)->value, 0);
  EXPECT_EQ(ValueOf("A", 5, 51)->value, 0);
}

// Type 21 on every product, on the whole account and per product of cu; the
// last quote comes at 14:49:59, before every window.
TEST_F(PlanEvaluationTest, TheSecondThatOpensTheClosingWindowRecordsTheOvernightRulesWithoutAQuote) {
  AddPlan({Rule(1, 21, 211, "all", 2, 1e5, 2e5), Rule(1, 21, 212, "acc", 4, 1e5, 2e5), Rule(1, 21, 213, "cu", 2, 1e5, 2e5),
           Rule(1, 11, 111, "all", 2, 1e7, 2e7)});
  AddPlan({Rule(2, 11, 112, "all", 2, 1e7, 2e7)});
  const std::vector<std::string> planOne = {"A", "B", "C"};
  AddAccounts(planOne, 1);
  AddAccounts({"D"}, 2);
  AddOperationAccount("E");  // without shares
  PushPositions({PositionRecord("A", "cu2401", "cu", '0', 5, 40000), PositionRecord("B", "rb2410", "rb", '1', 3, 9000),
                 PositionRecord("C", "cu2410", "cu", '1', 2, 30000), PositionRecord("D", "cu2401", "cu", '0', 1, 8000),
                 PositionRecord("E", "cu2401", "cu", '0', 1, 8000)});
  SetTime("14:49:58");
  for (const char* id : {"cu2401", "rb2410", "cu2410"}) Quote(id, 3000, "14:49:59");
  SetTime("14:49:59");
  for (const std::string& id : planOne) {
    EXPECT_EQ(ValueOf(id, 21, 211), nullptr) << id;
    EXPECT_NE(ValueOf(id, 11, 111), nullptr) << id;
  }

  SetTime("14:50:00");
  const std::map<std::string, std::tuple<double, double, double>> expected = {
      {"A", {40000, 40000, 40000}}, {"B", {9000, 9000, 0}}, {"C", {30000, 30000, 30000}}};
  for (const auto& [id, margins] : expected) {
    ASSERT_NE(ValueOf(id, 21, 211), nullptr) << id;
    ASSERT_NE(ValueOf(id, 21, 212), nullptr) << id;
    ASSERT_NE(ValueOf(id, 21, 213), nullptr) << id;
    EXPECT_DOUBLE_EQ(ValueOf(id, 21, 211)->value, std::get<0>(margins)) << id;
    EXPECT_DOUBLE_EQ(ValueOf(id, 21, 212)->value, std::get<1>(margins)) << id;
    EXPECT_DOUBLE_EQ(ValueOf(id, 21, 213)->value, std::get<2>(margins)) << id;
  }
  EXPECT_TRUE(Risk("D").GetRuleValues().size() == 1 && ValueOf("D", 11, 112) != nullptr);
  EXPECT_TRUE(Risk("E").GetRuleValues().empty());
  EXPECT_FALSE(m_dm->IsFullPassRunning());
}

}  // namespace
