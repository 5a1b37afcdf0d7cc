// The fund account: its records, positions, trades, money, risk degree and quotes.
#include "RealAccount.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FundAccountTestSupport.h"
#include "KVMonitorAccountRecords.h"
#include "KVMonitorTradingRecords.h"

namespace {

// Gives each test a fresh instrument store and an account that reads from it: futures on rb and m,
// a plain option on m2409, and an option on 000016 whose type is '6'. The store outlives the
// account, so both setup and teardown depend on order.
class RealAccountTest : public FundAccountTest {
 protected:
  // Instruments go in first, then the links, then the account, which receives the store's address.
  void SetUp() override {
    FundAccountTest::SetUp();
    m_instruments.AddInstrument(MakeFutures("rb2405", "rb", "SHFE", 1, 10));
    m_instruments.AddInstrument(MakeFutures("m2409", "m", "DCE", 1, 10));
    m_instruments.AddInstrument(MakeOption("m2409-C-3000", "m_o", "DCE", "m2409", '1', 3000));
    InstrumentInfo* linked = MakeOption("HO2409-C-2500", "HO", "CFFEX", "000016", '1', 2500);
    // Type '6' selects a different valuation: the underlying's last price is read from the store
    // and its multiple is left out, as the last test of the fixture checks.
    linked->InstrumentType = '6';
    m_instruments.AddInstrument(linked);
    m_instruments.AddInstrument(MakeFutures("000016", "SSE50", "SSE", 0.01, 1));
    // Linking has to follow the last AddInstrument, because 000016 is added after the option that
    // names it and could not be found earlier.
    m_instruments.LinkOptionUnderlyings();
    m_account = std::make_unique<RealAccount>(&m_instruments);
  }
  // The account goes before the base class cleans up, since it holds a pointer to m_instruments.
  void TearDown() override {
    m_account.reset();
    FundAccountTest::TearDown();
  }
  std::unique_ptr<RealAccount> m_account;
};

// Checks the changed marks and the flash marks against one value. The streamed column number tells
// which column failed, as the loop itself sets no trace.
void ExpectAllMarks(const RealAccount& account, uint8_t mark) {
  for (int column = 0; column < RealAccount::MoneyColumnCount; ++column) {
    EXPECT_EQ(account.changedColumns[column], mark) << column;
    EXPECT_EQ(account.flashColumns[column], mark) << column;
  }
}

// The degree of 100 is just a starting value: the first UpdateRiskDegree replaces it, and with no
// margin occupied the result is 0 and the level stays normal.
TEST_F(RealAccountTest, ANewAccountHoldsNothingAndARiskDegreeOf100) {
  EXPECT_EQ(m_account->riskDegree, 100.0f);
  EXPECT_EQ(m_account->riskLevel, RiskDegreeNormal);
  EXPECT_EQ(m_account->accountStatus, '0');
  EXPECT_EQ(m_account->dinamicProfit, 0);
  EXPECT_EQ(m_account->margin, 0);
  EXPECT_EQ(m_account->pinned, 0);
  EXPECT_EQ(m_account->GetPositionCount(), 0);
  ExpectAllMarks(*m_account, 1);
  m_account->UpdateRiskDegree(false, 1);
  EXPECT_EQ(m_account->riskDegree, 0.0f);
  EXPECT_EQ(m_account->riskLevel, RiskDegreeNormal);
}

// One row of inputs and the expected result. Formula 1 divides occupied margin by equity, so a
// high degree is dangerous; formulas 0 and 2 divide equity by occupied margin, so a low one is.
// Occupied margin is margin plus delivery margin, plus frozen margin unless excludeFrozen is set.
struct RiskCase {
  const char* name;
  double margin;
  double frozenMargin;
  double deliveryMargin;
  double equity;
  bool excludeFrozen;
  int formula;
  float degree;
  RiskDegreeLevel level;
};

// The degree is stored as a float; the thresholds see that float.
const RiskCase kRiskCases[] = {
    {"frozen counted", 7000, 1000, 0, 10000, false, 1, 0.8f, RiskDegreeDanger},
    {"frozen left out", 7000, 1000, 0, 10000, true, 1, 0.7f, RiskDegreeWarning},
    {"delivery margin always counted", 6000, 1000, 1000, 10000, true, 1, 0.7f, RiskDegreeWarning},
    {"0.65 stored below 0.65", 6500, 0, 0, 10000, false, 1, 0.65f, RiskDegreeNormal},
    {"just above 0.65", 6501, 0, 0, 10000, false, 1, 0.6501f, RiskDegreeWarning},
    {"exactly 0.75", 7500, 0, 0, 10000, false, 1, 0.75f, RiskDegreeWarning},
    {"just above 0.75", 7501, 0, 0, 10000, false, 1, 0.7501f, RiskDegreeDanger},
    {"zero equity", 100, 0, 0, 0, false, 1, 99999.0f, RiskDegreeDanger},
    {"negligible equity", 100, 0, 0, 0.00001, false, 1, 99999.0f, RiskDegreeDanger},
    {"negative equity", 100, 0, 0, -500, false, 1, 99999.0f, RiskDegreeDanger},
    {"negligible occupation", 0.000001, 0, 0, 10000, false, 1, 0.0f, RiskDegreeNormal},
    {"only frozen, left out", 0, 5000, 0, 10000, true, 1, 0.0f, RiskDegreeNormal},
    {"equity over margin, frozen counted", 7000, 1000, 0, 10000, false, 0, 1.25f, RiskDegreeNormal},
    {"equity over margin, frozen left out", 7000, 1000, 0, 10000, true, 0, static_cast<float>(10000.0 / 7000),
     RiskDegreeNormal},
    {"exactly 0.25", 10000, 0, 0, 2500, false, 2, 0.25f, RiskDegreeWarning},
    {"just below 0.25", 10000, 0, 0, 2499, false, 2, 0.2499f, RiskDegreeDanger},
    {"0.35 stored below 0.35", 10000, 0, 0, 3500, false, 2, 0.35f, RiskDegreeWarning},
    {"0.36", 10000, 0, 0, 3600, false, 2, 0.36f, RiskDegreeNormal},
    {"equity over margin, zero equity", 100, 0, 0, 0, false, 0, 0.0f, RiskDegreeDanger},
    {"equity over margin, negative equity", 100, 0, 0, -50, false, 0, -0.5f, RiskDegreeDanger},
    {"equity over margin, nothing occupied", 0, 0, 0, -50, false, 0, 0.0f, RiskDegreeNormal},
};

// Runs the table through UpdateRiskDegree. With formula 1 the level is warning above 0.65 and
// danger above 0.75; with formula 2 it is danger below 0.25 and warning from there up to 0.35. An
// exact 0.75 or 0.25 is still a warning. For example, 7000 + 1000 over 10000 gives 0.8, which is
// danger.
TEST_F(RealAccountTest, RiskDegreeAndLevelAtTheThresholds) {
  for (const RiskCase& c : kRiskCases) {
    SCOPED_TRACE(c.name);
    // A new account per row keeps the degree and level of one row from leaking into the next.
    RealAccount account(&m_instruments);
    account.margin = c.margin;
    account.frozenMargin = c.frozenMargin;
    account.deliveryMargin = c.deliveryMargin;
    account.dinamicProfit = c.equity;
    // Because the preset differs from normal, the rows that expect normal also prove that the
    // level is written and not merely left alone.
    account.riskLevel = RiskDegreeWarning;  // every run starts from level 0
    account.UpdateRiskDegree(c.excludeFrozen, c.formula);
    // Exact comparison works because the expected degree is a float rounded from the same
    // quotient, such as 10000.0 / 7000 cast to float in the table.
    EXPECT_EQ(account.riskDegree, c.degree);
    EXPECT_EQ(account.riskLevel, c.level);
  }
}

// Builds a zeroed record with just the terms that decide how much of the mortgage counts towards
// equity. The available mortgage travels in InterestBase, and ApplyMoney stores it as
// availableMortgage.
InvestorMoneyField Money(double preBalance, double mortgage, double availableMortgage) {
  InvestorMoneyField m{};
  CopyText(m.BrokerID, "0001");
  CopyText(m.AccountID, "8001");
  m.PreBalance = preBalance;
  m.Mortgage = mortgage;
  m.InterestBase = availableMortgage;  // byte 64
  return m;
}

// A money record with the equity and the withdrawable funds expected from it. Withdrawable is
// equity less current margin and frozen margin, so the two are equal when no margin is set.
struct EquityCase {
  const char* name;
  InvestorMoneyField money;
  double equity;
  double withdrawable;
};

// Gives each term of the equity formula its own non-zero amount, so a term that is dropped or has
// the wrong sign shifts the total. The two margins stay out of equity and lower only the
// withdrawable funds: 101190 - 30000 - 1200 = 69990.
InvestorMoneyField FullMoney() {
  InvestorMoneyField m = Money(100000, 300, 200);
  m.PreCredit = 1000;
  m.PreMortgage = 2000;
  m.Deposit = 5000;
  m.Withdraw = 1500;
  m.CloseProfit = 700;
  m.PositionProfit = -400;
  m.Commission = 60;
  m.Premium = 250;
  m.CurrMargin = 30000;
  m.FrozenMargin = 1200;
  return m;
}

TEST_F(RealAccountTest, DynamicEquityAndWithdrawableFundsFromAMoneyRecord) {
  const EquityCase cases[] = {
      {"available mortgage negligible: the mortgage", Money(10000, 300, 0.0005), 10300, 10300},
      {"available mortgage 0.001 is negligible", Money(10000, 300, 0.001), 10300, 10300},
      {"available mortgage below the mortgage", Money(10000, 300, 200), 10200, 10200},
      {"available mortgage equal to the mortgage", Money(10000, 300, 300), 10300, 10300},
      {"available mortgage above the mortgage: the mortgage", Money(10000, 300, 500), 10300, 10300},
      {"no mortgage at all", Money(10000, 0, 0), 10000, 10000},
      // 100000 - 1000 - 2000 + 200 + (5000 - 1500) + 700 - 400 - 60 + 250
      {"every term", FullMoney(), 101190, 101190 - 30000 - 1200},
  };
  for (const EquityCase& c : cases) {
    SCOPED_TRACE(c.name);
    RealAccount account(&m_instruments);
    // The arguments after the record say whether it was pushed by the server, whether frozen
    // margin is left out of the risk degree, and which risk formula applies.
    account.ApplyMoney(c.money, false, false, 1);
    EXPECT_DOUBLE_EQ(account.dinamicProfit, c.equity);
    EXPECT_DOUBLE_EQ(account.withQutoa, c.withdrawable);
    EXPECT_DOUBLE_EQ(account.despositWithdraw, c.money.Deposit - c.money.Withdraw);
  }
}

// Some record fields feed account fields of another name, notably ExchangeDeliveryMargin, which
// lands in HistoryMaxP. Changing the mapping in ApplyMoney by field name alone would break these
// checks.
TEST_F(RealAccountTest, AMoneyRecordSetsTheFiguresProfitRatioAndRiskDegree) {
  InvestorMoneyField m = FullMoney();
  m.Credit = 900;
  m.Available = 65000;
  m.FrozenCommission = 8;
  m.DeliveryMargin = 40;
  m.ExchangeDeliveryMargin = 123456;  // the historical maximum
  m.CashIn = 11;
  m.MarketValue = 98000;
  m_account->ApplyMoney(m, false, true, 1);
  EXPECT_EQ(m_account->beginBalance, 100000);
  EXPECT_EQ(m_account->preCredit, 1000);
  EXPECT_EQ(m_account->preMortgage, 2000);
  EXPECT_EQ(m_account->mortgage, 300);
  EXPECT_EQ(m_account->availableMortgage, 200);
  EXPECT_EQ(m_account->margin, 30000);
  EXPECT_EQ(m_account->avalible, 65000);
  EXPECT_EQ(m_account->frozenComm, 8);
  EXPECT_EQ(m_account->deliveryMargin, 40);
  EXPECT_EQ(m_account->HistoryMaxP, 123456);
  EXPECT_EQ(m_account->cashIn, 11);
  EXPECT_EQ(m_account->premium, 250);
  EXPECT_EQ(m_account->marketValueEquity, 98000);
  EXPECT_EQ(m_account->credit, 0) << "a queried record leaves credit";
  // The ratio is position profit over current margin, narrowed to float: -400 / 30000 is about
  // -0.0133.
  EXPECT_EQ(m_account->profitRatio, static_cast<float>(-400.0 / 30000));
  // Frozen margin left out: (30000 + 40) / 101190.
  EXPECT_EQ(m_account->riskDegree, static_cast<float>(30040.0 / 101190));
  // The same record again, this time as a push, so the pushed flag is the one difference that can
  // explain the new credit.
  m_account->ApplyMoney(m, true, true, 1);
  EXPECT_EQ(m_account->credit, 900) << "a pushed record takes credit";

  // This sits exactly on the limit. Without the cut-off the ratio would be -400 / 0.1 = -4000.
  m.CurrMargin = 0.1;
  m_account->ApplyMoney(m, false, true, 1);
  EXPECT_EQ(m_account->profitRatio, 0.0f) << "no ratio for a margin of at most 0.1";
}

// Marks depend on the pushed flag: a push compares the new figures with the stored ones, while a
// query marks every column whatever its content.
TEST_F(RealAccountTest, APushMarksOnlyTheColumnsThatChangedAQueryMarksAll) {
  InvestorMoneyField m = FullMoney();
  m_account->ApplyMoney(m, false, false, 1);
  // The marks left by the query are cleared by hand, so a 1 seen later can come only from the push
  // under test.
  std::memset(m_account->changedColumns, 0, sizeof m_account->changedColumns);
  std::memset(m_account->flashColumns, 0, sizeof m_account->flashColumns);

  // An identical record changes no figure, so a push of it must leave every mark at 0.
  m_account->ApplyMoney(m, true, false, 1);
  ExpectAllMarks(*m_account, 0);

  m.Commission = 61;  // equity, commission
  m.FrozenMargin = 1300;  // frozen margin, and withdrawable (column 0)
  m_account->ApplyMoney(m, true, false, 1);
  // Columns 0, 3 and 7 are expected. The extra commission of 1 and the extra frozen margin of 100
  // take withdrawable from 69990 to 69889, which is why column 0 is marked too.
  const uint8_t expected[RealAccount::MoneyColumnCount] = {1, 0, 0, 1, 0, 0, 0, 1, 0};
  for (int column = 0; column < RealAccount::MoneyColumnCount; ++column) {
    EXPECT_EQ(m_account->changedColumns[column], expected[column]) << column;
    EXPECT_EQ(m_account->flashColumns[column], expected[column]) << column;
  }

  std::memset(m_account->changedColumns, 0, sizeof m_account->changedColumns);
  std::memset(m_account->flashColumns, 0, sizeof m_account->flashColumns);
  // Dropping the margin to 0 also moves the profit ratio from about -0.0133 to 0, so both columns
  // are marked. Commission stays at 61 and must not be.
  m.CurrMargin = 0;
  m_account->ApplyMoney(m, true, false, 1);
  EXPECT_EQ(m_account->changedColumns[RealAccount::ColumnMargin], 1);
  EXPECT_EQ(m_account->changedColumns[RealAccount::ColumnProfitRatio], 1);
  EXPECT_EQ(m_account->changedColumns[RealAccount::ColumnCommission], 0);

  // The record is the one just pushed, yet as a query it marks everything.
  m_account->ApplyMoney(m, false, false, 1);
  ExpectAllMarks(*m_account, 1);
}

// DumpMoney counts its calls and writes on each hundredth one, then starts counting again: 250
// calls give two lines and leave the counter at 50.
TEST_F(RealAccountTest, EveryHundredthDumpWritesOneLine) {
  m_account->accountId = "8001";
  m_account->beginBalance = 1234.567;
  m_account->HistoryMaxP = 9;
  for (int i = 0; i < 250; ++i) m_account->DumpMoney(m_log.get());
  // Amounts are written with two decimals, so 1234.567 appears as 1234.57.
  EXPECT_EQ(LogCount("<Debug><Real> investor money: [8001][beginBalance:1234.57][margin:0.00]"), 2);
  EXPECT_EQ(LogCount("[frozenComm:0.00][HistoryMaxP:9.00]\n"), 2);
  EXPECT_EQ(m_account->dumpCounter, 50);

  // Pushed money records are dumped into the account's log, queried ones are not.
  InvestorMoneyField m = FullMoney();
  // Enough queries to trigger a dump if they were counted; the counter staying at 50 shows they
  // are not.
  for (int i = 0; i < 150; ++i) m_account->ApplyMoney(m, false, false, 1);
  EXPECT_EQ(m_account->dumpCounter, 50);
  // The counter carries on from 50, so exactly 50 pushes reach the hundredth call and add the
  // third line. The search text stops at the account id because the money figures have changed
  // since the first two lines.
  for (int i = 0; i < 50; ++i) m_account->ApplyMoney(m, true, false, 1);
  EXPECT_EQ(LogCount("<Debug><Real> investor money: [8001]"), 3);
}

// Each setter copies one server record into the account. The values within a record differ from
// each other, so two swapped fields would fail. Text394 is the source of investorNote.
TEST_F(RealAccountTest, TheServerRecordsFillTheirFields) {
  InvestorField investor{};
  CopyText(investor.InvestorID, "800100000001");
  CopyText(investor.BrokerID, "0001");
  CopyText(investor.InvestorName, "张三");
  CopyText(investor.Telephone, "13800000000");
  CopyText(investor.Text394, "note");
  m_account->SetInvestor(investor);
  EXPECT_TRUE(m_account->accountId == "800100000001");
  EXPECT_TRUE(m_account->brokerId == "0001");
  EXPECT_TRUE(m_account->accountName == "张三");
  EXPECT_TRUE(m_account->telephone == "13800000000");
  EXPECT_TRUE(m_account->investorNote == "note");

  AccountGlobleConfigField config{};
  config.positionVolume = 300;
  config.positionBalance = 5e6;
  config.cancelTimes = 400;
  m_account->SetGlobalConfig(config);
  EXPECT_EQ(m_account->positionVolume, 300);
  EXPECT_EQ(m_account->positionBalance, 5e6);
  EXPECT_EQ(m_account->cancelTimes, 400);

  AccountStatusField status{};
  status.Status = '1';
  m_account->SetAccountStatus(status);
  EXPECT_EQ(m_account->accountStatus, '1');

  AccountAmountField amount{};
  amount.frzamo = 1;
  amount.oriamo = 2;
  amount.shar = 3;
  amount.befit = 99;
  amount.reser1 = 4;
  amount.reser2 = 5;
  m_account->SetAmountValues(amount);
  EXPECT_EQ(m_account->amountValues.frzamo, 1);
  EXPECT_EQ(m_account->amountValues.oriamo, 2);
  EXPECT_EQ(m_account->amountValues.shar, 3);
  EXPECT_EQ(m_account->amountValues.reser1, 4);
  EXPECT_EQ(m_account->amountValues.reser2, 5);
}

// CopyFrom takes over the identity texts and the group links, but not the positions, the money
// figures or the remark. The source is given values for these so that their absence in the copy
// means something.
TEST_F(RealAccountTest, GroupLinksAndTheCopyForTheRiskEngine) {
  AccountGroupField group{};
  group.GroupID = 7;
  CopyText(group.GroupName, "产品一");
  CopyText(group.Alias, "P1");
  m_account->AddGroupLink(group);
  // The same struct is reused for the second group, so AddGroupLink has to copy the texts: the
  // first link must still read the old name further down.
  group.GroupID = 9;
  CopyText(group.GroupName, "产品二");
  m_account->AddGroupLink(group);
  EXPECT_TRUE(m_account->IsInGroup(9));
  EXPECT_FALSE(m_account->IsInGroup(8));

  m_account->accountId = "8001";
  m_account->accountName = "张三";
  m_account->telephone = "1";
  m_account->brokerId = "0001";
  m_account->investorNote = "n";
  m_account->margin = 500;
  m_account->remark = "备注";
  // AddPosition takes ownership of the raw pointer. Three instruments in one direction and two in
  // the other make five distinct keys.
  for (const char* id : {"rb2405", "m2409", "m2409-C-3000"}) m_account->AddPosition(Position(id, '0', 1, 100));
  m_account->AddPosition(Position("rb2405", '1', 1, 100));
  m_account->AddPosition(Position("m2409", '1', 1, 100));
  ASSERT_EQ(m_account->GetPositionCount(), 5);

  RealAccount copy(&m_instruments);
  copy.CopyFrom(*m_account);
  EXPECT_TRUE(copy.accountId == "8001");
  EXPECT_TRUE(copy.accountName == "张三");
  EXPECT_TRUE(copy.telephone == "1");
  EXPECT_TRUE(copy.brokerId == "0001");
  EXPECT_TRUE(copy.investorNote == "n");
  ASSERT_EQ(copy.GetGroupLinks().size(), 2u);
  // The links are separate objects, not shared ones, so clearing the groups of one account does
  // not pull them from the other.
  EXPECT_NE(copy.GetGroupLinks()[0].get(), m_account->GetGroupLinks()[0].get());
  EXPECT_TRUE(copy.GetGroupLinks()[0]->groupName == "产品一");
  EXPECT_TRUE(copy.GetGroupLinks()[0]->groupNickName == "P1");
  EXPECT_EQ(copy.GetGroupLinks()[1]->groupId, 9);
  EXPECT_EQ(copy.GetPositionCount(), 0);
  EXPECT_EQ(copy.margin, 0);
  EXPECT_EQ(copy.remark.length(), 0u);

  EXPECT_TRUE(m_account->ClearGroupLinks());
  EXPECT_FALSE(m_account->IsInGroup(9));
}

// The key is the instrument id, a plus sign and the direction, so long and short in one instrument
// are two entries. Iteration follows the sorted keys, not the order of adding.
TEST_F(RealAccountTest, PositionsAreKeyedByInstrumentAndDirection) {
  // The pointer stays usable after AddPosition because the account keeps this very object; that
  // holds only when the call returns true.
  PositionInfo* first = Position("rb2405", '0', 2, 100);
  first->MarketValue = 70000;
  EXPECT_TRUE(m_account->AddPosition(first));
  // A second object for the same key is freed; the first stays.
  EXPECT_FALSE(m_account->AddPosition(Position("rb2405", '0', 9, 900)));
  EXPECT_EQ(m_account->GetPosition("rb2405", '0'), first);
  EXPECT_EQ(m_account->GetPosition("rb2405", '1'), nullptr);
  PositionInfo* shortSide = Position("rb2405", '1', 1, 100);
  shortSide->MarketValue = 35000;
  m_account->AddPosition(shortSide);
  PositionInfo* other = Position("m2409", '1', 1, 100);
  other->MarketValue = 30000;
  m_account->AddPosition(other);
  std::vector<std::string> keys;
  for (const auto& entry : m_account->GetPositions()) keys.push_back(entry.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"m2409+1", "rb2405+0", "rb2405+1"}));

  // A deliberately wrong total: if RemovePosition did not recompute it, the 1 would survive
  // instead of 70000 + 35000 + 30000 = 135000.
  m_account->positionMarketValue = 1;
  // This object lives on the stack, so RemovePosition must not free a position it does not find
  // among its own.
  PositionInfo stranger;
  m_account->RemovePosition(&stranger);  // not the account's: only the recomputation
  EXPECT_EQ(m_account->GetPositionCount(), 3);
  EXPECT_EQ(m_account->positionMarketValue, 135000);
  m_account->RemovePosition(shortSide);
  EXPECT_EQ(m_account->GetPositionCount(), 2);
  EXPECT_EQ(m_account->positionMarketValue, 100000);

  // DeletePositions empties the map but leaves the total at its old 100000, whereas ClearPositions
  // below also resets it to 0. The two cannot be swapped freely.
  m_account->DeletePositions();
  EXPECT_EQ(m_account->GetPositionCount(), 0);
  EXPECT_EQ(m_account->positionMarketValue, 100000);
  m_account->AddPosition(Position("rb2405", '0', 2, 100));
  m_account->ClearPositions();
  EXPECT_EQ(m_account->GetPositionCount(), 0);
  EXPECT_EQ(m_account->positionMarketValue, 0);
}

// Entries are kept in the order added and duplicates are not merged: two for rb2405 and one for
// m2409 count as three, and a lookup by id returns the first. The id match is case sensitive, and
// an index outside 0 to 2 gives null.
TEST_F(RealAccountTest, CancelCounts) {
  m_account->AddCancelTimes(new CancelTimesInfo("rb2405", 3));
  m_account->AddCancelTimes(new CancelTimesInfo("rb2405", 5));
  m_account->AddCancelTimes(new CancelTimesInfo("m2409", 1));
  ASSERT_NE(m_account->FindCancelTimes("rb2405"), nullptr);
  EXPECT_EQ(m_account->FindCancelTimes("rb2405")->GetCancelTimes(), 3);
  EXPECT_EQ(m_account->FindCancelTimes("RB2405"), nullptr);
  EXPECT_EQ(m_account->GetCancelTimesCount(), 3);
  EXPECT_EQ(m_account->GetCancelTimesAt(2)->GetCancelTimes(), 1);
  EXPECT_EQ(m_account->GetCancelTimesAt(3), nullptr);
  EXPECT_EQ(m_account->GetCancelTimesAt(-1), nullptr);
}

// Builds a trade whose identity is under the caller's control; direction and offset flag are fixed
// because the tests here do not depend on them.
TradeField Trade(const char* instrumentId, const char* orderSysId, const char* tradeId, int volume, double price) {
  TradeField t{};
  CopyText(t.BrokerID, "0001");
  CopyText(t.InvestorID, "8001");
  CopyText(t.InstrumentID, instrumentId);
  CopyText(t.OrderSysID, orderSysId);
  CopyText(t.TradeID, tradeId);
  t.Volume = volume;
  t.Price = price;
  t.Direction = '0';
  t.OffsetFlag = '0';
  return t;
}

// A trade is a duplicate only if both order id and trade id match. Of the five calls, the second
// is dropped, while trade id 1 is kept again under order 101.
TEST_F(RealAccountTest, TradesAreKeptOncePerOrderAndTradeId) {
  m_account->AddSubTrade(Trade("rb2405", "  100", "1", 2, 3500));
  m_account->AddSubTrade(Trade("rb2405", "  100", "1", 2, 3500));  // the same trade again
  m_account->AddSubTrade(Trade("rb2405", "  100", "2", 1, 3510));
  m_account->AddSubTrade(Trade("rb2405", "  101", "1", 1, 3520));
  // With no instrument to look up there is no product id or multiple, so the trade is stored but
  // is worth 0 and adds nothing to the total of 140300.
  m_account->AddSubTrade(Trade("zz999", "  102", "1", 4, 10));  // not in the instrument store
  const auto& trades = m_account->GetSubTrades();
  ASSERT_EQ(trades.size(), 4u);
  EXPECT_STREQ(trades[0]->productId, "rb");
  EXPECT_EQ(trades[0]->volumeMultiple, 10);
  EXPECT_EQ(trades[0]->GetValue(), 70000);
  EXPECT_STREQ(trades[3]->instrumentId, "zz999");
  EXPECT_STREQ(trades[3]->productId, "");
  EXPECT_EQ(trades[3]->GetValue(), 0);
  EXPECT_EQ(m_account->GetTotalTradeValue(), 70000 + 35100 + 35200);
}

// OnMarketPrice values each position in the quoted instrument at volume x price x multiple and
// returns whether the account holds one. At 3700 the long side is 3 x 3700 x 10 = 111000 and the
// short side 37000; the m2409 position is left alone.
TEST_F(RealAccountTest, AQuoteRevaluesThePositionsOfItsInstrument) {
  PositionInfo* longSide = Position("rb2405", '0', 3, 100);
  longSide->PositionPrice = 3500;
  longSide->SpecVolume = 3;
  PositionInfo* shortSide = Position("rb2405", '1', 1, 100);
  shortSide->PositionPrice = 3600;
  m_account->AddPosition(longSide);
  m_account->AddPosition(shortSide);
  m_account->AddPosition(Position("m2409", '0', 1, 100));

  EXPECT_TRUE(m_account->OnMarketPrice(Quote("rb2405", 3700, 12345)));
  EXPECT_EQ(longSide->MarketValue, 3 * 3700 * 10);
  EXPECT_EQ(shortSide->MarketValue, 1 * 3700 * 10);
  EXPECT_EQ(longSide->MarketOpenInterest, 12345);
  EXPECT_EQ(m_account->positionMarketValue, 4 * 3700 * 10);

  // No usable price: each position at its average position price.
  for (double unusable : {0.0, 20000000.0, -1.0}) {
    SCOPED_TRACE(unusable);
    // The call still returns true, since the result reports a matching position and not a usable
    // price.
    EXPECT_TRUE(m_account->OnMarketPrice(Quote("rb2405", unusable)));
    // The fallback is per position, so the two sides use different prices: 3 x 3500 x 10 = 105000
    // and 1 x 3600 x 10 = 36000.
    EXPECT_EQ(longSide->MarketValue, 3 * 3500 * 10);
    EXPECT_EQ(shortSide->MarketValue, 1 * 3600 * 10);
    EXPECT_EQ(m_account->positionMarketValue, 3 * 3500 * 10 + 3600 * 10);
  }
  // Ten million itself still counts as a price, so the upper limit must not exclude it.
  EXPECT_TRUE(m_account->OnMarketPrice(Quote("rb2405", 10000000)));
  EXPECT_EQ(longSide->MarketValue, 3 * 10000000.0 * 10);

  EXPECT_FALSE(m_account->OnMarketPrice(Quote("m2409-C-3000", 3000))) << "no position in it";
  EXPECT_FALSE(m_account->OnMarketPrice(Quote("zz999", 3000))) << "unknown instrument";
}

// An option's underlying value is refreshed by quotes for something other than the option.
// OnMarketPrice returns false throughout, because the account holds no position in the quoted
// instruments themselves.
TEST_F(RealAccountTest, OptionUnderlyingValuesFollowTheirUnderlying) {
  // The trailing 1 is the hedge quantity: it reappears below as the factor of
  // HedgeUnderlyingValue, next to the 4 lots of UnderlyingValue.
  PositionInfo* option = Position("m2409-C-3000", '0', 4, 0, 0, 1);
  PositionInfo* linked = Position("HO2409-C-2500", '1', 2, 0, 0, 1);
  m_account->AddPosition(option);
  m_account->AddPosition(linked);
  // The price has to be in the store before the first quote, since the type '6' option reads it
  // from there and not from the quote.
  m_instruments.FindInstrument("000016")->SetMarketPrices(2.5, 0, 0, 0, 0, 0);
  RecordingDetailView view;
  SetAppAccountDetailView(&view);

  // A quote of the option's underlying: volume x last price x the underlying's multiple.
  EXPECT_FALSE(m_account->OnMarketPrice(Quote("m2409", 3100)));
  // 4 x 3100 x 10 = 124000, using the multiple of m2409, the underlying, and the price carried by
  // the quote.
  EXPECT_EQ(option->UnderlyingValue, 4 * 3100 * 10);
  EXPECT_EQ(option->HedgeUnderlyingValue, 1 * 3100 * 10);
  // Type '6': the underlying's last price in the store, no multiple, on any known quote.
  EXPECT_EQ(linked->UnderlyingValue, 2 * 2.5);
  EXPECT_EQ(linked->HedgeUnderlyingValue, 1 * 2.5);
  EXPECT_TRUE(view.calls.empty()) << "the view shows another account";

  // The view is told about new values only while it shows this account, so the calls start from
  // here.
  view.shown = m_account.get();
  // rb2405 has no link to either option, yet the type '6' one is refreshed and reported; the m2409
  // option is not.
  EXPECT_FALSE(m_account->OnMarketPrice(Quote("rb2405", 3100)));
  EXPECT_EQ(view.calls, (std::vector<std::string>{"8001/HO2409-C-2500+1=5.000000"}));
  view.calls.clear();
  // Unlike the valuation of positions, a price of 0 has no fallback here and makes the value 0.
  // Both options are reported, in the order of their position keys.
  EXPECT_FALSE(m_account->OnMarketPrice(Quote("m2409", 0)));  // the price is taken as it is
  EXPECT_EQ(option->UnderlyingValue, 0);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"8001/HO2409-C-2500+1=5.000000", "8001/m2409-C-3000+0=0.000000"}));
  view.calls.clear();
  // An instrument missing from the store ends the call early, so even the type '6' refresh is
  // skipped.
  EXPECT_FALSE(m_account->OnMarketPrice(Quote("zz999", 1)));
  EXPECT_TRUE(view.calls.empty());
}

}  // namespace
