// The product-group pane's edge cases, one table: where the rows go, which
// groups the links make, the amount unit, the zero tests of the pushed
// values, the A/B figures, hidden columns and the group platform.
#include "CKelvoReportColumn.h"
#include "CKelvoReportHeader.h"
#include "GroupViewTestSupport.h"

namespace grouptest {
namespace {

using C = CRealGroupView;

// The case body is a plain function pointer, so its lambda can capture nothing and reaches the
// fixture through t. The name becomes part of the test's name: it must be unique and hold only
// letters, digits and underscores.
struct EdgeCase {
  const char* name;
  void (*run)(GroupViewTest& t);
};

// G2 is linked before G1, so rows in name order cannot come about by chance. The numbers are
// equity and margin: G1 has 2000 and 200, which the drawdown and risk cases below rely on.
void TwoGroups(GroupViewTest& t) {
  t.AddAccount("A1", {{"G2", 2}}, 1000, 100);
  t.AddAccount("A2", {{"G1", 1}}, 2000, 200);
}

// A record of G1 with every amount set, shares and net value given.
AccountGroupMoneyField G1Record(double totalnet, double shares) {
  AccountGroupMoneyField r = GroupViewTest::Record("G1", 1);
  r.totalnet = totalnet;
  r.shares = shares;
  r.Net = 1.25;
  r.totalVa = 500;
  r.Netting = 300;
  r.R1 = 40;
  r.R2 = 60;
  r.R6 = 70;
  r.MarketValue = 11;  // the premium
  r.TotalAsset = 22;   // the market-value equity
  return r;
}

const EdgeCase kCases[] = {
    {"NoPinnedRowsGivesNameOrderAndSorting",
     [](GroupViewTest& t) {
       TwoGroups(t);
       t.MakeView();
       EXPECT_EQ(t.RowNames(), (std::vector<std::string>{"G1", "G2"}));
       // Header sorting is allowed only while nothing is pinned, because a sort would move pinned
       // rows away from the top.
       EXPECT_TRUE(t.m_view->GetGrid()->GetReportHeader()->IsAllowColumnSort());
       EXPECT_EQ(t.m_view->GetPinnedCount(), 0);
       EXPECT_EQ(t.Cell("G1", C::Pin)->GetIcon(), C::kIconNotPinned);
       EXPECT_EQ(t.Cell("G1", C::Select)->GetIcon(), C::kIconNotSelected);
     }},
    {"PinnedRowsFirstInStoredOrderUnknownNamesIgnored",
     [](GroupViewTest& t) {
       t.AddAccount("A1", {{"G1", 1}, {"G2", 2}});
       t.AddAccount("A2", {{"G3", 3}, {"G4", 4}});
       // G3 with 5 comes before G1 with 0, so the numbers do not rank the rows from low to high.
       // The unknown name gets no row and is not counted as pinned.
       t.Pin("G3", 5);
       t.Pin("nobody", 1);
       t.Pin("G1", 0);
       t.MakeView();
       EXPECT_EQ(t.RowNames(), (std::vector<std::string>{"G3", "G1", "G2", "G4"}));
       EXPECT_FALSE(t.m_view->GetGrid()->GetReportHeader()->IsAllowColumnSort());
       EXPECT_EQ(t.m_view->GetPinnedCount(), 2);
       EXPECT_EQ(t.Cell("G3", C::Pin)->GetIcon(), C::kIconPinned);
       EXPECT_EQ(t.Cell("G2", C::Pin)->GetIcon(), C::kIconNotPinned);
     }},
    {"UnreadablePinnedOrderStillGivesEveryGroupItsRow",
     [](GroupViewTest& t) {
       TwoGroups(t);
       // With the table gone the pinned order cannot be read. The rows must still be made, in name
       // order, and must still take pushed values.
       t.Execute("drop table AccountSort");
       t.MakeView();
       EXPECT_EQ(t.RowNames(), (std::vector<std::string>{"G1", "G2"}));
       t.Push({G1Record(1000, 10), GroupViewTest::Record("G2", 2)});
       EXPECT_EQ(t.Text("G2", C::TotalNet), "0.00");
     }},
    {"LinkWithoutGroupIdJoinsAnEarlierGroupOnly",
     [](GroupViewTest& t) {
       t.AddAccount("A1", {{"G1", 7}}, 1000);
       // A link with id 0 cannot make a group, only join one already there. G1 exists because A1
       // was added first, so A2 joins it and its equity counts: 1000 + 500 = 1,500.00. G5 has no
       // earlier group and gets no row.
       t.AddAccount("A2", {{"G1", 0}, {"G5", 0}, {"", 9}}, 500);
       t.MakeView();
       EXPECT_EQ(t.RowNames(), (std::vector<std::string>{"G1"}));
       EXPECT_EQ(t.m_view->FindGroup("G1")->m_vecMembers.size(), 2u);
       EXPECT_EQ(t.Text("G1", C::Equity), "1,500.00");
       EXPECT_EQ(t.Text("G1", C::Alias), "G1-alias");
     }},
    {"AmountUnitTenThousand",
     [](GroupViewTest& t) {
       t.AddAccount("A1", {{"G1", 1}}, 2500000);
       // Value 2 divides by ten thousand: 2500000 becomes 250.00. The suffix is added even to the
       // dash that stands for a value not yet pushed.
       t.SetSystemValue(7, 2);
       t.MakeView();
       EXPECT_EQ(t.Text("G1", C::Equity), "250.00万");
       EXPECT_EQ(t.Text("G1", C::TotalNet), "-万");
       t.Push({G1Record(2500000, 2500000)});
       EXPECT_EQ(t.Text("G1", C::Shares), "250.00万");
       EXPECT_EQ(t.Text("G1", C::TotalNet), "250.00万");
     }},
    {"AmountUnitThousand",
     [](GroupViewTest& t) {
       t.AddAccount("A1", {{"G1", 1}}, 2500000);
       // Value 1 divides by a thousand, so 2500000 becomes 2,500.00.
       t.SetSystemValue(7, 1);
       t.MakeView();
       EXPECT_EQ(t.Text("G1", C::Equity), "2,500.00千");
     }},
    {"AmountUnitZeroHasNoSuffix",
     [](GroupViewTest& t) {
       t.AddAccount("A1", {{"G1", 1}}, 2500000);
       t.SetSystemValue(7, 0);
       t.MakeView();
       EXPECT_EQ(t.Text("G1", C::Equity), "2,500,000.00");
       t.Push({G1Record(1, 2500000)});
       EXPECT_EQ(t.Text("G1", C::Shares), "2,500,000.00");
     }},
    {"AmountUnitThreeKeepsThePreviousDivisor",
     [](GroupViewTest& t) {
       t.AddAccount("A1", {{"G1", 1}}, 2500000);
       t.SetSystemValue(7, 2);
       t.MakeView();
       // Value 3 has no divisor of its own, so loading it leaves the 10000 of value 2 in place.
       // The settings are read again first, or LoadAmountUnit would not meet the new value.
       t.SetSystemValue(7, 3);
       t.ReloadSettings();
       t.m_view->LoadAmountUnit();
       EXPECT_EQ(t.m_view->GetAmountDivisor(), 10000.0);
     }},
    {"SharesZeroShowsDashUnitNetButWritesTheRest",
     [](GroupViewTest& t) {
       TwoGroups(t);
       t.MakeView();
       // Without shares the pushed unit value of 1.25 is not shown, but the update goes on:
       // 500/1000 = 50.00%, and the exposure margins 40 and 70 are written.
       t.Push({G1Record(1000, 0)});
       EXPECT_EQ(t.Text("G1", C::UnitNet), "-");
       EXPECT_EQ(t.Text("G1", C::Shares), "0.00");
       EXPECT_EQ(t.Text("G1", C::PositionValueRatio), "50.00%");
       EXPECT_EQ(t.Text("G1", C::ExposureMargin), "40.00");
       EXPECT_EQ(t.Text("G1", C::AbsExposureMargin), "70.00");
     }},
    {"TinyTotalNetGivesDashRatios",
     [](GroupViewTest& t) {
       TwoGroups(t);
       t.MakeView();
       // A total net this small counts as zero, so every ratio that divides by it becomes a dash.
       t.Push({G1Record(0.000005, 10)});
       for (int column : {C::PositionValueRatio, C::MarginRatio, C::MarginWithFrozenRatio, C::ExposureValueRatio,
                          C::AbsExposureValueRatio, C::ExposureMarginRatio})
         EXPECT_EQ(t.Text("G1", column), "-") << C::InfoOf(column).caption;
     }},
    {"SmallNegativeTotalNetGivesComputedRatios",
     [](GroupViewTest& t) {
       TwoGroups(t);
       t.MakeView();
       // Nearer to zero than the value in the case before, yet not taken for zero: a small
       // negative total net still divides. 500 / -0.000002 is -250000000, shown as a percentage.
       t.Push({G1Record(-0.000002, 10)});
       EXPECT_EQ(t.Text("G1", C::PositionValueRatio), "-25000000000.00%");
       EXPECT_EQ(t.Text("G1", C::MarginRatio), "-10000000000.00%");
     }},
    {"AbFiguresKeepTheAbFreeCells",
     [](GroupViewTest& t) {
       TwoGroups(t);
       t.MakeView();
       t.Push({G1Record(1000, 10)});
       const std::vector<int> kept = {C::ExposureMargin, C::AbsExposureValue, C::AbsExposureValueRatio,
                                      C::ExposureMarginRatio, C::AbsExposureMargin, C::Premium,
                                      C::MarketValueEquity};
       std::vector<std::string> before;
       // The texts are noted before the second push, so the comparison does not depend on how each
       // column is formatted.
       for (int column : kept) before.push_back(t.Text("G1", column));
       AccountGroupMoneyField r = G1Record(2000, 10);
       // A value in A turns the record into one with A/B figures. The fields changed below it must
       // then not reach the kept cells, while the total net and its ratio do follow: 500/2000 =
       // 25.00%.
       r.A = 0.5;
       r.R1 = 1;
       r.R2 = 2;
       r.R6 = 3;
       r.MarketValue = 4;
       r.TotalAsset = 5;
       t.Push({r});
       for (size_t i = 0; i < kept.size(); ++i)
         EXPECT_EQ(t.Text("G1", kept[i]), before[i]) << C::InfoOf(kept[i]).caption;
       EXPECT_EQ(t.Text("G1", C::TotalNet), "2,000.00");
       EXPECT_EQ(t.Text("G1", C::PositionValueRatio), "25.00%");
     }},
    {"MaxZeroGivesZeroDrawdown",
     [](GroupViewTest& t) {
       TwoGroups(t);
       t.MakeView();
       AccountGroupMoneyField r = G1Record(1000, 10);
       // Without a peak there is nothing to divide by, and the drawdown is 0.00. With a peak of
       // 4000 it is 2000/4000 - 1 = -0.50.
       r.Max = 0;
       t.Push({r});
       EXPECT_EQ(t.Text("G1", C::Drawdown), "0.00");
       r.Max = 4000;  // equity 2000
       t.Push({r});
       EXPECT_EQ(t.Text("G1", C::Drawdown), "-0.50");
     }},
    {"RiskDegreeWithoutMarketEquity",
     [](GroupViewTest& t) {
       TwoGroups(t);
       t.MakeView();
       // Three states in turn: "0" before any push, "-" once a record brings no market equity, and
       // a percentage when it does. The margin in it is that of the member account, not a field of
       // the record.
       EXPECT_EQ(t.Text("G1", C::MarketEquityRisk), "0");
       AccountGroupMoneyField r = G1Record(1000, 10);
       r.TotalAsset = 0;
       t.Push({r});
       EXPECT_EQ(t.Text("G1", C::MarketEquityRisk), "-");
       r.TotalAsset = 800;  // margin 200 of 800
       t.Push({r});
       EXPECT_EQ(t.Text("G1", C::MarketEquityRisk), "25.00%");
     }},
    {"HiddenColumnKeepsItsTextThroughPushes",
     [](GroupViewTest& t) {
       TwoGroups(t);
       t.MakeView();
       CKelvoReportColumn* column = t.m_view->GetSlot(C::PreTotalNet);
       ASSERT_NE(column, nullptr);
       ASSERT_FALSE(column->IsVisible());  // list 16 as shipped hides it
       AccountGroupMoneyField r = G1Record(1000, 10);
       r.PreTotalNet = 900;
       t.Push({r});
       // The push skipped the hidden column, so its cell is still blank.
       EXPECT_EQ(t.Text("G1", C::PreTotalNet), "");
       column->SetVisible(true);
       // Showing the column writes nothing by itself; the value appears with the next push.
       t.Push({r});
       EXPECT_EQ(t.Text("G1", C::PreTotalNet), "900.00");
       column->SetVisible(false);
       r.PreTotalNet = 100;
       t.Push({r});
       column->SetVisible(true);
       // The 100 pushed while the column was hidden is not caught up when it is shown again, so
       // the earlier 900.00 stands until another push.
       EXPECT_EQ(t.Text("G1", C::PreTotalNet), "900.00");
     }},
    {"GroupPlatformHidesTheProductColumns",
     [](GroupViewTest& t) {
       TwoGroups(t);
       // The platform type is set before MakeView, because the columns are hidden while the view
       // is built.
       t.m_public.SetPlatformType(1);
       t.MakeView();
       for (int column : {C::Select, C::AbsExposureValueRatio, C::Alias, C::TotalAsset, C::PreUnitNet,
                          C::PreTotalNet}) {
         // The columns are hidden, not left out, so each must still have a slot. Checking that
         // first also keeps the next line from using a null pointer.
         ASSERT_NE(t.m_view->GetSlot(column), nullptr) << C::InfoOf(column).caption;
         EXPECT_FALSE(t.m_view->GetSlot(column)->IsVisible()) << C::InfoOf(column).caption;
       }
       EXPECT_TRUE(t.m_view->GetSlot(C::Pin)->IsVisible());
       // The alias cell is blank since the row fill passes over hidden columns as well.
       EXPECT_EQ(t.Text("G1", C::Alias), "");
     }},
};

class EdgeCaseTest : public GroupViewTest, public ::testing::WithParamInterface<EdgeCase> {};

// Each table entry runs as a test of its own with a newly made fixture. An ASSERT inside a case
// leaves only its lambda, which is enough because nothing follows the call.
TEST_P(EdgeCaseTest, Holds) { GetParam().run(*this); }

// The names come from the table, so a failing case is reported by its name instead of an index.
INSTANTIATE_TEST_SUITE_P(ProductGroupPane, EdgeCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace grouptest
