// The pane's rows: the choice of account, the query's placeholder and end
// rows, each detail's cells, the details it drops, and sorting.
#include <gtest/gtest.h>

#include "CKelvoReportControl.h"
#include "CKelvoReportHeader.h"
#include "CPosDetailViewTestSupport.h"
#include "ReportAlignment.h"

namespace posdetailtest {
namespace {

class RowsTest : public PosDetailViewTest {
 protected:
  void SetUp() override {
    PosDetailViewTest::SetUp();
    MakeView();
  }
};

// What happens to the pane, in order.
struct Step {
  enum Kind { SelectOperation, SelectFund, Refresh, Answer, Finish, Quote, ExportAll };
  Kind kind;
  const char* text = "";  // the account, or the detail's open date
  double price = 0;       // of a quote
};

struct EdgeCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> firstCells;
  const char* title;
  bool refreshEnabled;
  size_t requests;  // detail queries sent by 刷新
  // A cell of the first row, when column is not Count.
  int column = Count;
  const char* cell = "";
};

TEST_F(RowsTest, EdgeCasesOfThePane) {
  const char* shown = "持仓明细 账户: 8001";
  const std::vector<EdgeCase> cases = {
      {"a fund account empties the grid, the kept id and 刷新",
       {{Step::SelectOperation, "8001"}, {Step::Refresh}, {Step::Answer, "20240305"}, {Step::Finish},
        {Step::SelectFund, "9001"}},
       {}, "持仓明细 账户: ", false, 1},
      {"the same operation account again keeps the rows",
       {{Step::SelectOperation, "8001"}, {Step::Refresh}, {Step::Answer, "20240305"}, {Step::Finish},
        {Step::SelectOperation, "8001"}},
       {"T1", "查询结束"}, shown, true, 1},
      {"刷新 twice sends one request",
       {{Step::SelectOperation, "8001"}, {Step::Refresh}, {Step::Refresh}}, {"正在查询 8001"}, shown, true, 1},
      {"刷新 without an account sends nothing", {{Step::Refresh}}, {}, "持仓明细", true, 0},
      {"no details: only the end row",
       {{Step::SelectOperation, "8001"}, {Step::Refresh}, {Step::Finish}}, {"查询结束"}, shown, true, 1},
      {"opened the day before the trading day: 昨仓",
       {{Step::SelectOperation, "8001"}, {Step::Refresh}, {Step::Answer, "20240304"}}, {"T1"}, shown, true, 1,
       PositionType, "昨仓"},
      {"opened on the trading day: 今仓",
       {{Step::SelectOperation, "8001"}, {Step::Refresh}, {Step::Answer, "20240305"}}, {"T1"}, shown, true, 1,
       PositionType, "今仓"},
      {"最新价 keeps the price of the detail's arrival",
       {{Step::SelectOperation, "8001"}, {Step::Quote, "", 3521}, {Step::Refresh}, {Step::Answer, "20240305"},
        {Step::Quote, "", 3600}, {Step::Finish}},
       {"T1", "查询结束"}, shown, true, 1, LastPrice, "3521"},
      {"during the export of all panes a 刷新 answer goes to the grid",
       {{Step::SelectOperation, "8001"}, {Step::ExportAll}, {Step::Refresh}, {Step::Answer, "20240305"},
        {Step::Finish}},
       {"T1", "查询结束"}, shown, true, 1},
  };
  for (const EdgeCase& edge : cases) {
    SCOPED_TRACE(edge.name);
    m_frame.pane.title.clear();
    m_prices.prices.clear();
    MakeView();
    const size_t before = QueuedRequests();
    size_t exportRequests = 0;
    for (const Step& step : edge.steps) {
      switch (step.kind) {
        case Step::SelectOperation: Select(step.text); break;
        case Step::SelectFund: Select(step.text, false); break;
        case Step::Refresh: m_view->OnClickRefresh(); break;
        case Step::Answer: {
          InvestorPositionDetailField detail = Detail("8001", "T1");
          CopyText(detail.OpenDate, step.text);
          Answer(detail);
          break;
        }
        case Step::Finish: Finish(); break;
        case Step::Quote: m_prices.prices["rb2405"] = step.price; break;
        case Step::ExportAll:
          AddAccount("8002");
          m_frame.GetExportTracker().Start(At(""));
          m_view->ExportAll(At(""));
          exportRequests = QueuedRequests() - before;
          break;
      }
    }
    EXPECT_EQ(FirstCells(), edge.firstCells);
    EXPECT_EQ(m_frame.pane.title, edge.title);
    EXPECT_EQ(m_view->IsRefreshEnabled(), edge.refreshEnabled);
    EXPECT_EQ(QueuedRequests() - before - exportRequests, edge.requests);
    if (edge.column != Count) {
      EXPECT_EQ(Text(0, edge.column), edge.cell);
    }
  }
}

// A detail's cells: texts, colours, the sell direction's own alignment, and
// the keys a header click sorts by.
TEST_F(RowsTest, TheCellsOfADetail) {
  Select("8001");
  m_prices.prices["IF2406"] = 3612.4;
  InvestorPositionDetailField futures = Detail("8001", "  T9", '1', 3, 3601.2);
  CopyText(futures.InstrumentID, "IF2406");
  CopyText(futures.ExchangeID, "CFFEX");
  futures.HedgeFlag = '3';
  futures.Margin = 216864.456;
  futures.LastSettlementPrice = 3598.6;
  futures.PositionProfitByDate = -120.5;
  futures.PositionProfitByTrade = 80.25;
  futures.TASFlag = '0';
  Answer(futures);
  Answer(Detail("8001", "T1"));

  struct Expected {
    int column;
    const char* text;
  };
  for (const Expected& expected : std::vector<Expected>{
           {TradeId, "  T9"}, {Instrument, "IF2406"}, {Direction, "卖"}, {Volume, "3"}, {OpenPrice, "3601.2"},
           {Margin, "216864.46"}, {PositionType, "今仓"}, {Hedge, "套保"}, {PositionProfit, "-120.50"},
           {Exchange, "中国金融交易所"}, {LastSettlement, "3598.6"}, {FloatProfit, "80.25"}, {LastPrice, "3612.4"},
           {InstrumentName, "IF2406"}, {Tas, "TAS"}}) {
    SCOPED_TRACE(InfoOf(expected.column).caption);
    EXPECT_EQ(Text(0, expected.column), expected.text);
  }
  EXPECT_EQ(Cell(0, Direction)->GetForeColor(), CPosDetailView::kSellColor);
  EXPECT_EQ(Cell(0, Direction)->GetAlignment(), kAlignVCenter | kAlignRight);
  EXPECT_EQ(Cell(0, Volume)->GetIntKey(), 3);
  EXPECT_DOUBLE_EQ(Cell(0, OpenPrice)->GetDoubleKey(), 360120);
  EXPECT_DOUBLE_EQ(Cell(0, PositionProfit)->GetDoubleKey(), -12050);

  // A buy in the column's own alignment; no price yet gives 0; speculation; no TAS.
  EXPECT_EQ(Text(1, Direction), "买");
  EXPECT_EQ(Cell(1, Direction)->GetForeColor(), CPosDetailView::kBuyColor);
  EXPECT_EQ(Cell(1, Direction)->GetAlignment(), -1);
  EXPECT_EQ(Text(1, LastPrice), "0");
  EXPECT_EQ(Text(1, Hedge), "投机");
  EXPECT_EQ(Text(1, Exchange), "上海期货交易所");
  EXPECT_EQ(Text(1, Tas), "-");

  // The columns as the pane sets them: 持盈 and 浮盈 hidden whatever was stored.
  EXPECT_FALSE(m_view->GetColumn(PositionProfit)->IsVisible());
  EXPECT_FALSE(m_view->GetColumn(FloatProfit)->IsVisible());
  EXPECT_TRUE(m_view->GetColumn(TradeId)->IsVisible());
  EXPECT_EQ(m_view->GetColumn(Volume)->GetAlignment(), kAlignVCenter | kAlignRight);
  EXPECT_EQ(m_view->GetColumn(Volume)->GetHeaderAlignment(), kAlignRight);
  EXPECT_EQ(m_view->GetColumn(Direction)->GetAlignment(), kAlignVCenter | kAlignLeft);
}

TEST_F(RowsTest, HedgeFlagsAndUnknownInstruments) {
  Select("8001");
  for (char hedge : {'1', '2', '3', '9'}) {
    InvestorPositionDetailField detail = Detail("8001", "T1");
    detail.HedgeFlag = hedge;
    Answer(detail);
  }
  InvestorPositionDetailField unknown = Detail("8001", "T5");
  CopyText(unknown.InstrumentID, "zz9999");
  Answer(unknown);
  ASSERT_EQ(m_view->GetTable()->GetRowCount(), 4);
  EXPECT_EQ(Text(0, Hedge), "投机");
  EXPECT_EQ(Text(1, Hedge), "套利");
  EXPECT_EQ(Text(2, Hedge), "套保");
  EXPECT_EQ(Text(3, Hedge), "");
}

// Outside an export only the kept account's details are shown: a late answer
// for another account and the zeroed record that ends an empty answer are
// dropped, and neither takes the placeholder away.
TEST_F(RowsTest, AnotherAccountsDetailsAndTheZeroedEndAreDropped) {
  Select("8001");
  m_view->OnClickRefresh();
  Answer(Detail("8002", "X1"));
  InvestorPositionDetailField zeroed;
  std::memset(&zeroed, 0, sizeof zeroed);
  Answer(zeroed);
  EXPECT_EQ(FirstCells(), std::vector<std::string>{"正在查询 8001"});
  EXPECT_TRUE(m_view->IsPlaceholderShown());
  Answer(Detail("8001", "T1"));
  Finish();
  EXPECT_EQ(FirstCells(), (std::vector<std::string>{"T1", "查询结束"}));
  ASSERT_NE(CPosDetailView::DetailOf(m_view->GetTable()->GetRow(0)), nullptr);
  EXPECT_STREQ(CPosDetailView::DetailOf(m_view->GetTable()->GetRow(0))->TradeID, "T1");
  EXPECT_EQ(CPosDetailView::DetailOf(m_view->GetTable()->GetRow(1)), nullptr);

  // A fund account keeps no id: every detail is another account's.
  Select("9001", false);
  Answer(Detail("8001", "T2"));
  EXPECT_TRUE(FirstCells().empty());
}

// The operation-account pane's query (1089): the placeholder for its account
// while no query of the pane's own runs.
TEST_F(RowsTest, TheOperationAccountPanesQueryShowsItsPlaceholder) {
  VirtualAccount* a = AddAccount("8001");
  VirtualAccount* b = AddAccount("8002");
  Select("7001");
  Answer(Detail("7001", "T7"));
  Begin(a);
  EXPECT_TRUE(m_view->IsQuerying());
  EXPECT_EQ(m_view->GetAccountId(), "8001");
  EXPECT_EQ(m_frame.pane.title, "持仓明细 账户: 8001");
  EXPECT_EQ(FirstCells(), std::vector<std::string>{"正在查询 8001"});
  EXPECT_EQ(QueuedRequests(), 0u);  // the operation-account pane sent it

  Begin(b);  // ignored while querying
  EXPECT_EQ(m_view->GetAccountId(), "8001");
  m_view->OnClickRefresh();
  EXPECT_EQ(QueuedRequests(), 0u);

  Answer(Detail("8001", "T1"));
  Finish();
  EXPECT_FALSE(m_view->IsQuerying());
  EXPECT_EQ(FirstCells(), (std::vector<std::string>{"T1", "查询结束"}));

  // After a new login the frame clears a query that never ended.
  Begin(b);
  m_view->ClearQuerying();
  EXPECT_FALSE(m_view->IsQuerying());
  m_view->OnClickRefresh();
  EXPECT_EQ(QueuedRequests(), 1u);
  EXPECT_NE(LogText().find("<App> CPosDetailView::OnClickRefresh"), std::string::npos);
}

// A header click sorts by the cell keys, and a detail arriving afterwards
// takes its place in that order.
TEST_F(RowsTest, AHeaderClickSortsAndLaterDetailsKeepTheOrder) {
  Select("8001");
  Answer(Detail("8001", "T1", '0', 20, 3500.5));
  Answer(Detail("8001", "T2", '0', 3, 3500.2));
  Answer(Detail("8001", "T3", '0', 100, 3499));
  CKelvoReportControl* grid = m_view->GetGrid();
  grid->OnHeaderClick(m_view->GetColumn(Volume));
  EXPECT_EQ(FirstCells(), (std::vector<std::string>{"T2", "T1", "T3"}));
  grid->OnHeaderClick(m_view->GetColumn(Volume));
  EXPECT_EQ(FirstCells(), (std::vector<std::string>{"T3", "T1", "T2"}));
  Answer(Detail("8001", "T4", '0', 7, 3500));
  EXPECT_EQ(FirstCells(), (std::vector<std::string>{"T3", "T1", "T4", "T2"}));

  // Prices a tenth apart sort by price, not by their shown text.
  grid->OnHeaderClick(m_view->GetColumn(OpenPrice));
  EXPECT_EQ(FirstCells(), (std::vector<std::string>{"T3", "T4", "T2", "T1"}));

  // With sorting forbidden by the header a click leaves the rows.
  grid->GetReportHeader()->AllowColumnSort(false);
  grid->OnHeaderClick(m_view->GetColumn(Volume));
  EXPECT_EQ(FirstCells(), (std::vector<std::string>{"T3", "T4", "T2", "T1"}));
}

}  // namespace
}  // namespace posdetailtest
