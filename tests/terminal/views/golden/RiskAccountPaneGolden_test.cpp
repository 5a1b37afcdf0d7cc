// The accounts-at-risk pane's golden runs, behind the two account panes, on
// the demo book's accounts and on 5,000 generated accounts of each kind: the
// risks the account panes raise and clear on money answers and two rounds of
// pushes, cancel counts and market risks, the risk engine's posts, product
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
#include "InvestorMoneyList.h"
#include "KVMonitorRecords.h"
#include "PublicData.h"
#include "RiskAccountViewTestSupport.h"
#include "SystemConfigManager.h"

namespace {

using golden::TextOf;
namespace K = AccountRiskKind;

class RiskAccountPane : public risktest::RiskAccountViewTest {
 protected:
  void TearDown() override {
    m_frame.riskReceiver = nullptr;
    m_fundView.reset();
    m_operationView.reset();
    RiskAccountViewTest::TearDown();
  }

  void AddBook(const golden::Book& book) {
    for (const InvestorField* investor : book.Investors(false)) {
      VirtualAccount* account = Operation(TextOf(investor->InvestorID).c_str());
      account->investorName = TextOf(investor->InvestorName).c_str();
      m_names.Add(account, "op:" + TextOf(investor->InvestorID));
    }
    for (const InvestorField* investor : book.Investors(true)) {
      RealAccount* account = Fund(TextOf(investor->InvestorID).c_str(), TextOf(investor->BrokerID).c_str());
      account->SetInvestor(*investor);
      m_names.Add(account, "fund:" + TextOf(investor->InvestorID));
    }
    for (const CancelLimitField& limit : book.cancelLimits)
      if (VirtualAccount* account = m_virtuals->GetVirtualAccount(TextOf(limit.AccountID).c_str()))
        account->cancelLimit = limit.Volume;
    for (const InvestorPositionField& record : book.Positions(false)) {
      VirtualAccount* account = m_virtuals->GetVirtualAccount(TextOf(record.InvestorID).c_str());
      if (account == nullptr) continue;
      auto* position = new PositionInfo();
      std::snprintf(position->AccountID, sizeof position->AccountID, "%s", TextOf(record.InvestorID).c_str());
      std::snprintf(position->InstrumentID, sizeof position->InstrumentID, "%s", TextOf(record.InstrumentID).c_str());
      position->Direction = record.Direction;
      position->Volume = record.Volume;
      account->AddPosition(position);
    }
  }

  // The two account panes as the frame makes them, handing their risks to this pane through the log.
  void MakePanes() {
    MakeView();
    m_system = std::make_unique<SystemConfigManager>();
    m_system->Load(m_db.get(), m_log.get());
    m_publicData.VirtualRiskKind = '3';
    VirtualAccountViewContext operation;
    operation.frame = &m_frame;
    operation.accounts = m_virtuals.get();
    operation.fundAccounts = m_reals.get();
    operation.systemConfig = m_system.get();
    operation.db = m_db.get();
    operation.publicData = &m_publicData;
    operation.log = m_log.get();
    operation.setTimer = [](uint32_t, uint32_t) {};
    m_operationView = std::make_unique<CVirtualAccountView>(operation);
    m_operationView->OnInitialUpdate(96);
    m_operationView->SetRiskConfig(100, 100, 80, 100, 90, 90, 90);
    RealAccountViewContext fund;
    fund.frame = &m_frame;
    fund.accounts = m_reals.get();
    fund.db = m_db.get();
    fund.systemConfig = m_system.get();
    fund.publicData = &m_publicData;
    fund.log = m_log.get();
    fund.riskStates = &m_states;
    m_fundView = std::make_unique<CRealAccountView>(fund);
    m_fundView->OnInitialUpdate(96);
    m_riskLog.SetNext(m_view.get());
    m_frame.riskReceiver = &m_riskLog;
  }

  static void Deliver(WndReceiver& view, WndHandle wnd, uint32_t message, WndPayload record = WndPayload(),
                      intptr_t wParam = 0) {
    WndMessage posted;
    posted.wnd = wnd;
    posted.message = message;
    posted.wParam = wParam;
    posted.record = std::move(record);
    view.OnWndMessage(posted);
  }
  void ToOperation(uint32_t message, WndPayload record = WndPayload(), intptr_t wParam = 0) {
    Deliver(*m_operationView, m_operationView->GetWnd(), message, std::move(record), wParam);
  }
  void ToFund(uint32_t message, WndPayload record = WndPayload(), intptr_t wParam = 0) {
    Deliver(*m_fundView, m_fundView->GetWnd(), message, std::move(record), wParam);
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
  void TakePosted(risktest::RecordingWindow& window, const char* name, size_t& seen, WndReceiver* view, WndHandle wnd) {
    for (; seen < window.posted.size(); ++seen) {
      const auto& posted = window.posted[seen];
      m_events.Add(std::string(name) + " " + std::to_string(posted.message) + " w=" +
                   m_names.OfValue(posted.wParam) + " l=" + m_names.OfValue(posted.lParam));
      if (view != nullptr && posted.message == UM_AccountRiskCleared)
        Deliver(*view, wnd, posted.message, WndPayload(), posted.wParam);
    }
  }
  void Pump() {
    WndSystem::Queue().Pump();
    TakePosted(m_main, "main", m_mainSeen, nullptr, 0);
    TakePosted(m_accountInfo, "accountInfo", m_infoSeen, nullptr, 0);
    TakePosted(m_realView, "fundPane", m_realSeen, m_fundView.get(), m_fundView->GetWnd());
    TakePosted(m_virtualView, "operationPane", m_virtualSeen, m_operationView.get(), m_operationView->GetWnd());
  }

  void Snapshot(const char* name) {
    Pump();
    // The states are named when dumped: they come and go as risks do.
    golden::ObjectNames rows = m_names;
    for (int i = 0; i < m_states.GetCount(); ++i) {
      const AccountRiskState* state = m_states.GetAt(i);
      rows.Add(state, "state of " + StateName(*state));
    }
    rows.SetFallback([this](const void* bookmark) {
      return "per-trade state of " + StateName(*static_cast<const AccountRiskState*>(bookmark));
    });
    m_dump.Snapshot(name);
    m_dump.Grid("risks", *m_view->GetGrid(), *m_view->GetTable(), rows);
    std::vector<std::string> states;
    for (int i = 0; i < m_states.GetCount(); ++i) {
      const AccountRiskState* state = m_states.GetAt(i);
      states.push_back(StateName(*state) + " type=" + std::to_string(state->GetAccountType()) +
                       " detail=" + std::to_string(state->detailText.size()) + " bytes");
    }
    m_dump.Lines("states", states);
    char counts[96];
    std::snprintf(counts, sizeof counts, "sounds=%zu per-trade=%d registered=%zu", m_sounds->GetQueuedCount(),
                  m_view->GetPerTradeRowCount(), m_registered.size());
    m_dump.Lines("counts", {counts});
    m_dump.Lines("events", m_events.Take());
    std::vector<std::string> calls(m_frame.Calls().begin() + static_cast<long>(m_callsSeen), m_frame.Calls().end());
    m_callsSeen = m_frame.Calls().size();
    m_dump.Lines("frame", calls);
  }
  std::string StateName(const AccountRiskState& state) const {
    if (state.realAccount != nullptr) return m_names.Of(state.realAccount);
    if (state.virtualAccount != nullptr) return m_names.Of(state.virtualAccount);
    return "product:" + state.name;
  }

  void Answers(const golden::Book& book) {
    for (const InvestorField* investor : book.Investors(false)) {
      auto notice = std::make_unique<RiskNoticeField>();
      std::memset(notice.get(), 0, sizeof(RiskNoticeField));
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
      for (auto [instrument, count] : {std::pair{"rb2505", limit.Volume * 85 / 100}, std::pair{"m2505", limit.Volume + 1}}) {
        auto times = std::make_unique<CancelTimesField>();
        std::memset(times.get(), 0, sizeof(CancelTimesField));
        std::memcpy(times->InvestorID, limit.AccountID, sizeof times->InvestorID);
        std::snprintf(times->InstrumentID, sizeof times->InstrumentID, "%s", instrument);
        times->Times = count;
        ToOperation(UM_RtnCancelTimes, WndPayload(std::move(times)));
      }
    const std::vector<InvestorPositionField> held = book.Positions(false);
    if (held.empty()) return;
    // The instrument's holders on each side at a limit price, then the instrument-wide clear of one.
    for (char type : {'0', '1', '3'}) {
      auto risk = std::make_unique<MarketRiskField>();
      std::memset(risk.get(), 0, sizeof(MarketRiskField));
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

  void Play(const golden::Book& book) {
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
    CancelsAndMarketRisks(book);
    Snapshot("cancel counts and market risks");
    EngineAndProducts(book);
    Snapshot("the engine's risks, product rules and per-trade alerts");
    // Every row clicked, and once outside the rows.
    const int rows = Rows();
    for (int i = -1; i <= rows; ++i) m_view->OnRowClicked(i);
    m_view->SetContextMenuHandler([this] { m_events.Add("menu asked"); });
    m_view->GetGrid()->OnRowClick(NM_RCLICK, m_view->GetGrid()->GetRows()->GetAt(0), nullptr, 5, 5);
    m_view->GetGrid()->OnRowClick(NM_RCLICK, nullptr, nullptr, 5, 5);
    golden::NoteMenu(m_events, "risks", m_view->OnContextMenu());
    m_view->OnCommand(CRiskAccountView::CmdTextAndColors);
    Snapshot("clicks and the menu");
    // Every account safe again: its money risks go, and with its last risk its row.
    Push(book.MovedMoney(false, 0), false);
    Push(book.MovedMoney(true, 0), true);
    Snapshot("final");
  }

  golden::ObjectNames m_names;
  golden::EventLog m_events{m_names};
  golden::RiskLog m_riskLog{m_events};
  golden::ModelDump m_dump;
  std::unique_ptr<SystemConfigManager> m_system;
  PublicData m_publicData;
  std::unique_ptr<CVirtualAccountView> m_operationView;
  std::unique_ptr<CRealAccountView> m_fundView;
  size_t m_mainSeen = 0;
  size_t m_infoSeen = 0;
  size_t m_realSeen = 0;
  size_t m_virtualSeen = 0;
  size_t m_callsSeen = 0;
};

TEST_F(RiskAccountPane, DemoBook) {
  Play(golden::LoadDemoBook());
  golden::ExpectGolden("risk_demo.golden", m_dump.Text());
}

TEST_F(RiskAccountPane, GeneratedBook) {
  Play(golden::GenerateBook(5000));
  const std::string text = m_dump.Text();
  golden::ExpectGolden("risk_generated.golden", m_dump.Digest(), &text);
}

}  // namespace
