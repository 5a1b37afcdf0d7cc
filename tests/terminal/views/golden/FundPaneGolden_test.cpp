// The fund-account pane's golden runs, on the demo book's fund accounts and
// on 5,000 generated ones, with every caption of list 6 shown and flashing
// on: the first refresh, money answers and their flash ends, pushed
// positions and quotes with the market refresh, connection states, account
// statuses, cancel counts, two rounds of money pushes across the margin,
// the accounts-at-risk pane's clears, a disconnection and the end of the
// position query, clicks on the rows and the menus. Both grids, the risks handed on, what was posted and what
// was handed to the risk engine are compared with fund_*.golden;
// KELVO_GOLDEN_WRITE=1 writes them anew (GoldenDump.h).
//
// The pane arms its flash ends, its first refresh and its market refresh on
// the base library's timer thread, which posts them to the pane's window at
// its own pace. So the run fires every armed flash end by hand before it
// pumps the queue (a late post then finds nothing), and before each snapshot
// (once it has had them at all) it hands the pane the first refresh's
// message and the market refresh's timer itself: both only write cells again
// from the accounts, so one more, early or late, changes nothing dumped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "ApplicationObjects.h"
#include "CKelvoReportRows.h"
#include "DepthMarketData.h"
#include "FundViewTestSupport.h"
#include "GoldenBooks.h"
#include "GoldenDump.h"
#include "GoldenRecorders.h"
#include "GoldenStores.h"
#include "InvestorMoneyList.h"
#include "InvestorPositionMap.h"
#include "KVMonitorRecords.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "ReportNotify.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace {

using golden::TextOf;

class FundPane : public fundtest::FundViewTest, public testing::WithParamInterface<golden::BookKind> {
 protected:
  void SetUp() override {
    FundViewTest::SetUp();
    ShowAllCaptions();
    ASSERT_EQ(m_db->Execute("update lists set isflick=1,flickcolor=65535 where listid=6"), 0);
    // The frame's windows of the pane's neighbours, each noting what it is posted.
    for (auto [slot, window] : {std::pair{&m_frame.mainWnd, &m_mainWindow},
                                std::pair{&m_frame.accountInfoWnd, &m_infoWindow},
                                std::pair{&m_frame.totalRealPosWnd, &m_totalWindow},
                                std::pair{&m_frame.realGroupWnd, &m_groupWindow},
                                std::pair{&m_frame.posDetailWnd, &m_positionsWindow},
                                std::pair{&m_frame.accountOrderWnd, &m_ordersWindow},
                                std::pair{&m_frame.tradeDetailWnd, &m_tradesWindow}})
      *slot = window->Handle();
    m_frame.riskReceiver = &m_riskLog;
    SetAppAccountDetailView(&m_detail);
  }
  void TearDown() override {
    SetAppAccountDetailView(nullptr);
    FundViewTest::TearDown();
  }

  void AddBook(const golden::Book& book) {
    for (const InstrumentField& field : book.instruments) {
      auto* instrument = new InstrumentInfo();
      instrument->FillFromInstrumentField(field);
      m_instruments->AddInstrument(instrument);
    }
    m_instruments->LinkOptionUnderlyings();
    golden::AddFundAccounts(
        book, *m_accounts,
        [this](const std::string& id, const std::string& broker) { return AddAccount(id.c_str(), broker.c_str()); },
        m_run.names);
    if (!m_accounts->GetAccounts().empty()) m_detail.fund = m_accounts->GetAccounts().begin()->second.get();
  }

  void Deliver(uint32_t message, WndPayload record = WndPayload(), intptr_t wParam = 0) {
    golden::Deliver(*m_view, m_view->GetWnd(), message, std::move(record), wParam);
  }
  void EndFlashes() {
    for (uint32_t owner : m_view->GetFlashOwners()) Deliver(UM_AccountTimer, WndPayload(), owner);
  }
  // Only with no flash end armed: a post of the timer thread would end one.
  void Pump() {
    ASSERT_TRUE(m_view->GetFlashOwners().empty());
    WndSystem::Queue().Pump();
  }

  void Snapshot(const char* name) {
    // While rows flash, what was posted waits for the next snapshot.
    if (m_view->GetFlashOwners().empty()) Pump();
    if (m_view->IsFirstRefreshDone()) Deliver(UM_RefreshAccounts);
    if (m_quoted) Deliver(UM_AccountTimer, WndPayload(), CRealAccountView::kMarketRefreshOwner);
    m_run.dump.Snapshot(name);
    const golden::RowKind kind = [](const ReportRow& row) {
      return CRealAccountView::KindOf(&row) == CRealAccountView::GroupRow ? "group" : "account";
    };
    m_run.dump.Grid("accounts", *m_view->GetAccountGrid(), *m_view->GetAccountTable(), m_run.names, kind);
    m_run.dump.Grid("batch", *m_view->GetBatchGrid(), *m_view->GetBatchTable(), m_run.names, kind);
    char state[160];
    std::snprintf(state, sizeof state, "answers=%d first-refresh=%d positions=%d flashing=%zu pinned=%d page=%d",
                  m_view->GetMoneyAnswers(), m_view->IsFirstRefreshDone(), m_view->IsPositionsLoaded(),
                  m_view->GetFlashOwners().size(), m_view->GetPinnedCount(), m_view->IsGroupPageMode());
    m_run.dump.Lines("state", {state});
    m_run.dump.Lines("events", m_run.events.Take());
    m_run.dump.Lines("frame", m_frameCalls.Take());
    m_run.dump.Lines("engine", m_engineCopies.Take());
  }

  void Push(const std::vector<InvestorMoneyField>& records) {
    auto list = std::make_unique<InvestorMoneyList>();
    for (const auto& money : records) list->UpsertMoney(money);
    Deliver(UM_RtnInvestorMoney, WndPayload(std::move(list)));
  }
  static DepthMarketData QuoteAt(const std::string& instrument, double price, const char* time) {
    DepthMarketData quote;
    std::memset(&quote, 0, sizeof quote);
    std::snprintf(quote.InstrumentID, sizeof quote.InstrumentID, "%s", instrument.c_str());
    std::snprintf(quote.UpdateTime, sizeof quote.UpdateTime, "%s", time);
    quote.LastPrice = price;
    return quote;
  }
  void Play(golden::BookKind kind) {
    const golden::Book book = golden::MakeBook(kind);
    AddBook(book);
    const std::vector<const InvestorField*> investors = book.Investors(true);
    MakeView();
    Snapshot("built");
    Deliver(UM_AccountTimer, WndPayload(), CRealAccountView::kFirstRefreshOwner);
    Pump();
    Snapshot("first refresh");

    for (const InvestorMoneyField& money : book.Money(true))
      Deliver(UM_RspQryInvestorMoney, WndPayload(std::make_unique<InvestorMoneyField>(money)));
    Snapshot("money answered, flashing");
    EndFlashes();
    Deliver(UM_RspQryInvestorMoneyError);
    Snapshot("flashes ended");

    auto positions = std::make_unique<InvestorPositionMap>();
    for (const InvestorPositionField& record : book.Positions(true)) positions->Add(record);
    Deliver(UM_RtnInvestorPosition, WndPayload(std::move(positions)));
    // Each instrument at a price of its own; a quote of a closed market's hour is dropped.
    for (size_t i = 0; i < book.instruments.size(); ++i) {
      const std::string id = TextOf(book.instruments[i].InstrumentID);
      const double price = book.instruments[i].ProductClass == '2' ? 120 + 7.5 * i : 3000 + 13 * i;
      m_view->OnReciveMarket(QuoteAt(id, price, "10:15:00"));
      if (i == 0) m_view->OnReciveMarket(QuoteAt(id, price * 2, "17:00:00"));
    }
    m_quoted = true;
    Snapshot("positions and quotes");

    for (size_t i = 0; i < investors.size(); ++i) {
      auto notice = golden::ZeroedRecord<RiskNoticeField>();
      std::memcpy(notice->AccountID, investors[i]->InvestorID, sizeof notice->AccountID);
      std::memcpy(notice->BrokerID, investors[i]->BrokerID, sizeof notice->BrokerID);
      notice->Kind = i % 7 == 3 ? '7' : i % 3 == 1 ? '1' : '0';
      Deliver(UM_AccountRiskNotice, WndPayload(std::move(notice)));
    }
    for (const AccountStatusField& status : book.statuses)
      if (book.IsFundAccount(TextOf(status.InvestorID).c_str()))
        Deliver(UM_RtnAccountStatus, WndPayload(std::make_unique<AccountStatusField>(status)));
    // The account the detail view shows hears of its counts; another's go nowhere.
    for (size_t i = 0; i < investors.size() && i < 3; ++i)
      for (int count : {3, 5}) {
        auto times = golden::ZeroedRecord<CancelTimesField>();
        std::memcpy(times->InvestorID, investors[i]->InvestorID, sizeof times->InvestorID);
        std::memcpy(times->BrokerID, investors[i]->BrokerID, sizeof times->BrokerID);
        std::snprintf(times->InstrumentID, sizeof times->InstrumentID, "%s", "rb2405");
        times->Times = count;
        Deliver(count == 3 ? UM_RspQryCancelTimes : UM_RtnCancelTimes, WndPayload(std::move(times)));
      }
    Snapshot("connections, statuses and cancel counts");

    for (int round = 1; round <= 2; ++round) {
      Push(book.MovedMoney(true, round));
      Snapshot(round == 1 ? "first push, flashing" : "second push, flashing");
      EndFlashes();
    }
    Snapshot("pushes' flashes ended");

    // The accounts-at-risk pane tells of every second account that its last risk went.
    for (size_t i = 0; i < investors.size(); i += 2)
      Deliver(UM_AccountRiskCleared, WndPayload(),
              reinterpret_cast<intptr_t>(m_accounts->FindRealAccount(TextOf(investors[i]->InvestorID).c_str())));
    Deliver(UM_FrontDisconnected);
    Deliver(UM_RspQryRealPositionsFinish);
    // A click on the second row of each grid, then the footer's focus: the account goes to the detail views.
    for (bool batch : {false, true}) {
      CKelvoReportControl* grid = batch ? m_view->GetBatchGrid() : m_view->GetAccountGrid();
      ReportNotify notify;
      notify.code = NM_CLICK;
      notify.pRow = grid->GetRows()->GetAt(1);
      m_view->OnGridNotify(notify, batch);
      notify.code = KELVO_NM_REPORT_FOCUS_CHANGED;
      notify.pRow = grid->GetFooterRows()->GetAt(0);
      m_view->OnGridNotify(notify, batch);
    }
    golden::NoteMenu(m_run.events, "accounts", m_view->OnContextMenu());
    golden::NoteMenu(m_run.events, "batch row", m_view->OnBatchContextMenu(true));
    golden::NoteMenu(m_run.events, "batch outside", m_view->OnBatchContextMenu(false));
    ScriptedFilePicker picker;
    ScriptedPrompt prompt;
    m_view->OnCommand(CRealAccountView::CmdTextAndColors, picker, prompt);
    m_view->OnCommand(CRealAccountView::CmdBatchTextAndColors, picker, prompt);
    Snapshot("final");
    m_run.Expect("fund", kind);
  }

  golden::Run m_run;
  golden::PostedWindow m_mainWindow{"main", m_run.events};
  golden::PostedWindow m_infoWindow{"accountInfo", m_run.events};
  golden::PostedWindow m_totalWindow{"totalPositions", m_run.events};
  golden::PostedWindow m_groupWindow{"realGroup", m_run.events};
  golden::PostedWindow m_positionsWindow{"positionDetail", m_run.events};
  golden::PostedWindow m_ordersWindow{"accountOrders", m_run.events};
  golden::PostedWindow m_tradesWindow{"tradeDetail", m_run.events};
  golden::RiskLog m_riskLog{m_run.events};
  golden::ShownAccount m_detail{m_run.events};
  golden::NewEntries<std::string> m_frameCalls{m_frame.Calls()};
  golden::NewEntries<std::string> m_engineCopies{m_engine};
  bool m_quoted = false;
};

TEST_P(FundPane, MatchesItsGoldenFile) { Play(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Books, FundPane, golden::kBookKinds, golden::BookKindName);

}  // namespace
