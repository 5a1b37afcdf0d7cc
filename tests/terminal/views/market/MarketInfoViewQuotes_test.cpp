// The market view's quotes: rows and their cells, painting by the visible
// range, the greeks, the views given each quote, the account-detail view's
// instruments, and the acknowledgement that releases the next quote.
#include <cstdio>

#include "ApplicationObjects.h"
#include "CKelvoReportPaintManager.h"
#include "MarketCache.h"
#include "MarketViewTestSupport.h"
#include "OptionPricing.h"
#include "PublicData.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ScrolledGridView.h"
#include "TradingCalendar.h"

namespace markettest {
namespace {

class MarketQuoteTest : public MarketViewTest {
 protected:
  // The cell text a row shows in a column, "" before it is painted.
  std::string Shown(const char* id, int column) {
    MarketRow* row = m_view->GetMarketRow(id);
    if (row == nullptr || row->gridRecord == nullptr) return "<no record>";
    const ReportCell* cell = row->gridRecord->FindCell(m_view->GetBoundColumn(column));
    return cell != nullptr ? cell->GetText() : "";
  }
  // n futures "f00".."f<n-1>" with grid records (after a login).
  void MakeRows(int n) {
    char id[8];
    for (int i = 0; i < n; ++i) {
      std::snprintf(id, sizeof id, "f%02d", i);
      AddInstrument(id);
    }
    MakeView();
    LoginSuccess();
    for (int i = 0; i < n; ++i) {
      std::snprintf(id, sizeof id, "f%02d", i);
      Text(UM_MarketText, id);
    }
  }
};

TEST_F(MarketQuoteTest, AQuoteUpdatesItsRowAndTheVolumeChangeNeedsTwoQuotes) {
  MakeRows(1);
  DepthMarketData quote = mdtest::Quote("f00", 3512);
  quote.PreSettlementPrice = 3500;
  quote.UpperLimitPrice = 3850;
  quote.OpenInterest = 400;
  quote.Volume = 100;
  Quote(quote);
  MarketRow* row = m_view->GetMarketRow("f00");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->lastPrice, 3512);
  EXPECT_EQ(row->upperLimitPrice, 3850);
  EXPECT_EQ(row->openInterest, 400);
  EXPECT_EQ(row->currentVolume, 0);
  EXPECT_EQ(row->lastVolume, 100);
  EXPECT_EQ(row->instrument->GetLastPrice(), 3512);
  EXPECT_EQ(row->instrument->GetPreSettlementPrice(), 3500);
  EXPECT_EQ(Shown("f00", MarketGridColumns::CurrentVolume), "-");
  quote.Volume = 130;
  Quote(quote);
  EXPECT_EQ(row->currentVolume, 30);
  EXPECT_EQ(Shown("f00", MarketGridColumns::CurrentVolume), "30");
  // The same volume again keeps the change.
  Quote(quote);
  EXPECT_EQ(row->currentVolume, 30);

  double price = -1;
  EXPECT_TRUE(m_view->GetLastPrice("f00", price));
  EXPECT_EQ(price, 3512);
  EXPECT_FALSE(m_view->GetLastPrice("nope", price));
  EXPECT_EQ(price, 3512);
  // A row without a quote writes its 0 but says it has none.
  AddInstrument("g00");
  Text(UM_MarketText, "g00");
  EXPECT_FALSE(m_view->GetLastPrice("g00", price));
  EXPECT_EQ(price, 0);
  EXPECT_EQ(m_view->GetMarketRow(nullptr), nullptr);
}

TEST_F(MarketQuoteTest, AVisibleRowIsPaintedAtOnceAndAHiddenOneWhenItScrollsIntoViewOrOnTheTimer) {
  MakeRows(40);
  ScrolledGridView grid(m_view->GetGrid(), m_view->GetGrid()->GetPaintManager()->GetRowHeight());
  const int rowHeight = m_view->GetGrid()->GetPaintManager()->GetRowHeight();
  // Without a height the range is rows 0 to 30.
  m_view->UpdateVisibleRange();
  EXPECT_EQ(m_view->GetFirstVisible(), 0);
  EXPECT_EQ(m_view->GetLastVisible(), 30);
  // A pane that shows the header and ten rows.
  m_view->SetGridHeightSource([rowHeight] { return rowHeight * 11; });
  m_view->UpdateVisibleRange();
  EXPECT_EQ(m_view->GetFirstVisible(), 0);
  EXPECT_EQ(m_view->GetLastVisible(), 9);

  Quote(mdtest::Quote("f05", 101));
  EXPECT_EQ(Shown("f05", MarketGridColumns::LastPrice), "101");
  EXPECT_EQ(grid.rowRedraws, 1);
  Quote(mdtest::Quote("f25", 125));
  EXPECT_EQ(Shown("f25", MarketGridColumns::LastPrice), "");
  EXPECT_EQ(grid.rowRedraws, 1);

  // Scrolled: the grid tells the view, which paints what came into view.
  grid.top = 20;
  m_view->GetGrid()->OnVScroll();
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_view->GetFirstVisible(), 20);
  EXPECT_EQ(m_view->GetLastVisible(), 29);
  EXPECT_EQ(Shown("f25", MarketGridColumns::LastPrice), "125");

  // Past the last row: the row one height higher, else the last record.
  grid.top = 35;
  m_view->GetGrid()->OnVScroll();
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_view->GetFirstVisible(), 35);
  EXPECT_EQ(m_view->GetLastVisible(), 39);

  // The timer armed by the first record paints the range once and is gone.
  grid.top = 0;
  Quote(mdtest::Quote("f08", 108));
  EXPECT_EQ(Shown("f08", MarketGridColumns::LastPrice), "");
  ASSERT_TRUE(m_view->IsRefreshTimerArmed());
  ASSERT_TRUE(m_timers.Fire(m_view->GetWnd(), CMarketInfoView::kRefreshTimer));
  WndSystem::Queue().Pump();
  EXPECT_EQ(Shown("f08", MarketGridColumns::LastPrice), "108");
  EXPECT_FALSE(m_view->IsRefreshTimerArmed());
  EXPECT_FALSE(m_timers.IsTimerSet(m_view->GetWnd(), CMarketInfoView::kRefreshTimer));
}

TEST_F(MarketQuoteTest, AnOptionsQuoteAndItsUnderlyingsQuoteRecomputeTheGreeks) {
  InstrumentInfo* futures = AddInstrument("m2409", "DCE");
  InstrumentInfo* call = AddInstrument("m2409-C-3000", "DCE", '2', "m2409", '1');
  InstrumentInfo* put = AddInstrument("m2409-P-3000", "DCE", '2', "m2409", '2');
  for (InstrumentInfo* instrument : {futures, call, put}) instrument->ExpireDate = 20240913;
  call->StrikePrice = put->StrikePrice = 3000;
  m_instruments->LinkOptionUnderlyings();
  PublicData publicData;
  publicData.Today = 20240902;
  OptValuationModel settings{};
  settings.RiskFreeRate = 0.03;
  settings.PriceType = 2;
  settings.OptionPriceType = 2;
  settings.YearDaysType = 1;
  settings.YearDays = 365;
  publicData.SetValuationModel(settings);
  TradingCalendar calendar;
  SetApplicationObjects(m_instruments.get(), &publicData, &calendar);
  MakeView();
  LoginSuccess();
  Text(UM_MarketText, "m2409-C-3000");
  ASSERT_EQ(m_view->GetRowCount(), 3u);

  const double T = 12.0 / 365;
  futures->SetMarketPrices(2950, 0, 0, 0, 0, 0);
  put->SetMarketPrices(Black76Put(2950, 3000, 0.03, T, 0.3), 0, 0, 0, 0, 0);
  call->SetDelta(99);
  Quote(mdtest::Quote("m2409-C-3000", Black76Call(2950, 3000, 0.03, T, 0.2)));
  EXPECT_NEAR(call->GetDelta(), Black76CallDelta(2950, 3000, 0.03, T, 0.2), 2e-3);
  // A quote of the underlying recomputes both options.
  call->SetDelta(99);
  put->SetDelta(99);
  Quote(mdtest::Quote("m2409", 2960));
  EXPECT_NE(call->GetDelta(), 99);
  EXPECT_NE(put->GetDelta(), 99);
  EXPECT_LT(put->GetDelta(), 0);
  SetApplicationObjects(nullptr, nullptr, nullptr);
}

TEST_F(MarketQuoteTest, EveryQuoteGoesToTheFourViewsInOrderAndIndexQuotesOnlyToTheLastTwo) {
  AddInstrument("rb2405");
  std::vector<std::string> calls;
  RecordingQuoteReceiver totalPos("TotalPosSelect", &calls), realAccount("RealAccount", &calls),
      realGroup("RealGroup", &calls), totalRealPos("TotalRealPos", &calls);
  m_frame.totalPosSelectView = &totalPos;
  m_frame.realAccountView = &realAccount;
  m_frame.realGroupView = &realGroup;
  m_frame.totalRealPosDlg = &totalRealPos;
  MakeView();
  Text(UM_MarketText, "rb2405");
  Quote(mdtest::Quote("rb2405", 3500));
  Quote(mdtest::Quote("SH 000300", 3800));
  EXPECT_EQ(calls, (std::vector<std::string>{"TotalPosSelect rb2405", "RealAccount rb2405", "RealGroup rb2405",
                                             "TotalRealPos rb2405", "RealGroup SH 000300",
                                             "TotalRealPos SH 000300"}));
  EXPECT_EQ(m_view->GetMarketRow("SH 000300"), nullptr);
  // Without the views nothing is given and nothing breaks.
  m_frame.totalPosSelectView = m_frame.realAccountView = m_frame.realGroupView = m_frame.totalRealPosDlg = nullptr;
  Quote(mdtest::Quote("rb2405", 3501));
  EXPECT_EQ(calls.size(), 6u);
}

TEST_F(MarketQuoteTest, TheAccountViewsInstrumentsGetTheirLastPriceAtOnceAndEveryLaterQuote) {
  AddInstrument("rb2405");
  AddInstrument("cu2405");
  MakeView();
  Text(UM_MarketText, "rb2405");
  Quote(mdtest::Quote("rb2405", 3500));
  // Two ids, only the first with a row; a count above the ids is cut to them.
  Text(UM_RegMDInstrument, "rb2405|cu2405", 5);
  WndSystem::Queue().Pump();
  auto posted = m_account.quotes;
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_STREQ(posted[0].InstrumentID, "rb2405");
  EXPECT_EQ(posted[0].LastPrice, 3500);
  EXPECT_EQ(posted[0].Volume, 0);
  EXPECT_EQ(m_view->GetForwardedList(), (std::vector<std::string>{"rb2405", "cu2405"}));
  EXPECT_EQ(LogCount("<Debug> OnReciveRegMDInstrument push[cu2405]"), 1);
  EXPECT_EQ(LogCount("<Debug> OnReciveRegMDInstrument: post [rb2405]"), 1);

  Text(UM_MarketText, "cu2405");
  DepthMarketData full = mdtest::Quote("cu2405", 70000);
  full.Volume = 12;
  Quote(full);
  Quote(mdtest::Quote("rb2405", 3510));
  Quote(mdtest::Quote("SH 000016", 2500));
  WndSystem::Queue().Pump();
  posted = m_account.quotes;
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_STREQ(posted[1].InstrumentID, "cu2405");
  EXPECT_EQ(posted[1].Volume, 12);
  EXPECT_EQ(posted[2].LastPrice, 3510);

  // Only the first lParam ids count; a new list replaces the old one.
  Text(UM_RegMDInstrument, "cu2405|rb2405", 1);
  EXPECT_EQ(m_view->GetForwardedList(), std::vector<std::string>{"cu2405"});
}

TEST_F(MarketQuoteTest, ARefusedLoginMakesNewInstrumentsWaitAndAFrontConnectionChangesNothing) {
  AddInstrument("rb2405");
  AddInstrument("cu2405");
  MakeView();
  LoginSuccess();
  Text(UM_MarketText, "rb2405");
  EXPECT_TRUE(m_view->GetWaitingList().empty());
  Deliver(UM_MdFrontConnected);
  EXPECT_TRUE(m_view->IsLoggedIn());
  Deliver(UM_MdLoginFail, WndPayload(std::make_unique<MdRspInfoField>()));
  EXPECT_FALSE(m_view->IsLoggedIn());
  Text(UM_MarketText, "cu2405");
  EXPECT_EQ(m_view->GetWaitingList(), std::vector<std::string>{"cu2405"});
  EXPECT_EQ(m_view->GetMarketRow("cu2405")->gridRecord, nullptr);
  // A quote without a record is ignored.
  Deliver(UM_RtnMarketData);
  EXPECT_FALSE(m_view->GetMarketRow("rb2405")->hasQuote);
}

// Through the real throttle: it releases the next quote only after the view
// acknowledged the one before, so a quote left unacknowledged stops the road.
TEST_F(MarketQuoteTest, EveryQuoteIsAcknowledgedSoTheThrottleReleasesTheNext) {
  AddInstrument("rb2405");
  AddInstrument("cu2405");
  MakeView();
  Text(UM_MarketText, "rb2405");
  Text(UM_MarketText, "cu2405");
  const char* ids[] = {"rb2405", "SH 000300", "unknown", "cu2405", "SH 000016", "rb2405"};
  double price = 1;
  for (const char* id : ids) {
    DepthMarketData quote = mdtest::Quote(id, price++);
    m_md->OnRtnDepthMarketData(&quote);
  }
  ASSERT_TRUE(PumpUntil([&] { return m_view->GetMarketRow("rb2405")->lastPrice == 6; }));
  EXPECT_EQ(m_view->GetMarketRow("cu2405")->lastPrice, 4);
  // Nothing waits: a new quote of each goes through at once.
  DepthMarketData quote = mdtest::Quote("cu2405", 40);
  m_md->OnRtnDepthMarketData(&quote);
  ASSERT_TRUE(PumpUntil([&] { return m_view->GetMarketRow("cu2405")->lastPrice == 40; }));
}

}  // namespace
}  // namespace markettest
