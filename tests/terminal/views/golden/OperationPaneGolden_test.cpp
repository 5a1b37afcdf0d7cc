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
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "OperationViewTestSupport.h"
#include "PositionInfo.h"
#include "SystemConfigItem.h"
#include "VirtualBatchAccountGroup.h"
#include "VirtualBatchRow.h"

namespace {

using golden::TextOf;

class OperationPane : public operationtest::OperationViewTest {
 protected:
  void SetUp() override {
    OperationViewTest::SetUp();
    m_frame.mainWnd = m_mainWindow.Handle();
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
    for (const InvestorField* investor : book.Investors(false)) {
      VirtualAccount* account = AddAccount(TextOf(investor->InvestorID).c_str(), TextOf(investor->InvestorName).c_str());
      account->alias = TextOf(investor->Alias).c_str();
      account->phone = TextOf(investor->Telephone).c_str();
      m_names.Add(account, "op:" + TextOf(investor->InvestorID));
    }
    for (const AccountGroupField& group : book.groups)
      if (VirtualAccount* account = m_accounts->GetVirtualAccount(TextOf(group.InvestorID).c_str())) {
        account->groupId = group.GroupID;
        account->groupName = TextOf(group.GroupName).c_str();
      }
    for (const CancelLimitField& limit : book.cancelLimits)
      if (VirtualAccount* account = m_accounts->GetVirtualAccount(TextOf(limit.AccountID).c_str()))
        account->cancelLimit = limit.Volume;
    // The market risks look for the holders of an instrument.
    for (const InvestorPositionField& record : book.Positions(false)) {
      VirtualAccount* account = m_accounts->GetVirtualAccount(TextOf(record.InvestorID).c_str());
      if (account == nullptr) continue;
      auto* position = new PositionInfo();
      std::snprintf(position->AccountID, sizeof position->AccountID, "%s", TextOf(record.InvestorID).c_str());
      std::snprintf(position->InstrumentID, sizeof position->InstrumentID, "%s", TextOf(record.InstrumentID).c_str());
      position->Direction = record.Direction;
      position->Volume = record.Volume;
      account->AddPosition(position);
    }
    for (const golden::Book::BatchGroup& batch : book.operationBatchGroups) {
      VirtualBatchAccountGroup group;
      group.name = batch.name.c_str();
      for (const std::string& id : batch.members) group.members.push_back(m_accounts->GetVirtualAccount(id.c_str()));
      m_accounts->AddBatchGroup(group);
    }
    for (const auto& [name, group] : m_accounts->GetBatchGroups()) m_names.Add(group.get(), "group:" + name);
    if (!m_accounts->GetAccounts().empty()) m_detail.operation = m_accounts->GetAccounts().begin()->second.get();
  }

  // Each armed timer once, as the timer thread would: the flash ends end.
  void EndFlashes() {
    for (; m_timersFired < m_timers.size(); ++m_timersFired) {
      const uint32_t owner = m_timers[m_timersFired].second;
      if (owner >= CVirtualAccountView::kFirstRowNumber) Deliver(UM_AccountTimer, WndPayload(), owner);
    }
  }

  void Snapshot(const char* name) {
    WndSystem::Queue().Pump();
    m_dump.Snapshot(name);
    m_dump.Grid("accounts", *m_view->GetAccountGrid(), *m_view->GetAccountTable(), m_names);
    m_dump.Grid("batch", *m_view->GetBatchGrid(), *m_view->GetBatchTable(), m_names, [](const ReportRow& row) {
      const auto* batch = dynamic_cast<const VirtualBatchRow*>(&row);
      return batch == nullptr ? std::string("plain") : batch->GetLevel() == VirtualBatchRow::GroupLevel ? "group" : "account";
    });
    char state[160];
    std::snprintf(state, sizeof state, "loaded=%d positions=%d unit=%.0f pinned=%d paging=%d batch=%d/%d",
                  m_view->IsLoaded(), m_view->IsPositionQueryFinished(), m_view->GetMoneyUnit(),
                  m_view->GetPinnedCount(), m_view->IsPagingMode(), m_view->IsBatchEnabled(), m_view->IsShowBatch());
    m_dump.Lines("state", {state});
    m_dump.Lines("events", m_events.Take());
    std::vector<std::string> calls(m_frame.Calls().begin() + static_cast<long>(m_callsSeen), m_frame.Calls().end());
    m_callsSeen = m_frame.Calls().size();
    m_dump.Lines("frame", calls);
    std::vector<std::string> queued(m_queue.calls.begin() + static_cast<long>(m_queueSeen), m_queue.calls.end());
    m_queueSeen = m_queue.calls.size();
    m_dump.Lines("engine", queued);
    std::vector<std::string> timers;
    for (; m_timersSeen < m_timers.size(); ++m_timersSeen)
      timers.push_back(std::to_string(m_timers[m_timersSeen].first) + " ms owner " +
                       std::to_string(m_timers[m_timersSeen].second));
    m_dump.Lines("timers", timers);
  }

  static std::unique_ptr<RiskNoticeField> Notice(const std::string& id, char kind, const std::string& message) {
    auto notice = std::make_unique<RiskNoticeField>();
    std::memset(notice.get(), 0, sizeof(RiskNoticeField));
    std::snprintf(notice->AccountID, sizeof notice->AccountID, "%s", id.c_str());
    notice->Kind = kind;
    std::snprintf(notice->Message, sizeof notice->Message, "%s", message.c_str());
    return notice;
  }
  void CancelCount(uint32_t message, const std::string& id, const char* instrument, int count) {
    auto times = std::make_unique<CancelTimesField>();
    std::memset(times.get(), 0, sizeof(CancelTimesField));
    std::snprintf(times->InvestorID, sizeof times->InvestorID, "%s", id.c_str());
    std::snprintf(times->InstrumentID, sizeof times->InstrumentID, "%s", instrument);
    times->Times = count;
    Deliver(message, WndPayload(std::move(times)));
  }
  void MarketRisk(const std::string& instrument, char type) {
    auto risk = std::make_unique<MarketRiskField>();
    std::memset(risk.get(), 0, sizeof(MarketRiskField));
    std::snprintf(risk->InstrumentID, sizeof risk->InstrumentID, "%s", instrument.c_str());
    risk->MarketRiskType = type;
    Deliver(UM_RtnMarketRisk, WndPayload(std::move(risk)));
  }

  // The menus, a right click on the first row, on the total row and beside
  // the rows of each grid, and the menus' style commands.
  void Menus() {
    m_view->SetContextMenuHandler([this](bool batch, bool rowHit, bool totalRow) {
      m_events.Add(std::string("menu asked: ") + (batch ? "batch" : "accounts") + (rowHit ? " row" : " no row") +
                   (totalRow ? " total" : ""));
    });
    for (CKelvoReportControl* grid : {m_view->GetAccountGrid(), m_view->GetBatchGrid()})
      for (CKelvoReportRow* row : {grid->GetRows()->GetAt(0), grid->GetFooterRows()->GetAt(0),
                                   static_cast<CKelvoReportRow*>(nullptr)})
        grid->OnRowClick(NM_RCLICK, row, nullptr, 5, 5);
    golden::NoteMenu(m_events, "accounts", m_view->OnContextMenu());
    golden::NoteMenu(m_events, "batch row", m_view->OnBatchContextMenu(true, false));
    golden::NoteMenu(m_events, "batch total", m_view->OnBatchContextMenu(true, true));
    golden::NoteMenu(m_events, "batch outside", m_view->OnBatchContextMenu(false, false));
    ScriptedFilePicker picker;
    ScriptedPrompt prompt;
    m_view->OnCommand(CVirtualAccountView::CmdTextAndColors, picker, prompt);
    m_view->OnCommand(CVirtualAccountView::CmdBatchTextAndColors, picker, prompt);
  }

  void Play(const golden::Book& book) {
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
  }

  golden::ObjectNames m_names;
  golden::EventLog m_events{m_names};
  golden::PostedWindow m_mainWindow{"main", m_events};
  golden::PostedWindow m_infoWindow{"accountInfo", m_events};
  golden::RiskLog m_riskLog{m_events};
  golden::ShownAccount m_detail{m_events};
  golden::ModelDump m_dump;
  size_t m_callsSeen = 0;
  size_t m_queueSeen = 0;
  size_t m_timersSeen = 0;
  size_t m_timersFired = 0;
};

TEST_F(OperationPane, DemoBook) {
  Play(golden::LoadDemoBook());
  golden::ExpectGolden("operation_demo.golden", m_dump.Text());
}

TEST_F(OperationPane, GeneratedBook) {
  Play(golden::GenerateBook(5000));
  const std::string text = m_dump.Text();
  golden::ExpectGolden("operation_generated.golden", m_dump.Digest(), &text);
}

}  // namespace
