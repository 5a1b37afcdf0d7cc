#pragma once
// What the exception-message pane's tests share: config.dat as the upgrader
// makes it (list 14 as shipped), a real risk-monitor wrapper over a
// recording client (its requests wait in its queue until a login is
// accepted), the recording frame with the pane's docking pane and sound
// manager, timers fired by hand, and the view made as the frame makes it.
// Messages are handed to the view by hand.
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportRows.h"
#include "CMessageView.h"
#include "CTipSoundManager.h"
#include "CTradeCacheCenter.h"
#include "CommonHelpers.h"
#include "ExportAllTracker.h"
#include "KVMonitorRecords.h"
#include "KelvoPrompt.h"
#include "MessagePaneTab.h"
#include "MonitorApi.h"
#include "RecordingClient.h"
#include "RecordingMainFrame.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "ViewsTestSupport.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"
#include "WndTimers.h"

namespace messagetest {

using sessiontest::ClientCall;
using sessiontest::RecordingClient;

using TabPane = MessagePaneTab;

class MessageFrame : public RecordingMainFrame {
 public:
  void OpenProxyOrderFromMessage(ExternalOrderRecord& record) override {
    opened.push_back(&record);
  }
  // A tracker of the test's own (with the prompt of its final message) in
  // place of the recording one; null: the recording one.
  ExportAllTracker& GetExportTracker() override {
    return tracker != nullptr ? *tracker : RecordingMainFrame::GetExportTracker();
  }
  std::vector<ExternalOrderRecord*> opened;
  ExportAllTracker* tracker = nullptr;
};

inline RiskNoticeField Notice(const char* account, char level, const std::string& text) {
  RiskNoticeField field;
  std::memset(&field, 0, sizeof(field));
  CopyText(field.AccountID, account);
  field.Kind = level;
  CopyText(field.Message, text.c_str());
  return field;
}

class MessageViewTest : public UpgradedConfigTest {
 protected:
  void SetUp() override {
    UpgradedConfigTest::SetUp();
    SetTerminalLog(m_log.get());
    m_api = std::make_unique<MonitorApi>(m_log.get(), "127.0.0.1", 1);
    sessiontest::RecordEveryClient(*m_api, m_clients);
    m_sounds = std::make_unique<CTipSoundManager>(m_db.get(), m_log.get(), nullptr);
    m_frame.soundManager = m_sounds.get();
    m_frame.flashEnabled = true;
  }
  void TearDown() override {
    m_view.reset();
    m_api.reset();
    m_clients.clear();
    WndSystem::Queue().Clear();
    m_sounds.reset();
    SetTerminalLog(nullptr);
    UpgradedConfigTest::TearDown();
  }

  void MakeView(int pixelsPerInch = ReportPaneView::kPixelsPerInch) {
    m_view.reset();
    MessageViewContext context;
    context.frame = &m_frame;
    context.monitorApi = m_api.get();
    context.db = m_db.get();
    context.log = m_log.get();
    context.timers = &m_timers;
    context.cacheCenter = m_cacheCenter;
    context.orderRight = [this] { return m_orderRight; };
    context.userId = [this] { return m_userId; };
    context.prompt = m_contextPrompt;
    context.localTime = [this] { return m_local; };
    m_view = std::make_unique<CMessageView>(context);
    m_view->SetDockingPane(&m_pane);
    m_view->OnInitialUpdate(pixelsPerInch);
  }

  void Deliver(uint32_t number, WndPayload record = WndPayload(), intptr_t wParam = 0, intptr_t lParam = 0) {
    WndMessage message;
    message.wnd = m_view->GetWnd();
    message.message = number;
    message.wParam = wParam;
    message.lParam = lParam;
    message.record = std::move(record);
    m_view->OnWndMessage(message);
  }
  void Push(const RiskNoticeField& field) {
    Deliver(UM_RtnRiskNotice, WndPayload(std::make_unique<RiskNoticeField>(field)));
  }
  void Answer(const RiskNoticeField& field, int requestId) {
    Deliver(UM_RspQryMonitorMsg, WndPayload(std::make_unique<RiskNoticeField>(field)), 0, requestId);
  }
  void Finish(int requestId) { Deliver(UM_RspQryMonitorMsgFinish, WndPayload(), 0, requestId); }
  void Local(const char* text) {
    Deliver(UM_LocalNotice, WndPayload(std::make_unique<RiskNoticeField>(Notice("", 0, text))));
  }
  // One tick of timer 2, pumped.
  void Tick() {
    ASSERT_TRUE(m_timers.Fire(m_view->GetWnd(), CMessageView::kRepopulateTimer));
    WndSystem::Queue().Pump();
  }

  // ---- what the pane shows ----
  std::string Text(int row, const char* caption) {
    CKelvoReportColumn* column = m_view->GetLayout().FindColumn(caption);
    ReportRow* shown = m_view->GetTable()->GetRow(row);
    const ReportCell* cell = shown != nullptr && column != nullptr ? shown->FindCell(column) : nullptr;
    return cell != nullptr ? cell->GetText() : "<none>";
  }
  ReportCell* Cell(int row, const char* caption) {
    CKelvoReportColumn* column = m_view->GetLayout().FindColumn(caption);
    ReportRow* shown = m_view->GetTable()->GetRow(row);
    return shown != nullptr && column != nullptr ? shown->FindCell(column) : nullptr;
  }
  int Rows() { return m_view->GetTable()->GetRowCount(); }

  // Every queued request, as the client is given it once the login is accepted.
  std::vector<ClientCall> SentRequests(const char* name) {
    const size_t queued = m_api->GetQueuedRequestCount();
    m_api->Connect();
    RspUserLoginField login{};
    std::strcpy(login.UserID, "risk01");
    std::strcpy(login.TradingDay, "20240305");
    std::strcpy(login.LoginTime, "09:30:15");
    RspInfoField ok{};
    m_api->OnRspUserLogin(&login, &ok, 2);
    EXPECT_TRUE(m_clients.back()->WaitForCalls(queued + 1));  // the server-information query first
    return m_clients.back()->Named(name);
  }

  MessageFrame m_frame;
  TabPane m_pane;
  ManualWndTimers m_timers;
  ScriptedPrompt m_prompt;
  // The view's box of a busy export-all file; null: the export tracker's.
  KelvoPrompt* m_contextPrompt = &m_prompt;
  std::unique_ptr<CTipSoundManager> m_sounds;
  std::unique_ptr<MonitorApi> m_api;
  std::vector<std::unique_ptr<RecordingClient>> m_clients;
  std::unique_ptr<CMessageView> m_view;
  char m_orderRight = '0';
  std::string m_userId = "risk01";
  std::tm m_local = {};
  CTradeCacheCenter* m_cacheCenter = nullptr;
};

}  // namespace messagetest
