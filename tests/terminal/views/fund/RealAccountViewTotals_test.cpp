// The footers "合 计:" of both grids.
#include "BatchAccountGroup.h"
#include "FundViewTestSupport.h"

namespace fundtest {
namespace {

// Reads the footers by column number. Each grid has its own column objects, so a slot of the
// account grid cannot be used to look up a cell of the batch grid.
class TotalsTest : public FundViewTest {
 protected:
  void SetUp() override {
    FundViewTest::SetUp();
    ShowAllCaptions();
  }
  std::string Total(int column) const { return FooterText(m_view->GetAccountGrid(), m_view->GetSlot(column)); }
  std::string BatchTotal(int column) const {
    return FooterText(m_view->GetBatchGrid(), m_view->GetBatchSlot(column));
  }
  int32_t TotalColor(int column) const {
    // The totals are the first footer record; its colour is read from the item, since FooterText
    // gives the text alone.
    CKelvoReportRecord* record = m_view->GetAccountGrid()->GetFooterRecords()->GetAt(0);
    return record->GetItem(m_view->GetSlot(column))->GetTextColor();
  }
};

// With nothing to sum, the zero forms differ by column: most amounts show 0.00, while the others
// have a bare "0", "0%", "0.00%" or "-". Anyone who unifies the formatting will meet this test.
TEST_F(TotalsTest, WithoutAccountsEveryCellHasItsZeroForm) {
  MakeView();
  m_view->UpdateAccountTotals();
  for (int column : {BeginBalance, Margin, PositionProfit, DynamicEquity, Commission, Available, Withdrawable,
                     Mortgage, FrozenMargin, FrozenCommission, Deposit, Withdraw, MarketValue, MaxDrawdown,
                     MaxDrawdownYesterday, TotalProfit, AvailableMortgage, NetProfit, DayProfit})
    EXPECT_EQ(Total(column), "0.00") << InfoOf(column).caption;
  EXPECT_EQ(Total(ProfitRatio), "0%");
  EXPECT_EQ(Total(MarketValueEquityRisk), "-");
  EXPECT_EQ(Total(RiskDegree), "0.00%");
  EXPECT_EQ(Total(NetValue), "-");
  EXPECT_EQ(Total(MarketValueRatio), "-");
  EXPECT_EQ(Total(DeliveryMargin), "0");
  EXPECT_EQ(Total(Account), "合 计:");
}

TEST_F(TotalsTest, RiskDegreeOfTheSums) {
  struct Case {
    double margin, frozen, delivery, equity;
    bool excludeFrozen;
    int formula;
    double risk;
  };
  // No equity, or negative equity, gives 99999 whatever the formula. Otherwise formula 1 is (60 +
  // 20 + 20)/200 = 0.5, or 80/200 = 0.4 without the frozen part, and formula 0 is the inverse,
  // 200/50 = 4. A margin of 0.000001 counts as none and gives 0.
  for (const Case& c : {Case{100, 0, 0, 0, false, 1, 99999}, Case{100, 0, 0, -50, false, 2, 99999},
                        Case{60, 20, 20, 200, false, 1, 0.5}, Case{60, 20, 20, 200, true, 1, 0.4},
                        Case{50, 0, 0, 200, false, 0, 4}, Case{0.000001, 0, 0, 200, false, 1, 0}})
    EXPECT_DOUBLE_EQ(
        CRealAccountView::TotalRiskDegree(c.margin, c.frozen, c.delivery, c.equity, c.excludeFrozen, c.formula),
        c.risk)
        << c.margin << " " << c.equity << " " << c.formula;
  RealAccount* account = AddAccount("8001");
  account->margin = 100;
  MakeView();
  m_view->UpdateAccountTotals();
  // The 99999 of the table above, times a hundred as a percentage.
  EXPECT_EQ(Total(RiskDegree), "9999900.00%");
}

TEST_F(TotalsTest, SumsAndSignColours) {
  RealAccount* a = AddAccount("8001");
  RealAccount* b = AddAccount("8002");
  // The two profits add up to 0.000005, which still counts as zero, so the total keeps the plain
  // colour instead of that of a gain.
  a->positionProfit = 0.000002;
  b->positionProfit = 0.000003;
  a->closeProfit = -40;
  a->margin = 100;
  b->margin = 300;
  a->dinamicProfit = 500;
  b->dinamicProfit = 700;
  a->HistoryMaxP = 1000;
  b->HistoryMaxP = 1400;
  a->deposit = 1234567.891;
  MakeView();
  m_view->UpdateAccountTotals();
  EXPECT_EQ(Total(Margin), "400.00");
  EXPECT_EQ(TotalColor(PositionProfit), m_view->GetForeColor());
  EXPECT_EQ(TotalColor(CloseProfit), CRealAccountView::kGreen);
  // The drawdown is taken from the sums, not averaged over accounts: 1200/2400 - 1 = -0.50.
  EXPECT_EQ(Total(MaxDrawdown), "-0.50");
  EXPECT_EQ(Total(Deposit), "1,234,567.89");
  EXPECT_EQ(Total(NetValue), "1,200.00");
  // A hidden column keeps what it showed.
  m_view->GetSlot(Deposit)->SetVisible(false);
  // The new amount is given while the column is hidden, and the update skips hidden columns, so
  // the footer text stays as it was.
  a->deposit = 5;
  m_view->UpdateAccountTotals();
  EXPECT_EQ(Total(Deposit), "1,234,567.89");
}

// The footer adds up group by group and does not look for repeated accounts: margin 100 counts
// twice as 200, equity 90 as 180. The peak is doubled as well, so the drawdown is 180/180 - 1 = 0.
// Without a begin balance the figure against yesterday is 0.00 too.
TEST_F(TotalsTest, BatchTotalCountsAMemberOfTwoGroupsTwice) {
  RealAccount* a = AddAccount("8001");
  a->margin = 100;
  a->dinamicProfit = 90;
  a->HistoryMaxP = 90;
  for (const char* name : {"甲组", "乙组"}) {
    BatchAccountGroup group;
    group.name = name;
    m_accounts->AddBatchGroup(group);
  }
  for (auto& entry : m_accounts->GetBatchGroups()) entry.second->members = {a};
  MakeView();
  m_view->UpdateBatchTotals();
  EXPECT_EQ(BatchTotal(Margin), "200.00");
  EXPECT_EQ(BatchTotal(DynamicEquity), "180.00");
  EXPECT_EQ(BatchTotal(MaxDrawdown), "0.00");
  EXPECT_EQ(BatchTotal(MaxDrawdownYesterday), "0.00");
}

}  // namespace
}  // namespace fundtest
