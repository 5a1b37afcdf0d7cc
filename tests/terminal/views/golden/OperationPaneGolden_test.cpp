// The operation-account pane's golden runs, on the demo book's operation
// account and on 5,000 generated ones: risk lines, money answers and their
// flash ends, connection states, account statuses, cancel counts, two rounds
// of money pushes across the lines, the batch-group rows, market risks, the
// accounts-at-risk pane's clears, a disconnection, the end of the position
// query, the pane's two timers and a reload in ten thousands. The grids, the
// risks handed on, what was posted and what was asked of the frame and the
// risk engine are compared with operation_*.golden; KELVO_GOLDEN_WRITE=1
// writes them anew (GoldenDump.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "ApplicationObjects.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "GoldenBooks.h"
#include "GoldenDump.h"
#include "GoldenRecorders.h"
#include "GoldenStores.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "OperationViewTestSupport.h"
#include "SystemConfigItem.h"
#include "VirtualBatchRow.h"

namespace {

using golden::TextOf;

class OperationPane : public operationtest::OperationViewTest, public testing::WithParamInterface<golden::BookKind> {
 protected:
  void SetUp() override {
    OperationViewTest::SetUp();
    m_frame.accountInfoWnd = m_infoWindow.Handle();
    m_frame.riskReceiver = &m_riskLog;
    m_publicData.VirtualRiskKind = '3';
    SetAppAccountDetailView(&m_detail);
  }
  void TearDown() override {
    SetAppAccountDetailView(nullptr);
    OperationViewTest::TearDown();
  }

  void AddBook(const golden::Book& book) {
    golden::AddOperationAccounts(
        book, *m_accounts, [this](const std::string& id) { return AddAccount(id.c_str()); }, m_run.names);
    if (!m_accounts->GetAccounts().empty()) m_detail.operation = m_accounts->GetAccounts().begin()->second.get();
  }

  // Each armed timer once, as the timer thread would: the flash ends end.
  void EndFlashes() {
    for (const auto& [ms, owner] : m_unfiredTimers.Take())
      if (owner >= CVirtualAccountView::kFirstRowNumber) Deliver(UM_AccountTimer, WndPayload(), owner);
  }

  void Snapshot(const char* name) {
    WndSystem::Queue().Pump();
    m_run.dump.Snapshot(name);
    m_run.dump.Grid("accounts", *m_view->GetAccountGrid(), *m_view->GetAccountTable(), m_run.names);
    m_run.dump.Grid("batch", *m_view->GetBatchGrid(), *m_view->GetBatchTable(), m_run.names, [](const ReportRow& row) {
      const auto* batch = dynamic_cast<const VirtualBatchRow*>(&row);
      return batch == nullptr                                   ? std::string("plain")
             : batch->GetLevel() == VirtualBatchRow::GroupLevel ? "group"
                                                                : "account";
    });
    char state[160];
    std::snprintf(state, sizeof state, "loaded=%d positions=%d unit=%.0f pinned=%d paging=%d batch=%d/%d",
                  m_view->IsLoaded(), m_view->IsPositionQueryFinished(), m_view->GetMoneyUnit(),
                  m_view->GetPinnedCount(), m_view->IsPagingMode(), m_view->IsBatchEnabled(), m_view->IsShowBatch());
    m_run.dump.Lines("state", {state});
    for (uint32_t message : m_mainMessages.Take()) m_run.events.Add("main " + std::to_string(message));
    m_run.dump.Lines("events", m_run.events.Take());
    m_run.dump.Lines("frame", m_frameCalls.Take());
    m_run.dump.Lines("engine", m_queueCalls.Take());
    std::vector<std::string> timers;
    for (const auto& [ms, owner] : m_armedTimers.Take())
      timers.push_back(std::to_string(ms) + " ms owner " + std::to_string(owner));
    m_run.dump.Lines("timers", timers);
  }

  static std::unique_ptr<RiskNoticeField> Notice(const std::string& id, char kind, const std::string& message) {
    auto notice = golden::ZeroedRecord<RiskNoticeField>();
    std::snprintf(notice->AccountID, sizeof notice->AccountID, "%s", id.c_str());
    notice->Kind = kind;
    std::snprintf(notice->Message, sizeof notice->Message, "%s", message.c_str());
    return notice;
  }
  void CancelCount(uint32_t message, const std::string& id, const char* instrument, int count) {
    auto times = golden::ZeroedRecord<CancelTimesField>();
    std::snprintf(times->InvestorID, sizeof times->InvestorID, "%s", id.c_str());
    std::snprintf(times->InstrumentID, sizeof times->InstrumentID, "%s", instrument);
    times->Times = count;
    Deliver(message, WndPayload(std::move(times)));
  }
  void MarketRisk(const std::string& instrument, char type) {
    auto risk = golden::ZeroedRecord<MarketRiskField>();
    std::snprintf(risk->InstrumentID, sizeof risk->InstrumentID, "%s", instrument.c_str());
    risk->MarketRiskType = type;
    Deliver(UM_RtnMarketRisk, WndPayload(std::move(risk)));
  }

  // The menus, a right click on the first row, on the total row and beside
  // the rows of each grid, and the menus' style commands.
  void Menus() {
    m_view->SetContextMenuHandler([this](const PaneMenuTarget& target) {
      const bool batch = target.gridId == CVirtualAccountView::kBatchGridId;
      m_run.events.Add(std::string("menu asked: ") + (batch ? "batch" : "accounts") +
                       (target.RowHit() ? " row" : " no row") +
                       (target.place == PaneMenuTarget::TotalRow ? " total" : ""));
    });
    for (CKelvoReportControl* grid : {m_view->GetAccountGrid(), m_view->GetBatchGrid()})
      for (CKelvoReportRow* row :
           {grid->GetRows()->GetAt(0), grid->GetFooterRows()->GetAt(0), static_cast<CKelvoReportRow*>(nullptr)})
        grid->OnRowClick(NM_RCLICK, row, nullptr, 5, 5);
    golden::NoteMenu(m_run.events, "accounts", m_view->OnContextMenu());
    golden::NoteMenu(m_run.events, "batch row", m_view->OnBatchContextMenu(true, false));
    golden::NoteMenu(m_run.events, "batch total", m_view->OnBatchContextMenu(true, true));
    golden::NoteMenu(m_run.events, "batch outside", m_view->OnBatchContextMenu(false, false));
    ScriptedFilePicker picker;
    ScriptedPrompt prompt;
    m_view->OnCommand(CVirtualAccountView::CmdTextAndColors, picker, prompt);
    m_view->OnCommand(CVirtualAccountView::CmdBatchTextAndColors, picker, prompt);
  }

  void Play(golden::BookKind kind) {
    const golden::Book book = golden::MakeBook(kind);
    AddBook(book);
    const std::vector<const InvestorField*> investors = book.Investors(false);
    MakeView();
    // Both pre-lines at 90 % of the lines, the cancel pre-line at 80 %.
    m_view->SetRiskConfig(100, 100, 80, 100, 90, 90, 90);
    Snapshot("built");

    Deliver(UM_AllViewsReady);
    for (const RiskValueField& value : book.riskValues)
      Deliver(UM_RspQryRiskValue, WndPayload(std::make_unique<RiskValueField>(value)));
    for (const InvestorField* investor : investors) {
      const std::string id = TextOf(investor->InvestorID);
      std::string lines = "0.8|1.0";
      for (const RiskValueField& value : book.riskValues)
        if (TextOf(value.InvestorID) == id) {
          char text[64];
          std::snprintf(text, sizeof text, "%.2f|%.2f", value.WarningLine, value.ForceCloseLine);
          lines = text;
        }
      Deliver(UM_RtnVirRiskNotice, WndPayload(Notice(id, 0, lines)));
    }
    Snapshot("risk lines");

    for (const InvestorMoneyField& money : book.Money(false)) Answer(money);
    Snapshot("money answered, flashing");
    EndFlashes();
    Snapshot("flashes ended");

    for (size_t i = 0; i < investors.size(); ++i) {
      const char state = i % 7 == 3 ? '7' : i % 3 == 1 ? '1' : '0';
      Deliver(UM_AccountRiskNotice, WndPayload(Notice(TextOf(investors[i]->InvestorID), state, "")));
    }
    for (const AccountStatusField& status : book.statuses)
      if (!book.IsFundAccount(TextOf(status.InvestorID).c_str()))
        Deliver(UM_RtnAccountStatus, WndPayload(std::make_unique<AccountStatusField>(status)));
    // Every fourth account may no longer open: its row goes grey.
    for (size_t i = 0; i < investors.size(); i += 4) {
      auto closed = golden::ZeroedRecord<AccountStatusField>();
      std::memcpy(closed->InvestorID, investors[i]->InvestorID, sizeof closed->InvestorID);
      closed->Status = '1';
      Deliver(UM_RspUpdAccountStatus, WndPayload(std::move(closed)));
    }
    // Under the pre-line, at it, past the limit; the account the detail view shows hears of each.
    for (const CancelLimitField& limit : book.cancelLimits) {
      const std::string id = TextOf(limit.AccountID);
      CancelCount(UM_RspQryCancelTimes, id, "rb2505", limit.Volume / 2);
      CancelCount(UM_RtnCancelTimes, id, "rb2505", limit.Volume * 85 / 100);
      CancelCount(UM_RtnCancelTimes, id, "m2505", limit.Volume + 1);
    }
    CancelCount(UM_RtnCancelTimes, "nobody", "rb2505", 1);
    Snapshot("notices, statuses and cancel counts");

    for (int round = 1; round <= 2; ++round) {
      Push(book.MovedMoney(false, round));
      Snapshot(round == 1 ? "first push, flashing" : "second push, flashing");
      EndFlashes();
    }
    m_view->RefreshBatchRows();
    Snapshot("pushed and the batch rows refreshed");

    // The short and the long holders of the first instrument held, then the clears.
    const std::vector<InvestorPositionField> held = book.Positions(false);
    if (!held.empty()) {
      const std::string instrument = TextOf(held.front().InstrumentID);
      MarketRisk(instrument, '0');
      MarketRisk(instrument, '1');
      MarketRisk(instrument, '3');
      MarketRisk(instrument, '9');
    }
    // The accounts-at-risk pane tells of every second account that its last risk went.
    for (size_t i = 0; i < investors.size(); i += 2)
      Deliver(UM_AccountRiskCleared, WndPayload(),
              reinterpret_cast<intptr_t>(m_accounts->GetVirtualAccount(TextOf(investors[i]->InvestorID).c_str())));
    Snapshot("market risks and clears");

    Deliver(UM_FrontDisconnected);
    m_frame.fundPositionsQueried = true;
    Deliver(UM_RspQryRealPositionsFinish);
    // The refresh timer's callback posts, its message posts the refresh.
    m_view->OnTimer(1, 1, CVirtualAccountView::kRefreshTimer, 0, 0, nullptr);
    WndSystem::Queue().Pump();
    Deliver(UM_AccountTimer, WndPayload(), CVirtualAccountView::kDataTimer);
    Menus();
    Snapshot("disconnected, positions finished, timers, menus");

    auto* unit = new SystemConfigItem();
    unit->id = 7;
    unit->value = 2;
    m_system->InsertConfig(unit);
    m_view->LoadMoneyUnit();
    m_view->ReloadRows();
    Snapshot("reloaded in ten thousands, flashing");
    EndFlashes();
    m_view->RefreshBatchRows();
    Snapshot("final");
    m_run.Expect("operation", kind);
  }

  golden::Run m_run;
  golden::PostedWindow m_infoWindow{"accountInfo", m_run.events};
  golden::RiskLog m_riskLog{m_run.events};
  golden::ShownAccount m_detail{m_run.events};
  golden::NewEntries<uint32_t> m_mainMessages{m_main.messages};
  golden::NewEntries<std::string> m_frameCalls{m_frame.Calls()};
  golden::NewEntries<std::string> m_queueCalls{m_queue.calls};
  // The timers armed since the last snapshot, and those not fired yet.
  golden::NewEntries<std::pair<uint32_t, uint32_t>> m_armedTimers{m_timers};
  golden::NewEntries<std::pair<uint32_t, uint32_t>> m_unfiredTimers{m_timers};
};

TEST_P(OperationPane, MatchesItsGoldenFile) { Play(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Books, OperationPane, golden::kBookKinds, golden::BookKindName);

}  // namespace
