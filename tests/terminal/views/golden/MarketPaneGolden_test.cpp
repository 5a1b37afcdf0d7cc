// The market pane's golden runs, on the demo book's instruments and
// positions and on the generated book's 70 instruments held by 10,000
// accounts: pushed positions and an option before the market-data login,
// the login, the account-detail view's instruments, two rounds of quotes
// (and an index quote) with the refresh timer, every row scrolled into view,
// a sort by the last price, the menu, a disconnection and a new login. The grid, what
// the pane posted and handed to the position-valuing views, and its
// subscription state are compared with market_*.golden;
// KELVO_GOLDEN_WRITE=1 writes them anew (GoldenDump.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CScrollReportControl.h"
#include "GoldenBooks.h"
#include "GoldenDump.h"
#include "GoldenRecorders.h"
#include "InstrumentInfo.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "MarketViewTestSupport.h"

namespace {

using golden::TextOf;

class MarketPane : public markettest::MarketViewTest, public testing::WithParamInterface<golden::BookKind> {
 protected:
  void SetUp() override {
    MarketViewTest::SetUp();
    m_frame.totalPosSelectView = &m_totalPosSelect;
    m_frame.realAccountView = &m_realAccount;
    m_frame.realGroupView = &m_realGroup;
    m_frame.totalRealPosDlg = &m_totalRealPos;
  }

  void AddBook(const golden::Book& book) {
    for (const InstrumentField& field : book.instruments) {
      auto* instrument = new InstrumentInfo();
      instrument->FillFromInstrumentField(field);
      m_instruments->AddInstrument(instrument);
      m_ids.push_back(TextOf(field.InstrumentID));
    }
    m_instruments->LinkOptionUnderlyings();
  }

  void Snapshot(const char* name) {
    WndSystem::Queue().Pump();
    golden::ObjectNames rows;
    for (const std::string& id : m_ids)
      if (const MarketRow* row = m_view->GetMarketRow(id.c_str())) rows.Add(row, "row:" + id);
    m_run.dump.Snapshot(name);
    m_run.dump.Grid("market", *m_view->GetGrid(), *m_view->GetTable(), rows);
    std::vector<std::string> state;
    char line[160];
    std::snprintf(line, sizeof line, "logged-in=%d rows=%zu visible=%d..%d refresh-timer=%d registered=%zu",
                  m_view->IsLoggedIn(), m_view->GetRowCount(), m_view->GetFirstVisible(), m_view->GetLastVisible(),
                  m_view->IsRefreshTimerArmed(), m_registrar.windows.size());
    state.push_back(line);
    std::string waiting = "waiting";
    for (const std::string& id : m_view->GetWaitingList()) waiting += " " + id;
    state.push_back(waiting);
    std::string forwarded = "forwarded";
    for (const std::string& id : m_view->GetForwardedList()) forwarded += " " + id;
    state.push_back(forwarded);
    for (const auto& [underlying, options] : m_view->GetOptionIndex()) {
      std::string index = "options of " + underlying;
      for (const auto& option : options) index += " " + option.first;
      state.push_back(index);
    }
    m_run.dump.Lines("state", state);
    // The account-detail view's quotes, as the fixture's window keeps them.
    for (const DepthMarketData& quote : m_accountQuotes.Take()) {
      std::snprintf(line, sizeof line, "accountInfo quote %s %.4f volume=%d", quote.InstrumentID, quote.LastPrice,
                    quote.Volume);
      m_run.events.Add(line);
    }
    m_run.dump.Lines("events", m_run.events.Take());
    m_run.dump.Lines("quotes handed on", std::move(m_handed));
    m_handed.clear();
    m_run.dump.Lines("frame", m_frameCalls.Take());
  }

  // Every instrument's quote of a round: prices by its number, the volume growing.
  void Quotes(int round) {
    for (size_t i = 0; i < m_ids.size(); ++i) {
      const InstrumentInfo* instrument = m_instruments->FindInstrument(m_ids[i].c_str());
      const double base = instrument != nullptr && instrument->IsOption() ? 100 + 5.0 * i : 3000 + 11.0 * i;
      DepthMarketData quote = mdtest::Quote(m_ids[i].c_str(), base + round * 2);
      std::snprintf(quote.UpdateTime, sizeof quote.UpdateTime, "10:%02d:%02d", 15 + round, static_cast<int>(i % 60));
      quote.PreSettlementPrice = base;
      quote.PreClosePrice = base - 1;
      quote.OpenPrice = base + 1;
      quote.HighestPrice = base + 9;
      quote.LowestPrice = base - 9;
      quote.UpperLimitPrice = base * 1.1;
      quote.LowerLimitPrice = base * 0.9;
      quote.Volume = static_cast<int32_t>(100 * i + 30 * round);
      quote.Turnover = quote.Volume * base * 10;
      quote.OpenInterest = 5000 + static_cast<double>(i);
      quote.BidPrice1 = quote.LastPrice - 1;
      quote.AskPrice1 = quote.LastPrice + 1;
      quote.BidVolume1 = 1 + static_cast<int32_t>(i % 17);
      quote.AskVolume1 = 2 + static_cast<int32_t>(i % 13);
      quote.AveragePrice = base * 10;
      // An unfinished day: no settlement yet, the feeds' "no value".
      quote.SettlementPrice = 1.7976931348623157e308;
      Quote(quote);
    }
    Quote(mdtest::Quote("SH 000300", 3800 + round));
  }

  void Play(golden::BookKind kind) {
    const golden::Book book = golden::MakeBook(kind);
    AddBook(book);
    m_frame.mainWnd = m_mainWindow.Handle();
    MakeView();
    Snapshot("built");

    auto positions = std::make_unique<InvestorPositionMap>();
    for (const InvestorPositionField& record : book.positions) positions->Add(record);
    Deliver(UM_RtnInvestorPosition, WndPayload(std::move(positions)));
    for (const InstrumentField& field : book.instruments)
      if (field.ProductClass == '2') {
        Text(UM_MarketText, TextOf(field.InstrumentID).c_str());
        break;
      }
    Snapshot("positions and an option before the login");

    LoginSuccess();
    Snapshot("logged in");

    if (m_ids.size() >= 2) Text(UM_RegMDInstrument, (m_ids[1] + "|" + m_ids[0] + "|nosuch").c_str(), 3);
    Quotes(1);
    Snapshot("first quotes");
    ASSERT_TRUE(m_timers.Fire(m_view->GetWnd(), CMarketInfoView::kRefreshTimer));
    WndSystem::Queue().Pump();
    Quotes(2);
    Snapshot("second quotes and the refresh timer");

    // A pane tall enough for every row: the scroll paints what came into view.
    m_view->SetGridHeightSource([] { return 1 << 20; });
    Deliver(UM_GridScrolled);
    Snapshot("every row in view");

    m_view->GetGrid()->OnHeaderClick(m_view->GetBoundColumn(MarketGridColumns::LastPrice));
    m_view->GetGrid()->OnHeaderClick(m_view->GetBoundColumn(MarketGridColumns::LastPrice));
    m_view->SetContextMenuHandler([this](const PaneMenuTarget&) { m_run.events.Add("menu asked"); });
    m_view->GetGrid()->OnRowClick(NM_RCLICK, m_view->GetGrid()->GetRows()->GetAt(0), nullptr, 5, 5);
    golden::NoteMenu(m_run.events, "market", m_view->OnContextMenu());
    ScriptedFilePicker picker;
    ScriptedPrompt prompt;
    m_view->OnCommand(CMarketInfoView::CmdTextAndColors, picker, prompt);
    Snapshot("sorted by the last price, descending; the menu");

    Deliver(UM_MdFrontDisconnected);
    Snapshot("disconnected");
    LoginSuccess();
    Quotes(3);
    Deliver(UM_GridScrolled);
    Snapshot("final");
    m_run.Expect("market", kind);
  }

  golden::Run m_run;
  std::vector<std::string> m_handed;
  markettest::RecordingQuoteReceiver m_totalPosSelect{"TotalPosSelect", &m_handed};
  markettest::RecordingQuoteReceiver m_realAccount{"RealAccount", &m_handed};
  markettest::RecordingQuoteReceiver m_realGroup{"RealGroup", &m_handed};
  markettest::RecordingQuoteReceiver m_totalRealPos{"TotalRealPos", &m_handed};
  std::vector<std::string> m_ids;
  golden::PostedWindow m_mainWindow{"main", m_run.events};
  golden::NewEntries<DepthMarketData> m_accountQuotes{m_account.quotes};
  golden::NewEntries<std::string> m_frameCalls{m_frame.Calls()};
};

TEST_P(MarketPane, MatchesItsGoldenFile) { Play(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Books, MarketPane, golden::kBookKinds, golden::BookKindName);

}  // namespace
