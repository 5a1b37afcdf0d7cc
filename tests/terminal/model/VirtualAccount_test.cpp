// The operation account: its initial state, risk values of every kind, the
// status text, money presence, pre-warning lines, limit tests, the debug dump,
// copies and collections.
#include "VirtualAccount.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FundAccountTestSupport.h"

namespace {

// Accounts are built in the tests themselves, most of them filled by writing the public fields
// directly, so each test sets just the figures its method reads. The two products, rb and m, let
// sums by product be told apart from sums over the account.
class VirtualAccountTest : public FundAccountTest {
 protected:
  void SetUp() override {
    FundAccountTest::SetUp();
    m_instruments.AddInstrument(MakeFutures("rb2405", "rb", "SHFE"));
    m_instruments.AddInstrument(MakeFutures("m2409", "m", "DCE"));
  }
  // The tests pass every position made here on to AddPosition. The hedge margin is kept beside the
  // margin and counts in the margin sums.
  PositionInfo* Held(const char* instrumentId, char direction, int volume, double margin, double hedgeMargin = 0) {
    PositionInfo* p = Position(instrumentId, direction, volume, margin, hedgeMargin);
    p->BrokerID[0] = '\0';
    return p;
  }
  // Sets the product and its current volume only. A test that needs VolumeLimit or MarginLimit
  // writes it after adding the state.
  static PositionLimitState* Limit(const char* productId, int volume) {
    auto* limit = new PositionLimitState;
    CopyText(limit->ProductID, productId);
    limit->Volume = volume;
    return limit;
  }
};

TEST_F(VirtualAccountTest, ANewAccountHasTheInitialFigures) {
  VirtualAccount account(&m_instruments, m_log.get());
  EXPECT_EQ(account.DanimicProfit, 0);
  EXPECT_EQ(account.groupId, -1);
  EXPECT_FLOAT_EQ(account.riskValue, 100.0f);
  EXPECT_EQ(account.append, 0.35);
  EXPECT_EQ(account.forceClose, 0);
  EXPECT_EQ(account.openStatus, '0');
  EXPECT_EQ(account.pinned, 0);
  EXPECT_EQ(account.stopProfitAuto, 0);
  EXPECT_EQ(account.snapshotMark, 0);
  EXPECT_EQ(account.instruments, &m_instruments);
  // Columns 0, 1 and 10 start unmarked and the others marked; the index is printed on a failure.
  for (int i = 0; i < VirtualAccount::kChangedColumnCount; ++i) {
    EXPECT_EQ(account.changedColumns[i], i == 0 || i == 1 || i == 10 ? 0 : 1) << i;
  }
  for (uint8_t mark : account.flashColumns) EXPECT_EQ(mark, 1);
  for (uint8_t flag : account.alertFlags) EXPECT_EQ(flag, 0);
  // The initial append of 0.35 at 80 percent gives 0.28. The product is not exact in binary, hence
  // the tolerance. The force-close line starts at 0, so its pre-line is 0 too.
  EXPECT_NEAR(account.GetWarningPreLine(80, true), 0.28, 1e-12);
  EXPECT_EQ(account.GetForceClosePreLine(80, true), 0);

  // The constructor without instruments makes a snapshot account: both snapshot marks are set and
  // the instruments pointer stays null.
  VirtualAccount snapshot(m_log.get());
  EXPECT_EQ(snapshot.snapshotMark, 1);
  EXPECT_EQ(snapshot.snapshotMark2, 1);
  EXPECT_EQ(snapshot.instruments, nullptr);
  EXPECT_EQ(snapshot.groupId, -1);
}

// Credit, the earlier mortgage, withdrawals and commission are subtracted and the other figures
// added, 1242 in all. A loss is entered as a negative positionProfit and is added as it stands.
// The amounts differ, so a term left out or given the wrong sign changes the result.
TEST_F(VirtualAccountTest, DynamicEquityIsTheSumOfTheMoneyFigures) {
  VirtualAccount account(&m_instruments, m_log.get());
  account.BeginBalance = 1000;
  account.preCredit = 10;
  account.preMortgage = 20;
  account.mortgage = 40;
  account.Withdraw = 100;
  account.Deposit = 300;
  account.closeProfit = 55;
  account.positionProfit = -25;
  account.commission = 5;
  account.premium = 7;
  account.UpdateDynamicProfit();
  EXPECT_DOUBLE_EQ(account.DanimicProfit, 1000 - 10 - 20 + 40 - 100 + 300 + 55 - 25 - 5 + 7);
}

// The occupied margin is the sum of margin and frozenMargin. A kind reads only some of the fields;
// those it does not need are mostly left at 0.
struct RiskCase {
  char kind;
  double equity;
  double margin;
  double frozenMargin;
  double totalDeposit;
  double priorityFund;
  double expected;
};

TEST_F(VirtualAccountTest, RiskRatioOfEveryKindWithItsGuards) {
  // Kind '0' with 500 over 100 + 150 gives 2.0. Its divisor guard lets 0.01 through but not 0.008,
  // and an equity of -0.005 is still divided and not cut to 0. Kind '3' looks at the margin first,
  // so a tiny margin gives 0 even with no equity. Kind '4' with 150 against 100 gives 50 / 100 =
  // 0.5, and a negative fund is divided by as it is: (50 + 100) / -100 = -1.5. An unknown kind
  // gives 0.
  const RiskCase cases[] = {
      // '0': equity over occupied margin; a small divisor is unbounded, a negative equity 0.
      {'0', 500, 100, 150, 0, 0, 2.0},
      {'0', 500, 0.004, 0.004, 0, 0, 99999},
      {'0', 500, 0.005, 0.005, 0, 0, 500 / 0.01},
      {'0', -1, 100, 0, 0, 0, 0},
      {'0', -0.005, 100, 0, 0, 0, -0.005 / 100},
      // '1': equity over the total net deposit.
      {'1', 500, 0, 0, 0.0005, 0, 99999},
      {'1', 500, 0, 0, 0, 0, 99999},
      {'1', 500, 0, 0, -0.0005, 0, 99999},
      {'1', -5, 0, 0, 1000, 0, 0},
      {'1', 0, 0, 0, 1000, 0, 0},
      {'1', 1500, 0, 0, 1000, 0, 1.5},
      // '2': the equity, or 0 once the occupied margin exceeds it.
      {'2', 500, 300, 200, 0, 0, 500},
      {'2', 500, 300, 200.5, 0, 0, 0},
      // '3': occupied over equity; small numerator first.
      {'3', 0, 0.000001, 0, 0, 0, 0},
      {'3', 0, 100, 0, 0, 0, 99999},
      {'3', -50, 100, 0, 0, 0, 99999},
      {'3', 400, 100, 100, 0, 0, 0.5},
      // '4': the equity's excess over the priority fund, relative to it.
      {'4', 150, 0, 0, 0, 0, 99999},
      {'4', 150, 0, 0, 0, 0.000005, 99999},
      {'4', 150, 0, 0, 0, 100, 0.5},
      {'4', 50, 0, 0, 0, -100, -1.5},
      {'9', 500, 100, 0, 1000, 100, 0},
  };
  for (const RiskCase& c : cases) {
    VirtualAccount account(&m_instruments, m_log.get());
    // Written directly and not through UpdateDynamicProfit, which would work the equity out again
    // from money figures this test leaves unset.
    account.DanimicProfit = c.equity;
    account.margin = c.margin;
    account.frozenMargin = c.frozenMargin;
    account.totalDeposit = c.totalDeposit;
    account.priorityFund = c.priorityFund;
    EXPECT_DOUBLE_EQ(account.GetRiskRatio(c.kind), c.expected)
        << c.kind << " equity " << c.equity << " margin " << c.margin << "+" << c.frozenMargin;
  }
}

TEST_F(VirtualAccountTest, CaptionsOfTheRiskKinds) {
  // Kinds outside '0' to '4' share one caption. The texts are compared byte by byte, so this
  // source and the one defining them must use the same encoding.
  const std::pair<char, const char*> cases[] = {{'0', "动态权益/保证金"},        {'1', "动态权益/初始保证金"},
                                                {'2', "动态权益<>警戒额度"},     {'3', "保证金/动态权益"},
                                                {'4', "优先资金百分比<=警戒额度"}, {'5', "未知"},
                                                {'\0', "未知"}};
  for (const auto& [kind, caption] : cases) EXPECT_STREQ(GetVirtualRiskKindCaption(kind), caption) << kind;
}

TEST_F(VirtualAccountTest, StatusTextByCustomerEquityOverMargin) {
  struct Case {
    int positionCount;
    double customProfit;
    double margin;
    const char* expected;
  };
  // With margin, a ratio above 0 and below 0.25 gives 强平, and one between 0.25 and 0.35 gives 追保;
  // 0.25 itself and ratios from 0.36 up are normal. A negative customProfit gives 穿仓 with a
  // position held and 异常 without one, whatever the margin.
  const Case cases[] = {
      {1, -1, 100, "穿仓"},  {0, 30, 100, "追保"}, {0, 25, 100, "正常"},  // exactly 0.25: neither
      {0, 24, 100, "强平"},  {0, 36, 100, "正常"}, {0, 0.01, 100, "强平"},
      {0, 35, 100, "追保"},  // the ratio is kept as a float, and 0.35f lies just below 0.35
      {0, -1, 100, "异常"},  {0, 30, 0, "正常"},   {0, -1, 0, "异常"},   // no margin: no ratio
      {0, 0, 0, "正常"},     {2, 0, 0, "正常"},    {0, 50, 100, "正常"},
  };
  for (const Case& c : cases) {
    VirtualAccount account(&m_instruments, m_log.get());
    account.positionCount = c.positionCount;
    account.customProfit = c.customProfit;
    account.margin = c.margin;
    account.UpdateRiskStatusText();
    EXPECT_STREQ(account.riskStatusText.c_str(), c.expected) << c.customProfit << "/" << c.margin;
  }
}

TEST_F(VirtualAccountTest, MoneyDataNeedsAWholeUnitOfDepositWithdrawalOrPreBalance) {
  struct Case {
    double deposit, withdraw, beginBalance;
    bool expected;
  };
  // Each figure is tested on its own and without regard to its sign: 0.5 and 0.9 together do not
  // count, while -1.2 alone does.
  const Case cases[] = {{0.5, 0, 0.9, false}, {-0.99, 0.99, -0.5, false}, {1, 0, 0, true},
                        {0, -1.2, 0, true},   {0, 0, 1000, true},         {0, 0, 0, false}};
  for (const Case& c : cases) {
    VirtualAccount account(&m_instruments, m_log.get());
    account.Deposit = c.deposit;
    account.Withdraw = c.withdraw;
    account.BeginBalance = c.beginBalance;
    EXPECT_EQ(account.HasMoneyData(), c.expected) << c.deposit << " " << c.withdraw << " " << c.beginBalance;
  }
}

// With true the pre-line lies below the line, at line x percent; with false it lies as far above
// it, at line x (200 - percent). For 0.5 at 80 percent that is 0.4 and 0.6. At 100 percent both
// fall on the line itself.
TEST_F(VirtualAccountTest, PreWarningLinesOnEitherSideOfTheLine) {
  VirtualAccount account(&m_instruments, m_log.get());
  account.append = 0.5;
  account.forceClose = 0.2;
  EXPECT_DOUBLE_EQ(account.GetWarningPreLine(80, true), 0.4);
  EXPECT_DOUBLE_EQ(account.GetWarningPreLine(80, false), 0.6);
  EXPECT_DOUBLE_EQ(account.GetForceClosePreLine(90, true), 0.2 * 0.9);
  EXPECT_DOUBLE_EQ(account.GetForceClosePreLine(90, false), 0.2 * 1.1);
  EXPECT_DOUBLE_EQ(account.GetWarningPreLine(100, false), 0.5);
  EXPECT_DOUBLE_EQ(account.GetWarningPreLine(0, true), 0);
  // A line of 0 gives 0 on the upper side as well, so an unset line has no pre-line.
  account.append = 0;
  EXPECT_EQ(account.GetWarningPreLine(80, false), 0);
}

TEST_F(VirtualAccountTest, VolumeLimitTestsAtTheirBoundaries) {
  struct Case {
    int limit;
    int volume;
    bool near80, reached;
  };
  // Near and reached exclude each other: with a limit of 10, volumes 8 and 9 are near, and from 10
  // on only reached holds. A limit of 0 means no limit, whatever the volume.
  const Case cases[] = {{10, 7, false, false}, {10, 8, true, false}, {10, 9, true, false}, {10, 10, false, true},
                        {10, 12, false, true}, {0, 0, false, false}, {0, 5, false, false}, {7, 5, true, false},
                        {7, 4, false, false}};  // 7 x 0.8 = 5.6 counts from 5
  for (const Case& c : cases) {
    VirtualAccount account(&m_instruments, m_log.get());
    account.positionVolume = c.limit;
    // The volume is split over two products, 7 as 4 and 3, so the test also shows that the
    // account's figure is the sum over its limit states. No positions are added, as these methods
    // do not need them.
    account.AddPositionLimit(Limit("rb", c.volume - c.volume / 2));
    account.AddPositionLimit(Limit("m", c.volume / 2));
    EXPECT_EQ(account.GetLimitedVolume(), c.volume);
    EXPECT_EQ(account.IsVolumeLimitNear(80), c.near80) << c.limit << "/" << c.volume;
    EXPECT_EQ(account.IsVolumeLimitReached(), c.reached) << c.limit << "/" << c.volume;
  }
}

TEST_F(VirtualAccountTest, MarginLimitTestsAtTheirBoundaries) {
  struct Case {
    double limit;
    double margin;
    bool near80, reached;
  };
  // The lower bound is included, 1000 x 0.8 = 800, and near ends where reached begins. Unlike the
  // volume test nothing is rounded down, so 799.99 is not yet near. A limit of 0 switches both
  // tests off.
  const Case cases[] = {{1000, 799.99, false, false}, {1000, 800, true, false},  {1000, 999.99, true, false},
                        {1000, 1000, false, true},    {1000, 2000, false, true}, {0, 500, false, false},
                        {0, 0, false, false}};
  for (const Case& c : cases) {
    VirtualAccount account(&m_instruments, m_log.get());
    account.positionBalance = c.limit;
    account.margin = c.margin;
    EXPECT_EQ(account.IsMarginLimitNear(80), c.near80) << c.limit << "/" << c.margin;
    EXPECT_EQ(account.IsMarginLimitReached(), c.reached) << c.limit << "/" << c.margin;
  }
}

TEST_F(VirtualAccountTest, EveryTenthDumpWritesOneLine) {
  VirtualAccount account(&m_instruments, m_log.get());
  account.accountId = "V01";
  account.BeginBalance = 1234.567;
  account.CloseByVol = -2;
  // 25 calls write two lines and leave 5 in the counter, which starts over after every tenth call.
  for (int i = 0; i < 25; ++i) account.DumpMoney(m_log.get());
  EXPECT_EQ(account.dumpCounter, 5);
  EXPECT_EQ(LogCount("<Debug><Virtual> investor money: [V01][BeginBalance:1234.57][margin:0.00]"), 2);
  EXPECT_EQ(LogCount("[HistoryMaxP:0.00][CloseByVol:-2.00]\n"), 2);
  // Ten calls take the counter from 5 through its restart and back to 5, so a null log skips the
  // writing but not the counting.
  for (int i = 0; i < 10; ++i) account.DumpMoney(nullptr);
  EXPECT_EQ(account.dumpCounter, 5) << "the count goes on without a log";
}

// CopyFrom treats the parts differently: plain settings and money figures are overwritten,
// positions are appended, limits are merged by product, and alias, exposure, cancel counts, dump
// counter and the two pointers stay the target's own.
TEST_F(VirtualAccountTest, CopyAppendsPositionCopiesAndLeavesTheTargetsOwnParts) {
  VirtualAccount source(&m_instruments, m_log.get());
  source.accountId = "V01";
  source.alias = "src alias";
  source.investorName = "张三";
  source.groupId = 4;
  source.remark = "备注";
  source.margin = 10;
  source.append = 0.4;
  source.openStatus = '1';
  source.pinned = 1;
  source.exposureValue = 99;
  source.stopProfitLine = 5000;
  source.stopProfitAuto = 1;
  source.changedColumns[0] = 1;
  source.SetFlag10(1);
  source.dumpCounter = 7;
  source.AddPosition(Held("rb2405", '0', 1, 100));
  source.AddPosition(Held("rb2405", '1', 2, 200));
  source.AddPosition(Held("m2409", '0', 3, 300));
  source.AddCancelTimes(new CancelTimesInfo("rb2405", 3));
  source.AddPositionLimit(Limit("rb", 3));
  // Relies on AddPositionLimit putting a new product's state at the end.
  source.positionLimits.back()->VolumeLimit = 10;
  source.AddPositionLimit(Limit("m", 0));
  source.positionLimits.back()->MarginLimit = 5000;

  // Built with null pointers so that a copied instruments or log pointer would show. It also holds
  // one position, one cancel count and one limit of its own, to tell replaced from kept.
  VirtualAccount target(nullptr, nullptr);
  target.alias = "own alias";
  target.exposureValue = 1;
  target.AddPosition(Held("m2409", '1', 1, 50));
  target.AddCancelTimes(new CancelTimesInfo("m2409", 1));
  target.AddPositionLimit(Limit("m", 1));
  target.CopyFrom(source);

  EXPECT_STREQ(target.accountId.c_str(), "V01");
  EXPECT_STREQ(target.investorName.c_str(), "张三");
  EXPECT_STREQ(target.remark.c_str(), "备注");
  EXPECT_EQ(target.groupId, 4);
  EXPECT_EQ(target.margin, 10);
  EXPECT_EQ(target.append, 0.4);
  EXPECT_EQ(target.openStatus, '1');
  EXPECT_EQ(target.pinned, 1);
  EXPECT_EQ(target.stopProfitLine, 5000);
  EXPECT_EQ(target.stopProfitAuto, 1);
  EXPECT_EQ(target.changedColumns[0], 1);
  EXPECT_EQ(target.GetFlag10(), 1);
  // Not copied.
  EXPECT_STREQ(target.alias.c_str(), "own alias");
  EXPECT_EQ(target.exposureValue, 1);
  EXPECT_EQ(target.dumpCounter, 0);
  EXPECT_EQ(target.instruments, nullptr);
  EXPECT_EQ(target.log, nullptr);
  ASSERT_EQ(target.GetCancelTimesCount(), 1);
  EXPECT_STREQ(target.GetCancelTimesAt(0)->InstrumentID, "m2409");
  // The limits, for the engine's limit alerts: one state per product, the
  // held one of m replaced.
  ASSERT_EQ(target.positionLimits.size(), 2u);
  // The state of m keeps its place at the front but now has the source's figures, volume 0 and
  // margin limit 5000; rb was new to the target and went to the end.
  EXPECT_STREQ(target.positionLimits[0]->ProductID, "m");
  EXPECT_EQ(target.positionLimits[0]->MarginLimit, 5000);
  EXPECT_EQ(target.positionLimits[0]->Volume, 0);
  EXPECT_STREQ(target.positionLimits[1]->ProductID, "rb");
  EXPECT_EQ(target.positionLimits[1]->VolumeLimit, 10);
  // A copy and not a shared state, so a later change to one account's limit leaves the other's
  // alone.
  EXPECT_NE(target.positionLimits[1].get(), source.positionLimits[0].get());
  // Positions: the held one first, then copies of the source's, in order.
  ASSERT_EQ(target.GetPositionCount(), 4);
  EXPECT_EQ(target.GetPositionAt(0)->Direction, '1');
  for (int i = 0; i < 3; ++i) {
    // Other objects with the same contents, so either account can change or drop its positions
    // independently.
    EXPECT_NE(target.GetPositionAt(i + 1), source.GetPositionAt(i));
    EXPECT_STREQ(target.GetPositionAt(i + 1)->InstrumentID, source.GetPositionAt(i)->InstrumentID);
    EXPECT_EQ(target.GetPositionAt(i + 1)->Margin, source.GetPositionAt(i)->Margin);
  }
  EXPECT_EQ(source.GetPositionCount(), 3);
}

// The three positions differ in product, direction and hedge margin, so every sum below picks out
// a different set.
TEST_F(VirtualAccountTest, CollectionsFindRemoveAndSum) {
  VirtualAccount account(&m_instruments, m_log.get());
  PositionInfo* longRb = Held("rb2405", '0', 2, 100, 10);
  PositionInfo* shortRb = Held("rb2405", '1', 3, 200);
  PositionInfo* longM = Held("m2409", '0', 4, 50, 5);
  for (PositionInfo* p : {longRb, shortRb, longM}) account.AddPosition(p);
  account.AddCancelTimes(new CancelTimesInfo("rb2405", 3));
  account.AddPositionLimit(Limit("rb", 5));

  EXPECT_EQ(account.FindPosition("rb2405", '0'), longRb);
  EXPECT_EQ(account.FindPosition("rb2405", '1'), shortRb);
  EXPECT_EQ(account.FindPosition("RB2405", '0'), nullptr) << "ids are compared exactly";
  EXPECT_EQ(account.FindPosition("m2409", '1'), nullptr);
  EXPECT_EQ(account.HasLongPosition("m2409"), 1);
  EXPECT_EQ(account.HasShortPosition("m2409"), 0);
  // An index past the end or below 0 gives null, so callers may probe without checking the count
  // first.
  EXPECT_EQ(account.GetPositionAt(3), nullptr);
  EXPECT_EQ(account.GetPositionAt(-1), nullptr);
  EXPECT_EQ(account.FindCancelTimes("rb2405")->CancelTimes, 3);
  EXPECT_EQ(account.FindCancelTimes("m2409"), nullptr);
  EXPECT_EQ(account.GetCancelTimesAt(1), nullptr);
  EXPECT_EQ(account.FindPositionLimit("rb")->Volume, 5);
  EXPECT_EQ(account.FindPositionLimit("m"), nullptr);

  EXPECT_EQ(account.GetVolumeByProduct("rb"), 5);
  // Both parts of each margin count: 100 + 10 + 200 = 310 for rb. Over both products the long side
  // is 100 + 10 + 50 + 5 = 165.
  EXPECT_DOUBLE_EQ(account.GetMarginByProduct("rb"), 310);
  EXPECT_DOUBLE_EQ(account.GetLongMargin(), 165);
  EXPECT_DOUBLE_EQ(account.GetShortMargin(), 200);

  // An object on the stack, which the account never held: removal must leave it and the three held
  // positions alone.
  PositionInfo stranger;
  account.RemovePosition(&stranger);
  EXPECT_EQ(account.GetPositionCount(), 3);
  account.RemovePosition(shortRb);
  EXPECT_EQ(account.GetPositionCount(), 2);
  // The long position in the same instrument is not affected, because positions are told apart by
  // direction as well as by id.
  EXPECT_EQ(account.FindPosition("rb2405", '1'), nullptr);

  EXPECT_TRUE(account.ClearPositionLimits());
  EXPECT_EQ(account.FindPositionLimit("rb"), nullptr);
  // Added again so that the joint deletion has a limit to remove as well as positions.
  account.AddPositionLimit(Limit("rb", 1));
  account.DeletePositionsAndLimits();
  EXPECT_EQ(account.GetPositionCount(), 0);
  EXPECT_TRUE(account.positionLimits.empty());
  EXPECT_EQ(account.GetCancelTimesCount(), 1) << "cancel counts stay";
}

TEST_F(VirtualAccountTest, AlertFlagsAreTheFourMarks) {
  VirtualAccount account(&m_instruments, m_log.get());
  // The numbers 8 to 11 in the method names map to the array places 0 to 3 in order, so flag 8 is
  // alertFlags[0] and flag 11 is alertFlags[3].
  account.SetFlag8(1);
  account.SetFlag11(1);
  EXPECT_EQ(account.alertFlags[0], 1);
  EXPECT_EQ(account.alertFlags[1], 0);
  EXPECT_EQ(account.alertFlags[2], 0);
  EXPECT_EQ(account.alertFlags[3], 1);
  account.SetFlag9(1);
  account.SetFlag10(1);
  // Clearing one flag must leave the other three set; each has its own place and not a bit in a
  // shared value.
  account.SetFlag8(0);
  EXPECT_EQ(account.GetFlag8(), 0);
  EXPECT_EQ(account.GetFlag9(), 1);
  EXPECT_EQ(account.GetFlag10(), 1);
  EXPECT_EQ(account.GetFlag11(), 1);
}

}  // namespace
