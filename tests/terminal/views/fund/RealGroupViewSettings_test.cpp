// The product-group pane's settings as the settings dialog reaches them (the
// frame's pane 13 as RealGroupViewSettings), its stored layout, the quotes it
// hands the groups and the recomputes of their instruments.
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "GroupViewTestSupport.h"
#include "RealGroupViewSettings.h"

namespace grouptest {
namespace {

using C = CRealGroupView;
using SettingsTest = GroupViewTest;

// Gives null when pane 13 is absent or does not implement the interface, which is why the first
// test asserts on it before use.
RealGroupViewSettings* SettingsOf(const RecordingMainFrame& frame) {
  return dynamic_cast<RealGroupViewSettings*>(frame.GetView(13));
}

// Unit 2 shows amounts in 万, that is divided by 10,000: an equity of 2,500,000 becomes 250.00万.
// The unit net value is no amount and keeps its four decimals.
TEST_F(SettingsTest, AmountUnitRescalesEveryAmountCell) {
  AddAccount("A1", {{"G1", 1}}, 2500000, 50000);
  MakeView();
  AccountGroupMoneyField r = Record("G1", 1);
  r.totalnet = 3000000;
  r.shares = 2000000;
  r.totalVa = 1000000;
  r.R3 = 40000;
  Push({r});
  EXPECT_EQ(Text("G1", C::LongValue), "");  // hidden as shipped: the push leaves it
  SetSystemValue(7, 2);
  // The order matters: the value is stored, the configuration is read again, the pane takes the
  // unit from it, and only then are the cells rewritten.
  ReloadSettings();
  RealGroupViewSettings* settings = SettingsOf(m_frame);
  ASSERT_NE(settings, nullptr);
  settings->LoadAmountUnit();
  // Rewrites hidden columns too. LongValue, left empty by the push, now shows 4.00万 from the
  // 40,000 the group kept.
  settings->RescaleAmountColumns();
  const std::vector<std::pair<int, std::string>> expected = {
      {C::Equity, "250.00万"},   {C::Margin, "5.00万"},      {C::TotalNet, "300.00万"},
      {C::Shares, "200.00万"},   {C::PositionValue, "100.00万"}, {C::LongValue, "4.00万"},
      {C::ShortValue, "0.00万"}, {C::UnitNet, "0.0000"}};
  for (const auto& [column, text] : expected) EXPECT_EQ(Text("G1", column), text) << C::InfoOf(column).caption;
}

// With frozen margin the risk is (200 + 100) / 1,000, or 30%; without it 200 / 1,000, or 20%.
// Loading the option changes the tooltip at once, but the figure waits for the next push.
TEST_F(SettingsTest, RiskDegreeOptionLeavesOutFrozenMarginFromTheNextValues) {
  RealAccount* a = AddAccount("A1", {{"G1", 1}}, 1000, 200);
  a->frozenMargin = 100;
  a->marketValueEquity = 1000;
  MakeView();
  EXPECT_EQ(Text("G1", C::MarketEquityRisk), "30.00%");
  EXPECT_EQ(Cell("G1", C::MarketEquityRisk)->GetTooltip(), "(保证金+冻结保证金)/市值权益");
  SetSystemValue(4, 1);
  ReloadSettings();
  SettingsOf(m_frame)->LoadRiskDegreeOption();
  EXPECT_TRUE(m_view->IsRiskDegreeWithoutFrozen());
  EXPECT_EQ(Cell("G1", C::MarketEquityRisk)->GetTooltip(), "保证金/市值权益");
  EXPECT_EQ(Text("G1", C::MarketEquityRisk), "30.00%");  // not recomputed
  AccountGroupMoneyField r = Record("G1", 1);
  r.TotalAsset = 1000;  // the market-value equity
  Push({r});
  EXPECT_EQ(Text("G1", C::MarketEquityRisk), "20.00%");
  // A view made with the option set computes its first rows without frozen margin.
  m_frame.views.clear();
  m_view.reset();
  MakeView();
  EXPECT_EQ(Text("G1", C::MarketEquityRisk), "20.00%");
  EXPECT_EQ(Cell("G1", C::MarketEquityRisk)->GetTooltip(), "保证金/市值权益");
}

TEST_F(SettingsTest, WrittenLayoutIsReadBackEqual) {
  AddAccount("A1", {{"G1", 1}});
  MakeView();
  CKelvoReportColumns* columns = m_view->GetGrid()->GetColumns();
  // Three kinds of change at once: the last column moves to the front, one width is set and one
  // column's visibility is flipped. Order, width and visibility therefore each have something to
  // lose on the way through the database.
  columns->ChangeColumnOrder(0, columns->GetAt(columns->GetCount() - 1));
  columns->GetAt(1)->SetWidth(133);
  columns->GetAt(3)->SetVisible(!columns->GetAt(3)->IsVisible());
  std::vector<Stored> shown;
  for (int i = 0; i < columns->GetCount(); ++i) {
    const CKelvoReportColumn* column = columns->GetAt(i);
    shown.push_back({column->GetCaption(), i, column->GetWidth(), column->IsVisible() ? 1 : 0});
  }
  // Puts in values that differ from those WriteLayout leaves behind, so the 0 and 1 read below are
  // known to have been written by it.
  Execute("update lists set flickcolor=77,isflick=0 where listid=16");
  ASSERT_TRUE(m_view->WriteLayout());
  EXPECT_EQ(StoredColumns(16), shown);
  EXPECT_EQ(Int("select flickcolor from lists where listid=16"), 0);
  EXPECT_EQ(Int("select isflick from lists where listid=16"), 1);
  // The first view has to be gone, so that the second takes its columns from the stored layout.
  m_frame.views.clear();
  m_view.reset();
  MakeView();
  std::vector<Stored> read;
  // Fetched again because the earlier pointer belonged to the grid of the view just dropped.
  columns = m_view->GetGrid()->GetColumns();
  for (int i = 0; i < columns->GetCount(); ++i) {
    const CKelvoReportColumn* column = columns->GetAt(i);
    read.push_back({column->GetCaption(), i, column->GetWidth(), column->IsVisible() ? 1 : 0});
  }
  EXPECT_EQ(read, shown);
}

// The pane finds its columns by stored caption. The older caption still has to lead to the
// AbsExposureValue slot, while a column without a row in the table gets a null slot. The push then
// carries shares whose column is missing and must still write the others.
TEST_F(SettingsTest, OlderAbsoluteExposureCaptionIsFoundAndMissingColumnsSkipped) {
  Execute("update listscolumns set ExtenName='同品种轧差市值绝对值' where listid=16 and ExtenName='绝对敞口市值'");
  Execute("delete from listscolumns where listid=16 and ExtenName in ('敞口市值','份额')");
  AddAccount("A1", {{"G1", 1}});
  MakeView();
  ASSERT_NE(m_view->GetSlot(C::AbsExposureValue), nullptr);
  EXPECT_EQ(m_view->GetSlot(C::AbsExposureValue)->GetCaption(), "同品种轧差市值绝对值");
  EXPECT_EQ(m_view->GetSlot(C::ExposureValue), nullptr);
  EXPECT_EQ(m_view->GetSlot(C::Shares), nullptr);
  AccountGroupMoneyField r = Record("G1", 1);
  r.totalnet = 100;
  r.R2 = 25;
  r.shares = 10;
  Push({r});
  EXPECT_EQ(Text("G1", C::AbsExposureValue), "25.00");
}

// G7 has no account and so no group, and its record must not ask for instruments. A recompute over
// all groups asks once with "*" instead of going group by group.
TEST_F(SettingsTest, PushRecomputesTheInstrumentsOfEachRecordsGroup) {
  AddAccount("A1", {{"G1", 1}});
  MakeView();
  m_frame.instruments.byGroup["G1"] = {"rb2410", "IF2409"};
  Push({Record("G1", 1), Record("G7", 7)});
  // Only a group that exists asks for its instruments.
  EXPECT_EQ(m_frame.instruments.asked, (std::vector<std::string>{"G1"}));
  // The list grows with every request, so it is emptied before the second check.
  m_frame.instruments.asked.clear();
  m_view->RecalcAllGroupsForInstruments();
  EXPECT_EQ(m_frame.instruments.asked, (std::vector<std::string>{"*"}));
}

TEST_F(SettingsTest, ExportOfAllPanesCountsThePaneDone) {
  AddAccount("A1", {{"G1", 1}});
  MakeView();
  m_view->ExportAll("/nowhere");
  // Exactly one report: the export of all panes counts each pane, so a missing or repeated call
  // would upset the count.
  EXPECT_EQ(m_frame.CountCalls("SetExported " + std::to_string(ExportAllTracker::RealGroup)), 1);
}

}  // namespace
}  // namespace grouptest
