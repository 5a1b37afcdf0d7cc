// The accounts-at-risk pane's golden runs, behind the two account panes, on
// the demo book's accounts and on 5,000 generated accounts of each kind: the
// risks the account panes raise and clear on money answers and two rounds of
// pushes and a calm round, cancel counts and market risks, the risk engine's posts, product
// rules, per-trade alerts, clicks on every row, the menu and a last round that brings
// every account back. The pane's grid, the risks it was handed, what it
// posted (its clears go on to the account panes), what it asked of the frame
// and the sounds it queued are compared with risk_*.golden;
// KELVO_GOLDEN_WRITE=1 writes them anew (GoldenDump.h).
//
// Only this pane is dumped: the fund-account pane's timers run on the base
// library's timer thread and change nothing but that pane's own cells.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "AccountRiskKind.h"
#include "AccountRiskState.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CRealAccountView.h"
#include "CVirtualAccountView.h"
#include "GoldenBooks.h"
#include "GoldenDump.h"
#include "GoldenRecorders.h"
#include "GoldenStores.h"
#include "InvestorMoneyList.h"
#include "KVMonitorRecords.h"
#include "PublicData.h"
#include "RiskAccountViewTestSupport.h"
#include "SystemConfigManager.h"

namespace {

using golden::TextOf;
namespace K = AccountRiskKind;

class RiskAccountPane : public risktest::RiskAccountViewTest, public testing::WithParamInterface<golden::BookKind> {
 protected:
  void TearDown() override {
    m_frame.riskReceiver = nullptr;
    m_fundView.reset();
    m_operationView.reset();
    RiskAccountViewTest::TearDown();
  }

  void AddBook(const golden::Book& book) {
    golden::AddOperationAccounts(
        book, *m_virtuals, [this](const std::string& id) { return Operation(id.c_str()); }, m_run.names);
    golden::AddFundAccounts(
        book, *m_reals,
        [this](const std::string& id, const std::string& broker) { return Fund(id.c_str(), broker.c_str()); },
        m_run.names);
  }

  // The two account panes as the frame makes them, handing their risks to this pane through the log.
  void MakePanes() {
    MakeView();
    m_system = std::make_unique<SystemConfigManager>();
    m_system->Load(m_db.get(), m_log.get());
    m_publicData.VirtualRiskKind = '3';
    m_operationView = std::make_unique<CVirtualAccountView>(VirtualAccountViewContext{
        .frame = &m_frame, .accounts = m_virtuals.get(), .fundAccounts = m_reals.get(),
        .systemConfig = m_system.get(), .db = m_db.get(), .publicData = &m_publicData, .log = m_log.get(),
        .hideFindPopup = {}, .setTimer = [](uint32_t, uint32_t) { return true; }});
    m_operationView->OnInitialUpdate(96);
    m_operationView->SetRiskConfig(100, 100, 80, 100, 90, 90, 90);
    m_fundView = std::make_unique<CRealAccountView>(RealAccountViewContext{
        .frame = &m_frame, .accounts = m_reals.get(), .db = m_db.get(), .systemConfig = m_system.get(),
        .publicData = &m_publicData, .log = m_log.get(), .toEngine = {}, .riskStates = &m_states,
        .hideFindPopup = {}});
    m_fundView->OnInitialUpdate(96);
    m_riskLog.SetNext(m_view.get());
    m_frame.riskReceiver = &m_riskLog;
  }

  void ToOperation(uint32_t message, WndPayload record = WndPayload()) {
    golden::Deliver(*m_operationView, m_operationView->GetWnd(), message, std::move(record));
  }
  void ToFund(uint32_t message, WndPayload record = WndPayload()) {
    golden::Deliver(*m_fundView, m_fundView->GetWnd(), message, std::move(record));
  }
  void Push(const std::vector<InvestorMoneyField>& records, bool fund) {
    auto list = std::make_unique<InvestorMoneyList>();
    for (const auto& money : records) list->UpsertMoney(money);
    if (fund)
      ToFund(UM_RtnInvestorMoney, WndPayload(std::move(list)));
    else
      ToOperation(UM_RtnInvestorMoney, WndPayload(std::move(list)));
  }

  // What the fixture's windows were posted since the last look; the clears
  // then go on to the account pane they name.
  using Posts = golden::NewEntries<risktest::RecordingWindow::Posted>;
  void TakePosted(Posts& posts, const char* name, WndReceiver* view, WndHandle wnd) {
    for (const auto& posted : posts.Take()) {
      m_run.events.Add(std::string(name) + " " + std::to_string(posted.message) +
                       " w=" + m_run.names.OfValue(posted.wParam) + " l=" + m_run.names.OfValue(posted.lParam));
      if (view != nullptr && posted.message == UM_AccountRiskCleared)
        golden::Deliver(*view, wnd, posted.message, WndPayload(), posted.wParam);
    }
  }
  void Pump() {
    WndSystem::Queue().Pump();
    TakePosted(m_mainPosts, "main", nullptr, 0);
    TakePosted(m_infoPosts, "accountInfo", nullptr, 0);
    TakePosted(m_fundPanePosts, "fundPane", m_fundView.get(), m_fundView->GetWnd());
    TakePosted(m_operationPanePosts, "operationPane", m_operationView.get(), m_operationView->GetWnd());
  }

  void Snapshot(const char* name) {
    Pump();
    // The states are named when dumped: they come and go as risks do.
    golden::ObjectNames rows = m_run.names;
    for (int i = 0; i < m_states.GetCount(); ++i) {
      const AccountRiskState* state = m_states.GetAt(i);
      rows.Add(state, "state of " + StateName(*state));
    }
    rows.SetFallback([this](const void* bookmark) {
      return "per-trade state of " + StateName(*static_cast<const AccountRiskState*>(bookmark));
    });
    m_run.dump.Snapshot(name);
    m_run.dump.Grid("risks", *m_view->GetGrid(), *m_view->GetTable(), rows);
    std::vector<std::string> states;
    for (int i = 0; i < m_states.GetCount(); ++i) {
      const AccountRiskState* state = m_states.GetAt(i);
      states.push_back(StateName(*state) + " type=" + std::to_string(state->GetAccountType()) +
                       " detail=" + std::to_string(state->detailText.size()) + " bytes");
    }
    m_run.dump.Lines("states", states);
    char counts[96];
    std::snprintf(counts, sizeof counts, "sounds=%zu per-trade=%d registered=%zu", m_sounds->GetQueuedCount(),
                  m_view->GetPerTradeRowCount(), m_registered.size());
    m_run.dump.Lines("counts", {counts});
    m_run.dump.Lines("events", m_run.events.Take());
    m_run.dump.Lines("frame", m_frameCalls.Take());
  }
  std::string StateName(const AccountRiskState& state) const {
    if (state.realAccount != nullptr) return m_run.names.Of(state.realAccount);
    if (state.virtualAccount != nullptr) return m_run.names.Of(state.virtualAccount);
    return "product:" + state.name;
  }

  void Answers(const golden::Book& book) {
    for (const InvestorField* investor : book.Investors(false)) {
      auto notice = golden::ZeroedRecord<RiskNoticeField>();
      std::memcpy(notice->AccountID, investor->InvestorID, sizeof notice->AccountID);
      std::snprintf(notice->Message, sizeof notice->Message, "%s", "0.8|1.0");
      ToOperation(UM_RtnVirRiskNotice, WndPayload(std::move(notice)));
    }
    for (const RiskValueField& value : book.riskValues)
      ToOperation(UM_RspQryRiskValue, WndPayload(std::make_unique<RiskValueField>(value)));
    for (const InvestorMoneyField& money : book.Money(false))
      ToOperation(UM_RspQryInvestorMoney, WndPayload(std::make_unique<InvestorMoneyField>(money)));
    for (const InvestorMoneyField& money : book.Money(true))
      ToFund(UM_RspQryInvestorMoney, WndPayload(std::make_unique<InvestorMoneyField>(money)));
  }

  void CancelsAndMarketRisks(const golden::Book& book) {
    for (const CancelLimitField& limit : book.cancelLimits)
      for (auto [instrument, count] :
           {std::pair{"rb2505", limit.Volume * 85 / 100}, std::pair{"m2505", limit.Volume + 1}}) {
        auto times = golden::ZeroedRecord<CancelTimesField>();
        std::memcpy(times->InvestorID, limit.AccountID, sizeof times->InvestorID);
        std::snprintf(times->InstrumentID, sizeof times->InstrumentID, "%s", instrument);
        times->Times = count;
        ToOperation(UM_RtnCancelTimes, WndPayload(std::move(times)));
      }
    const std::vector<InvestorPositionField> held = book.Positions(false);
    if (held.empty()) return;
    // The instrument's holders on each side at a limit price, then the instrument-wide clear of one.
    for (char type : {'0', '1', '3'}) {
      auto risk = golden::ZeroedRecord<MarketRiskField>();
      std::memcpy(risk->InstrumentID, held.front().InstrumentID, sizeof risk->InstrumentID);
      risk->MarketRiskType = type;
      ToOperation(UM_RtnMarketRisk, WndPayload(std::move(risk)));
    }
  }

  void EngineAndProducts(const golden::Book& book) {
    const std::vector<const InvestorField*> operations = book.Investors(false);
    for (size_t i = 0; i < operations.size() && i < 3; ++i) {
      const std::string id = TextOf(operations[i]->InvestorID);
      EnginePost(UM_RiskHappen, K::TotalVolumeLimit, id.c_str());
      EnginePost(UM_RiskHappen, K::PositionVolumeLimit, id.c_str(), "m2505-C-3000");
      EnginePost(UM_RiskHappen, K::PositionVolumeLimit, id.c_str(), "m2505-C-3100");
    }
    EnginePost(UM_RiskHappen, K::TotalVolumeLimit, "unknown");
    if (!operations.empty()) {
      const std::string first = TextOf(operations.front()->InvestorID);
      EnginePost(UM_RiskCancel, K::PositionVolumeLimit, first.c_str(), "m2505-C-3100");
      EnginePost(UM_RiskCancel, K::TotalVolumeLimit, first.c_str());
      ASSERT_TRUE(PostWndMessage(m_view->GetWnd(), UM_AccountRiskNormal,
                                 reinterpret_cast<intptr_t>(m_virtuals->GetVirtualAccount(first.c_str())), 0));
    }
    EnginePost(UM_RiskCancel, K::UpperLimitPrice, "", "rb2405");
    Pump();
    for (const golden::Book::BatchGroup& group : book.fundBatchGroups) {
      m_view->SetProductRuleRisk(group.name.c_str(), 18, 2);
      m_view->SetProductRuleRisk(group.name.c_str(), 44, 3);
    }
    if (!book.fundBatchGroups.empty()) {
      m_view->SetProductRuleRisk(book.fundBatchGroups.front().name.c_str(), 18, 1);
      m_view->SetProductRuleRisk(book.fundBatchGroups.back().name.c_str(), 44, 1);
    }
    const std::vector<const InvestorField*> funds = book.Investors(true);
    for (size_t i = 0; i < operations.size() && i < 2; ++i) {
      const std::string id = TextOf(operations[i]->InvestorID);
      PostAlert(UM_ProfitRatioRisk, id.c_str(), "m2505-C-3000", '0');
      PostAlert(UM_ProfitRatioRisk, id.c_str(), "m2505", '1');
    }
    if (!funds.empty()) {
      PostAlert(UM_ProfitRatioRisk, TextOf(funds.front()->InvestorID).c_str(), "rb2405", '0',
                TextOf(funds.front()->BrokerID).c_str());
    }
    if (!operations.empty())
      PostAlert(UM_ProfitRatioRiskCancel, TextOf(operations.front()->InvestorID).c_str(), "m2505", '1');
  }

  void Play(golden::BookKind kind) {
    const golden::Book book = golden::MakeBook(kind);
    AddBook(book);
    MakePanes();
    Snapshot("built");
    Answers(book);
    Snapshot("answers");
    for (int round = 1; round <= 2; ++round) {
      Push(book.MovedMoney(false, round), false);
      Push(book.MovedMoney(true, round), true);
      Snapshot(round == 1 ? "first push" : "second push");
    }
    // Every account safe again: its money risks go, and with its last risk its row.
    Push(book.MovedMoney(false, 0), false);
    Push(book.MovedMoney(true, 0), true);
    Snapshot("every account safe");
    CancelsAndMarketRisks(book);
    Snapshot("cancel counts and market risks");
    EngineAndProducts(book);
    Snapshot("the engine's risks, product rules and per-trade alerts");
    // Every row clicked, and once outside the rows.
    const int rows = Rows();
    for (int i = -1; i <= rows; ++i) m_view->OnRowClicked(i);
    m_view->SetContextMenuHandler([this](const PaneMenuTarget&) { m_run.events.Add("menu asked"); });
    m_view->GetGrid()->OnRowClick(NM_RCLICK, m_view->GetGrid()->GetRows()->GetAt(0), nullptr, 5, 5);
    m_view->GetGrid()->OnRowClick(NM_RCLICK, nullptr, nullptr, 5, 5);
    golden::NoteMenu(m_run.events, "risks", m_view->OnContextMenu());
    m_view->OnCommand(CRiskAccountView::CmdTextAndColors);
    Snapshot("clicks and the menu");
    // The second round again, over the risks of every other kind; then every account safe.
    Push(book.MovedMoney(false, 2), false);
    Push(book.MovedMoney(true, 2), true);
    Snapshot("second push again");
    Push(book.MovedMoney(false, 0), false);
    Push(book.MovedMoney(true, 0), true);
    Snapshot("final");
    m_run.Expect("risk", kind);
  }

  golden::Run m_run;
  golden::RiskLog m_riskLog{m_run.events};
  std::unique_ptr<SystemConfigManager> m_system;
  PublicData m_publicData;
  std::unique_ptr<CVirtualAccountView> m_operationView;
  std::unique_ptr<CRealAccountView> m_fundView;
  Posts m_mainPosts{m_main.posted};
  Posts m_infoPosts{m_accountInfo.posted};
  Posts m_fundPanePosts{m_realView.posted};
  Posts m_operationPanePosts{m_virtualView.posted};
  golden::NewEntries<std::string> m_frameCalls{m_frame.Calls()};
};

TEST_P(RiskAccountPane, MatchesItsGoldenFile) { Play(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Books, RiskAccountPane, golden::kBookKinds, golden::BookKindName);

}  // namespace
