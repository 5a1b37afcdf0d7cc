// Accounts, their money pushes and answers, share amounts and the band query.
#include <cstring>

#include "DataManagerTestSupport.h"
#include "InvestorMoneyList.h"
#include "MarketInfo.h"
#include "PositionValueUpdate.h"
#include "PlanSessionTime.h"
#include "RiskPlan.h"
#include "VirtualAccountManager.h"
#include "VirtualAccountRisk.h"
#include "VirtualRiskPlanManager.h"

namespace {

// Fields not set here stay 0. The expected figures in the tests below come from these amounts,
// such as the profit ratio 152 / 120, so changing one means changing them too.
InvestorMoneyField Money(const char* accountId) {
  InvestorMoneyField money{};
  CopyText(money.AccountID, accountId);
  // Every copied field gets its own value, so a swapped offset shows.
  money.PreMortgage = 24;
  money.PreCredit = 32;
  money.PreBalance = 48;
  money.Deposit = 80;
  money.Withdraw = 88;
  money.FrozenMargin = 96;
  money.FrozenCommission = 112;
  money.CurrMargin = 120;
  money.CashIn = 128;
  money.Commission = 136;
  money.CloseProfit = 144;
  money.PositionProfit = 152;
  money.Balance = 160;
  money.Available = 168;
  money.WithdrawQuota = 176;
  money.Reserve = 184;
  money.Credit = 208;
  money.Mortgage = 216;
  money.ExchangeDeliveryMargin = 240;
  money.SpecProductCloseProfit = 352;
  money.Premium = 424;
  money.MarketValue = 432;
  return money;
}

// The amount travels in the field shar and ends up as the shares of the account and of its risk
// record.
AccountAmountField Amount(const char* accountId, int32_t shares) {
  AccountAmountField amount{};
  CopyText(amount.AccountID, accountId);
  amount.shar = shares;
  return amount;
}

// Push, Answer and Shares each queue one message and run the queue before returning, so a test can
// check the effect on its next line.
class DataManagerAccountsTest : public DataManagerTest {
 protected:
  // Account and Risk dereference the lookup without a check, so the id must have been added first.
  VirtualAccount& Account(const char* id) { return *m_dm->GetVirAccounts()->GetVirtualAccount(id); }
  VirtualAccountRisk& Risk(const char* id) { return *m_dm->FindRisk(id); }

  // A push carries a list of records, here with a single one, whereas an answer carries a bare
  // record.
  void Push(const InvestorMoneyField& money) {
    InvestorMoneyList list;
    list.UpsertMoney(money);
    m_dm->RtnMonToQueue(list);
    RunQueued();
  }
  void Answer(const InvestorMoneyField& money) {
    m_dm->SendRspQryMon(money);
    RunQueued();
  }
  void Shares(const char* id, int32_t shares) {
    m_dm->RtnAmoToQueue(Amount(id, shares));
    RunQueued();
  }
};

// The push and the answer go to separate accounts, so a field copied by one can't hide that the
// other leaves it alone. Pre-credit, pre-mortgage and per-trade profit are the three that only the
// answer copies.
TEST_F(DataManagerAccountsTest, PushAndAnswerCopyTheirFieldsByOffset) {
  struct Field {
    const char* name;
    // A pointer to member lets one loop read a different field of the account for each row.
    double VirtualAccount::*field;
    double pushed;  // 0: not copied by the push
    double answered;
  };
  const Field fields[] = {
      {"begin balance", &VirtualAccount::BeginBalance, 48, 48},
      {"pre-credit", &VirtualAccount::preCredit, 0, 32},
      {"pre-mortgage", &VirtualAccount::preMortgage, 0, 24},
      {"mortgage", &VirtualAccount::mortgage, 216, 216},
      {"deposit", &VirtualAccount::Deposit, 80, 80},
      {"withdraw", &VirtualAccount::Withdraw, 88, 88},
      {"frozen margin", &VirtualAccount::frozenMargin, 96, 96},
      {"frozen commission", &VirtualAccount::frozenCommission, 112, 112},
      {"margin", &VirtualAccount::margin, 120, 120},
      {"cash-in", &VirtualAccount::cashIn, 128, 128},
      {"commission", &VirtualAccount::commission, 136, 136},
      {"close profit", &VirtualAccount::closeProfit, 144, 144},
      {"position profit", &VirtualAccount::positionProfit, 152, 152},
      {"total", &VirtualAccount::totalDeposit, 160, 160},
      {"available", &VirtualAccount::avalible, 168, 168},
      {"withdraw quota", &VirtualAccount::withQutoa, 176, 176},
      {"per-trade profit", &VirtualAccount::tradeProfit, 0, 184},
      {"credit", &VirtualAccount::priorityFund, 208, 208},
      {"historical maximum", &VirtualAccount::HistoryMaxP, 240, 240},
      {"close profit by volume", &VirtualAccount::CloseByVol, 352, 352},
      {"premium", &VirtualAccount::premium, 424, 424},
      {"market value", &VirtualAccount::marketValueEquity, 432, 432},
  };
  AddOperationAccount("P1");
  AddOperationAccount("A1");
  Push(Money("P1"));
  Answer(Money("A1"));
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(Account("P1").*f.field, f.pushed);
    EXPECT_EQ(Account("A1").*f.field, f.answered);
  }
  EXPECT_FLOAT_EQ(Account("P1").profitRatio, 152.0f / 120);
  // An unknown account is reported in the log once and otherwise ignored.
  Answer(Money("NOPE"));
  EXPECT_EQ(LogCount("<Error> no find viracc. [NOPE]"), 1);
}

// With a margin of 0.1 and a profit of 5, dividing would give 50; neither path does so. The answer
// leaves the earlier 152 / 120 in place, the push writes 0.
TEST_F(DataManagerAccountsTest, RatioAtTheMarginFloorIsZeroedByAPushAndKeptByAnAnswer) {
  AddOperationAccount("V1");
  InvestorMoneyField money = Money("V1");
  Answer(money);
  ASSERT_GT(Account("V1").profitRatio, 0);
  money.CurrMargin = 0.1;
  money.PositionProfit = 5;
  Answer(money);
  EXPECT_FLOAT_EQ(Account("V1").profitRatio, 152.0f / 120);
  Push(money);
  EXPECT_EQ(Account("V1").profitRatio, 0);
}

// Without a market value the equity is divided: 1100000 / 1000000 = 1.1. Once a record brings a
// market value, that is used instead: 1200000 / 1000000 = 1.2.
TEST_F(DataManagerAccountsTest, NetValueIsMarketValuePerShareOrEquityPerShare) {
  AddOperationAccount("V1", {}, 1100000);
  Shares("V1", 1000000);
  EXPECT_DOUBLE_EQ(Risk("V1").NetValue, 1.1);
  EXPECT_EQ(Account("V1").shares, 1000000);
  InvestorMoneyField money = Money("V1");
  money.MarketValue = 1200000;
  Push(money);
  EXPECT_DOUBLE_EQ(Risk("V1").NetValue, 1.2);
  EXPECT_EQ(Risk("V1").Shares, 1000000);
  EXPECT_EQ(Risk("V1").PreNetValue, 48);
  EXPECT_EQ(Risk("V1").DynamicEquity, Account("V1").DanimicProfit);
  // Zeroed so that the 1.2 below can only come from the answer's own calculation, not from the
  // push before it.
  Risk("V1").NetValue = 0;
  Answer(money);
  EXPECT_DOUBLE_EQ(Risk("V1").NetValue, 1.2);

  // A share amount of 0 keeps the net value; the next push finds no shares.
  Shares("V1", 0);
  EXPECT_EQ(Risk("V1").Shares, 0);
  EXPECT_DOUBLE_EQ(Risk("V1").NetValue, 1.2);
  EXPECT_EQ(Account("V1").shares, 0);
  // With shares this would change the net value; with 0 shares there is nothing to divide by, so
  // 1.2 stays.
  money.MarketValue = 3000000;
  Push(money);
  EXPECT_DOUBLE_EQ(Risk("V1").NetValue, 1.2);
}

// The sum comes to 784. Neither the record's Credit of 208 nor its MarketValue of 432 takes part
// in it.
TEST_F(DataManagerAccountsTest, AnswerComputesTheDynamicEquityFromTheRecord) {
  AddOperationAccount("V1");
  Answer(Money("V1"));
  // Kept before UpdateDynamicProfit recomputes the account's own figure.
  EXPECT_DOUBLE_EQ(Risk("V1").DynamicEquity, 48 - 32 - 24 + 216 - 88 + 80 + 144 + 152 - 136 + 424);
}

// The first money message of an account, pushed or answered, sends the query and sets
// BandsRequested; later ones see the flag and send none. V2 gets no money here, so its flag stays
// 0.
TEST_F(DataManagerAccountsTest, BandQueryGoesOutOncePerAccountAndAgainAfterAReLogin) {
  std::vector<std::string> bandQueries;
  m_dm->SetQueryObserver([&](char kind, int32_t, const char* accountId, int) {
    // The observer hears of other kinds of query too; only 'B' is counted.
    if (kind == 'B') bandQueries.push_back(accountId);
  });
  AddOperationAccount("V1");
  AddOperationAccount("V2");
  Push(Money("V1"));
  Push(Money("V1"));
  Answer(Money("V1"));
  EXPECT_EQ(Risk("V1").BandsRequested, 1);
  EXPECT_EQ(Risk("V2").BandsRequested, 0);
  EXPECT_EQ(bandQueries, (std::vector<std::string>{"V1"}));
  Risk("V1").BandsRequested = 0;  // what the re-login does for bands never answered
  Push(Money("V1"));
  EXPECT_EQ(bandQueries, (std::vector<std::string>{"V1", "V1"}));
}

// The plan reaches the account through its apply info, so both must be in the store before money
// arrives. Marking also needs a net value, hence the push before the share amount marks nothing.
TEST_F(DataManagerAccountsTest, MoneyAndSharesMarkThePlanOfTheNetValueForReporting) {
  m_dm->GetPlanStore()->AddRiskPlan(PlanRecord(7, "plan", 25, 0, "", 0, 0.1, 0.2));
  m_dm->GetPlanStore()->AddRiskPlanApplyInfo(BandRow('0', "V1", 0, 2, 0, 100, 7, 0), PlanDayType::Day);
  RiskPlan* plan = m_dm->GetPlanStore()->GetRiskPlan(7);
  ASSERT_NE(plan, nullptr);
  // Makes sure the plan applies to V1 at all; without this the unmarked flag below would prove
  // nothing.
  ASSERT_NE(m_dm->GetPlanStore()->GetAccountApplyInfo("V1", "10:00:00"), nullptr);
  AddOperationAccount("V1", {}, 1000);
  Push(Money("V1"));  // no shares yet: nothing marked
  EXPECT_EQ(plan->m_RepostFlags[24], 0);
  Shares("V1", 1000);
  Push(Money("V1"));
  for (int flag : {24, 25, 26}) EXPECT_EQ(plan->m_RepostFlags[flag], 1) << flag;
}

TEST_F(DataManagerAccountsTest, DuplicateAccountsKeepTheFirstAndGroupsListEachKeptMember) {
  AddOperationAccount("V1", {}, 5);
  VirtualAccount* first = &Account("V1");
  // The second account with the same id is dropped: the risk record still points to the first
  // object, and its equity stays 5 instead of 9.
  AddOperationAccount("V1", {}, 9);
  EXPECT_EQ(Risk("V1").Account, first);
  EXPECT_EQ(first->DanimicProfit, 5);

  RealAccount account(m_instruments.get());
  account.accountId = "F1";
  // Two links, with the window set to the second group further down, so membership must be kept
  // for more than the first link.
  for (const char* name : {"G1", "G2"}) {
    AccountGroupField link{};
    CopyText(link.GroupName, name);
    account.AddGroupLink(link);
  }
  m_dm->RealAccToQueue(account);
  m_dm->RealAccToQueue(account);  // refused and freed: no second membership
  RunQueued();
  EXPECT_EQ(m_dm->GetRealAccounts()->GetAccountCount(), 1);
  // A member listed twice would count its position twice in the group's sum.
  m_dm->GetRealAccounts()->FindRealAccount("F1")->AddPosition(Position("F1", {"rb2410", '0', 0, 1}).release());
  RecordingWindow window;
  // The window and its group have to be chosen before the price arrives, since the price is what
  // triggers the update sent to it.
  m_dm->SetAccInfoWndToQueue(window.Handle());
  m_dm->ChangeAccInfo(2, "G2");
  MarketInfo price;
  CopyText(price.m_DepthMarketData.InstrumentID, "rb2410");
  price.m_DepthMarketData.LastPrice = 3010;
  m_dm->RtnMarketPriceToQueue(&price);
  RunQueued();
  // One price gives one update. The single lot has a cost of 0, so its profit is 3010 * 10 =
  // 30100; a second membership would make it 60200.
  ASSERT_EQ(window.Count(), 1u);
  ASSERT_NE(window.Record<PositionValueUpdate>(0), nullptr);
  EXPECT_DOUBLE_EQ(window.Record<PositionValueUpdate>(0)->PositionProfit, 3010 * 10);
}

// The long and the short position in rb2410 give one name, at the place of the first. An unknown
// account gives an empty list.
TEST_F(DataManagerAccountsTest, CollectsEachInstrumentOnceInPositionOrder) {
  AddOperationAccount("V1", {{"rb2410", '0', 0, 1}, {"cu2410", '0', 0, 1}, {"rb2410", '1', 0, 1}});
  EXPECT_EQ(m_dm->CollectAccountInstruments("V1"), (std::vector<std::string>{"rb2410", "cu2410"}));
  EXPECT_TRUE(m_dm->CollectAccountInstruments("NOPE").empty());
}

}  // namespace
