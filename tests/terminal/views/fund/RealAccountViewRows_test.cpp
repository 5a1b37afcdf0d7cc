// The cells of the account rows as built and as a money record rewrites
// them, and the batch-group grid's group and member rows.
#include <algorithm>
#include <iterator>

#include "BatchAccountGroup.h"
#include "FundViewTestSupport.h"

namespace fundtest {
namespace {

class RowsTest : public FundViewTest {
 protected:
  void SetUp() override {
    FundViewTest::SetUp();
    ShowAllCaptions();
  }
  int32_t TextColor() const { return m_view->GetForeColor(); }
};

// One way to fill an account, and the texts its row must then show. The set function runs before
// the view is made, so the texts are those of a freshly built row, not of a later update.
struct BuiltCase {
  const char* name;
  int formula;
  void (*set)(RealAccount&);
  std::vector<std::pair<int, std::string>> texts;
};

TEST_F(RowsTest, BuiltRowsFollowTheCellRules) {
  const std::vector<BuiltCase> cases = {
      {"without money", 1, [](RealAccount&) {},
       {{BeginBalance, "0.00"}, {Margin, "0"}, {PositionProfit, "0"}, {CloseProfit, "0"}, {TotalProfit, "0"},
        {ProfitRatio, "0.00%"}, {RiskDegree, "0.00%"}, {NetValue, "-"}, {MarketValueRatio, "-"},
        {MaxDrawdown, "-"}, {MaxDrawdownYesterday, "-"}, {Mortgage, "-"}, {MarketValueEquityRisk, "-"},
        {ProfitPercent, "-"}, {UnitNetValue, "-"}, {ShareCount, "0"}, {ConnectStatus, "未知"},
        {Group, "未分组"}, {NetProfit, "0.00"}, {DayProfit, "0.00"}}},
      {"formula 1 without equity", 1,
       [](RealAccount& a) {
         // Margin without equity has no quotient, so the degree becomes 99999, which is shown as a
         // percentage: 9999900.00%.
         a.margin = 100;
         a.dinamicProfit = 0;
       },
       {{RiskDegree, "9999900.00%"}, {Margin, "100.00"}}},
      {"formula 2 at 0.3", 2,
       [](RealAccount& a) {
         // Formula 2 turns the quotient round: equity 30 over margin 100 is 0.3, shown as 30.00%.
         // With no HistoryMaxP the drawdown stays "-".
         a.margin = 100;
         a.dinamicProfit = 30;
       },
       {{RiskDegree, "30.00%"}, {DynamicEquity, "30.00"}, {MaxDrawdown, "-"}}},
      {"values and ratios", 1,
       [](RealAccount& a) {
         // Worked through: drawdown 1200/1500 - 1 = -0.20, and against yesterday 1200/1000 - 1 =
         // 0.20; market value 600/1200 = 0.50; profit 200/1000 = 20%; unit value 1200/400 = 3;
         // equity risk (200 + 40)/800 = 30%, frozen margin counted; net profit 50 - 10 = 40.
         a.dinamicProfit = 1200;
         a.beginBalance = 1000;
         a.HistoryMaxP = 1500;
         a.positionMarketValue = 600;
         a.amountValues.oriamo = 1000;
         a.amountValues.shar = 400;
         a.closeProfit = 50;
         a.commission = 10;
         a.marketValueEquity = 800;
         a.margin = 200;
         a.frozenMargin = 40;
         a.connectStatus = '0';
       },
       {{MaxDrawdown, "-0.20"}, {MaxDrawdownYesterday, "0.20"}, {MarketValueRatio, "0.50"},
        {NetValue, "1200.00000"}, {ProfitPercent, "20.000%"}, {UnitNetValue, "3.0000"}, {ShareCount, "400"},
        {MarketValueEquityRisk, "30.00%"}, {NetProfit, "40.00"}, {ConnectStatus, "已连接"},
        {InitialFund, "1000.00"}}},
  };
  for (const BuiltCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The view goes first because its rows point to accounts of the manager replaced next. A new
    // manager lets every case add 8001 afresh.
    m_view.reset();
    m_accounts = std::make_unique<RealAccountManager>(m_instruments.get(), m_db.get());
    RealAccount* account = AddAccount("8001");
    c.set(*account);
    // The formula has to be stored before MakeView, since the row texts are worked out while the
    // view is built.
    SetSystemValue(5, c.formula);
    MakeView();
    for (const auto& [column, text] : c.texts) EXPECT_EQ(Text(account, column), text) << InfoOf(column).caption;
  }
}

TEST_F(RowsTest, RiskColoursAndKeysFollowTheLevel) {
  struct Case {
    int formula;
    double margin, equity;
    int32_t color;
    double key;
  };
  // The key is the degree in percent, so 100 without equity gives 9999900 and 30/100 under formula
  // 2 gives 30, not 0.3. No margin gives 0 and no risk colour.
  for (const Case& c : {Case{1, 100, 0, CRealAccountView::kRiskLevel2, 9999900},
                        Case{2, 100, 30, CRealAccountView::kRiskLevel1, 30},
                        Case{1, 0, 100, -2, 0}}) {
    m_view.reset();
    m_accounts = std::make_unique<RealAccountManager>(m_instruments.get(), m_db.get());
    RealAccount* account = AddAccount("8001");
    account->margin = c.margin;
    account->dinamicProfit = c.equity;
    SetSystemValue(5, c.formula);
    MakeView();
    ReportCell* cell = Cell(account, RiskDegree);
    // The colour -2 in the table means the view's plain text colour, which can be asked for only
    // once this round's view exists.
    EXPECT_EQ(cell->GetForeColor(), c.color == -2 ? TextColor() : c.color) << c.formula << " " << c.margin;
    EXPECT_NEAR(cell->GetDoubleKey(), c.key, 0.01);
  }
}

TEST_F(RowsTest, SmallPositionProfitIsRedWhenBuiltAndPlainAfterAMoneyRecord) {
  // Flashing is off here, so the updated cell takes its plain colour and not the flash colour. The
  // setting is stored before the view is made.
  ASSERT_EQ(m_db->Execute("update lists set isflick=0 where listid=6"), 0);
  RealAccount* account = AddAccount("8001");
  account->positionProfit = 0.05;
  MakeView();
  EXPECT_EQ(Text(account, PositionProfit), "0.05");
  EXPECT_EQ(Cell(account, PositionProfit)->GetForeColor(), CRealAccountView::kRed);

  // UpdateMoneyCells rewrites this cell only when its column is marked. The amount itself does not
  // change, so the colour alone tells the built form from the updated one, and the mark is cleared
  // afterwards.
  account->changedColumns[RealAccount::ColumnPositionProfit] = 1;
  m_view->UpdateMoneyCells(account);
  EXPECT_EQ(Text(account, PositionProfit), "0.05");
  EXPECT_EQ(Cell(account, PositionProfit)->GetForeColor(), TextColor());
  EXPECT_EQ(account->changedColumns[RealAccount::ColumnPositionProfit], 0);
}

// Compares a marked cell, an unmarked one and those written regardless of marks. Mortgage also
// shows that building and updating differ: a row built without money has "-" there, while the
// update writes "0".
TEST_F(RowsTest, MoneyUpdateWritesMarkedCellsOnlyAndFlashes) {
  ASSERT_EQ(m_db->Execute("update lists set isflick=1,flickcolor=65535 where listid=6"), 0);
  RealAccount* account = AddAccount("8001");
  MakeView();
  ASSERT_TRUE(m_view->IsFlick());
  // Clears whatever marks are already set, so that Margin is the one marked column when the update
  // runs.
  std::fill(std::begin(account->changedColumns), std::end(account->changedColumns), 0);
  account->margin = 500;
  // Changed without a mark on purpose: the cell has to keep the 0.00 it was built with.
  account->avalible = 700;
  account->beginBalance = 900;
  account->changedColumns[RealAccount::ColumnMargin] = 1;
  m_view->UpdateMoneyCells(account);
  EXPECT_EQ(Text(account, Margin), "500.00");
  // The flash colour is the flickcolor value stored in list 6 above.
  EXPECT_EQ(Cell(account, Margin)->GetForeColor(), 65535);
  // Unmarked: the old text stays; unconditional cells follow the record.
  EXPECT_EQ(Text(account, Available), "0.00");
  EXPECT_EQ(Text(account, BeginBalance), "900.00");
  EXPECT_EQ(account->changedColumns[RealAccount::ColumnMargin], 0);
  // The update's own forms.
  EXPECT_EQ(Text(account, Mortgage), "0");
  EXPECT_EQ(Text(account, InitialFund), "0.00");
}

// An accountStatus of '1' greys the row, but the connection cell keeps its own red so that a lost
// connection stays visible. The status icon also differs: 4 for the stopped account and 3 for the
// running one, which is also the icon of the column header.
TEST_F(RowsTest, StoppedAccountRowsAreGreyExceptTheConnectionState) {
  RealAccount* stopped = AddAccount("8001");
  stopped->accountStatus = '1';
  stopped->connectStatus = '1';
  RealAccount* running = AddAccount("8002");
  MakeView();
  EXPECT_EQ(Cell(stopped, Status)->GetIcon(), 4);
  EXPECT_EQ(Cell(running, Status)->GetIcon(), 3);
  EXPECT_EQ(m_view->GetSlot(Status)->GetIconIndex(), 3);
  EXPECT_EQ(Cell(stopped, Account)->GetForeColor(), CRealAccountView::kGrey);
  EXPECT_EQ(Cell(stopped, ConnectStatus)->GetForeColor(), CRealAccountView::kRed);
  EXPECT_EQ(Text(stopped, ConnectStatus), "已断开");
  EXPECT_EQ(Cell(running, Account)->GetForeColor(), TextColor());
}

// Sums are taken over the members before the cell rules apply. Both cash amounts add up to -50,
// but Withdrawable is not shown below zero while Available is.
TEST_F(RowsTest, GroupRowsSumTheirMembers) {
  RealAccount* a = AddAccount("8001");
  RealAccount* b = AddAccount("8002");
  a->avalible = -30;
  b->avalible = -20;
  a->withQutoa = -30;
  b->withQutoa = -20;
  a->dinamicProfit = 90;
  a->HistoryMaxP = 100;
  // With no HistoryMaxP, b is left out of both sides of the drawdown: 90/100 - 1 = -0.10. Counting
  // its equity of 50 would give 140/100 - 1 = 0.40. Against the begin balances both members count:
  // 140/200 - 1 = -0.30.
  b->HistoryMaxP = 0;  // adds nothing to the drawdown
  b->dinamicProfit = 50;
  a->beginBalance = 100;
  b->beginBalance = 100;
  BatchAccountGroup group;
  group.name = "组一";
  m_accounts->AddBatchGroup(group);
  // The members are set on the manager's own entry, and before MakeView, because the group row is
  // summed when it is built. With a single group, begin() is that group.
  m_accounts->GetBatchGroups().begin()->second->members = {a, b};
  MakeView();
  ASSERT_EQ(m_view->GetBatchTable()->GetRowCount(), 1);
  EXPECT_EQ(CRealAccountView::KindOf(m_view->GetBatchTable()->GetRow(0)), CRealAccountView::GroupRow);
  EXPECT_EQ(BatchText(0, Account), "组一");
  EXPECT_EQ(BatchText(0, Name), "-");
  EXPECT_EQ(BatchText(0, Available), "-50.00");
  EXPECT_EQ(BatchText(0, Withdrawable), "0.00");
  EXPECT_EQ(BatchText(0, MaxDrawdown), "-0.10");
  EXPECT_EQ(BatchText(0, MaxDrawdownYesterday), "-0.30");
  EXPECT_TRUE(BatchCell(0, Margin)->IsBold());
  EXPECT_EQ(BatchCell(0, Margin)->GetBackColor(), CRealAccountView::kGroupBack);
}

TEST_F(RowsTest, GroupPageModeShowsTheFirstGroupsMembers) {
  // With this value at 1 the batch grid lists member accounts instead of one summed row for each
  // group.
  SetSystemValue(13, 1);
  RealAccount* a = AddAccount("8001");
  RealAccount* b = AddAccount("8002");
  a->margin = 100;
  a->dinamicProfit = 0;  // no equity: the rows' 99999, not infinite
  // Small enough to count as no margin: the degree becomes the fixed text "0%", while the
  // single-side risk keeps its decimals as "0.00%".
  b->margin = 0.000005;
  for (const char* name : {"乙组", "甲组"}) {
    BatchAccountGroup group;
    group.name = name;
    m_accounts->AddBatchGroup(group);
  }
  // Both groups hold the same two accounts, so two rows instead of four show that a single group
  // is listed.
  for (auto& entry : m_accounts->GetBatchGroups()) entry.second->members = {a, b};
  MakeView();
  ASSERT_EQ(m_view->GetBatchTable()->GetRowCount(), 2);
  EXPECT_EQ(CRealAccountView::AccountOf(m_view->GetBatchTable()->GetRow(0)), a);
  EXPECT_EQ(BatchText(0, RiskDegree), "9999900.00%");
  EXPECT_EQ(BatchCell(0, RiskDegree)->GetForeColor(), CRealAccountView::kRiskLevel2);
  EXPECT_DOUBLE_EQ(BatchCell(0, RiskDegree)->GetDoubleKey(), 9999900);
  EXPECT_EQ(BatchText(1, Margin), "0.00");
  EXPECT_EQ(BatchText(1, RiskDegree), "0%");
  EXPECT_EQ(BatchText(1, SingleSideRisk), "0.00%");
  // Filling the rows must leave no flash mark behind, or a later update would find columns marked
  // that had not changed.
  for (const RealAccount* member : {a, b})
    for (uint8_t mark : member->flashColumns) EXPECT_EQ(mark, 0);
}

// The account exists but belongs to no group, so this mode has no row for it. The footer record is
// there all the same.
TEST_F(RowsTest, GroupPageModeWithoutGroupsHasOnlyTheFooter) {
  SetSystemValue(13, 1);
  AddAccount("8001");
  MakeView();
  EXPECT_EQ(m_view->GetBatchTable()->GetRowCount(), 0);
  EXPECT_EQ(m_view->GetBatchGrid()->GetFooterRecords()->GetCount(), 1);
}

}  // namespace
}  // namespace fundtest
